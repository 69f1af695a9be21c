// The application's links with some answers of the layers below the document windows given by the
// test as functions: every function the test leaves empty answers as the links installed before
// did (the application's, or an enclosing stand-in's). Installed into those interfaces while it
// lives; what was there before is put back afterwards. Its alertSink() is the application's own:
// the sink installed at each call, so a test's RecordingAlertSink hears what the calls show.
#pragma once

#include "app/ui/AppLinks.h"

#include <functional>

namespace tovtest {

class LowerLinksStandIn : public AppLinks {
public:
    LowerLinksStandIn() : previous_(dynamic_cast<AppLinks*>(&Installed<FindServices>::get())) {
        App::installLowerLinks(*this);
    }
    ~LowerLinksStandIn() override { App::installLowerLinks(previous_ ? *previous_ : App::links()); }
    LowerLinksStandIn(const LowerLinksStandIn&) = delete;
    LowerLinksStandIn& operator=(const LowerLinksStandIn&) = delete;

    // Formatting.
    std::function<bool(const QString& text)> checkupCommon;
    std::function<void()> showCheckupPanel;
    // Find panel and stock window.
    std::function<QWidget*(FindPanel* panel, qint64 target)> findRowEditor;
    std::function<QWidget*(StockPanel* panel)> stockRowEditor;
    std::function<bool()> hasFormatPanel;
    std::function<bool()> formatListFree;
    std::function<QString()> currentSetName;
    // Checkup windows.
    std::function<void()> prefsItemsPage;
    // Formatting panel.
    std::function<QWidget*(FormatPanel* panel)> rowEditor;
    std::function<void(FormatPanel* panel, int mode, std::function<void()> closed)> nameSheet;
    std::function<void(FormatPanel* panel, std::function<void()> closed)> manageSheet;
    std::function<void(FormatPanel* panel)> charClassSheet;
    // The window system's modal steps.
    std::function<QAction*(QMenu* menu, const QPoint& globalPos)> menu;
    std::function<QString(QFileDialog* dialog)> fileDialog;
    std::function<void()> beeper;
    std::function<Qt::KeyboardModifiers()> modifiers;
    // Tool panels.
    std::function<bool()> quitting;
    std::function<void(QWidget* panel)> menuShortcuts;

    bool CheckupCommon(const QString& text) override {
        return checkupCommon ? checkupCommon(text) : fallback().CheckupCommon(text);
    }
    void ShowCheckupPanel() override {
        showCheckupPanel ? showCheckupPanel() : fallback().ShowCheckupPanel();
    }
    QWidget* showRowEditorOnFindPanel(FindPanel* panel, qint64 target) override {
        return findRowEditor ? findRowEditor(panel, target)
                             : fallback().showRowEditorOnFindPanel(panel, target);
    }
    QWidget* showRowEditorOnStock(StockPanel* panel) override {
        return stockRowEditor ? stockRowEditor(panel) : fallback().showRowEditorOnStock(panel);
    }
    bool formatPanelExists() override {
        return hasFormatPanel ? hasFormatPanel() : fallback().formatPanelExists();
    }
    bool formatPanelListFree() override {
        return formatListFree ? formatListFree() : fallback().formatPanelListFree();
    }
    QString CurrentSetName() override {
        return currentSetName ? currentSetName() : fallback().CurrentSetName();
    }
    void refreshPrefsItemsPage() override {
        prefsItemsPage ? prefsItemsPage() : fallback().refreshPrefsItemsPage();
    }
    QWidget* showRowEditor(FormatPanel* panel) override {
        return rowEditor ? rowEditor(panel) : fallback().showRowEditor(panel);
    }
    void showNameSheet(FormatPanel* panel, int mode, std::function<void()> closed) override {
        nameSheet ? nameSheet(panel, mode, std::move(closed))
                  : fallback().showNameSheet(panel, mode, std::move(closed));
    }
    void showManageSheet(FormatPanel* panel, std::function<void()> closed) override {
        manageSheet ? manageSheet(panel, std::move(closed))
                    : fallback().showManageSheet(panel, std::move(closed));
    }
    void showCharClassSheet(FormatPanel* panel) override {
        charClassSheet ? charClassSheet(panel) : fallback().showCharClassSheet(panel);
    }
    QAction* popUpMenu(QMenu* m, const QPoint& globalPos) override {
        return menu ? menu(m, globalPos) : fallback().popUpMenu(m, globalPos);
    }
    QString runFileDialog(QFileDialog* dialog) override {
        return fileDialog ? fileDialog(dialog) : fallback().runFileDialog(dialog);
    }
    void beep() override { beeper ? beeper() : fallback().beep(); }
    Qt::KeyboardModifiers keyboardModifiers() override {
        return modifiers ? modifiers() : fallback().keyboardModifiers();
    }
    bool isQuitting() override { return quitting ? quitting() : fallback().isQuitting(); }
    void addMenuShortcutsToPanel(QWidget* panel) override {
        menuShortcuts ? menuShortcuts(panel) : fallback().addMenuShortcutsToPanel(panel);
    }

private:
    // What answers where the test gives nothing: the links installed before this one.
    AppLinks& fallback() { return previous_ ? *previous_ : App::links(); }
    AppLinks* previous_;
};

} // namespace tovtest
