// The one object that answers the calls the lower layers make upward. Each layer declares what it
// asks in an interface of its own folder; this class implements them all, and the launch installs
// its one instance into every interface (App::installShell). A test that needs a stand-in derives
// from it, overrides what it watches and installs itself the same way; the per-test reset puts the
// application's object back.
#pragma once

// Interfaces of the layers below the document windows.
#include "find/ui/FindServices.h"
#include "formatpanel/ui/FormatPanelServices.h"
#include "formatting/FormattingServices.h"
#include "shared/SharedServices.h"
#include "shared/ui/ToolPanelServices.h"
#include "shared/ui/WindowSystemServices.h"
#include "text/TextServices.h"

class AppLinks
    // Bases of the layers below the document windows.
    : public FormattingServices,
      public FindServices,
      public FormatPanelServices,
      public ToolPanelServices,
      public SharedServices,
      public TextServices,
      // The real window system's modal steps.
      public DesktopWindowSystem {
public:
    // The application's object.
    static AppLinks& instance();

    // Installs `links` (the application's object unless a test gives its own) into the
    // interfaces of the layers below the document windows.
    static void installLower(AppLinks* links = &instance());
    // Installs the application's orderly quit (SharedServices), which only a launched program has.
    static void installQuit();

    // Formatting: the checkup row reaches the checkup subsystem.
    bool CheckupCommon(const QString& text) override;
    void ShowCheckupPanel() override;

    // Find panel and stock window: the row editor and the formatting panel's set name.
    QWidget* showRowEditorOnFindPanel(FindPanel* panel) override;
    QWidget* showRowEditorOnStock(StockPanel* panel) override;
    QString CurrentSetName() override;

    // Formatting panel: the sheets it opens.
    QWidget* showRowEditor(FormatPanel* panel) override;
    void showNameSheet(FormatPanel* panel, std::function<void()> closed) override;
    void showManageSheet(FormatPanel* panel, std::function<void()> closed) override;
    void showCharClassSheet(FormatPanel* panel) override;

    // Tool panels: the quit, the menu bar's shortcuts and the shared menu bar.
    bool isQuitting() override;
    void addMenuShortcutsToPanel(QWidget* panel) override;
    QMenuBar* makePanelMenuBar(QWidget* panel) override;

    // The shared layer: the orderly quit.
    void quit() override;

    // The text primitives: their failures shown as alerts.
    void reportTextError(const QString& message) override;
};
