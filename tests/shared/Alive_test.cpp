// The panel registry and the panel base's activation tracking.
#include "shared/ui/Alive.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Counts the activation hooks and what IsFrontmost was when each ran.
class CountingPanel : public PanelWindow {
public:
    explicit CountingPanel(Qt::WindowFlags flags = {}) : PanelWindow(nullptr, flags) {}
    int activates = 0;
    int deactivates = 0;
    bool frontmostInHook = false;

protected:
    void Activate() override {
        ++activates;
        frontmostInHook = IsFrontmost;
    }
    void Deactivate() override {
        ++deactivates;
        frontmostInHook = IsFrontmost;
    }
};

} // namespace

TEST(Alive, EntriesEmptyWhenTheirWindowGoes) {
    auto* panel = new CountingPanel;
    Alive::myFindPanel = panel;
    // A hidden panel stays registered.
    panel->show();
    panel->hide();
    EXPECT_EQ(Alive::myFindPanel.data(), panel);
    delete panel;
    EXPECT_TRUE(Alive::myFindPanel.isNull());
}

TEST(PanelWindow, IsFrontmostFollowsActivation) {
    CountingPanel first;
    CountingPanel tool(Qt::Tool);
    EXPECT_FALSE(first.IsFrontmost);
    EXPECT_FALSE(tool.IsFrontmost);

    first.show();
    first.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &first);
    EXPECT_TRUE(first.IsFrontmost);
    EXPECT_EQ(first.activates, 1);
    EXPECT_TRUE(first.frontmostInHook); // set before the hook runs

    tool.show();
    tool.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &tool);
    EXPECT_TRUE(tool.IsFrontmost);
    EXPECT_FALSE(first.IsFrontmost);
    EXPECT_EQ(first.deactivates, 1);
    EXPECT_FALSE(first.frontmostInHook);

    first.activateWindow();
    QApplication::processEvents();
    EXPECT_TRUE(first.IsFrontmost);
    EXPECT_FALSE(tool.IsFrontmost); // a parentless tool window does not share activation
    EXPECT_EQ(first.activates, 2);
    EXPECT_EQ(tool.activates, 1);
    EXPECT_EQ(tool.deactivates, 1);

    first.hide();
    QApplication::processEvents();
    EXPECT_FALSE(first.IsFrontmost);
    EXPECT_EQ(first.deactivates, 2);
}
