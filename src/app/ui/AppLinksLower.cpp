// The application's answers to the calls the layers below the document windows make upward.
#include "app/ui/AppLinks.h"

#include "app/ui/App.h"
#include "app/ui/MainMenuBar.h"
#include "app/ui/WindowMenu.h"
#include "checkup/Checkup.h"
#include "checkup/ui/CheckupPanel.h"
#include "document/ui/Window1.h"
#include "find/ui/FindPanel.h"
#include "find/ui/StockPanel.h"
#include "formatpanel/ui/FormatPanel.h"
#include "formatsheets/FormatSheetRules.h"
#include "formatsheets/ui/CharClassSheet.h"
#include "formatsheets/ui/FormatManageSheet.h"
#include "formatsheets/ui/FormatNameSheet.h"
#include "formatsheets/ui/FormatSheet.h"
#include "prefswindow/ui/PrefsWindow.h"
#include "shared/Alerts.h"
#include "shared/ui/Alive.h"
#include "shared/ui/SheetWindow.h"
#include "text/Installed.h"

#include <QFileInfo>
#include <QPointer>

namespace {

// The sheet's open handler runs before it is shown, as a window's open event does.
template <typename Sheet> void openSetSheet(Sheet* sheet, std::function<void()> closed) {
    sheet->Event_Open();
    sheet->openSheet([closed = std::move(closed)](int) {
        if (closed) closed();
    });
}

} // namespace

void AppLinks::ShowCheckupPanel() {
    Checkup::CheckupPanel::showPanel(Installed<CheckupServices>::get());
}

// The row editor is modal within its caller's window.
QWidget* AppLinks::showRowEditorOnFindPanel(FindPanel* panel, qint64 target) {
    return FormatSheet::showOn(panel, target, Installed<FindServices>::get());
}

QWidget* AppLinks::showRowEditorOnStock(StockPanel* panel) {
    return FormatSheet::showOn(panel, FormatSheetRules::kStockRow, Installed<FindServices>::get());
}

QWidget* AppLinks::showRowEditor(FormatPanel* panel) {
    return FormatSheet::showOn(panel, FormatSheetRules::kFormatPanelRow, Installed<FindServices>::get());
}

bool AppLinks::formatPanelExists() {
    return FormatPanel::current() != nullptr;
}

bool AppLinks::formatPanelListFree() {
    const FormatPanel* panel = FormatPanel::current();
    return panel && !SheetWindow::isOpenOn(panel);
}

QString AppLinks::CurrentSetName() {
    const FormatPanel* panel = FormatPanel::current();
    return panel ? panel->PopupFormSet->currentText() : QString();
}

void AppLinks::refreshPrefsItemsPage() {
    if (PrefsWindow* window = PrefsWindow::current()) window->SetList();
}

void AppLinks::showNameSheet(FormatPanel* panel, int mode, std::function<void()> closed) {
    openSetSheet(new FormatNameSheet(panel, mode, *this), std::move(closed));
}

void AppLinks::showManageSheet(FormatPanel* panel, std::function<void()> closed) {
    openSetSheet(new FormatManageSheet(panel, *this), std::move(closed));
}

void AppLinks::showCharClassSheet(FormatPanel* panel) {
    // One sheet at a time: an open one is brought forward instead.
    if (QWidget* open = Alive::myCharClassSheet.data()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* sheet = new CharClassSheet(panel, *this);
    sheet->openSheet([panel = QPointer<FormatPanel>(panel)](int) {
        if (panel) panel->setDifferentMark();
    });
}

bool AppLinks::IsOpendThisFile(const QString& file) {
    return App::IsOpendThisFile(file);
}

bool AppLinks::isOptionKeyDown() {
    return App::keyboardModifiers() & Qt::AltModifier;
}

void AppLinks::OpenFileEnd(OpenedText opened) {
    if (!QFileInfo::exists(opened.file)) return;
    const bool reused = App::w && App::w->isReusableForOpening();
    // A new window shows once it holds the text and its title: shown at once, it would stand empty
    // and untitled on the screen while the text is prepared and checked.
    Window1* window = reused ? App::w.data() : App::makeNewWindow();
    try {
        window->showOpenedText(std::move(opened));
    } catch (...) {
        // Memory that ran out: the opening ends with its alert, and leaves no window of its own.
        if (!reused) window->closeWithoutAsking();
        throw;
    }
    forWindowMenu::RefreshWindowMenuTitle();
    App::showInFront(window);
}

bool AppLinks::isQuitting() {
    return App::isQuitting();
}

void AppLinks::addMenuShortcutsToPanel(QWidget* panel) {
    App::addMenuShortcutsTo(panel);
}

QMenuBar* AppLinks::makePanelMenuBar(QWidget* panel) {
    return MainMenuBar::makeMenuBar(panel);
}

void AppLinks::quit() {
    App::quit();
}
