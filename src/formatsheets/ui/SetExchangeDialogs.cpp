// The file dialogs of the set export and import: window-modal on the sheet, so that the rest of
// the program keeps working and no second event loop runs inside the sheet's menu.
#include "formatsheets/ui/SetExchangeDialogs.h"

#include "fileio/ui/PlainFileDialog.h"
#include "formatpanel/ui/FormatPanelServices.h"
#include "formatsheets/SetExchange.h"
#include "shared/FileTypes1.h"
#include "shared/Localized.h"
#include "shared/ui/KeysBack.h"

#include <QDir>
#include <QFileDialog>

namespace SetExchangeDialogs {

namespace {

// Gone once it ends.
QFileDialog* makeDialog(QWidget* sheet, const QString& title, QFileDialog::AcceptMode mode) {
    auto* dialog = new FileDialogOnWindow(sheet, title);
    dialog->setObjectName(QStringLiteral("SetExchangeFileDialog"));
    PlainFileDialog::prepare(*dialog, mode, FileTypes1::nameFilter(FileTypes1::FormattingSet()));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setDirectory(QDir::homePath());
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    return dialog;
}

} // namespace

void exportSet(QWidget* sheet, Formatting::SetPtr set, FormatPanelServices& services) {
    if (!set) return;
    // The set as it is now: later edits in the sheet do not reach the file being chosen.
    const Formatting::SetClass copy = *set;
    QFileDialog* dialog = makeDialog(sheet, Localized::kExportMenu(), QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("set"));
    dialog->selectFile(SetExchange::exportFileName(copy.setname));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [copy, &services](const QString& path) {
        SetExchange::writeSetFile(services.alertSink(), copy, path);
    });
    dialog->open();
}

void importSet(QWidget* sheet, QStringList takenIds, FormatPanelServices& services,
               std::function<void(Formatting::SetPtr)> add) {
    QFileDialog* dialog = makeDialog(sheet, Localized::kImportMenu(), QFileDialog::AcceptOpen);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [takenIds = std::move(takenIds), &services, add = std::move(add)](const QString& path) {
                         const Formatting::SetPtr set =
                             SetExchange::importSetFile(services.alertSink(), path, takenIds);
                         if (set && add) add(set);
                     });
    dialog->open();
}

} // namespace SetExchangeDialogs
