// The application's one object behind every interface through which a lower layer calls upward:
// each layer declares what it needs of the layers above it, and this object answers it with the
// subsystems' own functions. The launch installs it into every interface, in one place
// (App::installLinks); a test may install a subclass that answers some functions itself.
#pragma once

// The application's own.
#include "app/ui/App.h"
#include "app/ui/AppQuit.h"
#include "app/ui/LaunchServices.h"
// Interfaces of the document layer.
#include "document/ui/DocumentServices.h"
#include "document/ui/Shell.h"
#include "document/ui/ThemeApply.h"
#include "document/ui/Window1.h"
// Interfaces of the layers below the document windows.
#include "checkup/ui/CheckupServices.h"
#include "fileio/OpenFileHost.h"
#include "find/ui/FindServices.h"
#include "formatpanel/ui/FormatPanelServices.h"
#include "formatting/FormattingServices.h"
#include "shared/Alerts.h"
#include "shared/ui/ToolPanelServices.h"
#include "shared/ui/WindowSystemServices.h"
#include "text/LongWork.h"
#include "windowgroups/ui/WindowGroups.h"

class AppLinks
    // The launch's data files and the menu bar's way into a document window, the application's
    // own.
    : public LaunchServices,
      public App::WindowMenuAccess,
      // The document layer's interfaces.
      public ShellServices,
      public PanelServices,
      public DocumentServices,
      public ThemeServices,
      // The interfaces of the layers below the document windows.
      public FormattingServices,
      public FindServices,
      public CheckupServices,
      public FormatPanelServices,
      public OpenFileHost,
      public ToolPanelServices,
      public QuitHandler,
      // The real window system's modal steps.
      public DesktopWindowSystem {
public:
    AppLinks() = default;
    AppLinks(const AppLinks&) = delete;
    AppLinks& operator=(const AppLinks&) = delete;
    virtual ~AppLinks() = default;

    // ---- The application's own interface ----

    // LaunchServices: the data files of the formatting engine, the stock, the checkup items and
    // the window groups.
    void getCharClassSetting() override;
    void saveCharClassFile() override;
    void ReadStockFile() override;
    bool ReadCheckupXML() override;
    void SaveCheckupXML() override;
    void RefrashGroupMenu() override;

    // WindowMenuAccess: the document window's own answers and commands.
    bool windowMenuState(Window1* window, const QString& name, bool* enabled, bool* checked,
                         QString* text) override;
    bool windowMenuCommand(Window1* window, const QString& name) override;

    // ---- The document layer's interfaces ----

    // ShellServices: the application shell.
    QAction* menuAction(const QString& name) override;
    QMenu* menu(const QString& name) override;
    void installMenuBar(QMainWindow* window) override;
    void addMenuShortcutsTo(QWidget* panel) override;
    Window1* createNewWindow() override;
    void closeThisWindow(Window1* window) override;
    void SetOpenRecentMenu(const QString& file) override;
    void ShowCodepointPanel() override;
    // The host of long work, which the find and checkup panels (FindServices, CheckupServices) and
    // the opening of a file (OpenFileHost) ask for too: the one installed at the moment of the
    // call, so that a host installed later (a test's) shows the work from then on.
    LongWork::Host& longWorkHost() override;

    // PanelServices: the windows of the other subsystems.
    void showPreferences() override;
    void ShowPrefsPage(int page, int height) override;
    void showThemePanel() override;
    void showFindPanel() override;
    void showFormatPanel() override;
    void RunFormattingSet() override;
    void showStockPanel() override;
    void showCheckupPanel() override;
    void ShowCheckupPanelAndStart() override;
    void forgetCheckupTarget(Window1* window) override;
    void showCodepointPanel(const std::optional<CodepointFill>& fill) override;
    void ShowRegisterFrameSheet(Window1* window) override;

    // DocumentServices: the checkup items, the formatting sets and the window groups. (The
    // checkup test also answers FormattingServices, which asks the same of the checkup items.)
    bool CheckupCommon(const QString& text) override;
    QStringList ReadFormattingSetNames() override;
    QString runUserSet(qsizetype index, const QString& text) override;
    std::optional<TextEdits> runUserSetEdits(qsizetype index, const QString& text, qsizetype offset) override;
    QStringList ReadWindowGroupNames() override;
    void setGroup(qsizetype index, bool showingPass) override;

    // ThemeServices: the theme panel, the shared colour panel and View > Themes.
    bool themePanelExists() override;
    bool themePanelIsVisible() override;
    void themePanelShowTheme(const Theme::ThemePtr& theme) override;
    Theme::ThemePtr themePanelWorkingCopy() override;
    void themePanelShowColor(int target) override;
    void setPressedColorWellToColorPanel() override;
    void colorPanelRemoveTarget() override;
    bool colorPanelIsVisible() override;
    void RefrashViewThemeMenu(qint64 index) override;

    // ---- The lower layers' interfaces (their functions are defined in AppLinksLower.cpp) ----

    // Formatting: the checkup row reaches the checkup panel.
    void ShowCheckupPanel() override;

    // Find panel and stock window: the row editor and the formatting panel's state and set name.
    QWidget* showRowEditorOnFindPanel(FindPanel* panel, qint64 target) override;
    QWidget* showRowEditorOnStock(StockPanel* panel) override;
    bool formatPanelExists() override;
    bool formatPanelListFree() override;
    QString CurrentSetName() override;

    // Checkup windows: the preferences window's list of checkup items.
    void refreshPrefsItemsPage() override;

    // Formatting panel: the sheets it opens.
    QWidget* showRowEditor(FormatPanel* panel) override;
    void showNameSheet(FormatPanel* panel, int mode, std::function<void()> closed) override;
    void showManageSheet(FormatPanel* panel, std::function<void()> closed) override;
    void showCharClassSheet(FormatPanel* panel) override;

    // The opening of a file: the already-open check, the Alt key, and showing the opened
    // text in a document window (the current one when it is untouched and empty, else a new one;
    // the Window menu is re-titled and the file tops Open Recent).
    bool IsOpendThisFile(const QString& file) override;
    bool isOptionKeyDown() override;
    void OpenFileEnd(OpenedText opened) override;

    // Tool panels: the quit, the menu bar's shortcuts and the shared menu bar.
    bool isQuitting() override;
    void addMenuShortcutsToPanel(QWidget* panel) override;
    QMenuBar* makePanelMenuBar(QWidget* panel) override;

    // The shared layer: the orderly quit.
    void quit() override;

    // ---- Every interface's alert sink (defined in AppLinks.cpp) ----

    // ShellServices, ThemeServices, FormattingServices, FindServices, CheckupServices,
    // FormatPanelServices and OpenFileHost: the sink installed at the moment of the call
    // (Installed<Other::AlertSink>, App::alertSink), read anew at each call, so that a window or
    // panel made earlier reaches a sink installed since (a test's recorder; the program's dialogs
    // once the launch puts them in place).
    Other::AlertSink& alertSink() override;
};

// What is installed for the theme calls: the application's own, which hands it to the document
// windows and the theme panel it makes (no layer below reads it).
ThemeServices& themeServices();

namespace App {

// The application's object, made on first use and never destroyed.
AppLinks& links();
// Installs `links` into every interface a lower layer declares: the one list of them. The launch
// (installShell) installs links(); a test installs its own subclass and the next test's reset puts
// links() back. The orderly quit is not among them: see installQuit.
void installLinks(AppLinks& links);
// The part of that list that the layers below the document windows declare, alone (a test's
// stand-in for their calls leaves the document layer's to what is installed there).
void installLowerLinks(AppLinks& links);
// Installs the application's orderly quit (QuitHandler), which only a launched program has;
// without it a quit only ends the event loop.
void installQuit();

// What the application's makers give a document window and the window groups: the interfaces
// installed now (links(), or a test's stand-in installed over it), which they keep.
Window1::Services windowServices();
WindowGroups::Links windowGroupLinks();

// A sink that passes each alert on to the one installed at that moment (App::alertSink): what a
// test or a benchmark gives what keeps a sink for its whole life (a text view, a core function it
// calls), so that a recorder installed later is reached. Lives for the whole program.
Other::AlertSink& installedAlerts();

// The answers of a program without windows, for the holders that such a program answers on its
// own: alerts on the standard error, long work unshown and a quit that ends the event loop. Made on
// first use and never destroyed.
struct Defaults {
    Other::StandardErrorAlerts alerts;
    LongWork::Unshown longWork;
    EventLoopQuit quit;
};
Defaults& defaults();
// Installs the defaults into their holders: done first by run, and by a test program or a
// benchmark as it starts. The launch puts the program's own in their place (its dialogs, its long
// work host, the application's object and its orderly quit).
void installDefaults();

} // namespace App
