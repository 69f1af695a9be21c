// The application's one object behind every interface through which a lower layer calls upward:
// each layer declares what it needs of the layers above it, and this object answers it with the
// subsystems' own functions. The launch installs it into every interface, in one place
// (App::installLinks); a test may install a subclass that answers some functions itself.
#pragma once

// Interfaces of the document layer.
#include "document/ui/DocumentServices.h"
#include "document/ui/Shell.h"
#include "document/ui/ThemeApply.h"

class AppLinks
    // The document layer's interfaces.
    : public ShellServices,
      public LaunchServices,
      public PanelServices,
      public DocumentServices,
      public ThemeServices
// The lower layers' interfaces.
{
public:
    AppLinks() = default;
    AppLinks(const AppLinks&) = delete;
    AppLinks& operator=(const AppLinks&) = delete;
    virtual ~AppLinks() = default;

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

    // LaunchServices: the data files of the formatting engine, the stock, the checkup items and
    // the window groups.
    void getCharClassSetting() override;
    void saveCharClassFile() override;
    void ReadStockFile() override;
    bool ReadCheckupXML() override;
    void SaveCheckupXML() override;
    void RefrashGroupMenu() override;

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

    // DocumentServices: the checkup items, the formatting sets and the window groups.
    bool CheckupCommon(const QString& text) override;
    QStringList ReadFormattingSetNames() override;
    QString runUserSet(qsizetype index, const QString& text) override;
    std::optional<TextEdits> runUserSetEdits(qsizetype index, const QString& text, qsizetype offset) override;
    QStringList ReadWindowGroupNames() override;
    void setGroup(qsizetype index, bool showingPass) override;

    // ThemeServices: the theme panel, the shared colour panel and View > Themes.
    bool themePanelIsVisible() override;
    void themePanelShowTheme(const Theme::ThemePtr& theme) override;
    Theme::ThemePtr themePanelWorkingCopy() override;
    void themePanelShowColor(int target) override;
    void setPressedColorWellToColorPanel() override;
    void colorPanelRemoveTarget() override;
    bool colorPanelIsVisible() override;
    void RefrashViewThemeMenu(qint64 index) override;

    // ---- The lower layers' interfaces (their functions are defined in AppLinksLower.cpp) ----
};

namespace App {

// The application's object, made on first use and never destroyed.
AppLinks& links();
// Installs `links` into every interface a lower layer declares: the one list of them. The launch
// (installShell) installs links(); a test installs its own subclass and the next test's reset puts
// links() back.
void installLinks(AppLinks& links);

} // namespace App
