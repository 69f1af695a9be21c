// Tools > Input on real fields: the active find panel's focused field takes the character in place
// of its selection, the caret after it; without a focused field nothing is inserted and the items
// are disabled.
#include "TestSupport.h"
#include "app/ui/App.h"
#include "app/ui/MainMenuBar.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/ui/Alive.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class FakeFindPanel : public PanelWindow, public InputAblePanel {
public:
    FakeFindPanel() {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(find);
        layout->addWidget(replace);
        layout->addWidget(other);
    }
    bool findTextAreaFocused() const override { return find->hasFocus(); }
    bool replaceTextAreaFocused() const override { return replace->hasFocus(); }

    QuimbrelTextView* find = new QuimbrelTextView(this);
    QuimbrelTextView* replace = new QuimbrelTextView(this);
    QLineEdit* other = new QLineEdit(this);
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
    EXPECT_EQ(panel.replace->string(), QStringLiteral("a\u2003d"));
    EXPECT_EQ(panel.replace->selectedRange(), (TextRange{2, 0}));
    EXPECT_TRUE(panel.find->string().isEmpty());

    // Typing after it is a step of its own: one undo takes the typing back, the character stays.
    panel.replace->editing().insertText(QStringLiteral("x"));
    panel.replace->editing().undo();
    EXPECT_EQ(panel.replace->string(), QStringLiteral("a\u2003d"));

    // The panel is active but neither field has the focus: nothing, and the items are off.
    panel.other->setFocus();
    App::Event_EnableMenuItems();
    EXPECT_FALSE(MainMenuBar::action(QStringLiteral("Input_2003"))->isEnabled());
    EXPECT_TRUE(App::menuCommand(QStringLiteral("Input_00A0")));
    EXPECT_EQ(panel.replace->string(), QStringLiteral("a\u2003d"));
    EXPECT_TRUE(panel.other->text().isEmpty());

    // At the end of the typing just before it, the character joins that typing's undo step; the
    // typing after it stays a step of its own.
    panel.replace->setFocus();
    App::Event_EnableMenuItems();
    panel.replace->setString(QString());
    QTest::keyClicks(panel.replace, QStringLiteral("ab"));
    EXPECT_TRUE(App::menuCommand(QStringLiteral("Input_2003")));
    QTest::keyClicks(panel.replace, QStringLiteral("cd"));
    EXPECT_EQ(panel.replace->string(), QStringLiteral("ab\u2003cd"));
    panel.replace->editing().undo();
    EXPECT_EQ(panel.replace->string(), QStringLiteral("ab\u2003"));
    panel.replace->editing().undo();
    EXPECT_EQ(panel.replace->string(), QString());
}
