// The plain file dialog of the exports and imports.
#include "fileio/ui/PlainFileDialog.h"

#include "fileio/ui/NameFieldInput.h"

namespace PlainFileDialog {

void prepare(QFileDialog& dialog, QFileDialog::AcceptMode mode, const QString& nameFilter) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(nameFilter);
    NameFieldInput::follow(&dialog);
}

} // namespace PlainFileDialog
