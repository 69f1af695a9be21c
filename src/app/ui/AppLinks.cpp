// What the application answers to the document layer's interfaces, and the one list of every
// interface it installs itself into.
#include "app/ui/AppLinks.h"

#include "app/ui/App.h"
#include "app/ui/AppInternal.h"
#include "app/ui/MainMenuBar.h"
#include "app/ui/OpenRecentMenu.h"
#include "checkup/Checkup.h"
#include "checkup/ui/CheckupPanel.h"
#include "checkup/ui/CodepointPanel.h"
#include "document/ui/Window1.h"
#include "find/Stock.h"
#include "find/ui/FindLinks.h"
#include "find/ui/StockPanel.h"
#include "formatpanel/ui/FormatPanel.h"
#include "formatting/FormattingFile.h"
#include "formatting/ui/FormattingLinks.h"
#include "prefswindow/ui/PrefsLinks.h"
#include "prefswindow/ui/PrefsWindow.h"
#include "shared/ui/Alive.h"
#include "text/Installed.h"
#include "themepanel/ui/ColorPanel.h"
#include "themepanel/ui/ThemeMenu.h"
#include "themepanel/ui/ThemePanel.h"
#include "windowgroups/ui/RegisterFrameSheet.h"
#include "windowgroups/ui/WindowGroups.h"

#include <QCoreApplication>
#include <QTimer>

// ---- Every interface's alert sink --------------------------------------------------------------

Other::AlertSink& App::alertSink() {
    // The sink is looked up anew at each call rather than kept, so whichever sink is installed at
    // the moment of the alert receives it.
    return Installed<Other::AlertSink>::get();
}

Other::AlertSink& App::installedAlerts() {
    // Holds no sink of its own: each showAlert asks App::alertSink() at that moment and forwards
    // the request, returning that sink's button unchanged.
    class ToInstalled final : public Other::AlertSink {
    public:
        Other::AlertButton showAlert(const Other::AlertRequest& request) override {
            return App::alertSink().showAlert(request);
        }
    };
    // A function-local static, made on the first call and shared by every caller until the program
    // ends, so the reference handed out never dangles.
    static ToInstalled sink;
    return sink;
}

// This is the same lookup as App::alertSink; each wrapper below passes it to its subsystem, so
// whatever alert the subsystem raises goes to the sink installed now.
Other::AlertSink& AppLinks::alertSink() {
    return App::alertSink();
}

// ---- LaunchServices ----------------------------------------------------------------------------

void AppLinks::getCharClassSetting() {
    Formatting::getCharClassSetting(alertSink());
}

void AppLinks::saveCharClassFile() {
    Formatting::saveCharClassFile(alertSink());
}

void AppLinks::ReadStockFile() {
    Stock::ReadStockFile(alertSink());
}

bool AppLinks::ReadCheckupXML() {
    return Checkup::ReadCheckupXML(alertSink());
}

void AppLinks::SaveCheckupXML() {
    Checkup::SaveCheckupXML(alertSink());
}

void AppLinks::RefrashGroupMenu() {
    WindowGroups::RefrashGroupMenu(App::windowGroupLinks());
}

// ---- WindowMenuAccess --------------------------------------------------------------------------

bool AppLinks::windowMenuState(Window1* window, const QString& name, bool* enabled, bool* checked,
                               QString* text) {
    Window1::MenuItemState state;
    // When the window does not know the item, false is returned and the three outputs are left
    // untouched, so callers must not read them then; all four pointers must be non-null.
    if (!window->menuItemState(name, &state)) return false;
    *enabled = state.enabled;
    *checked = state.checked;
    *text = state.text;
    return true;
}

bool AppLinks::windowMenuCommand(Window1* window, const QString& name) {
    // The window's own answer of whether it handled the command is passed back as it stands.
    return window->handleMenuCommand(name);
}

// ---- ShellServices -----------------------------------------------------------------------------

QAction* AppLinks::menuAction(const QString& name) {
    return App::menuAction(name);
}

QMenu* AppLinks::menu(const QString& name) {
    return MainMenuBar::menu(name);
}

void AppLinks::installMenuBar(QMainWindow* window) {
    App::installMenuBar(window);
}

void AppLinks::addMenuShortcutsTo(QWidget* panel) {
    App::addMenuShortcutsTo(panel);
}

Window1* AppLinks::createNewWindow() {
    return App::createNewWindow();
}

void AppLinks::closeThisWindow(Window1* window) {
    App::closeThisWindow(window);
}

void AppLinks::SetOpenRecentMenu(const QString& file) {
    OpenRecent::SetOpenRecentMenu(file);
}

void AppLinks::ShowCodepointPanel() {
    App::ShowCodepointPanel();
}

LongWork::Host& AppLinks::longWorkHost() {
    return Installed<LongWork::Host>::get();
}

// ---- PanelServices -----------------------------------------------------------------------------

void AppLinks::showPreferences() {
    PrefsWindowLinks::showWindow(Installed<ShellServices>::get());
}

void AppLinks::ShowPrefsPage(int page, int height) {
    // ChangePage is called on the window that showWindow returns, after showWindow has shown it.
    PrefsWindowLinks::showWindow(Installed<ShellServices>::get())->ChangePage(page, height);
}

void AppLinks::showThemePanel() {
    ThemePanel::showPanel(themeServices());
}

void AppLinks::showFindPanel() {
    FindPanelLinks::showFindPanel(Installed<FindServices>::get());
}

void AppLinks::showFormatPanel() {
    FormatPanel::showPanel(Installed<FormatPanelServices>::get(), Installed<FormattingServices>::get());
}

// The shell calls it only while the panel is visible; it checks again, as a shortcut may come after
// the panel was hidden.
void AppLinks::RunFormattingSet() {
    FormatPanel* panel = FormatPanel::current();
    if (panel && panel->isVisible()) panel->RunFormattingSet();
}

void AppLinks::showStockPanel() {
    StockPanel::showPanel(Installed<FindServices>::get());
}

// Shown from the Tools menu, the switch bar and a formatting set's checkup row without a run; the
// opening's alert shows it and runs it.
void AppLinks::showCheckupPanel() {
    Checkup::CheckupPanel::showPanel(Installed<CheckupServices>::get());
}

void AppLinks::ShowCheckupPanelAndStart() {
    // CheckupStart is called on the panel that showPanel returns, so the run begins once the panel
    // is shown.
    Checkup::CheckupPanel::showPanel(Installed<CheckupServices>::get())->CheckupStart();
}

void AppLinks::forgetCheckupTarget(Window1* window) {
    Checkup::CheckupPanel* panel = Checkup::CheckupPanel::current();
    // With no checkup panel open, there is no target to forget.
    if (!panel) return;
    // A null window only refreshes the shown name; the panel is reset with Initialize only when
    // its target is the window being closed.
    if (window && panel->TargetWin == window) panel->Initialize();
    // The current window has moved on from the closed one.
    panel->showCurrentWindowName();
}

void AppLinks::showCodepointPanel(const std::optional<CodepointFill>& fill) {
    CodepointPanel::showFilled(Installed<ShellServices>::get(), fill);
}

void AppLinks::ShowRegisterFrameSheet(Window1* window) {
    RegisterFrameSheet::ShowRegisterFrameSheet(window, App::windowGroupLinks());
}

// ---- DocumentServices --------------------------------------------------------------------------

bool AppLinks::CheckupCommon(const QString& text) {
    return Checkup::CheckupCommon(alertSink(), text);
}

QStringList AppLinks::ReadFormattingSetNames() {
    return Formatting::ReadFormattingSetNames(alertSink());
}

// A checkup row of the set reaches what is installed when the set runs.
QString AppLinks::runUserSet(qsizetype index, const QString& text) {
    // The installed FormattingServices is used here, whereas runUserSetEdits below passes this
    // object itself, so a subclass's own answers reach the edits even when another object is
    // installed.
    return Formatting::runUserSetAt(Installed<FormattingServices>::get(), index, text);
}

std::optional<TextEdits> AppLinks::runUserSetEdits(qsizetype index, const QString& text, qsizetype offset) {
    return Formatting::runUserSetEditsAt(*this, index, text, offset);
}

QStringList AppLinks::ReadWindowGroupNames() {
    return WindowGroups::ReadWindowGroupNames(alertSink());
}

void AppLinks::setGroup(qsizetype index, bool showingPass) {
    // Both arguments go straight to WindowGroups::setGroupAt, together with links gathered at this
    // call.
    WindowGroups::setGroupAt(App::windowGroupLinks(), index, showingPass);
}

// ---- ThemeServices -----------------------------------------------------------------------------

bool AppLinks::themePanelExists() {
    // The panel counts as existing only while Alive's pointer to it is non-null.
    return !Alive::myThemePanel.isNull();
}

bool AppLinks::themePanelIsVisible() {
    const ThemePanel* panel = ThemePanel::existing();
    // Each theme-panel call below does nothing, or answers false or an empty pointer, when no
    // panel exists, so callers need not check themePanelExists first.
    return panel && panel->IsVisible();
}

void AppLinks::themePanelShowTheme(const Theme::ThemePtr& theme) {
    if (ThemePanel* panel = ThemePanel::existing()) panel->showTheme(theme);
}

Theme::ThemePtr AppLinks::themePanelWorkingCopy() {
    const ThemePanel* panel = ThemePanel::existing();
    // sc is the panel's working copy; with no panel, an empty ThemePtr is returned.
    return panel ? panel->sc : Theme::ThemePtr();
}

void AppLinks::themePanelShowColor(int target) {
    if (ThemePanel* panel = ThemePanel::existing()) panel->showColor(target);
}

void AppLinks::setPressedColorWellToColorPanel() {
    if (ThemePanel* panel = ThemePanel::existing()) panel->setPressedColorWellToColorPanel();
}

void AppLinks::colorPanelRemoveTarget() {
    ColorPanel::RemoveTarget();
}

bool AppLinks::colorPanelIsVisible() {
    return ColorPanel::isVisible();
}

void AppLinks::RefrashViewThemeMenu(qint64 index) {
    // A chosen theme goes to the window current at the choice, through what is installed then.
    ThemeMenu::RefrashViewThemeMenu(Installed<ShellServices>::get(), index, [](const Theme::ThemePtr& theme) {
        Theme::SetTheme(App::w, themeServices(), theme, true, true, true);
    });
}

ThemeServices& themeServices() {
    // This is read at each call, so the theme menu's callback and the panel reach whatever is
    // installed when they run.
    return Installed<ThemeServices>::get();
}

// ---- The one list ------------------------------------------------------------------------------

namespace App {

AppLinks& links() {
    // Allocated once and never deleted, so it outlives static destruction and stays valid for any
    // interface still holding it at exit; C++ makes the first-use initialisation happen once.
    static AppLinks* const theLinks = new AppLinks;
    return *theLinks;
}

void installLinks(AppLinks& links) {
    // The application's own interfaces are installed first, then the document layer's, then the
    // lower layers' through installLowerLinks, which a test may call alone to leave the document
    // layer's as they were.
    Installed<LaunchServices>::install(&links);
    Installed<WindowMenuAccess>::install(&links);
    // The document layer's interfaces.
    Installed<ShellServices>::install(&links);
    Installed<PanelServices>::install(&links);
    Installed<DocumentServices>::install(&links);
    Installed<ThemeServices>::install(&links);
    installLowerLinks(links);
}

void installLowerLinks(AppLinks& links) {
    Installed<FormattingServices>::install(&links);
    Installed<FindServices>::install(&links);
    Installed<CheckupServices>::install(&links);
    Installed<FormatPanelServices>::install(&links);
    Installed<OpenFileHost>::install(&links);
    Installed<WindowSystemServices>::install(&links);
    Installed<ToolPanelServices>::install(&links);
}

void installQuit() {
    // This replaces the Defaults' EventLoopQuit that installDefaults put in place with the
    // application's orderly quit.
    Installed<QuitHandler>::install(&links());
}

void requestQuit() {
    QCoreApplication* app = QCoreApplication::instance();
    // Without a QCoreApplication there is no loop to queue on, and the request is dropped;
    // otherwise the handler is read when the timer fires, not now.
    if (!app) return;
    // Queued: before exec() this runs as soon as the event loop starts.
    QTimer::singleShot(0, app, [] { Installed<QuitHandler>::get().quit(); });
}

Window1::Services windowServices() {
    // The interfaces are fetched in the order Window1::Services takes them, with saveChoices()
    // last.
    return {Installed<ShellServices>::get(), Installed<PanelServices>::get(),
            Installed<DocumentServices>::get(), Installed<ThemeServices>::get(), saveChoices()};
}

WindowGroups::Links windowGroupLinks() {
    // themeServices() is the same lookup as Installed<ThemeServices>::get().
    return {Installed<ShellServices>::get(),      Installed<FindServices>::get(),
            Installed<CheckupServices>::get(),    Installed<FormatPanelServices>::get(),
            Installed<FormattingServices>::get(), themeServices()};
}

Defaults& defaults() {
    // Like links(), this is never destroyed, so the member addresses installed below stay valid
    // for the whole program.
    static Defaults* const theDefaults = new Defaults;
    return *theDefaults;
}

void installDefaults() {
    Defaults& d = defaults();
    // Each holder gets the address of a Defaults member; a later install by the launch or a test
    // overwrites it.
    Installed<Other::AlertSink>::install(&d.alerts);
    Installed<LongWork::Host>::install(&d.longWork);
    Installed<QuitHandler>::install(&d.quit);
}

} // namespace App

void EventLoopQuit::quit() {
    // This only ends the event loop, so exec() returns, without any of the application's own quit
    // steps.
    QCoreApplication::quit();
}
