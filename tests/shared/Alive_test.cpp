// The panel registry's Input-menu focus test and the panel base's activation tracking.
#include "shared/ui/Alive.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {

class FakeInputPanel : public PanelWindow, public InputAblePanel {
public:
    bool findFocused = false;
    bool replaceFocused = false;
    mutable int asked = 0;
    bool findTextAreaFocused() const override {
        ++asked;
        return findFocused;
    }
    bool replaceTextAreaFocused() const override {
        ++asked;
        return replaceFocused;
    }
};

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

struct PanelState {
    bool registered, frontmost, findFocused, replaceFocused;
};

} // namespace

TEST(Alive, IsFrontmostInputAblePanelCases) {
    constexpr PanelState none{false, false, false, false};
    struct Case {
        const char* name;
        PanelState find, sheet;
        bool expected;
        bool findAsked, sheetAsked;
    } cases[] = {
        {"nothing open", none, none, false, false, false},
        {"find panel active, find field focused", {true, true, true, false}, none, true, true, false},
        {"find panel active, replace field focused", {true, true, false, true}, none, true, true, false},
        {"find panel active, nothing focused", {true, true, false, false}, none, false, true, false},
        {"find panel not active is not asked", {true, false, true, true}, none, false, false, false},
        {"inactive find panel, active row editor",
         {true, false, true, false},
         {true, true, false, true},
         true,
         false,
         true},
        {"active find panel unfocused, row editor asked next",
         {true, true, false, false},
         {true, true, true, false},
         true,
         true,
         true},
        {"row editor active, replace field focused", none, {true, true, false, true}, true, false, true},
        {"row editor not active", none, {true, false, true, true}, false, false, false},
        {"row editor active, nothing focused", none, {true, true, false, false}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto find = std::make_unique<FakeInputPanel>();
        auto sheet = std::make_unique<FakeInputPanel>();
        auto setUp = [](FakeInputPanel& p, QPointer<PanelWindow>& entry, const PanelState& s) {
            p.IsFrontmost = s.frontmost;
            p.findFocused = s.findFocused;
            p.replaceFocused = s.replaceFocused;
            entry = s.registered ? &p : nullptr;
        };
        setUp(*find, Alive::myFindPanel, c.find);
        setUp(*sheet, Alive::myFormatSheet, c.sheet);
        EXPECT_EQ(Alive::IsFrontmostInputAblePanel(), c.expected);
        EXPECT_EQ(find->asked > 0, c.findAsked);
        EXPECT_EQ(sheet->asked > 0, c.sheetAsked);
    }
}

TEST(Alive, EntriesEmptyWhenTheirWindowGoes) {
    auto* panel = new FakeInputPanel;
    panel->IsFrontmost = true;
    panel->findFocused = true;
    Alive::myFindPanel = panel;
    // A hidden panel stays registered.
    panel->show();
    panel->hide();
    EXPECT_EQ(Alive::myFindPanel.data(), panel);
    delete panel;
    EXPECT_TRUE(Alive::myFindPanel.isNull());
    EXPECT_FALSE(Alive::IsFrontmostInputAblePanel());

    // A panel that does not have the two text areas is never taken for one that has.
    CountingPanel plain;
    plain.IsFrontmost = true;
    Alive::myFormatSheet = &plain;
    EXPECT_FALSE(Alive::IsFrontmostInputAblePanel());
    Alive::myFormatSheet = nullptr;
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
