// The text-view operations on a QuimbrelTextView: reading, undoable insertion at the selection,
// selecting with the find indicator, the find bar switches and scrolling a rectangle into view.
#include "AppearanceSupport.h"
#include "TestSupport.h"
#include "editor/ui/forNSTextViewOps.h"

#include "editor/ui/QuimbrelTextView.h"
#include "text/NSFont.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// A shown view with basic settings, DejaVu Sans at 12 points and a size of 300 by 150. The event
// processing lets it lay out before tests ask for caret rectangles or grab pictures.
struct View {
    QuimbrelTextView view{tovtest::installedAlerts()};
    explicit View(const QString& text) {
        view.basicSettings();
        tovtest::restyle(view, [](TextAppearance& look) {
            look.setFont(NSFont::getNSFont(QStringLiteral("DejaVu Sans"), 12.0));
        });
        view.setString(text);
        view.resize(300, 150);
        view.show();
        QCoreApplication::processEvents();
    }
    // The model's whole text, including any line break characters.
    QString text() const { return view.model()->text(); }
};

// Makes count lines of "row i", each ending in a line feed. With 200 of them the text is far
// taller than the 150-high view, so the scrolling tests have room to move.
QString lines(int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("row %1\n").arg(i);
    return text;
}

} // namespace

// The insertion replaces the selection, returns the range it inserted and selects it, and sends
// textDidChange once. A single undo then restores the text and leaves nothing more to undo.
TEST(forNSTextViewOps, InsertionAtTheSelectionIsOneStepAndSelectsTheInsertedText) {
    struct Case {
        const char* name;
        QString text;
        TextRange selected;
        QString inserted;
        QString expected;
        TextRange result;
    };
    // Lengths count UTF-16 units. "é" plus U+1F600 is three units because the emoji is a surrogate
    // pair, so replacing "de" at {3, 2} gives {3, 3}, and inserting "\r\n" at the caret gives {1,
    // 2}.
    const Case cases[] = {
        {"empty text deletes the selection",
         QStringLiteral("xabcx"),
         {1, 3},
         QString(),
         QStringLiteral("xx"),
         {1, 0}},
        {"a pair counts two units",
         QStringLiteral("abcdefg"),
         {3, 2},
         QStringLiteral(u"é\U0001F600"),
         QStringLiteral(u"abcé\U0001F600fg"),
         {3, 3}},
        {"at the caret",
         QStringLiteral("ab"),
         {1, 0},
         QStringLiteral("\r\n"),
         QStringLiteral("a\r\nb"),
         {1, 2}},
        {"over everything",
         QStringLiteral("old"),
         {0, 3},
         QStringLiteral("new text"),
         QStringLiteral("new text"),
         {0, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v(c.text);
        v.view.setSelectedRange(c.selected.start, c.selected.length);
        QSignalSpy changes(&v.view, &QuimbrelTextView::textDidChange);
        EXPECT_EQ(forNSTextView::insertTextSelection(&v.view, c.inserted), c.result);
        EXPECT_EQ(v.view.selectedRange(), c.result);
        EXPECT_EQ(v.text(), c.expected);
        EXPECT_EQ(changes.count(), 1);
        v.view.editing().undo();
        EXPECT_EQ(v.text(), c.text);
        EXPECT_FALSE(v.view.model()->canUndo());
    }
}

// In a read-only view, an insertion of text or of nothing leaves the text as it was and returns
// the selection unchanged as {1, 2}.
TEST(forNSTextViewOps, InsertionIntoAReadOnlyViewChangesNothing) {
    View v(QStringLiteral("fixed"));
    v.view.setSelectedRange(1, 2);
    v.view.setEditable(false);
    EXPECT_EQ(forNSTextView::insertTextSelection(&v.view, QStringLiteral("x")), (TextRange{1, 2}));
    EXPECT_EQ(forNSTextView::insertTextSelection(&v.view, QString()), (TextRange{1, 2}));
    EXPECT_EQ(v.text(), QStringLiteral("fixed"));
}

// selText gives the selected text without moving the selection, and gives empty text when nothing
// is selected or there is no view.
TEST(forNSTextViewOps, ReadingTheSelectionAndARange) {
    View v(QStringLiteral(u"ab\r\n日本\U0001F600"));
    EXPECT_EQ(forNSTextView::selText(&v.view), QString());
    v.view.setSelectedRange(1, 4);
    EXPECT_EQ(forNSTextView::selText(&v.view), QStringLiteral(u"b\r\n日"));
    EXPECT_EQ(v.view.selectedRange(), (TextRange{1, 4}));

    struct Case {
        qint64 start, length;
        QString expected;
    };
    // The text is 8 units long: a, b, CR, LF, two ideographs and a surrogate pair. A range with a
    // negative start or length, zero length, or an end past 8 reads as empty text rather than
    // being clipped.
    const Case cases[] = {
        {0, 0, QString()},
        {0, -1, QString()},
        {0, 9, QString()}, // longer than the text
        {0, 8, QStringLiteral(u"ab\r\n日本\U0001F600")},
        {0, 2, QStringLiteral("ab")},
        {-1, 2, QString()},
        {2, 2, QStringLiteral("\r\n")},
        {6, 3, QString()}, // runs past the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(forNSTextView::getTextWithPosition(&v.view, c.start, c.length), c.expected)
            << c.start << "," << c.length;
    EXPECT_EQ(forNSTextView::selText(nullptr), QString());
}

// selection scrolls the range into view and selects it. The caret at its start must then lie
// inside the viewport's height.
TEST(forNSTextViewOps, SelectionScrollsSelectsAndMarks) {
    View v(lines(200));
    const qint64 at = v.text().indexOf(QStringLiteral("row 150"));
    forNSTextView::selection(&v.view, at, 7);
    EXPECT_EQ(v.view.selectedRange(), (TextRange{at, 7}));
    const QRectF caret = v.view.caretRect(at);
    EXPECT_GE(caret.top(), 0.0);
    EXPECT_LE(caret.bottom(), v.view.viewport()->height());
    // The find indicator is painted over the range (yellow).
    const QImage picture = v.view.viewport()->grab().toImage();
    // This pixel lies four pixels right of the caret's centre, inside the marked range. Its low
    // blue component stands in for the indicator's yellow.
    const QColor inside(picture.pixel(caret.center().toPoint() + QPoint(4, 0)));
    EXPECT_LT(inside.blue(), 100);
}

// Before setUsesFindBar(true), showFindInterface emits no findBarRequested; after it, one call
// emits exactly one.
TEST(forNSTextViewOps, FindBarSwitchesAndTheWindowsFindBar) {
    View v(QStringLiteral("find me"));
    QSignalSpy requested(&v.view, &QuimbrelTextView::findBarRequested);
    v.view.showFindInterface();
    EXPECT_EQ(requested.count(), 0);
    forNSTextView::setUsesFindBar(&v.view, true);
    forNSTextView::setIncrementalSearchingEnabled(&v.view, true);
    EXPECT_TRUE(v.view.usesFindBar());
    EXPECT_TRUE(v.view.isIncrementalSearchingEnabled());
    v.view.showFindInterface();
    EXPECT_EQ(requested.count(), 1);
    forNSTextView::setIncrementalSearchingEnabled(&v.view, false);
    EXPECT_FALSE(v.view.isIncrementalSearchingEnabled());
}

// The cases run in order on the same view, so each starts where the last one left the view. A
// rectangle below the view brings its bottom to the view's bottom, so its top is at 1020 minus h.
// A rectangle above brings its top to the view's top, and one exactly as tall as the view lands
// with its top at the view's top.
TEST(forNSTextViewOps, ScrollingARectangleMovesAsLittleAsNeeded) {
    View v(lines(200));
    const QRectF start = v.view.visibleRect();
    EXPECT_DOUBLE_EQ(start.y(), 0.0);
    struct Case {
        const char* name;
        QRectF rect;
        double expectedTop;
    };
    const double h = start.height();
    const Case cases[] = {
        {"already visible", {0, 10, 10, 10}, 0.0},
        {"below: its bottom at the view's bottom", {0, 1000, 10, 20}, 1020.0 - h},
        {"above: its top at the view's top", {0, 500, 10, 20}, 500.0},
        {"as large as the view: exactly there", {0, 700, start.width(), h}, 700.0},
    };
    for (const Case& c : cases) {
        forNSTextView::scrollRectToVisible(&v.view, c.rect);
        EXPECT_NEAR(v.view.visibleRect().y(), c.expectedTop, 0.01) << c.name;
    }
}

// The insertion goes in as typed text does: at the end of the typing just before it, one undo takes
// both back; over a selection it is a step of its own (the deletion and the insertion together).
TEST(forNSTextViewOps, InsertionJoinsTheTypingJustBeforeIt) {
    View v{QString()};
    // The typed "ab" leaves the caret at 2. The inserted star joins that typing, so one undo
    // empties the text.
    QTest::keyClicks(&v.view, QStringLiteral("ab"));
    EXPECT_EQ(forNSTextView::insertTextSelection(&v.view, QStringLiteral(u"★")), (TextRange{2, 1}));
    EXPECT_EQ(v.text(), QStringLiteral(u"ab★"));
    v.view.editing().undo();
    EXPECT_EQ(v.text(), QString());
    EXPECT_FALSE(v.view.model()->canUndo());

    v.view.setString(QStringLiteral("one two"));
    v.view.setSelectedRange(7, 0);
    QTest::keyClicks(&v.view, QStringLiteral("!"));
    // Moving the selection onto "two" ends the coalescing of the typed "!". The insertion over it
    // is then its own step, and two undos take it back first and then the "!".
    v.view.setSelectedRange(4, 3);
    forNSTextView::insertTextSelection(&v.view, QStringLiteral("2"));
    EXPECT_EQ(v.text(), QStringLiteral("one 2!"));
    v.view.editing().undo();
    EXPECT_EQ(v.text(), QStringLiteral("one two!"));
    v.view.editing().undo();
    EXPECT_EQ(v.text(), QStringLiteral("one two"));
}
