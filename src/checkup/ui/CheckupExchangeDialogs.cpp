// The file dialogs of the checkup item export and import.
#include "checkup/ui/CheckupExchangeDialogs.h"

#include "checkup/CheckupExchange.h"
#include "fileio/ui/PlainFileDialog.h"
#include "shared/FileTypes1.h"
#include "shared/Localized.h"
#include "shared/ui/KeysBack.h"

#include <QDir>
#include <QFileDialog>

namespace Checkup {

namespace {

// Application-modal.
void prepare(QFileDialog& dialog, QFileDialog::AcceptMode mode) {
    // Both dialogs share the checkup file-type filter and always open in the user's home folder
    // rather than a remembered one.
    PlainFileDialog::prepare(dialog, mode, FileTypes1::nameFilter(FileTypes1::Checkup()));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setDirectory(QDir::homePath());
}

} // namespace

void CheckupClassExport(Other::AlertSink& sink, const CheckupClass& item, QWidget* parent) {
    FileDialogOnWindow dialog(parent, Localized::kExportMenu());
    prepare(dialog, QFileDialog::AcceptSave);
    // A name typed without an extension gets ".duzezi" added, so the written file matches the
    // filter the import dialog uses.
    dialog.setDefaultSuffix(QStringLiteral("duzezi"));
    dialog.selectFile(exportFileName(item.Name));
    // Cancelling, or accepting with nothing selected, returns before anything is written; only the
    // first selected path is used.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    writeExchangeFile(sink, item, dialog.selectedFiles().first());
}

std::optional<CheckupClass> CheckupClassImport(Other::AlertSink& sink, QWidget* parent) {
    FileDialogOnWindow dialog(parent, Localized::kImportMenu());
    prepare(dialog, QFileDialog::AcceptOpen);
    // As with export, only the first selected file is read; cancelling yields an empty result
    // without touching the sink.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return readExchangeFile(sink, dialog.selectedFiles().first());
}

} // namespace Checkup
