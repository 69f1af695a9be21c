// The application's menu commands and its validation of the menu bar.
#include "app/MenuDefinition.h"
#include "app/ui/App.h"
#include "app/ui/AppInternal.h"
#include "app/ui/AppLinks.h"
#include "app/ui/InputMenuActions.h"
#include "app/ui/MainMenuBar.h"
#include "app/ui/ResponderItems.h"
#include "document/ui/ChangeLogWindow.h"
#include "document/ui/ThemeApply.h"
#include "document/ui/Window1.h"
#include "editor/ui/ClipboardTextTrim.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/AlertedTextErrors.h"
#include "shared/ResourcesFolder.h"
#include "shared/forCodePoint.h"
#include "shared/ui/Alive.h"
#include "shared/ui/WindowEx.h"
#include "shared/ui/WindowOrder.h"
#include "text/Installed.h"
#include "text/LongWork.h"
#include "text/NSFont.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QUrl>

#include <algorithm>

namespace App {
namespace {

using MenuDefinition::Entry;
using MenuDefinition::Handler;

// The program's page on the maker's web site, opened by the hidden Help item.
constexpr char kHelpPage[] = "https://quimbrel.example/app-page/";

// Asks the installed window-menu link for one item's state on `window`. The result says whether
// the window answered for that name at all. When it returns false, validateEntries does not use
// the out-parameters and falls back to disabled, unticked and the table's text.
bool windowState(Window1* window, const QString& name, bool* enabled, bool* checked, QString* text) {
    return Installed<WindowMenuAccess>::get().windowMenuState(window, name, enabled, checked, text);
}

// Hands one window item to the installed link to carry out on `window`. True means the window took
// the command, and menuCommand passes that answer on.
bool windowCommand(Window1* window, const QString& name) {
    return Installed<WindowMenuAccess>::get().windowMenuCommand(window, name);
}

// A closed and deleted panel leaves its guarded pointer null, so it reads as hidden here instead
// of being dereferenced.
bool panelVisible(const QPointer<PanelWindow>& panel) {
    return panel && panel->isVisible();
}

// The box lives in a function-static guarded pointer. The first call builds it, and later calls
// while it is open only bring it forward. Closing it deletes it through WA_DeleteOnClose, which
// nulls the pointer, so the next call builds a fresh box.
void showAbout() {
    static QPointer<QMessageBox> box;
    if (!box) {
        box = new QMessageBox(
            QMessageBox::NoIcon, MenuDefinition::aboutItemText(),
            QString(Bundle::executableName() + u' ' + QCoreApplication::applicationVersion()).trimmed(),
            QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Modeless, so the document windows stay usable while the box is open.
        box->setModal(false);
        // A box only as wide as its short text leaves the window manager no room for the title
        // beside the title bar's buttons: the box is made wide enough for the title in a bold
        // title-bar font with room for the buttons, and never narrower than a usual about panel.
        QFont titleFont = box->font();
        titleFont.setBold(true);
        // Worked example: a title 200 pixels wide in bold gives 360, while a 100-pixel title gives
        // 260 and is raised to the 300 floor.
        const int width = std::max(300, QFontMetrics(titleFont).horizontalAdvance(box->windowTitle()) + 160);
        // The zero-height spacer takes a new bottom row across every column, so only the width
        // grows. A layout that is not a grid gets no spacer, and the box keeps its natural width.
        if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
            grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                          grid->rowCount(), 0, 1, grid->columnCount());
    }
    box->show();
    box->raise();
    box->activateWindow();
}

// The frontmost document-kind window on the screen; Qt counts a minimized window as visible.
QWidget* frontmostShownDocumentWindow() {
    // Walks the document windows in the order visibleWindows gives them and skips minimized ones.
    // It returns null when every document window is minimized or none is shown.
    for (QWidget* window : WindowOrder::visibleWindows(WindowOrder::Kind::Document))
        if (!window->isMinimized()) return window;
    return nullptr;
}

void bringAllToFront() {
    // An empty list does nothing here, and the activation below is skipped.
    QList<QWidget*> windows = WindowOrder::frontToBack();
    // Back to front, so the window that was in front stays there.
    for (qsizetype i = windows.size() - 1; i >= 0; --i)
        if (windows.at(i)->isVisible()) windows.at(i)->raise();
    // Only the former front window takes focus, and only while it is visible; hidden windows are
    // neither raised nor activated.
    if (!windows.isEmpty() && windows.first()->isVisible()) windows.first()->activateWindow();
}

} // namespace

// With no current document window or text view, the panel opens with no fill. Otherwise it is
// filled from the start of the view's selection.
void ShowCodepointPanel() {
    if (!w || !w->myTextView) {
        Installed<PanelServices>::get().showCodepointPanel(std::nullopt);
        return;
    }
    QuimbrelTextView* view = w->myTextView;
    // Worked example: kCodePointsShown is 20, so at most 40 units are read. A 100-character
    // selection yields 40 units, and codePointsOf stops after 20 characters.
    const TextRange range = view->selectedRange();
    // Only what the panel shows is read: its first characters, two units at most each.
    const CodePoints points = codePointsOf(
        view->model()->text(range.start, std::min<qsizetype>(range.length, 2 * kCodePointsShown)));
    // The font comes from `sc` when it is set, otherwise from the view's appearance, and is
    // requested at size 58 for the panel's large glyph.
    const QString fontName = view->sc ? view->sc->FontName : view->appearance().myFont.family();
    Installed<PanelServices>::get().showCodepointPanel(
        PanelServices::CodepointFill{points.codes, points.characters, NSFont::getNSFont(fontName, 58)});
}

namespace {

// The handler of an application menu item, or none for a name that is not one.
std::function<bool()> applicationHandler(const QString& name) {
    // A window of another subsystem.
    auto show = [](void (PanelServices::*command)()) -> std::function<bool()> {
        // Each call looks up the installed PanelServices anew, so a service installed after this
        // handler was made is the one reached.
        return [command] {
            (Installed<PanelServices>::get().*command)();
            return true;
        };
    };
    if (name == u"AppQuitMenu")
        return [] {
            // AppQuitMenu_Action as shown always returns false, so this path always ends in
            // quit().
            if (!AppQuitMenu_Action(0)) quit();
            return true;
        };
    if (name == u"AppAbout")
        return [] {
            showAbout();
            return true;
        };
    if (name == u"FileNew")
        return [] {
            createNewWindow();
            return true;
        };
    if (name == u"FileOpen")
        return [] {
            FileOpenBegin(QString());
            return true;
        };
    // The function itself is returned, wrapped in std::function; its own result is the handler's
    // result.
    if (name == u"FileCloseDocumentWithoutSaving") return FileCloseDocumentWithoutSaving_Action;
    if (name == u"ToolsTrimClipboardText")
        return [] {
            // The trim reports its text errors through `failures`, and its alerts go through the
            // application's sink.
            Other::AlertedTextErrors failures(alertSink());
            ClipboardTextTrim::trim(
                alertSink(), []() -> LongWork::Host& { return Installed<LongWork::Host>::get(); }, failures);
            return true;
        };
    // The three window commands are enabled only while a document window is current; a shortcut
    // that arrives while the menu's state is stale must not act without one.
    if (name == u"WindowMinimize")
        return [] {
            // Returning true without acting still counts the command as handled, so nothing else
            // takes it.
            if (!w) return true;
            if (QWidget* front = frontmostShownDocumentWindow()) front->showMinimized();
            return true;
        };
    if (name == u"WindowZoom")
        return [] {
            if (!w) return true;
            if (QWidget* front = frontmostShownDocumentWindow())
                front->isMaximized() ? front->showNormal() : front->showMaximized();
            return true;
        };
    if (name == u"WindowBringAlltoFront")
        return [] {
            if (w) bringAllToFront();
            return true;
        };
    if (name == u"HelpMenuHelp")
        return [] {
            // The result of openUrl is not checked; the command counts as handled either way.
            QDesktopServices::openUrl(QUrl(QString::fromLatin1(kHelpPage)));
            return true;
        };
    if (name == u"PreferencesMenu") return show(&PanelServices::showPreferences);
    if (name == u"ViewThemePanel") return show(&PanelServices::showThemePanel);
    if (name == u"EditFind") return show(&PanelServices::showFindPanel);
    if (name == u"ToolsFormatPanel") return show(&PanelServices::showFormatPanel);
    if (name == u"ToolsStockPanel") return show(&PanelServices::showStockPanel);
    if (name == u"ToolsCheckupPanel") return show(&PanelServices::showCheckupPanel);
    if (name == u"HelpChangeLog")
        return [] {
            // The window has no menu bar of its own: the menu's shortcuts (Close, Copy, Select All)
            // reach it while it is in front.
            addMenuShortcutsTo(ChangeLogWindow::showChangeLog());
            return true;
        };
    if (name == u"ToolsCodePoint")
        return [] {
            ShowCodepointPanel();
            return true;
        };
    if (name == u"ToolsRunFormattting")
        return [] {
            // This acts only while the format panel is shown, matching the enabled state
            // Event_EnableMenuItems gives the item.
            if (panelVisible(Alive::myFormatPanel)) Installed<PanelServices>::get().RunFormattingSet();
            return true;
        };
    // An empty function means "not an application item". validateEntries reads it as disabled, and
    // menuCommand reads it as not handled.
    return {};
}

bool isInputItem(const Entry& entry) {
    return entry.cls == MenuDefinition::EntryClass::InputMenuItem;
}

// A null action is skipped, so names missing from the built menu bar are ignored.
void setState(QAction* action, bool enabled) {
    if (action && action->isEnabled() != enabled) action->setEnabled(enabled);
}

// Only checkable actions take a tick; plain or missing ones are left as they are.
void setTick(const QString& name, bool checked) {
    QAction* action = MainMenuBar::action(name);
    if (action && action->isCheckable()) action->setChecked(checked);
}

// Each entry's own state: its handler's availability, the key document window's answer, or the
// focused control's for the items that act on whatever is in front.
void validateEntries(std::span<const Entry> entries, Window1* key) {
    for (const Entry& entry : entries) {
        if (entry.isSeparator()) continue;
        QAction* action = MainMenuBar::action(entry.nameText());
        // An entry with no action in the built bar is skipped together with its children.
        if (!action) continue;
        if (entry.isSubmenu()) {
            validateEntries(entry.children, key);
            continue;
        }
        const QString name = entry.nameText();
        bool enabled = false;
        switch (entry.handler) {
        case Handler::None:
            enabled = true;
            break;
        case Handler::Application:
            // The handler is built only to test that one exists and is then discarded.
            enabled = entry.autoEnabled() && bool(applicationHandler(name));
            break;
        case Handler::Window: {
            bool checked = false;
            QString text;
            // An empty text from the window means the table's own text is used.
            if (key && windowState(key, name, &enabled, &checked, &text)) {
                if (action->isCheckable()) action->setChecked(checked);
                action->setText(text.isEmpty() ? MenuDefinition::textOf(entry) : text);
            } else {
                // Resetting the text and tick keeps a previous key window's answer from lingering
                // on the item.
                enabled = false;
                if (action->isCheckable()) action->setChecked(false);
                action->setText(MenuDefinition::textOf(entry));
            }
            break;
        }
        case Handler::Self:
            if (name == u"FileClose")
                enabled = !WindowOrder::frontToBack().isEmpty() && ResponderItems::canClose();
            else if (name == u"EditSelectAll")
                enabled = ResponderItems::canSelectAll();
            else
                enabled = false; // the Input items, enabled by the application's rule below
            break;
        case Handler::StandardEdit:
            enabled = entry.autoEnabled() && ResponderItems::canEdit(name);
            break;
        }
        setState(action, enabled);
    }
}

} // namespace

QAction* menuAction(const QString& name) {
    return MainMenuBar::action(name);
}

void installMenuBar(QMainWindow* window) {
    window->setMenuBar(MainMenuBar::makeMenuBar(window));
}

void addMenuShortcutsTo(QWidget* panel) {
    MainMenuBar::shareShortcutsWith(panel);
}

// Worked cases: an active document window returns itself. An active floating panel returns `w`,
// which may be null. A dialog or no active window returns null.
Window1* keyDocumentWindow() {
    QWidget* active = QApplication::activeWindow();
    if (auto* document = qobject_cast<Window1*>(active)) return document;
    if (active && WindowOrder::visibleWindows(WindowOrder::Kind::Floating).contains(active)) return w;
    return nullptr;
}

// Worked example: "a" followed by one astral character is three UTF-16 units, taken as two
// characters of lengths 1 and 2. A high surrogate not followed by a low one, or sitting at the
// end, is taken alone. `taken` counts characters, not units. An empty selection leaves both
// strings empty.
CodePoints codePointsOf(QStringView selection) {
    CodePoints points;
    int taken = 0;
    for (qsizetype i = 0; i < selection.size() && taken < kCodePointsShown; ++taken) {
        const qsizetype length = selection.at(i).isHighSurrogate() && i + 1 < selection.size() &&
                                         selection.at(i + 1).isLowSurrogate()
                                     ? 2
                                     : 1;
        const QString character = selection.mid(i, length).toString();
        points.characters += character;
        points.codes += u' ' + forCodePoint::CharacterToCodepoint(character);
        i += length;
    }
    // Each code was added with a blank in front of it; trimming removes the leading one.
    points.codes = points.codes.trimmed();
    return points;
}

// The index is not used. Returning false tells both callers to run the standard quit.
bool AppQuitMenu_Action(int) {
    // Not handled here: the standard quit follows.
    return false;
}

// Returns true only when something handled the name. Unknown names, separators, submenus and None
// entries return false.
bool menuCommand(const QString& name) {
    const Entry* entry = MenuDefinition::find(name);
    if (!entry || entry->isSeparator() || entry->isSubmenu()) return false;
    switch (entry->handler) {
    case Handler::Application: {
        // Handled here rather than through applicationHandler so that the entry's own index
        // reaches AppQuitMenu_Action.
        if (name == u"AppQuitMenu") {
            // Not handled by the application: the standard quit follows.
            if (!AppQuitMenu_Action(entry->index)) quit();
            return true;
        }
        const std::function<bool()> handler = applicationHandler(name);
        return handler && handler();
    }
    case Handler::Window: {
        Window1* key = keyDocumentWindow();
        return key && windowCommand(key, name);
    }
    case Handler::Self:
        if (name == u"FileClose") return ResponderItems::performClose();
        if (name == u"EditSelectAll") return ResponderItems::selectAll();
        // An Input item is carried out by its action's current text. This relies on the built menu
        // bar holding an action for every Input entry.
        if (isInputItem(*entry)) {
            InputMenuActions::Event_Action(MainMenuBar::action(name)->text());
            return true;
        }
        return false;
    case Handler::StandardEdit:
        return ResponderItems::edit(name);
    case Handler::None:
        break;
    }
    return false;
}

// The order matters. The bar is built first so its actions exist, then the table validation runs,
// and the steps below override its results.
void Event_EnableMenuItems() {
    MainMenuBar::build();
    validateEntries(MenuDefinition::menuBar(), keyDocumentWindow());

    // These four are forced on whenever a current document window exists, even when
    // keyDocumentWindow is null because a dialog is in front.
    if (w) {
        for (const char* name :
             {"WindowMinimize", "WindowZoom", "WindowBringAlltoFront", "FileCloseDocumentWithoutSaving"})
            setState(MainMenuBar::action(QLatin1String(name)), true);
    }
    setTick(QStringLiteral("ToolsStockPanel"), panelVisible(Alive::myStockPanel));
    setTick(QStringLiteral("ToolsCheckupPanel"), panelVisible(Alive::myCheckupPanel));
    setTick(QStringLiteral("ToolsCodePoint"), panelVisible(Alive::myCodepointPanel));
    setTick(QStringLiteral("ViewThemePanel"), Theme::themePanelIsVisible(themeServices()));
    setTick(QStringLiteral("ToolsFormatPanel"), panelVisible(Alive::myFormatPanel));
    setTick(QStringLiteral("EditFind"), panelVisible(Alive::myFindPanel));
    // Run Formatting follows the format panel's visibility, as its handler does.
    setState(MainMenuBar::action(QStringLiteral("ToolsRunFormattting")),
             panelVisible(Alive::myFormatPanel));
    // This enables the Input items that the Self case left disabled, and only while
    // InputMenuActions allows them.
    if (InputMenuActions::isEnabled()) {
        for (QAction* action : MainMenuBar::commandActions()) {
            const Entry* entry = MenuDefinition::find(action->objectName());
            if (entry && isInputItem(*entry)) setState(action, true);
        }
    }
}

} // namespace App
