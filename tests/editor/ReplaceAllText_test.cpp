// Whole-text replacement and undo control of the text view, and its changed mark with the
// window's undo check.
#include "AppearanceSupport.h"
#include "TestSupport.h"
#include "editor/ui/QuimbrelTextView.h"

#include "text/NSFont.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

// Counts turnOff, the switch of kerning and ligatures.
class CountingView : public QuimbrelTextView {
public:
    using QuimbrelTextView::QuimbrelTextView;
    // Counts each call, then runs the base switch, so the count can be checked without changing
    // what the view does.
    void turnOff() override {
        ++turnOffs;
        QuimbrelTextView::turnOff();
    }
    int turnOffs = 0;
};

// Builds a shown view with a fixed font, the wrap setting and the text, and processes events so a
// layout exists before a test acts on it.
struct View {
    CountingView view{tovtest::installedAlerts()};
    explicit View(const QString& text, bool wrap = false) {
        view.basicSettings();
        tovtest::restyle(view, [](TextAppearance& look) {
            look.setFont(NSFont::getNSFont(QStringLiteral("DejaVu Sans"), 12.0));
        });
        view.setLineWrap(wrap);
        view.setString(text);
        view.resize(400, 200);
        view.show();
        QCoreApplication::processEvents();
        // Reset after setup, so calls made by setString and the first layout are not counted; only
        // the test's own action counts.
        view.turnOffs = 0;
    }
    QString text() const { return view.model()->text(); }
    // Undoes every step; returns how many there were.
    int undoAll() {
        // Loops until the model has nothing left to undo, so a return of 1 means the whole change
        // was recorded as a single undo step.
        int steps = 0;
        while (view.model()->canUndo()) {
            view.editing().undo();
            ++steps;
        }
        return steps;
    }
};

QString lines(int count, const QString& end = QStringLiteral("\r\n")) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("line %1 of the text").arg(i) + end;
    return text;
}

} // namespace

// ReplaceAllText returns false for identical text, including two empty strings. In that case it
// sends no textDidChange, records no undo step, keeps the selection and never calls turnOff. Any
// difference, even letter case alone, counts as a replacement.
TEST(ReplaceAllText, ReturnsWhetherItReplacedAndUndoesInOneStep) {
    struct Case {
        const char* name;
        QString before;
        QString after;
        bool replaced;
    };
    const Case cases[] = {
        {"the same text", QStringLiteral("same\r\ntext"), QStringLiteral("same\r\ntext"), false},
        {"empty on an empty view", QString(), QString(), false},
        {"letter case differs", QStringLiteral("Text"), QStringLiteral("text"), true},
        {"empty text deletes everything", QStringLiteral("abc\ndef"), QString(), true},
        {"into an empty view", QString(), QStringLiteral("new"), true},
        {"every unit kept", QStringLiteral(u"a\r\nb\u2029c\u00A0\U0001F600"),
         QStringLiteral(u"a\nb\u2028c \U0001F601\r"), true},
        {"a longer text", QStringLiteral("abc"), QStringLiteral("abXYZc"), true},
        {"a shorter text", QStringLiteral("aaaa"), QStringLiteral("aa"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v(c.before);
        v.view.setSelectedRange(1, 1);
        // Read back rather than assumed, because on an empty view the requested range may be held
        // inside the text.
        const TextRange selected = v.view.selectedRange();
        QSignalSpy changes(&v.view, &QuimbrelTextView::textDidChange);
        EXPECT_EQ(v.view.editing().ReplaceAllText(c.after), c.replaced);
        EXPECT_EQ(v.text(), c.after);
        if (!c.replaced) {
            EXPECT_EQ(changes.count(), 0);
            EXPECT_FALSE(v.view.model()->canUndo());
            EXPECT_EQ(v.view.selectedRange(), selected);
            EXPECT_EQ(v.view.turnOffs, 0);
            continue;
        }
        EXPECT_GE(v.view.turnOffs, 1); // kerning and ligatures off over the new text
        if (c.after.isEmpty()) {
            // Emptying the text collapses the selection to the start.
            EXPECT_EQ(v.view.selectedRange(), (TextRange{0, 0}));
        }
        // One undo step restores the old text exactly, and redo brings the new text back.
        EXPECT_EQ(v.undoAll(), 1);
        EXPECT_EQ(v.text(), c.before);
        v.view.editing().redo();
        EXPECT_EQ(v.text(), c.after);
    }
}

// Selection numbers survive where they fit and are clamped otherwise. For {3, 5} in "01234", the
// start 3 is kept and the end 8 is held at length 5, which gives {3, 2}. For {8, 0} in "012", the
// caret moves to 3.
TEST(ReplaceAllText, KeepsTheSelectionNumbersWithinTheNewText) {
    struct Case {
        TextRange before;
        QString after;
        TextRange expected;
    };
    const Case cases[] = {
        {{2, 3}, QStringLiteral("0123456789"), {2, 3}},
        {{0, 0}, QStringLiteral("x"), {0, 0}},
        {{3, 5}, QStringLiteral("01234"), {3, 2}}, // reaches past the end: held inside
        {{8, 0}, QStringLiteral("012"), {3, 0}},
    };
    for (const Case& c : cases) {
        View v(QStringLiteral("abcdefghij"));
        v.view.setSelectedRange(c.before.start, c.before.length);
        ASSERT_TRUE(v.view.editing().ReplaceAllText(c.after));
        EXPECT_EQ(v.view.selectedRange(), c.expected) << c.after.toStdString();
    }
}

TEST(ReplaceAllText, KeepsTheVisiblePartOfTheText) {
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "wrapping" : "not wrapping");
        View v(lines(300), wrap);
        v.view.setSelectedRange(v.text().indexOf(QStringLiteral("line 150 ")), 4);
        v.view.scrollRangeToVisible(v.view.selectedRange().start, 4);
        const QRectF visible = v.view.visibleRect();
        // The line under the point near the top-left corner stands in for the first visible row.
        const qsizetype topLine = v.view.model()->lineOf(v.view.positionAt({20, 20}));
        // Guards against a trivial pass: without real scrolling, an unchanged rect would prove
        // nothing.
        ASSERT_GT(visible.y(), 1000.0);
        // Line breaks change all through the text; the rows stay.
        ASSERT_TRUE(v.view.editing().ReplaceAllText(lines(300, QStringLiteral("\n"))));
        EXPECT_EQ(v.view.visibleRect(), visible);
        EXPECT_EQ(v.view.model()->lineOf(v.view.positionAt({20, 20})), topLine);
    }
}

// Typing before and after a replacement stays in separate steps. Undo takes off "cd", then the
// replacement, then "ab", and nothing is left.
TEST(ReplaceAllText, NeverJoinsTypingBeforeOrAfter) {
    View v(QStringLiteral("start"));
    v.view.setSelectedRange(5, 0);
    v.view.setFocus();
    QTest::keyClicks(&v.view, QStringLiteral("ab"));
    ASSERT_TRUE(v.view.editing().ReplaceAllText(QStringLiteral("replaced")));
    // Position 8 is the end of "replaced".
    v.view.setSelectedRange(8, 0);
    QTest::keyClicks(&v.view, QStringLiteral("cd"));
    EXPECT_EQ(v.text(), QStringLiteral("replacedcd"));
    v.view.editing().undo();
    EXPECT_EQ(v.text(), QStringLiteral("replaced"));
    v.view.editing().undo();
    EXPECT_EQ(v.text(), QStringLiteral("startab"));
    v.view.editing().undo();
    EXPECT_EQ(v.text(), QStringLiteral("start"));
    EXPECT_FALSE(v.view.model()->canUndo());
}

// A view that cannot be edited refuses the replacement and returns false, even for an empty
// string. It leaves the text and the undo history untouched.
TEST(ReplaceAllText, ReadOnlyViewReplacesNothing) {
    View v(QStringLiteral("kept"));
    v.view.setEditable(false);
    EXPECT_FALSE(v.view.editing().ReplaceAllText(QStringLiteral("other")));
    EXPECT_FALSE(v.view.editing().ReplaceAllText(QString()));
    EXPECT_EQ(v.text(), QStringLiteral("kept"));
    EXPECT_FALSE(v.view.model()->canUndo());
}

TEST(ReplaceAllText, DeleteAllEmptiesAndReportsAChangeOnlyForAnEmptyView) {
    struct Case {
        QString text;
        int changes;
    };
    for (const Case& c : {Case{QString(), 1}, Case{QStringLiteral("abc\r\ndef"), 0}}) {
        View v(c.text);
        v.view.setSelectedRange(2, 1);
        QSignalSpy changes(&v.view, &QuimbrelTextView::textDidChange);
        // deleteAll always leaves empty text, a caret at 0 and at least one turnOff call, whatever
        // the text was before.
        v.view.editing().deleteAll();
        EXPECT_EQ(v.text(), QString());
        EXPECT_EQ(changes.count(), c.changes);
        EXPECT_EQ(v.view.selectedRange(), (TextRange{0, 0}));
        EXPECT_GE(v.view.turnOffs, 1);
        // Read-only or not, the loader's emptying always empties.
        v.view.setString(QStringLiteral("again"));
        v.view.setEditable(false);
        v.view.editing().deleteAll();
        EXPECT_EQ(v.text(), QString());
    }
}

TEST(ReplaceAllText, UndoControl) {
    View v(QStringLiteral("abc"));
    v.view.setSelectedRange(3, 0);
    v.view.editing().insertText(QStringLiteral("d"));
    v.view.editing().insertText(QStringLiteral("e"));
    // After this undo, both the undo stack ("d") and the redo stack ("e") have entries, so the
    // next call can be seen clearing both.
    v.view.editing().undo();
    ASSERT_TRUE(v.view.model()->canUndo());
    ASSERT_TRUE(v.view.model()->canRedo());
    v.view.editing().undoDeleteAll();
    EXPECT_FALSE(v.view.model()->canUndo());
    EXPECT_FALSE(v.view.model()->canRedo());

    // Suspension is counted: two suspensions need two resumes.
    v.view.editing().undoStop(true);
    v.view.editing().undoStop(true);
    // One resume after two suspensions still leaves recording off, so "x" adds no undo step. The
    // second resume turns recording back on, so "y" is recorded.
    v.view.editing().undoStop(false);
    v.view.editing().insertText(QStringLiteral("x"));
    EXPECT_FALSE(v.view.model()->canUndo());
    v.view.editing().undoStop(false);
    v.view.editing().insertText(QStringLiteral("y"));
    EXPECT_TRUE(v.view.model()->canUndo());
}

TEST(ReplaceAllText, ChangedMarkAndTheWindowsUndoCheck) {
    QMainWindow window;
    // The "[*]" placeholder lets Qt show the window's modified state in the title.
    window.setWindowTitle(QStringLiteral("doc[*]"));
    auto* view = new QuimbrelTextView(tovtest::installedAlerts(), &window);
    window.setCentralWidget(view);
    // Linking the view to the window lets the changed mark reach window.isWindowModified().
    view->w = &window;
    // A zero delay lets each queued check run during the next processEvents.
    view->undoCheckDelayMs = 0;
    view->setString(QStringLiteral("saved"));
    int checks = 0;
    // The handler counts the checks and syncs the mark, standing in for the window's undo check.
    QObject::connect(view, &QuimbrelTextView::undoCheckDue, view, [&] {
        ++checks;
        view->syncChangedMark();
    });

    // The first change sets the mark and asks for no check.
    view->setSelectedRange(5, 0);
    view->editing().insertText(QStringLiteral("1"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->myTextHasChanged);
    EXPECT_TRUE(window.isWindowModified());
    EXPECT_EQ(checks, 0);
    // Every later change asks for one check of its own.
    view->editing().insertText(QStringLiteral("2"));
    view->editing().insertText(QStringLiteral("3"));
    QCoreApplication::processEvents();
    // Checks for "2" and "3" give 2. The three undos below add 3, giving 5.
    EXPECT_EQ(checks, 2);
    EXPECT_TRUE(window.isWindowModified());
    // Undoing back to the saved text clears the mark at the check.
    view->editing().undo();
    view->editing().undo();
    view->editing().undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(checks, 5);
    EXPECT_FALSE(view->myTextHasChanged);
    EXPECT_FALSE(window.isWindowModified());
    // Undoing past a save leaves the document changed.
    view->editing().redo();
    // Treats "saved1" as the saved state, so undoing back to "saved" now differs from the saved
    // text.
    view->clearChangedMark();
    EXPECT_FALSE(window.isWindowModified());
    view->editing().undo();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->myTextHasChanged);
    EXPECT_TRUE(window.isWindowModified());
    // Returns true because the mark is still set after syncing.
    EXPECT_TRUE(view->syncChangedMark());
}

// A replacement spread over a large text, with and without wrapping: one step, the exact texts
// back and forth, the selection numbers kept, and after Undo and Redo the changed span selected.
TEST(ReplaceAllText, ChangesSpreadOverTheTextAreOneStep) {
    // Each of the 4000 repetitions mixes CJK, CRLF, a lone CR and a surrogate-pair emoji, so the
    // changes below fall in every repetition from start to end.
    QString before;
    for (int i = 0; i < 4000; ++i)
        before += QStringLiteral(u"テスト Test 東京 Tokyo\r\nline %1 \U0001F600\r").arg(i);
    QString after = before;
    // Drops the space after "ト" and turns each CRLF before "line" into LF. No CRLF is left, since
    // each remaining CR is followed by "テ".
    after.replace(QStringLiteral(u"ト T"), QStringLiteral(u"トT")).replace(QStringLiteral("\r\nline"), QStringLiteral("\nline"));
    // The first changed unit is that space. In "テスト Test" it is at index 3.
    const qsizetype first = before.indexOf(QStringLiteral(u" T"));
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap);
        View v(before, wrap);
        v.view.setSelectedRange(100, 7);
        ASSERT_TRUE(v.view.editing().ReplaceAllText(after));
        EXPECT_EQ(v.text(), after);
        // {100, 7} lies within the new text, so the selection numbers are kept unchanged.
        EXPECT_EQ(v.view.selectedRange(), (TextRange{100, 7}));
        // Counts LF and CR breaks, with CRLF counted once. The new text has 4000 LF and 4000 CR,
        // which gives 8001 lines, the last of them empty.
        EXPECT_EQ(v.view.model()->lineCount(), after.count(QLatin1Char('\n')) +
                                                   after.count(QLatin1Char('\r')) -
                                                   after.count(QStringLiteral("\r\n")) + 1);
        v.view.editing().undo();
        EXPECT_EQ(v.text(), before);
        const TextRange undone = v.view.selectedRange();
        EXPECT_EQ(undone.start, first);
        // After undo, the selection runs from the first change to just past the CR of the last
        // "\r\nline", the last unit that was dropped.
        EXPECT_EQ(undone.end(), before.lastIndexOf(QStringLiteral("\r\nline")) + 1);
        EXPECT_FALSE(v.view.model()->canUndo());
        v.view.editing().redo();
        EXPECT_EQ(v.text(), after);
        EXPECT_EQ(v.view.selectedRange().start, first);
        // The view still answers for every line after the changes.
        EXPECT_EQ(v.view.model()->lineText(v.view.model()->lineCount() - 2),
                  QStringLiteral(u"line 3999 \U0001F600"));
    }
}
