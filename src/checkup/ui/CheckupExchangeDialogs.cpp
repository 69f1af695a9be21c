// The file dialogs of the checkup item export and import.
#include "checkup/ui/CheckupExchangeDialogs.h"

#include "checkup/CheckupExchange.h"
#include "shared/FileTypes1.h"
#include "shared/Localized.h"

#include <QDir>
#include <QFileDialog>

namespace Checkup {

namespace {

// Application-modal, not the desktop's own dialog, so that it looks and acts the same everywhere.
void prepare(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setNameFilter(FileTypes1::nameFilter(FileTypes1::Checkup()));
    dialog.setDirectory(QDir::homePath());
}

} // namespace

void CheckupClassExport(const CheckupClass& item, QWidget* parent) {
    QFileDialog dialog(parent, Localized::kExportMenu());
    prepare(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("duzezi"));
    dialog.selectFile(exportFileName(item.Name));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    writeExchangeFile(item, dialog.selectedFiles().first());
}

std::optional<CheckupClass> CheckupClassImport(QWidget* parent) {
    QFileDialog dialog(parent, Localized::kImportMenu());
    prepare(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return readExchangeFile(dialog.selectedFiles().first());
}

} // namespace Checkup
