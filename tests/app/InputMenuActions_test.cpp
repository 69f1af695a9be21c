// Tools > Input on real fields: the active find panel's focused field takes the character in place
// of its selection, the caret after it; without a focused field nothing is inserted and the items
// are disabled. Which registered panel's field counts as focused.
#include "TestSupport.h"
#include "app/ui/App.h"
#include "app/ui/InputMenuActions.h"
#include "app/ui/MainMenuBar.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/ui/Alive.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

class FakeFindPanel : public PanelWindow {
public:
    FakeFindPanel() {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(find);
        layout->addWidget(replace);
        layout->addWidget(other);
    }
    bool findTextAreaFocused() const override { return find->hasFocus(); }
    bool replaceTextAreaFocused() const override { return replace->hasFocus(); }

    QuimbrelTextView* find = new QuimbrelTextView(tovtest::installedAlerts(), this);
    QuimbrelTextView* replace = new QuimbrelTextView(tovtest::installedAlerts(), this);
    QLineEdit* other = new QLineEdit(this);
};

// A registered panel whose focus the test sets, counting the questions it is asked.
class FakeInputPanel : public PanelWindow {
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

struct PanelState {
    bool registered, frontmost, findFocused, replaceFocused;
};

} // namespace

TEST(InputMenuActions, TheFocusedFieldOfTheFindPanelTakesTheCharacter) {
    FakeFindPanel panel;
    Alive::myFindPanel = &panel;
    panel.show();
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(&panel);
    panel.replace->setString(QStringLiteral("abcd"));
    panel.replace->setFocus();
    panel.replace->setSelectedRange(1, 2);

    App::Event_EnableMenuItems();
    EXPECT_TRUE(MainMenuBar::action(QStringLiteral("Input_2003"))->isEnabled());
    EXPECT_TRUE(App::menuCommand(QStringLiteral("Input_2003")));
    EXPECT_EQ(panel.replace->copyOfWholeText(), QStringLiteral("a\u2003d"));
    EXPECT_EQ(panel.replace->selectedRange(), (TextRange{2, 0}));
    EXPECT_TRUE(panel.find->copyOfWholeText().isEmpty());

    // Typing after it is a step of its own: one undo takes the typing back, the character stays.
    panel.replace->editing().insertText(QStringLiteral("x"));
    panel.replace->editing().undo();
    EXPECT_EQ(panel.replace->copyOfWholeText(), QStringLiteral("a\u2003d"));

    // The panel is active but neither field has the focus: nothing, and the items are off.
    panel.other->setFocus();
    App::Event_EnableMenuItems();
    EXPECT_FALSE(MainMenuBar::action(QStringLiteral("Input_2003"))->isEnabled());
    EXPECT_TRUE(App::menuCommand(QStringLiteral("Input_00A0")));
    EXPECT_EQ(panel.replace->copyOfWholeText(), QStringLiteral("a\u2003d"));
    EXPECT_TRUE(panel.other->text().isEmpty());

    // At the end of the typing just before it, the character joins that typing's undo step; the
    // typing after it stays a step of its own.
    panel.replace->setFocus();
    App::Event_EnableMenuItems();
    panel.replace->setString(QString());
    QTest::keyClicks(panel.replace, QStringLiteral("ab"));
    EXPECT_TRUE(App::menuCommand(QStringLiteral("Input_2003")));
    QTest::keyClicks(panel.replace, QStringLiteral("cd"));
    EXPECT_EQ(panel.replace->copyOfWholeText(), QStringLiteral("ab\u2003cd"));
    panel.replace->editing().undo();
    EXPECT_EQ(panel.replace->copyOfWholeText(), QStringLiteral("ab\u2003"));
    panel.replace->editing().undo();
    EXPECT_EQ(panel.replace->copyOfWholeText(), QString());
}

TEST(InputMenuActions, IsFrontmostInputAblePanelCases) {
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
        EXPECT_EQ(InputMenuActions::IsFrontmostInputAblePanel(), c.expected);
        EXPECT_EQ(find->asked > 0, c.findAsked);
        EXPECT_EQ(sheet->asked > 0, c.sheetAsked);
    }
}

// A registered panel without the two text areas is never taken for one that has them.
TEST(InputMenuActions, APanelWithoutTheTextAreasIsNotAnInputPanel) {
    PanelWindow plain;
    plain.IsFrontmost = true;
    Alive::myFormatSheet = &plain;
    EXPECT_FALSE(InputMenuActions::IsFrontmostInputAblePanel());
    Alive::myFormatSheet = nullptr;
}
