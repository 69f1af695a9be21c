// The find panel as a user meets it, offscreen: opening from the preferences, the shared field
// height, the options kept in the preferences, hiding and the real close, Tab and clicks between
// the fields, the font-size arrows, the look-around pull-down, the gear menu and the bubble.
#include "FitSupport.h"
#include "LowerLinksStandIn.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "app/ui/InputMenuActions.h"
#include "controls/ui/SettingButton.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/Shell.h"
#include "editor/InvisibleMapping.h"
#include "find/FindPanelLayout.h"
#include "find/FindPanelLocalized.h"
#include "find/ui/FindGearMenu.h"
#include "find/ui/FindLinks.h"
#include "find/ui/FindPanel.h"
#include "find/ui/FindServices.h"
#include "shared/Localization.h"
#include "shared/forPlefs.h"
#include "shared/ui/ToolPanel.h"
#include "text/Installed.h"
#include "text/forText.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// A panel made and shown as Edit > Find does it, beeps counted.
struct Panel {
    tovtest::LowerLinksStandIn links;
    // The beeper is hooked before showFindPanel, so a beep made while opening is counted too. The
    // panel is then fetched through FindPanel::existing(), and processEvents lets the show and
    // resize events run so that geometry reads settled values.
    Panel() {
        links.beeper = [this] { ++beeps; };
        Installed<PanelServices>::get().showFindPanel();
        p = FindPanel::existing();
        QCoreApplication::processEvents();
    }
    // p is a QPointer, so a panel already destroyed, as after the quitting close, reads as null
    // and is not deleted a second time.
    ~Panel() {
        if (p) delete p.data();
    }
    // Lets a test write panel->Field for the panel's own members, while panel.links and
    // panel.beeps reach this struct.
    FindPanel* operator->() const { return p; }
    QPointer<FindPanel> p;
    // Counted by the beeper set in the constructor; the bubble test expects exactly one per
    // message.
    int beeps = 0;
};

// A null point means the widget's centre, so this helper can't ask for a click at exactly (0, 0).
void click(QWidget* widget, QPoint at = {}) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.isNull() ? widget->rect().center() : at);
}

// Mouse presses of a text view land on its viewport.
void clickField(TextAreaFind* field) {
    // A fixed point near the viewport's top-left corner, well inside the 43-pixel field that the
    // 180 minimum height gives.
    QTest::mouseClick(field->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
}

} // namespace

// With no preference set by the test, the panel is visible and is both the live panel and the one
// FindPanel::instance hands out. Wrap-around is the only box ticked, and both fields are empty.
TEST(FindPanel, FirstOpeningTakesTheDefaults) {
    Panel panel;
    ASSERT_TRUE(panel.p);
    EXPECT_EQ(Alive::myFindPanel.data(), panel.p.data());
    EXPECT_EQ(FindPanel::instance(Installed<FindServices>::get()), panel.p.data());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Find"));
    EXPECT_EQ(panel->Label1->text(), QStringLiteral("Find:"));
    EXPECT_EQ(panel->Label2->text(), QStringLiteral("Replace:"));
    EXPECT_FALSE(panel->CheckRegEx->isChecked());
    EXPECT_FALSE(panel->CheckIgnoreCase->isChecked());
    EXPECT_TRUE(panel->CheckWrapAround->isChecked());
    EXPECT_FALSE(panel->CheckInSelection->isChecked());
    EXPECT_TRUE(panel->findTextArea->string().isEmpty());
    EXPECT_TRUE(panel->replaceTextArea->string().isEmpty());
    // 523 by 180 is the smallest frame; a smaller stored frame is raised to it, as the next test
    // shows.
    EXPECT_EQ(panel->minimumWidth(), 523);
    EXPECT_EQ(panel->minimumHeight(), 180);
    // The regular-expression box's tip opens with the PCRE name.
    EXPECT_TRUE(panel->CheckRegEx->toolTip().startsWith(QStringLiteral("PCRE ")));
    // "Replace && Find" shows one ampersand and makes no mnemonic.
    EXPECT_EQ(panel->ButtonReplaceFind->text(), QStringLiteral("Replace && Find"));
    EXPECT_TRUE(panel->ButtonReplaceFind->shortcut().isEmpty());
}

// A stored frame of 400 by 150 is under the minimum, so opening raises it to 523 by 180 and writes
// those values back into the preferences. The four boxes and both texts come from the stored
// values.
TEST(FindPanel, OpeningFillsFromThePreferencesAndRaisesASmallFrame) {
    forPlefs::pFindWinWidth = 400;
    forPlefs::pFindWinHeight = 150;
    forPlefs::pFindUseRegEx = true;
    forPlefs::pFindIgnoreCase = true;
    forPlefs::pFindWrapAround = false;
    forPlefs::pFindOnlySelection = true;
    // A find text with a line break is kept whole, both lines in the one field.
    forPlefs::pFindStr = QStringLiteral("one\ntwo");
    forPlefs::pFindReplaceStr = QStringLiteral("r");
    Panel panel;
    EXPECT_EQ(forPlefs::pFindWinWidth, 523);
    EXPECT_EQ(forPlefs::pFindWinHeight, 180);
    EXPECT_TRUE(panel->CheckRegEx->isChecked());
    EXPECT_TRUE(panel->CheckIgnoreCase->isChecked());
    EXPECT_FALSE(panel->CheckWrapAround->isChecked());
    EXPECT_TRUE(panel->CheckInSelection->isChecked());
    EXPECT_EQ(panel->findTextArea->string(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(panel->replaceTextArea->string(), QStringLiteral("r"));
    // Filled as a load, not as typing: nothing to undo.
    EXPECT_FALSE(panel->findTextArea->model()->canUndo());
}

// Each row is panel height, field height and replace field top. Every two pixels of extra height
// add one to each field: 300 gives 103, and 301 gives 104. The replace field starts at the find
// field's top of 10, plus its height, plus an 8-pixel gap; for 180 that is 10 + 43 + 8 = 61.
TEST(FindPanel, FieldsShareTheFreeHeight) {
    const struct {
        int height;
        int field;
        int replaceTop;
    } cases[] = {{152, 29, 47}, {180, 43, 61}, {250, 78, 96}, {300, 103, 121}, {301, 104, 122}};
    for (const auto& c : cases) {
        EXPECT_EQ(FindPanelLayout::textAreaHeight(c.height), c.field) << c.height;
        EXPECT_EQ(FindPanelLayout::replaceFieldTop(c.height), c.replaceTop) << c.height;
    }
    Panel panel;
    for (const auto& c : cases) {
        // resize can't go below the 180 minimum height, so 152 is checked only through
        // FindPanelLayout above.
        if (c.height < 180) continue;
        panel->resize(640, c.height);
        QCoreApplication::processEvents();
        // Both fields start at x 64 and stop 26 pixels short of the right edge: 64 + 550 = 614 of
        // 640.
        EXPECT_EQ(panel->findTextArea->geometry(), QRect(64, 10, 640 - 90, c.field)) << c.height;
        EXPECT_EQ(panel->replaceTextArea->geometry(), QRect(64, c.replaceTop, 640 - 90, c.field)) << c.height;
        EXPECT_EQ(panel->Label2->y(), c.replaceTop);
        // The bottom strip is always 75 high across the full width. The button and arrow below are
        // placed from the panel's bottom and right edges, so they follow each height.
        EXPECT_EQ(panel->Canvas1->geometry(), QRect(0, c.height - 75, 640, 75));
        EXPECT_EQ(panel->ButtonNext->mapTo(panel.p, QPoint()), QPoint(16, c.height - 34));
        EXPECT_EQ(panel->PopupArrow1->mapTo(panel.p, QPoint()), QPoint(640 - 21, c.height - 68));
        // The 20-pixel gear sits 3 pixels in from the right edge at y 8, level with the top of the
        // find field.
        EXPECT_EQ(panel->SettingButton1->geometry(), QRect(640 - 23, 8, 20, 20));
    }
}

// Each Japanese box begins where the one before it ends: 16 + 82 = 98 and 98 + 93 = 191. lastX is
// the last box's right edge, 191 + 70 = 261, in whole pixels made from fractional text widths.
TEST(FindPanel, JapaneseRowsStandEdgeToEdge) {
    int lastX = 0;
    const auto boxes = FindPanelLayout::japaneseCheckBoxes({50.7, 60.2, 40.9}, &lastX);
    EXPECT_EQ(boxes[0].x, 16);
    EXPECT_EQ(boxes[0].width, 82);
    EXPECT_EQ(boxes[1].x, 98);
    EXPECT_EQ(boxes[1].width, 93);
    EXPECT_EQ(boxes[2].x, 191);
    EXPECT_EQ(boxes[2].width, 70);
    EXPECT_EQ(lastX, 261);

    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    Panel panel;
    panel->resize(600, 200);
    QCoreApplication::processEvents();
    // In Japanese the label column narrows to 42, so the fields start at 46 and still stop 26
    // short of the right edge. The minimum width stays 523.
    EXPECT_EQ(panel->Label1->width(), 42);
    EXPECT_EQ(panel->findTextArea->x(), 46);
    EXPECT_EQ(panel->findTextArea->width(), 600 - 72);
    EXPECT_EQ(panel->CheckIgnoreCase->x(), panel->CheckRegEx->x() + panel->CheckRegEx->width());
    EXPECT_EQ(panel->CheckInSelection->x(), panel->CheckWrapAround->x() + panel->CheckWrapAround->width());
    EXPECT_EQ(panel->minimumWidth(), 523);
    EXPECT_EQ(panel->windowTitle(), FindPanelLocalized::kFind());
}

// Each box writes its preference on every change: a click, or code.
TEST(FindPanel, CheckBoxesKeepTheirPreferences) {
    Panel panel;
    const struct {
        QCheckBox* box;
        bool* preference;
    } boxes[] = {{panel->CheckRegEx, &forPlefs::pFindUseRegEx},
                 {panel->CheckIgnoreCase, &forPlefs::pFindIgnoreCase},
                 {panel->CheckWrapAround, &forPlefs::pFindWrapAround},
                 {panel->CheckInSelection, &forPlefs::pFindOnlySelection}};
    for (const auto& b : boxes) {
        const bool before = *b.preference;
        // The check is against the value found before the click, so the test holds whatever the
        // preference held on entry.
        click(b.box, QPoint(6, b.box->height() / 2));
        EXPECT_EQ(*b.preference, !before) << b.box->text().toStdString();
        // Setting the box back restores the stored value for the tests that follow.
        b.box->setChecked(before);
        EXPECT_EQ(*b.preference, before);
    }
}

// The close box only hides: the panel, its texts and the live pointer stay, and nothing is written
// to the preferences. Only when the quitting link answers true does close write the frame and both
// texts and clear Alive::myFindPanel.
TEST(FindPanel, CloseBoxHidesAndQuitStoresFrameAndTexts) {
    Panel panel;
    panel->findTextArea->setString(QStringLiteral("find me"));
    panel->close();
    EXPECT_TRUE(panel.p);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(Alive::myFindPanel.data(), panel.p.data());
    // Still empty, because a hide writes no find text.
    EXPECT_TRUE(forPlefs::pFindStr.isEmpty());

    Installed<PanelServices>::get().showFindPanel();
    EXPECT_TRUE(panel->isVisible());
    // Shown again, the same panel brings back the text set before.
    EXPECT_EQ(panel->findTextArea->string(), QStringLiteral("find me"));

    panel->replaceTextArea->setString(QStringLiteral("with"));
    // From here close is the real close, so the Panel destructor may find p already null.
    panel.links.quitting = [] { return true; };
    panel->close();
    EXPECT_EQ(forPlefs::pFindStr, QStringLiteral("find me"));
    EXPECT_EQ(forPlefs::pFindReplaceStr, QStringLiteral("with"));
    EXPECT_TRUE(Alive::myFindPanel.isNull());
    // The stored frame is at least the 523 minimum, whatever size the panel had.
    EXPECT_GE(forPlefs::pFindWinWidth, 523);
}

// Escape closes the panel wherever the focus is in it, as a desktop editor's search bar closes; the
// texts stay for its next showing. With Ctrl it is no close.
TEST(FindPanel, EscapeClosesThePanel) {
    Panel panel;
    const struct {
        QWidget* (*focus)(FindPanel*);
        Qt::KeyboardModifiers modifiers;
        bool closes;
    } cases[] = {
        {[](FindPanel* p) -> QWidget* { return p->findTextArea; }, Qt::ControlModifier, false},
        {[](FindPanel* p) -> QWidget* { return p->findTextArea; }, Qt::NoModifier, true},
        {[](FindPanel* p) -> QWidget* { return p->replaceTextArea; }, Qt::NoModifier, true},
        {[](FindPanel* p) -> QWidget* { return p->ButtonNext; }, Qt::NoModifier, true},
        {[](FindPanel* p) -> QWidget* { return p->CheckRegEx; }, Qt::NoModifier, true},
    };
    // The first case, Ctrl+Escape, leaves the panel open. Each round calls showFindPanel first, so
    // every case starts from a shown panel whatever the one before did.
    for (const auto& c : cases) {
        Installed<PanelServices>::get().showFindPanel();
        ASSERT_TRUE(panel.p && panel->isVisible());
        panel->findTextArea->setString(QStringLiteral("find me"));
        QWidget* focus = c.focus(panel.p);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape, c.modifiers);
        // Visible must be the opposite of closes: hidden after a plain Escape, still shown after
        // Ctrl+Escape.
        EXPECT_NE(panel->isVisible(), c.closes) << focus->metaObject()->className();
        EXPECT_EQ(panel->findTextArea->string(), QStringLiteral("find me"));
    }
}

// Tab and Shift+Tab leave a field as the panel reads: the find field, the gear at its right, the
// replace field. The field left keeps a caret, the field reached is selected whole, no tab goes
// in; Return reaches the field.
TEST(FindPanel, TabGoesAsThePanelReadsWithRealKeys) {
    Panel panel;
    // The focus checks below need the panel to be the active window.
    panel->activateWindow();
    TextAreaFind* find = panel->findTextArea;
    TextAreaFind* replace = panel->replaceTextArea;
    find->setString(QStringLiteral("xabc"));
    replace->setString(QStringLiteral("rep"));
    find->setFocus();
    find->setSelectedRange(1, 3);
    QTest::keyClick(find, Qt::Key_Tab);
    EXPECT_EQ(find->selectedRange(), (TextRange{1, 0}));
    EXPECT_TRUE(panel->SettingButton1->hasFocus());
    QTest::keyClick(panel->SettingButton1, Qt::Key_Tab);
    EXPECT_EQ(replace->selectedRange(), (TextRange{0, 3}));
    EXPECT_TRUE(replace->hasFocus());
    QTest::keyClick(replace, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(replace->selectedRange(), (TextRange{0, 0}));
    EXPECT_TRUE(panel->SettingButton1->hasFocus());
    QTest::keyClick(panel->SettingButton1, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(find->selectedRange(), (TextRange{0, 4}));
    EXPECT_TRUE(find->hasFocus());
    EXPECT_EQ(find->string(), QStringLiteral("xabc"));
    EXPECT_EQ(replace->string(), QStringLiteral("rep"));
    // With the caret at the end, Return types a line break into the field: xabc becomes xabc
    // followed by a newline.
    find->setSelectedRange(4, 0);
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(find->string(), QStringLiteral("xabc\n"));
}

// A click in the replace field moves the focus there and collapses the find field's selection of
// 2..5 to a caret at its start, 2.
TEST(FindPanel, ClickInOneFieldCollapsesTheOther) {
    Panel panel;
    panel->findTextArea->setString(QStringLiteral("abcdef"));
    panel->findTextArea->setSelectedRange(2, 3);
    panel->replaceTextArea->setString(QStringLiteral("xyz"));
    clickField(panel->replaceTextArea);
    EXPECT_EQ(panel->findTextArea->selectedRange(), (TextRange{2, 0}));
    EXPECT_TRUE(panel->replaceTextArea->hasFocus());
}

// The preferred size starts at 14. PopupArrow1 takes one point per click down to 10, where further
// clicks stop; PopupArrow2 adds one per click, 10 to 13 in three clicks. Both fields follow either
// arrow, in their drawing font and their layout font alike.
TEST(FindPanel, ArrowsChangeTheFontSizeOfBothFields) {
    Panel panel;
    EXPECT_EQ(forPlefs::pFindFontSize, 14.0);
    for (int i = 0; i < 4; ++i)
        click(panel->PopupArrow1);
    EXPECT_EQ(forPlefs::pFindFontSize, 10.0);
    click(panel->PopupArrow1);
    EXPECT_EQ(forPlefs::pFindFontSize, 10.0);
    EXPECT_EQ(panel->findTextArea->drawing().textFont().pixelSize(), 10);
    EXPECT_EQ(panel->replaceTextArea->myLayoutManager->font.pixelSize(), 10);
    // A fractional 10.5 stepped down lands on the 10 floor, not on 9.5.
    forPlefs::pFindFontSize = 10.5;
    click(panel->PopupArrow1);
    EXPECT_EQ(forPlefs::pFindFontSize, 10.0);
    for (int i = 0; i < 3; ++i)
        click(panel->PopupArrow2);
    EXPECT_EQ(forPlefs::pFindFontSize, 13.0);
    EXPECT_EQ(panel->replaceTextArea->drawing().textFont().pixelSize(), 13);
    EXPECT_EQ(panel->findTextArea->myLayoutManager->font.pixelSize(), 13);
}

// With abc selected in xabcx, Positive Lookahead, the third of four rows, replaces the selection
// with (?=). That gives x(?=)x with the caret after the insert at 1 + 4 = 5. The
// regular-expression box and its preference get ticked, and the focus stays in the replace field.
TEST(FindPanel, LookAroundGoesIntoTheFindFieldAndTicksRegEx) {
    Panel panel;
    panel->findTextArea->setString(QStringLiteral("xabcx"));
    panel->findTextArea->setSelectedRange(1, 3);
    panel->activateWindow();
    panel->replaceTextArea->setFocus();
    const QList<QAction*> rows = panel->PopupRecentFind->menu()->actions();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(2)->text(), QStringLiteral("Positive Lookahead"));
    rows.at(2)->trigger();
    EXPECT_EQ(panel->findTextArea->string(), QStringLiteral("x(?=)x"));
    EXPECT_EQ(panel->findTextArea->selectedRange(), (TextRange{5, 0}));
    EXPECT_TRUE(panel->CheckRegEx->isChecked());
    EXPECT_TRUE(forPlefs::pFindUseRegEx);
    EXPECT_TRUE(panel->replaceTextArea->hasFocus());
    // Row order: positive look-behind, negative look-behind, positive lookahead, negative
    // lookahead. Selecting all first leaves each template alone in the field.
    const char* templates[] = {"(?<=)", "(?<!)", "(?=)", "(?!)"};
    for (int row = 0; row < 4; ++row) {
        panel->findTextArea->selectAll();
        rows.at(row)->trigger();
        EXPECT_EQ(panel->findTextArea->string(), QString::fromLatin1(templates[row]));
    }
}

// Menu order: the add-to-set item, a separator, Save To Stock, a separator, the stock's items if
// any, and a closing separator. Without a formatting panel the add item stays disabled even with a
// find text, and Save needs a non-empty find text.
TEST(FindPanel, GearMenuWithoutFormattingPanel) {
    Panel panel;
    QMenu* menu = panel->buildSettingMenu(panel.p);
    const QList<QAction*> items = menu->actions();
    ASSERT_GE(items.size(), 5);
    EXPECT_EQ(items.at(0)->text(), QStringLiteral("Add to Formatting Set"));
    EXPECT_FALSE(items.at(0)->isEnabled());
    EXPECT_TRUE(items.at(1)->isSeparator());
    EXPECT_EQ(items.at(2)->text(), QStringLiteral("Save To Stock"));
    EXPECT_FALSE(items.at(2)->isEnabled()); // an empty find field has nothing to save
    EXPECT_TRUE(items.at(3)->isSeparator());
    EXPECT_TRUE(items.last()->isSeparator());
    delete menu;
    // With a find text the row editor is offered for the stock; without a formatting panel there
    // is still no set to add to.
    panel->findTextArea->setString(QStringLiteral("x"));
    menu = panel->buildSettingMenu(panel.p);
    EXPECT_FALSE(menu->actions().at(0)->isEnabled());
    EXPECT_TRUE(menu->actions().at(2)->isEnabled());
    delete menu;
    panel->findTextArea->setString(QString());

    // Once a formatting panel exists (shown or hidden), the first item names its current set, as
    // the formatting panel's link tells it.
    panel.links.hasFormatPanel = [] { return true; };
    panel.links.currentSetName = [] { return QStringLiteral("Set B"); };
    menu = panel->buildSettingMenu(panel.p);
    // The set name comes from the currentSetName link and is put in curly quotes; the Japanese
    // text puts the quoted name first.
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Add to \u201CSet B\u201D"));
    delete menu;
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    menu = panel->buildSettingMenu(panel.p);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("\u201CSet B\u201D \u306B\u8FFD\u52A0"));
    delete menu;
}

// The menu link receives the built menu and a point 6 left of the gear and 20 below its top, which
// is the button's own 20-pixel height, so the menu opens just under it. Returning nullptr means no
// item was chosen.
TEST(FindPanel, GearButtonPressShowsTheMenu) {
    Panel panel;
    QStringList seen;
    QPoint at;
    panel.links.menu = [&](QMenu* menu, const QPoint& globalPos) -> QAction* {
        for (QAction* a : menu->actions())
            seen.append(a->text());
        at = globalPos;
        return nullptr;
    };
    click(panel->SettingButton1);
    EXPECT_EQ(seen.value(0), QStringLiteral("Add to Formatting Set"));
    EXPECT_EQ(at, panel->SettingButton1->mapToGlobal(QPoint(-6, 20)));
    // The hook holds seen and at by reference, and they are destroyed before panel, so the hook is
    // emptied before the panel's destructor can run it.
    panel.links.menu = {};
}

// The bubble: text and colour per message, width from the text, one beep each, one bubble at a
// time, the arrow at the find field's left edge 15 points below its top, and it moves with the
// panel.
TEST(FindPanel, BubbleShowsEachMessage) {
    Panel panel;
    const QColor orange = QColor::fromRgbF(1.0, 0.5, 0.0);
    const struct {
        std::function<void()> show;
        QString text;
        QColor colour;
    } cases[] = {
        {[&] { panel->showAttachNotFound(); }, QStringLiteral("Not found"), orange},
        {[&] { panel->showAttachWrapedAround(); }, QStringLiteral("Wrapped around"), QColor(0, 128, 128)},
        {[&] { panel->showAttach(QStringLiteral("hello")); }, QStringLiteral("hello"), QColor(0, 128, 0)},
        {[&] { panel->showAttachNoChange(); }, QStringLiteral("No Change"), orange},
        {[&] { panel->showBadFindText(); }, QStringLiteral("$\\n cannot be used"), QColor(255, 0, 0)}};
    int beeps = 0;
    for (const auto& c : cases) {
        c.show();
        ++beeps;
        FindBubble* bubble = panel->bubble();
        ASSERT_TRUE(bubble);
        EXPECT_EQ(bubble->text(), c.text);
        EXPECT_EQ(bubble->colour(), c.colour);
        EXPECT_EQ(panel.beeps, beeps);
        QFont font = QApplication::font();
        font.setPixelSize(12);
        // Content width is the message's width at 12 pixels plus 20, rounded down. An empty text
        // therefore gets 20, as checked after the loop.
        EXPECT_EQ(bubble->contentWidth(), int(std::floor(forText::textWidth(c.text, font) + 20)));
        EXPECT_NEAR(bubble->windowOpacity(), 0.7, 0.005); // the window system keeps 8 bits
        EXPECT_TRUE(bubble->isVisible());
        // Every FindBubble child is counted, so an old bubble left on screen beside the new one
        // would fail here.
        int visible = 0;
        for (FindBubble* each : panel->findChildren<FindBubble*>())
            visible += each->isVisible() ? 1 : 0;
        EXPECT_EQ(visible, 1) << "a new message replaces the bubble at once";
    }
    EXPECT_EQ(FindPanelLayout::bubbleContentWidth(0), 20);

    panel->move(200, 150);
    QCoreApplication::processEvents();
    FindBubble* bubble = panel->bubble();
    const QPoint anchor = panel->findTextArea->mapToGlobal(QPoint(0, 15));
    // QRect::right is the last pixel, so right + 1 is the bubble's outer edge, and one more pixel
    // of gap reaches the field's left edge.
    EXPECT_EQ(bubble->geometry().right() + 1 + 1, anchor.x());
    // The bubble's top is the anchor minus half its height, rounded down, and QRect::center rounds
    // down too. So for height 10 the centre reads anchor - 1, and for height 11 it reads the
    // anchor itself.
    EXPECT_EQ(bubble->geometry().center().y(), anchor.y() - 1 + (bubble->height() % 2));
    const QPoint before = bubble->pos();
    panel->move(260, 190);
    QCoreApplication::processEvents();
    // Moving the panel by (60, 40) moves the bubble by the same amount.
    EXPECT_EQ(bubble->pos(), before + QPoint(60, 40));
}

// closeAttachedWindow may be called with nothing shown, and may be called twice. The bubble
// pointer clears at once, but the bubble object goes away later, so the test waits on a QPointer.
TEST(FindPanel, BubbleClosesOnceAndWhenThePointerLeavesAButton) {
    Panel panel;
    panel->closeAttachedWindow(); // nothing shown: nothing happens
    panel->showAttachNotFound();
    QPointer<FindBubble> shown = panel->bubble();
    panel->closeAttachedWindow();
    panel->closeAttachedWindow();
    EXPECT_FALSE(panel->bubble());
    EXPECT_TRUE(tovtest::waitUntil([&] { return shown.isNull(); }, tovtest::kPatientMs));

    for (QPushButton* button : {panel->ButtonNext, panel->ButtonPrevious, panel->ButtonReplace,
                                panel->ButtonReplaceFind, panel->ButtonReplaceAll}) {
        panel->showAttachNotFound();
        ASSERT_TRUE(panel->bubble());
        // The pointer is moved onto the button and a Leave event is then sent to it directly; on
        // each of the five buttons, that leave closes the bubble.
        QTest::mouseMove(button);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
        EXPECT_FALSE(panel->bubble()) << button->text().toStdString();
    }
}

TEST(FindPanel, FocusedFieldsForTheInputMenu) {
    Panel panel;
    panel->activateWindow();
    panel->replaceTextArea->setFocus();
    QCoreApplication::processEvents();
    // With the replace field focused in the active window, the panel reports the replace field as
    // focused and the find field as not, the answers the input menu relies on.
    EXPECT_TRUE(panel->replaceTextAreaFocused());
    EXPECT_FALSE(panel->findTextAreaFocused());
}

// Edit > Find gives both fields the mapping in force at that moment, also to a panel made before.
TEST(FindPanel, ShowingTakesThePresentInvisiblesMapping) {
    Panel panel;
    // Tab (0x09) at first shows as a space. The new mapping row names 0009 and 2192. After a hide
    // and showFindPanel, the same panel object, not a new one, shows tab as U+2192 in both fields.
    EXPECT_EQ(panel->findTextArea->myLayoutManager->substitute(0x09), QStringLiteral(" "));
    QMap<qint64, Invisible::MappingRow> rows;
    rows.insert(0, {QStringLiteral("1"), QStringLiteral("0009"), QStringLiteral("2192"), QString()});
    Invisible::mappingDic = rows;
    panel->close();
    Installed<PanelServices>::get().showFindPanel();
    EXPECT_EQ(FindPanel::existing(), panel.p.data());
    EXPECT_EQ(panel->findTextArea->myLayoutManager->substitute(0x09), QStringLiteral("\u2192"));
    EXPECT_EQ(panel->replaceTextArea->myLayoutManager->substitute(0x09), QStringLiteral("\u2192"));
}

// Edit > Find (and the switch bar's Find) puts the keys in the find field with its text selected,
// also after a button had the focus: the first letter typed replaces the old text.
TEST(FindPanel, ShowingPutsTheFocusInTheFindFieldWithItsTextSelected) {
    // Traced: the field holds old words with a caret at 0, and a button has the focus. Showing
    // again moves the focus to the field and selects all 9 units, so typing w leaves just w.
    Panel panel;
    panel->findTextArea->setString(QStringLiteral("old words"));
    panel->findTextArea->setSelectedRange(0, 0);
    panel->ButtonNext->setFocus();
    panel->close();
    Installed<PanelServices>::get().showFindPanel();
    // QApplication::focusWidget answers for the active window, so the panel is made active and the
    // test waits until it is.
    QApplication::setActiveWindow(panel.p);
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.p, tovtest::kPatientMs));
    EXPECT_EQ(QApplication::focusWidget(), panel->findTextArea);
    const TextRange selected = panel->findTextArea->selectedRange();
    EXPECT_EQ(selected.start, 0);
    EXPECT_EQ(selected.length, 9);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("w"));
    EXPECT_EQ(panel->findTextArea->string(), QStringLiteral("w"));
}

// Tools > Input puts its character into the panel's focused field, in place of its selection.
TEST(FindPanel, InputMenuGoesIntoTheFocusedField) {
    // With bc (1..2) selected in abcd, the input action puts U+2003 in its place, giving a,
    // U+2003, d. The unfocused replace field stays empty.
    Panel panel;
    QApplication::setActiveWindow(panel.p);
    QCoreApplication::processEvents();
    panel->findTextArea->setString(QStringLiteral("abcd"));
    panel->findTextArea->setFocus();
    panel->findTextArea->setSelectedRange(1, 2);
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel->IsFrontmost);
    EXPECT_TRUE(InputMenuActions::isEnabled());
    InputMenuActions::Event_Action(QStringLiteral("U+2003"));
    EXPECT_EQ(panel->findTextArea->string(), QStringLiteral("a\u2003d"));
    EXPECT_TRUE(panel->replaceTextArea->string().isEmpty());
}

// The bubble belongs to the panel: hiding the panel with its close box takes the bubble out of
// sight with it, and showing the panel again brings it back.
TEST(FindPanel, BubbleHidesWithThePanel) {
    Panel panel;
    panel->showAttachNotFound();
    // The QPointer shows the bubble object survives the hide: the same bubble reappears when the
    // panel is shown.
    QPointer<FindBubble> bubble = panel->bubble();
    ASSERT_TRUE(bubble);
    panel->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(bubble->isVisible());
    Installed<PanelServices>::get().showFindPanel();
    QCoreApplication::processEvents();
    EXPECT_TRUE(bubble->isVisible());
}

// Every separator of the gear menu shows, the one that ends it included, also where two meet
// because the stock has no item to list.
TEST(FindPanel, TheGearMenuDrawsEachOfItsSeparators) {
    // Three separators are counted in the action list. The menu is then shown, and drawnSeparators
    // counts those actually painted, which must also be three, the final one included.
    Panel panel;
    QMenu* menu = panel->buildSettingMenu(panel.p);
    int separators = 0;
    for (QAction* action : menu->actions())
        separators += action->isSeparator() ? 1 : 0;
    ASSERT_EQ(separators, 3);
    ASSERT_TRUE(menu->actions().last()->isSeparator());
    menu->popup(QPoint(0, 0));
    EXPECT_EQ(tovtest::drawnSeparators(menu), 3);
    menu->hide();
    delete menu;
}
