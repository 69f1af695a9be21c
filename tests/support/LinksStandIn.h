// The application's links with some answers given by the test: every function the test leaves
// empty answers as the application does. Installed into the interfaces of the layers below the
// document windows while it lives; the application's object is put back afterwards.
#pragma once

#include "app/ui/AppLinks.h"

#include <functional>

namespace tovtest {

class LinksStandIn : public AppLinks {
public:
    LinksStandIn() { AppLinks::installLower(this); }
    ~LinksStandIn() override { AppLinks::installLower(&AppLinks::instance()); }
    LinksStandIn(const LinksStandIn&) = delete;
    LinksStandIn& operator=(const LinksStandIn&) = delete;

    // Formatting.
    std::function<bool(const QString& text)> checkupCommon;
    std::function<void()> showCheckupPanel;
    // Find panel and stock window.
    std::function<QWidget*(FindPanel* panel)> findRowEditor;
    std::function<QWidget*(StockPanel* panel)> stockRowEditor;
    std::function<QString()> currentSetName;
    // Formatting panel.
    std::function<QWidget*(FormatPanel* panel)> rowEditor;
    std::function<void(FormatPanel* panel, std::function<void()> closed)> nameSheet;
    std::function<void(FormatPanel* panel, std::function<void()> closed)> manageSheet;
    std::function<void(FormatPanel* panel)> charClassSheet;

    bool CheckupCommon(const QString& text) override {
        return checkupCommon ? checkupCommon(text) : AppLinks::CheckupCommon(text);
    }
    void ShowCheckupPanel() override { showCheckupPanel ? showCheckupPanel() : AppLinks::ShowCheckupPanel(); }
    QWidget* showRowEditorOnFindPanel(FindPanel* panel) override {
        return findRowEditor ? findRowEditor(panel) : AppLinks::showRowEditorOnFindPanel(panel);
    }
    QWidget* showRowEditorOnStock(StockPanel* panel) override {
        return stockRowEditor ? stockRowEditor(panel) : AppLinks::showRowEditorOnStock(panel);
    }
    QString CurrentSetName() override { return currentSetName ? currentSetName() : AppLinks::CurrentSetName(); }
    QWidget* showRowEditor(FormatPanel* panel) override {
        return rowEditor ? rowEditor(panel) : AppLinks::showRowEditor(panel);
    }
    void showNameSheet(FormatPanel* panel, std::function<void()> closed) override {
        nameSheet ? nameSheet(panel, std::move(closed)) : AppLinks::showNameSheet(panel, std::move(closed));
    }
    void showManageSheet(FormatPanel* panel, std::function<void()> closed) override {
        manageSheet ? manageSheet(panel, std::move(closed)) : AppLinks::showManageSheet(panel, std::move(closed));
    }
    void showCharClassSheet(FormatPanel* panel) override {
        charClassSheet ? charClassSheet(panel) : AppLinks::showCharClassSheet(panel);
    }
};

} // namespace tovtest
