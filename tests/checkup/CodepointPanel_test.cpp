// The code-point panel on a real document window, driven by real events: filled from the Tools
// menu and by Get, the copy menu of a double-clicked or dragged token, the input field's preview and
// Input as one undoable change.
#include "AddressSpaceLimit.h"
#include "LowerLinksStandIn.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "app/ui/MainMenuBar.h"
#include "checkup/ui/CodepointPanel.h"
#include "controls/ui/SuperTextArea.h"
#include "document/ui/Shell.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/Localization.h"
#include "shared/forPlefs.h"
#include "shared/ui/Alive.h"
#include "text/Installed.h"

#include <QAction>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <malloc.h>

namespace {

// One offered copy menu: its items' texts and enabled states, as the user saw them.
struct OfferedMenu {
    QStringList texts;
    QList<bool> enabled;
};

class CodepointPanelTest : public ::testing::Test {
protected:
    // The copy menu's choice is the test's.
    tovtest::LowerLinksStandIn links;
    void SetUp() override {
        links.menu = [this](QMenu* menu, const QPoint&) -> QAction* {
            OfferedMenu offered;
            for (QAction* action : menu->actions()) {
                offered.texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
                offered.enabled << action->isEnabled();
            }
            menus << offered;
            return choose < 0 ? nullptr : menu->actions().value(choose);
        };
        window = App::createNewWindow();
        App::w = window;
    }
    void TearDown() override { delete Alive::myCodepointPanel.data(); }

    void selectInDocument(const QString& text, qsizetype start, qsizetype length) {
        window->myTextView->setString(text);
        window->myTextView->setSelectedRange(start, length);
    }
    static CodepointPanel* panel() { return qobject_cast<CodepointPanel*>(Alive::myCodepointPanel.data()); }
    // The centre of the character at pos in the code-point area's viewport.
    static QPoint at(qsizetype pos) {
        return panel()->CodePointArea->caretRect(pos).center().toPoint() + QPoint(2, 0);
    }
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    void doubleClick(qsizetype pos) {
        QTest::mouseDClick(panel()->CodePointArea->viewport(), Qt::LeftButton, Qt::NoModifier, at(pos));
        settle();
    }
    void drag(qsizetype from, qsizetype to) {
        QWidget* viewport = panel()->CodePointArea->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier,
                          panel()->CodePointArea->caretRect(from).center().toPoint());
        const QPointF end = panel()->CodePointArea->caretRect(to).center();
        QMouseEvent move(QEvent::MouseMove, end, viewport->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, end.toPoint());
        settle();
    }

    Window1* window = nullptr;
    QList<OfferedMenu> menus;
    int choose = -1; // the index of the menu item the user picks; -1 dismisses the menu
};

} // namespace

TEST_F(CodepointPanelTest, ToolsMenuFillsThePanelFromTheSelection) {
    App::Event_EnableMenuItems();
    EXPECT_TRUE(MainMenuBar::action(QStringLiteral("ToolsCodePoint"))->isEnabled());

    // 25 characters with a combining mark (two characters) and one past U+FFFF: the first 20 shown.
    const QString text = QStringLiteral("xe\u0301\U0001F600") + QString(21, u'a');
    selectInDocument(text, 1, text.size() - 1);
    EXPECT_TRUE(App::menuCommand(QStringLiteral("ToolsCodePoint")));
    ASSERT_TRUE(panel());
    EXPECT_TRUE(panel()->isVisible());
    const QStringList tokens = panel()->CodePointArea->string().split(u' ');
    ASSERT_EQ(tokens.size(), 20);
    EXPECT_EQ(tokens.mid(0, 4), (QStringList{"0065", "0301", "1F600", "0061"}));
    EXPECT_EQ(panel()->LabelChar->string(), text.mid(1, 4 + 17));
    EXPECT_EQ(panel()->LabelChar->myFont().pixelSize(), 58);
    EXPECT_LT(QFontMetricsF(panel()->LabelChar->myFont()).ascent(), panel()->LabelChar->height())
        << "the characters stand on a baseline inside the area";
    EXPECT_TRUE(panel()->CodePointArea->isEnabled());

    // An empty selection empties both; the switch bar's item fills the same way.
    selectInDocument(text, 2, 0);
    Installed<ShellServices>::get().ShowCodepointPanel();
    EXPECT_EQ(panel()->CodePointArea->string(), QString());
    EXPECT_EQ(panel()->LabelChar->string(), QString());
    EXPECT_FALSE(panel()->CodePointArea->isEnabled());
}

// The panel reads only the characters it shows: on a large edited text (80 MiB) Ctrl+U fills it
// in room far smaller than a copy of the text, and the program lives.
TEST_F(CodepointPanelTest, ALargeEditedTextIsReadOnlyWhereSelected) {
    TOVTEST_SKIP_WITH_ADDRESS_SANITIZER();
    // Large blocks are mapped and given back, so that the room given is all the room there is.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    selectInDocument(QStringLiteral("a"), 0, 1);
    App::ShowCodepointPanel(); // made before: only its filling is measured
    const QString text = QStringLiteral(u"e\u0301\U0001F600") +
                         QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789abc\n").repeated(1 << 20);
    selectInDocument(text, text.size(), 0);
    QTest::keyClicks(window->myTextView, QStringLiteral("x"));
    window->myTextView->setSelectedRange(1, 3);
    const QByteArray report = tovtest::runUnderAddressSpaceLimit(16L << 20, [&]() -> QByteArray {
        if (!App::menuCommand(QStringLiteral("ToolsCodePoint"))) return "no command";
        return panel()->CodePointArea->string().toUtf8();
    });
    EXPECT_EQ(report, QByteArray("0301 1F600"));
}

TEST_F(CodepointPanelTest, CloseBoxHidesAndTheMenuShowsItAgainInPlaceRefilled) {
    selectInDocument(QStringLiteral("あ"), 0, 1);
    App::ShowCodepointPanel();
    CodepointPanel* shown = panel();
    ASSERT_TRUE(shown);
    const QPoint place = shown->pos();
    EXPECT_FALSE(shown->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(panel(), shown) << "the close box only hides the panel";
    EXPECT_FALSE(shown->isVisible());

    selectInDocument(QStringLiteral("い"), 0, 1);
    EXPECT_TRUE(App::menuCommand(QStringLiteral("ToolsCodePoint")));
    EXPECT_EQ(panel(), shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->pos(), place);
    EXPECT_EQ(shown->CodePointArea->string(), QStringLiteral("3044"));
}

TEST_F(CodepointPanelTest, DoubleClickedTokenOffersItsThreeNotationsToCopy) {
    selectInDocument(QStringLiteral("aあ\U0001F600\U0010FFFD"), 0, 6);
    App::ShowCodepointPanel();
    ASSERT_EQ(panel()->CodePointArea->string(), QStringLiteral("0061 3042 1F600 10FFFD"));

    choose = 1; // "U+3042"
    doubleClick(6);
    ASSERT_EQ(menus.size(), 1) << "one menu for one double click";
    EXPECT_EQ(menus[0].texts, (QStringList{"3042", "U+3042", "\\x{3042}", "-", "Go to UnicodeChecker"}));
    EXPECT_EQ(menus[0].enabled, (QList<bool>{true, true, true, true, false}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("U+3042"));

    choose = 2;
    doubleClick(11);
    EXPECT_EQ(panel()->CodePointArea->selectedRange(), (TextRange{10, 5}));
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\\x{1F600}"));

    // Dismissing the menu copies nothing.
    choose = -1;
    doubleClick(1);
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[2].texts.value(0), QStringLiteral("0061"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\\x{1F600}"));
}

TEST_F(CodepointPanelTest, NoMenuForPartOfATokenTwoTokensOrSixDigits) {
    selectInDocument(QStringLiteral("aあ\U0010FFFD"), 0, 4);
    App::ShowCodepointPanel();
    ASSERT_EQ(panel()->CodePointArea->string(), QStringLiteral("0061 3042 10FFFD"));
    drag(5, 8); // "304"
    EXPECT_EQ(panel()->CodePointArea->selectedRange(), (TextRange{5, 3}));
    drag(0, 9); // "0061 3042"
    EXPECT_EQ(panel()->CodePointArea->selectedRange(), (TextRange{0, 9}));
    doubleClick(12); // 10FFFD
    EXPECT_EQ(panel()->CodePointArea->selectedRange(), (TextRange{10, 6}));
    EXPECT_TRUE(menus.isEmpty());
    // A whole token dragged over opens it at the release.
    drag(5, 9);
    EXPECT_EQ(menus.size(), 1);
}

// A token selected with Shift and the arrow keys offers the menu as soon as the selection is the
// whole token, and again each time the selection becomes a whole token.
TEST_F(CodepointPanelTest, ATokenSelectedWithTheKeyboardOffersTheMenu) {
    selectInDocument(QStringLiteral("a\u3042"), 0, 2);
    App::ShowCodepointPanel();
    SuperTextArea* area = panel()->CodePointArea;
    ASSERT_EQ(area->string(), QStringLiteral("0061 3042"));
    area->setFocus();
    area->setSelectedRange(5, 0);
    settle();
    choose = 0; // "3042"
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(area, Qt::Key_Right, Qt::ShiftModifier);
    settle();
    EXPECT_TRUE(menus.isEmpty()); // "304" is part of a token
    QTest::keyClick(area, Qt::Key_Right, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(area->selectedRange(), (TextRange{5, 4}));
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0].texts.value(1), QStringLiteral("U+3042"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("3042"));

    // Back to part of the token and forward again: offered again.
    choose = -1;
    QTest::keyClick(area, Qt::Key_Left, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(menus.size(), 1);
    QTest::keyClick(area, Qt::Key_Right, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(menus.size(), 2);
}

TEST_F(CodepointPanelTest, TypedCodePointsPreviewAndInputReplacesTheSelectionAsOneUndo) {
    App::ShowCodepointPanel();
    CodepointPanel* p = panel();
    const struct {
        const char* typed;
        const char16_t* label;
        bool input;
        bool red;
    } cases[] = {
        {"3042 3044", u"あい", true, false},     {"3042  ff5e", u"あ～", true, false},
        {"3042 0000", u"Disallow", false, true}, {"000000", u"", false, false},
        {"U+3042", u"", false, false},           {"DFFF", u"", false, false},
    };
    for (const auto& c : cases) {
        p->TextField1->clear();
        QTest::keyClicks(p->TextField1, QString::fromLatin1(c.typed));
        EXPECT_EQ(p->Label1->text(), QString::fromUtf16(c.label)) << c.typed;
        EXPECT_EQ(p->SaveButton->isEnabled(), c.input) << c.typed;
        EXPECT_EQ(p->Label1->styleSheet().contains(QLatin1String("#FF0000")), c.red) << c.typed;
    }

    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    p->TextField1->setText(QStringLiteral("0000"));
    EXPECT_EQ(p->Label1->text(), QStringLiteral("不可"));
    Localization::setInterfaceLanguage(QString());

    selectInDocument(QStringLiteral("abc"), 1, 1);
    p->TextField1->clear();
    QTest::keyClicks(p->TextField1, QStringLiteral("3042 1F600"));
    EXPECT_TRUE(p->SaveButton->isDefault());
    QTest::keyClick(p->TextField1, Qt::Key_Return); // Return in the field presses Input
    EXPECT_EQ(window->myTextView->copyOfWholeText(), QStringLiteral("aあ\U0001F600c"));
    EXPECT_EQ(window->myTextView->selectedRange(), (TextRange{1, 3}));
    EXPECT_EQ(p->TextField1->text(), QStringLiteral("3042 1F600")) << "kept for another input";
    window->myTextView->editing().undo();
    EXPECT_EQ(window->myTextView->copyOfWholeText(), QStringLiteral("abc"));
    // A refused preview is nothing to insert, by Return as by the disabled button.
    p->TextField1->setText(QStringLiteral("3042 0000"));
    QTest::keyClick(p->TextField1, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(window->myTextView->copyOfWholeText(), QStringLiteral("abc"));
    p->TextField1->setText(QStringLiteral("3044"));
    QTest::keyClick(p->TextField1, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(window->myTextView->copyOfWholeText(), QStringLiteral("aいc"));
}

TEST_F(CodepointPanelTest, GetRefillsFromTheCurrentWindowAndWithoutOneChangesNothing) {
    selectInDocument(QStringLiteral("あい"), 0, 1);
    App::ShowCodepointPanel();
    selectInDocument(QStringLiteral("あい"), 1, 1);
    QTest::mouseClick(panel()->GetButton, Qt::LeftButton);
    EXPECT_EQ(panel()->CodePointArea->string(), QStringLiteral("3044"));

    App::w = nullptr;
    QTest::keyClicks(panel()->TextField1, QStringLiteral("3042"));
    QTest::mouseClick(panel()->GetButton, Qt::LeftButton);
    QTest::mouseClick(panel()->SaveButton, Qt::LeftButton);
    EXPECT_EQ(panel()->CodePointArea->string(), QStringLiteral("3044"));
    EXPECT_EQ(window->myTextView->copyOfWholeText(), QStringLiteral("あい"));
}

TEST_F(CodepointPanelTest, OpensAtTheStoredFrameRaisedToItsMinimum) {
    forPlefs::pCodepointPanelWidth = 120;
    forPlefs::pCodepointPanelHeight = 90;
    App::ShowCodepointPanel();
    EXPECT_EQ(forPlefs::pCodepointPanelWidth, 200);
    EXPECT_EQ(forPlefs::pCodepointPanelHeight, 203);
    EXPECT_GE(panel()->width(), 200);
    EXPECT_GE(panel()->height(), 203);
    // The controls follow their locked edges: the field and buttons keep their bottom distance.
    EXPECT_EQ(panel()->height() - panel()->TextField1->geometry().bottom(), 203 - 176);
    EXPECT_EQ(panel()->width() - panel()->GetButton->geometry().right(), 350 - 337);
}

TEST_F(CodepointPanelTest, TheQuitStoresItsFrameAndTheNextPanelOpensThere) {
    App::ShowCodepointPanel();
    QPointer<CodepointPanel> first = panel();
    first->move(first->pos() + QPoint(-37, 23)); // still inside the screen
    const QRect frame = first->geometry();
    links.quitting = [] { return true; };
    EXPECT_TRUE(first->close());
    links.quitting = {};
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_FALSE(Alive::myCodepointPanel);

    App::ShowCodepointPanel();
    ASSERT_TRUE(panel());
    EXPECT_EQ(panel()->geometry(), frame);
}
