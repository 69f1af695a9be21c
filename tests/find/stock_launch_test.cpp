// The stock as part of the launched program: the shipped default read at launch and not written,
// Tools > Stock Panel and the switch bar's item showing the one stock window, and a quit that the
// window's save question stops.
#include "TestSupport.h"
#include "app/ui/App.h"
#include "app/ui/MainMenuBar.h"
#include "controls/ListRows.h"
#include "controls/ui/ListBoxQB.h"
#include "document/ui/Shell.h"
#include "find/Stock.h"
#include "find/ui/FindServices.h"
#include "find/ui/StockPanel.h"
#include "shared/ui/Alive.h"
#include "text/Installed.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

TEST(StockLaunch, TheDefaultIsReadAtLaunchAndTheMenusShowTheOneWindow) {
    QFile::remove(Stock::getStocktFile());
    tovtest::RecordingAlertSink alerts;
    App::startUp({});
    ASSERT_EQ(Stock::ALL.size(), 6);
    EXPECT_EQ(Stock::ALL.at(0).name, QStringLiteral("Ideographic space to space"));
    EXPECT_FALSE(QFile::exists(Stock::getStocktFile()));

    App::Event_EnableMenuItems();
    QAction* item = MainMenuBar::action(QStringLiteral("ToolsStockPanel"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(Alive::myStockPanel);
    item->trigger();
    StockPanel* panel = StockPanel::current();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->Listbox1->rows()->count(), 6);
    App::Event_EnableMenuItems();
    EXPECT_TRUE(item->isChecked());

    panel->hide();
    Installed<PanelServices>::get().showStockPanel();
    EXPECT_EQ(StockPanel::current(), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST(StockLaunch, CancelInTheSaveQuestionStopsTheQuit) {
    QFile::remove(Stock::getStocktFile());
    tovtest::RecordingAlertSink alerts(Other::AlertButton::Cancel);
    App::startUp({});
    QPointer<StockPanel> panel = StockPanel::showPanel(Installed<FindServices>::get());
    panel->Listbox1->rows()->moveRowsTo({2}, 0); // an order never stored

    App::quit();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_FALSE(App::isQuitting());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(Alive::myStockPanel, panel.data());
    EXPECT_FALSE(QFile::exists(Stock::getStocktFile()));

    // Saving lets the quit go on: the window closes for real and the order is stored.
    alerts.answer = Other::AlertButton::Action;
    App::quit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(panel);
    EXPECT_FALSE(Alive::myStockPanel);
    ASSERT_EQ(Stock::ALL.size(), 6);
    EXPECT_EQ(Stock::ALL.at(0).name, QStringLiteral("\u301C to \uFF5E"));
    EXPECT_TRUE(QFile::exists(Stock::getStocktFile()));
}
