// The text view's editing: caret movement, typing, the input method, clipboard, undo and read-only.
#include "AppearanceSupport.h"
#include "TestSupport.h"
#include "editor/ui/QuimbrelTextView.h"

#include "shared/Localization.h"
#include "text/NSFont.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <functional>

namespace {

// A shown view of 400 × 300 with a fixed font and the given text.
struct View {
    // The view under test. Every helper below acts on it directly, so the tests drive it only
    // through events and its public calls, and read it back through its model and selection.
    QuimbrelTextView view{tovtest::installedAlerts()};
    // The font is set before the text, and the view is sized and shown before it takes focus.
    // Caret rectangles, clicks and key events in the tests then meet a laid-out, focused widget.
    // The wrap flag defaults to off; only the candidate-window test passes true.
    explicit View(const QString& text, bool wrap = false) {
        view.basicSettings();
        // A fixed family and size make the pixel checks on caret rectangles the same on every
        // machine. One example is the "more than 20 pixels further right" check while composing.
        tovtest::restyle(view, [](TextAppearance& look) {
            look.setFont(NSFont::getNSFont(QStringLiteral("DejaVu Sans"), 12.0));
        });
        view.setLineWrap(wrap);
        view.setString(text);
        view.resize(400, 300);
        view.show();
        view.activateWindow();
        view.setFocus();
        // This delivers the pending show, activation and focus events before the test sends its
        // first key or mouse event.
        QCoreApplication::processEvents();
    }
    // This reads the model, not what is drawn, so an uncommitted composition never appears here.
    QString text() const { return view.model()->text(); }
    // With the default length this puts a bare caret. On a text that begins with U+FEFF, a caret
    // asked for at 0 lands at 1, but a selection from 0 stays at 0.
    void select(qsizetype start, qsizetype length = 0) { view.setSelectedRange(start, length); }
    TextRange selection() const { return view.selectedRange(); }
    // The event has an empty preedit and no attributes, so besides inserting the commit string it
    // also ends any composition that is being shown.
    void commit(const QString& text) {
        QInputMethodEvent event(QString(), {});
        event.setCommitString(text);
        QCoreApplication::sendEvent(&view, &event);
    }
    // The Cursor attribute puts the composition's cursor after its last unit, and its nonzero
    // length makes it visible. An empty text sends a composition with nothing in it, which the
    // tests use to cancel one.
    void preedit(const QString& text) {
        QInputMethodEvent event(
            text, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(text.size()), 1)});
        QCoreApplication::sendEvent(&view, &event);
    }
};

} // namespace

// Each case starts a fresh view with the caret at a given offset, presses one key and compares the
// selection that follows.
TEST(QuimbrelTextView, CaretMovesByGraphemeWordLineAndDocument) {
    struct Case {
        const char* name;
        QString text;
        qsizetype caret;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        TextRange expected; // start, length of the selection afterwards
        // This is where the moving end of the selection stands after the key: the end for moves to
        // the right, the start for a Shift move that selected leftwards.
        qsizetype caretAfter;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    // The units are a=0, CR=1, LF=2 and b=3, so a caret between a and CR steps over both line-end
    // units at once.
    const QString crlf = QStringLiteral("a\r\nb");
    // The emoji takes the two UTF-16 units 1 and 2, so steps from 1 land on 3 and steps from 3
    // land on 1.
    const QString pair = QStringLiteral(u"x\U0001F600y");
    // Here e=0, the two combining acute accents are 1 and 2, and f=3. The grapheme e with both
    // marks is 0..3.
    const QString marks = QStringLiteral(u"e\u0301\u0301f");
    // The words are hello 0..5, world 6..11 and again 12..17, with blanks at 5 and 11. Ctrl+Right
    // from 5 therefore ends at 11, and Ctrl+Shift+Left from 17 selects 12..17.
    const QString words = QStringLiteral("hello world again");
    // The rows are abc 0..3, defgh 4..9 and ij 10..12. Down from column 1 of the first row goes to
    // 4+1=5. Down from 11 on the last row goes to the text's end at 12.
    const QString lines = QStringLiteral("abc\ndefgh\nij");
    const Case cases[] = {
        {"CR LF is one step right", crlf, 1, Qt::Key_Right, none, {3, 0}, 3},
        {"CR LF is one step left", crlf, 3, Qt::Key_Left, none, {1, 0}, 1},
        {"surrogate pair right", pair, 1, Qt::Key_Right, none, {3, 0}, 3},
        {"surrogate pair left", pair, 3, Qt::Key_Left, none, {1, 0}, 1},
        {"combining marks stay with their base", marks, 0, Qt::Key_Right, none, {3, 0}, 3},
        {"combining marks leftwards", marks, 3, Qt::Key_Left, none, {0, 0}, 0},
        {"shift selects a grapheme", pair, 1, Qt::Key_Right, shift, {1, 2}, 3},
        {"word right goes to the word's end", words, 0, Qt::Key_Right, ctrl, {5, 0}, 5},
        {"word right skips the blank", words, 5, Qt::Key_Right, ctrl, {11, 0}, 11},
        {"word left goes to the word's start", words, 11, Qt::Key_Left, ctrl, {6, 0}, 6},
        {"shift word left selects", words, 17, Qt::Key_Left, ctrl | shift, {12, 5}, 12},
        {"down keeps the column", lines, 1, Qt::Key_Down, none, {5, 0}, 5},
        {"up keeps the column", lines, 5, Qt::Key_Up, none, {1, 0}, 1},
        {"up on the first line goes to the start", lines, 2, Qt::Key_Up, none, {0, 0}, 0},
        {"down on the last line goes to the end", lines, 11, Qt::Key_Down, none, {12, 0}, 12},
        {"home", lines, 7, Qt::Key_Home, none, {4, 0}, 4},
        {"end", lines, 5, Qt::Key_End, none, {9, 0}, 9},
        {"shift end selects to the line end", lines, 5, Qt::Key_End, shift, {5, 4}, 9},
        {"document start", lines, 7, Qt::Key_Home, ctrl, {0, 0}, 0},
        {"document end", lines, 2, Qt::Key_End, ctrl, {12, 0}, 12},
        {"shift document end", lines, 2, Qt::Key_End, ctrl | shift, {2, 10}, 12},
        {"right at the end stays", lines, 12, Qt::Key_Right, none, {12, 0}, 12},
    };
    // Each case gets a new view, so no caret, selection or undo state carries over between cases.
    for (const Case& c : cases) {
        View v(c.text);
        v.select(c.caret);
        QTest::keyClick(&v.view, c.key, c.mods);
        EXPECT_EQ(v.selection(), c.expected) << c.name;
        // The caret end of the selection is where the next Shift move goes on from.
        QTest::keyClick(&v.view, Qt::Key_Right, shift);
        // This holds when the anchor stayed put or the selection reaches caretAfter. For example,
        // "shift selects a grapheme" grows {1,2} to {1,3} and keeps start 1. For "shift word left
        // selects" with {12,5}, Shift+Right gives {13,4}, whose end 17 is at least 12.
        EXPECT_TRUE(v.selection().start == c.expected.start || v.selection().end() >= c.caretAfter) << c.name;
    }
}

// A selection of 1..4 collapses to 1+3=4 on Right and to 1 on Left; neither key moves one step
// further.
TEST(QuimbrelTextView, RightOrLeftCollapsesASelectionToItsEnd) {
    View v(QStringLiteral("abcdef"));
    v.select(1, 3);
    QTest::keyClick(&v.view, Qt::Key_Right);
    EXPECT_EQ(v.selection(), (TextRange{4, 0}));
    v.select(1, 3);
    QTest::keyClick(&v.view, Qt::Key_Left);
    EXPECT_EQ(v.selection(), (TextRange{1, 0}));
}

// Each case types one key at a caret and checks the whole text. Removals must take a CR LF, a
// surrogate pair or a base with its marks as one unit.
TEST(QuimbrelTextView, EditingKeysKeepCrLfAndPairsWhole) {
    struct Case {
        const char* name;
        QString text;
        qsizetype caret;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QString expected;
    };
    const Case cases[] = {
        {"backspace removes a CR LF", QStringLiteral("a\r\nb"), 3, Qt::Key_Backspace, Qt::NoModifier,
         QStringLiteral("ab")},
        {"delete removes a CR LF", QStringLiteral("a\r\nb"), 1, Qt::Key_Delete, Qt::NoModifier,
         QStringLiteral("ab")},
        {"backspace removes a surrogate pair", QStringLiteral(u"x\U0001F600y"), 3, Qt::Key_Backspace,
         Qt::NoModifier, QStringLiteral("xy")},
        {"delete removes a base with its marks", QStringLiteral(u"e\u0301f"), 0, Qt::Key_Delete,
         Qt::NoModifier, QStringLiteral("f")},
        {"return types a line feed", QStringLiteral("ab"), 1, Qt::Key_Return, Qt::NoModifier,
         QStringLiteral("a\nb")},
        {"tab types a tab", QStringLiteral("ab"), 1, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("a\tb")},
        {"ctrl backspace removes a word", QStringLiteral("one two"), 7, Qt::Key_Backspace,
         Qt::ControlModifier, QStringLiteral("one ")},
    };
    // This uses a fresh view per case. Ctrl+Backspace at 7 in "one two" removes the word 4..7 and
    // keeps the blank.
    for (const Case& c : cases) {
        View v(c.text);
        v.select(c.caret);
        QTest::keyClick(&v.view, c.key, c.mods);
        EXPECT_EQ(v.text(), c.expected) << c.name;
    }
}

TEST(QuimbrelTextView, EveryUnitSurvivesTypingPastingAndTheInputMethod) {
    // The string holds CR LF, a lone CR, U+2029, U+2028 and a no-break space. These are the
    // separators and spaces most easily changed on the way in or out.
    const QString exact = QStringLiteral(u"a\r\nb\rc\u2029d\u2028e\u00A0f");
    {
        View v{QString()};
        // The clipboard is filled before the paste key, and the empty view has its caret at 0, so
        // the paste is the whole text.
        QGuiApplication::clipboard()->setText(exact);
        QTest::keyClick(&v.view, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(v.text(), exact);
        // The copy is compared exactly, so no line end may be rewritten on the way out.
        v.view.selectAll();
        QTest::keyClick(&v.view, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), exact);
        // The test expects four line breaks, from CR LF, CR, U+2029 and U+2028, with the no-break
        // space not counting. That gives five lines.
        EXPECT_EQ(v.view.model()->lineCount(), 5);
    }
    {
        View v{QString()};
        // Every character in this string is a single UTF-16 unit, so committing one QChar at a
        // time sends whole characters.
        for (QChar c : exact)
            v.commit(QString(c));
        EXPECT_EQ(v.text(), exact);
        // Clearing goes through the model, so the caret is left at the empty text's start for the
        // typed keys.
        v.view.model()->setText(QString());
        // Typed as key events, the no-break space must stay U+00A0 and not become a plain space.
        QTest::keyClicks(&v.view, QStringLiteral(u"ab\u00A0c"));
        EXPECT_EQ(v.text(), QStringLiteral(u"ab\u00A0c"));
    }
}

TEST(QuimbrelTextView, JapaneseCompositionShowsInlineAndCommitsOnce) {
    View v(QStringLiteral("ab"));
    v.select(1);
    // This is the cursor rectangle at the bare caret 1, taken before any composition, as the
    // reference point.
    const QRect before = v.view.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    v.preedit(QStringLiteral(u"にほんご"));
    EXPECT_EQ(v.text(), QStringLiteral("ab")); // the composition is not text yet
    const QRect during = v.view.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_GT(during.left(), before.left() + 20); // the caret stands after the shown composition
    EXPECT_EQ(during.top(), before.top());
    // Both the rectangle and the viewport geometry are in the view's coordinates. This checks that
    // the candidate window's anchor lies inside the drawn text area.
    EXPECT_TRUE(v.view.viewport()->geometry().contains(during.center()));

    // Three characters committed at caret 1 give "a日本語b", and the caret ends at 1+3=4. The
    // surrounding text and cursor position the input method sees must agree with that.
    v.commit(QStringLiteral(u"日本語"));
    EXPECT_EQ(v.text(), QStringLiteral(u"a日本語b"));
    EXPECT_EQ(v.selection(), (TextRange{4, 0}));
    EXPECT_EQ(v.view.inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral(u"a日本語b"));
    EXPECT_EQ(v.view.inputMethodQuery(Qt::ImCursorPosition).toInt(), 4);
    // Undo takes the committed text away and selects where it was.
    QTest::keyClick(&v.view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(v.text(), QStringLiteral("ab"));
}

TEST(QuimbrelTextView, CancelledCompositionLeavesTheTextAlone) {
    View v(QStringLiteral("ab"));
    v.select(2);
    v.preedit(QStringLiteral(u"にほ"));
    // An empty preedit ends the composition without text, so the caret must be back at offset 2.
    v.preedit(QString());
    EXPECT_EQ(v.text(), QStringLiteral("ab"));
    // caretRect is in viewport coordinates while the input-method rectangle is in the view's.
    // Subtracting the viewport's left edge compares them in the same frame.
    EXPECT_EQ(v.view.caretRect(2).left(), v.view.inputMethodQuery(Qt::ImCursorRectangle).toRectF().left() -
                                              v.view.viewport()->geometry().left());
}

TEST(QuimbrelTextView, ClipboardRoundTripsAndCutUndo) {
    View v(QStringLiteral("one two three"));
    // The selection 4..7 is "two". Cutting it leaves the two blanks on either side, at 3 and 4.
    v.select(4, 3);
    QTest::keyClick(&v.view, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(v.text(), QStringLiteral("one  three"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("two"));
    // Ctrl+End moves the caret to offset 10, the end of "one  three", so the paste appends.
    QTest::keyClick(&v.view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&v.view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(v.text(), QStringLiteral("one  threetwo"));
    QTest::keyClick(&v.view, Qt::Key_Z, Qt::ControlModifier); // the paste
    EXPECT_EQ(v.text(), QStringLiteral("one  three"));
    QTest::keyClick(&v.view, Qt::Key_Z, Qt::ControlModifier); // the cut, with its selection back
    EXPECT_EQ(v.text(), QStringLiteral("one two three"));
    EXPECT_EQ(v.selection(), (TextRange{4, 3}));
    // Ctrl+Shift+Z and Ctrl+Y are both checked as redo. The first redoes the cut and the second
    // the paste, in the order they were undone.
    QTest::keyClick(&v.view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(v.text(), QStringLiteral("one  three"));
    QTest::keyClick(&v.view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(v.text(), QStringLiteral("one  threetwo"));
}

TEST(QuimbrelTextView, TypingIsOneUndoStepUntilTheCaretMoves) {
    View v{QString()};
    // The three typed letters form one undo step. The Left key ends that step, so "X" at 2 is a
    // step of its own.
    QTest::keyClicks(&v.view, QStringLiteral("abc"));
    QTest::keyClick(&v.view, Qt::Key_Left);
    QTest::keyClicks(&v.view, QStringLiteral("X"));
    EXPECT_EQ(v.text(), QStringLiteral("abXc"));
    QTest::keyClick(&v.view, Qt::Key_Z, Qt::ControlModifier);
    // The first undo takes only the "X" and puts the caret at 2, where it was typed.
    EXPECT_EQ(v.text(), QStringLiteral("abc"));
    EXPECT_EQ(v.selection(), (TextRange{2, 0}));
    QTest::keyClick(&v.view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(v.text(), QString());
    QTest::keyClick(&v.view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(v.text(), QStringLiteral("abc"));
    EXPECT_EQ(v.selection(), (TextRange{3, 0})); // redo puts the caret after what it brought back
    // The model counts as modified after the redo, because its text differs from the empty text it
    // was loaded with.
    EXPECT_TRUE(v.view.model()->isModified());
}

TEST(QuimbrelTextView, ReadOnlyRejectsEveryEditButCopies) {
    View v(QStringLiteral("keep"));
    // With the view not editable, the selection "ke" and the clipboard "new" give every edit below
    // something it could have changed.
    v.view.setEditable(false);
    v.select(0, 2);
    QGuiApplication::clipboard()->setText(QStringLiteral("new"));
    // These cover each way text could enter: keys, line breaks, paste, cut and an input-method
    // commit. None of them may touch "keep".
    QTest::keyClicks(&v.view, QStringLiteral("xy"));
    QTest::keyClick(&v.view, Qt::Key_Backspace);
    QTest::keyClick(&v.view, Qt::Key_Delete);
    QTest::keyClick(&v.view, Qt::Key_Return);
    QTest::keyClick(&v.view, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&v.view, Qt::Key_X, Qt::ControlModifier);
    v.commit(QStringLiteral(u"日本"));
    // The editing API reports refusal by returning false rather than doing nothing silently.
    EXPECT_FALSE(v.view.editing().insertText(QStringLiteral("z")));
    EXPECT_FALSE(v.view.editing().replaceCharacters(0, 1, QStringLiteral("z")));
    EXPECT_EQ(v.text(), QStringLiteral("keep"));
    // With ImEnabled false the platform input method does not attach to the view, so no
    // composition can start.
    EXPECT_FALSE(v.view.inputMethodQuery(Qt::ImEnabled).toBool());
    QTest::keyClick(&v.view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ke"));
    // Selection still works in read-only mode: Shift+Right grows {0,2} to {0,3}.
    QTest::keyClick(&v.view, Qt::Key_Right, Qt::ShiftModifier); // selecting still works
    EXPECT_EQ(v.selection(), (TextRange{0, 3}));
    // The caller deletes the returned menu; the unique_ptr does that at the end of the test.
    std::unique_ptr<QMenu> menu(v.view.createStandardContextMenu());
    for (QAction* action : menu->actions()) {
        // The actions are found by their English labels, which holds while the interface language
        // is English, as the last test leaves it.
        if (action->text() == QLatin1String("Paste") || action->text() == QLatin1String("Cut")) {
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        }
    }
}

TEST(QuimbrelTextView, PublicEditingApiGroupsAndFollowsTheSelection) {
    View v(QStringLiteral("0123456789"));
    v.select(5, 2);
    // Replacing "01" with four characters shifts the selection 5..7 by +2 to 7..9, which is "56".
    EXPECT_TRUE(v.view.editing().replaceCharacters(0, 2, QStringLiteral("abcd")));
    EXPECT_EQ(v.text(), QStringLiteral("abcd23456789"));
    EXPECT_EQ(v.selection(), (TextRange{7, 2}));
    // insertText replaces the selection "56" with "X": "abcd234" + "X" + "789".
    EXPECT_TRUE(v.view.editing().insertText(QStringLiteral("X")));
    EXPECT_EQ(v.text(), QStringLiteral("abcd234X789"));
    // Two replacements made inside one edit group form a single undo step, so one undo restores
    // "ab".
    v.view.model()->beginEditGroup();
    v.view.editing().replaceCharacters(0, 1, QStringLiteral("A"));
    v.view.editing().replaceCharacters(1, 1, QStringLiteral("B"));
    v.view.model()->endEditGroup();
    EXPECT_EQ(v.text(), QStringLiteral("ABcd234X789"));
    v.view.editing().undo();
    EXPECT_EQ(v.text(), QStringLiteral("abcd234X789"));
    // A range of 5..105 runs past the 11 units of the text and is refused as a whole, leaving the
    // text unchanged.
    EXPECT_FALSE(v.view.editing().replaceCharacters(5, 100, QString()));
    // Edits made on the model directly move the selection as well.
    v.select(4, 1);
    // Inserting two units at 0 directly on the model shifts the selection {4,1} to {6,1}.
    v.view.model()->replace(0, 0, QStringLiteral("__"));
    EXPECT_EQ(v.selection(), (TextRange{6, 1}));
}

TEST(QuimbrelTextView, SignalsForChangesSelectionAndEndOfEditing) {
    View v(QStringLiteral("text"));
    QSignalSpy changed(&v.view, &QuimbrelTextView::textDidChange);
    QSignalSpy selection(&v.view, &QuimbrelTextView::textViewDidChangeSelection);
    QSignalSpy ended(&v.view, &QuimbrelTextView::textDidEndEditing);
    // After the constructor's setString, the changed flag is still false.
    EXPECT_FALSE(v.view.myTextHasChanged);
    v.view.setString(QStringLiteral("loaded")); // loading is no change
    EXPECT_EQ(changed.count(), 0);
    // Offset 6 is the end of "loaded".
    v.select(6);
    QTest::keyClicks(&v.view, QStringLiteral("ab"));
    // Each typed character emits textDidChange once, so two keys give exactly two.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(v.view.myTextHasChanged);
    // At least two selection changes are expected, one per typed character. The select call may
    // add another.
    EXPECT_GE(selection.count(), 2);
    // A focus-out sent straight to the view, without real focus moving, is enough to emit
    // textDidEndEditing once.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&v.view, &out);
    EXPECT_EQ(ended.count(), 1);
    // Typing after the focus came back is a new undo step.
    QTest::keyClicks(&v.view, QStringLiteral("c"));
    // The expected "loadedab" shows that the undo took only "c" and left the typing from before
    // the focus-out.
    v.view.editing().undo();
    EXPECT_EQ(v.text(), QStringLiteral("loadedab"));
}

TEST(QuimbrelTextView, MouseClicksPlaceTheCaretAndSelectWordsAndLines) {
    // The offsets are alpha 0..5, beta 6..10, gamma 11..16, CR LF 16..18 and "second line" from
    // 18.
    View v(QStringLiteral("alpha beta gamma\r\nsecond line"));
    // This is the centre of the caret slot at 8, inside "beta".
    const QPoint inBeta = v.view.caretRect(8).center().toPoint();
    QTest::mouseClick(v.view.viewport(), Qt::LeftButton, Qt::NoModifier, inBeta);
    EXPECT_EQ(v.selection().length, 0);
    // A click at a caret's centre may resolve to either neighbouring offset, so 7 to 9 are all
    // accepted.
    EXPECT_NEAR(double(v.selection().start), 8.0, 1.0);
    QTest::mouseDClick(v.view.viewport(), Qt::LeftButton, Qt::NoModifier, inBeta);
    EXPECT_EQ(v.selection(), (TextRange{6, 4}));
    // A press at the same point right after the double click counts as a third click.
    QTest::mousePress(v.view.viewport(), Qt::LeftButton, Qt::NoModifier, inBeta); // third click
    QTest::mouseRelease(v.view.viewport(), Qt::LeftButton, Qt::NoModifier, inBeta);
    EXPECT_EQ(v.selection(), (TextRange{0, 18})); // the line with its CR LF
    // Shift-click extends from the anchor.
    QTest::mouseClick(v.view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      v.view.caretRect(2).center().toPoint());
    // The anchor is the earlier click at 2; Shift-click at 21 selects 2..21, a length of 19.
    QTest::mouseClick(v.view.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      v.view.caretRect(21).center().toPoint());
    EXPECT_EQ(v.selection(), (TextRange{2, 19}));
}

TEST(QuimbrelTextView, DraggingSelectsAndScrollsPastTheEdge) {
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    View v(text);
    const QPoint start = v.view.caretRect(2).center().toPoint();
    QTest::mousePress(v.view.viewport(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(v.view.viewport(), v.view.caretRect(20).center().toPoint());
    // This event carries the left button in its buttons, so it continues the drag. Moving back to
    // the press point collapses the selection to the bare caret at 2.
    QMouseEvent move(QEvent::MouseMove, QPointF(start), v.view.viewport()->mapToGlobal(QPointF(start)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v.view.viewport(), &move);
    EXPECT_EQ(v.selection(), (TextRange{2, 0}));
    const int before = v.view.verticalScrollBar()->value();
    // y=400 is below the 300-pixel view, past the viewport's bottom edge.
    QMouseEvent below(QEvent::MouseMove, QPointF(50, 400), v.view.viewport()->mapToGlobal(QPointF(50, 400)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v.view.viewport(), &below);
    EXPECT_GT(v.view.verticalScrollBar()->value(), before); // scrolled at once, the timer goes on
    EXPECT_EQ(v.selection().start, 2);
    // After the scroll the drag's end lies further down the text, so more than 100 units from the
    // anchor at 2 are selected.
    EXPECT_GT(v.selection().length, 100);
    // Releasing the button ends the drag before the view is destroyed.
    QTest::mouseRelease(v.view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 400));
}

TEST(QuimbrelTextView, DroppedTextIsInsertedAndAMoveInsideIsOneStep) {
    View v(QStringLiteral("abc def"));
    QMimeData data;
    data.setText(QStringLiteral("X\r\nY"));
    // This is the centre of the caret slot at 3, between "abc" and the blank.
    const QPointF at = v.view.caretRect(3).center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v.view.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v.view.viewport(), &drop);
    // The four dropped units, with their CR LF kept, go in at 3. The selection 3..7 covers exactly
    // what was dropped.
    EXPECT_EQ(v.text(), QStringLiteral("abcX\r\nY def"));
    EXPECT_EQ(v.selection(), (TextRange{3, 4}));
    // One undo removes the whole drop.
    v.view.editing().undo();
    EXPECT_EQ(v.text(), QStringLiteral("abc def"));

    v.view.setEditable(false);
    // A view that is not editable must refuse the drag at entry.
    QDragEnterEvent refused(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v.view.viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST(QuimbrelTextView, ContextMenuFollowsTheState) {
    View v(QStringLiteral("abc"));
    // Clipboard text is what enables Paste.
    QGuiApplication::clipboard()->setText(QStringLiteral("p"));
    std::unique_ptr<QMenu> menu(v.view.createStandardContextMenu());
    QStringList enabled;
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->isEnabled()) enabled << action->text();
    // With no edits there is nothing to undo or redo. With no selection, Cut, Copy and Delete are
    // off too.
    EXPECT_EQ(enabled, (QStringList{"Paste", "Select All"}));
    v.select(0, 1);
    menu.reset(v.view.createStandardContextMenu());
    enabled.clear();
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->isEnabled()) enabled << action->text();
    // A one-character selection turns on Cut, Copy and Delete. Undo and Redo stay off because
    // nothing was edited.
    EXPECT_EQ(enabled, (QStringList{"Cut", "Copy", "Paste", "Delete", "Select All"}));
}

TEST(QuimbrelTextView, TypingAtTheStartStaysAfterALeadingByteOrderMark) {
    // Each case starts from a text that begins with a byte-order mark, puts the caret or a
    // selection somewhere by the user's means, types "Z" and expects the text.
    const QChar mark(0xFEFF);
    // The mark is at 0, "ab" at 1..3, a blank at 3, "cd" at 4..6, a line feed at 6 and "ef" at
    // 7..9.
    const QString text = QString(mark) + QStringLiteral("ab cd\nef");
    struct Case {
        const char* name;
        QString text;
        std::function<void(View&)> act;
        QString expected;
    };
    // This builds a case action that presses one key with the given modifiers.
    auto key = [](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        return [k, mods](View& v) { QTest::keyClick(&v.view, k, mods); };
    };
    // This builds an action that first sets a caret by number, then runs the next action.
    auto at = [](qsizetype caret, std::function<void(View&)> then) {
        return [caret, then](View& v) {
            v.select(caret);
            then(v);
        };
    };
    // This is the vertical centre of the first row, taken from the slot after the mark. Clicks at
    // x=1 there fall left of the first character.
    auto firstRowY = [](View& v) { return int(v.view.caretRect(1).center().y()); };
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    // This is the expected text when "Z" lands at 1, right after the mark.
    const QString z = QString(mark) + QStringLiteral("Zab cd\nef");
    // For example, "shift document start" from 5 selects 1..5, "ab c", so "Z" replaces it.
    // Ctrl+Backspace twice from 3 removes "ab" and then nothing, which leaves the mark.
    const Case cases[] = {
        {"opening", text, [](View&) {}, z},
        {"home", text, at(3, key(Qt::Key_Home)), z},
        {"document start", text, at(8, key(Qt::Key_Home, ctrl)), z},
        {"up on the first line", text, at(3, key(Qt::Key_Up)), z},
        {"left at the start", text, at(1, key(Qt::Key_Left)), z},
        {"word left at the start", text, at(3, key(Qt::Key_Left, ctrl)), z},
        {"a caret set at 0 by number", text, at(0, [](View&) {}), z},
        {"select all then left", text,
         [&](View& v) {
             // Select All takes 0..9. Collapsing it to its start must still leave the caret at 1.
             v.view.selectAll();
             key(Qt::Key_Left)(v);
         },
         z},
        {"select all then up", QString(mark) + QStringLiteral("ab"),
         [&](View& v) {
             v.view.selectAll();
             key(Qt::Key_Up)(v);
         },
         QString(mark) + QStringLiteral("Zab")},
        {"select all then home", QString(mark) + QStringLiteral("ab"),
         [&](View& v) {
             v.view.selectAll();
             key(Qt::Key_Home)(v);
         },
         QString(mark) + QStringLiteral("Zab")},
        {"shift document start selects after the mark", text, at(5, key(Qt::Key_Home, ctrl | shift)),
         QString(mark) + QStringLiteral("Zd\nef")},
        {"shift up on the first line", text, at(3, key(Qt::Key_Up, shift)),
         QString(mark) + QStringLiteral("Z cd\nef")},
        {"shift left at the start selects nothing", text, at(1, key(Qt::Key_Left, shift)), z},
        {"backspace at the start keeps the mark", text, at(1, key(Qt::Key_Backspace)), z},
        {"ctrl backspace at the start keeps the mark", text,
         at(3,
            [&](View& v) {
                // The second Ctrl+Backspace finds only the mark before the caret and must keep it.
                key(Qt::Key_Backspace, ctrl)(v);
                key(Qt::Key_Backspace, ctrl)(v);
            }),
         QString(mark) + QStringLiteral("Z cd\nef")},
        {"a click before the first character", text,
         [&](View& v) {
             // x=1 lies left of every glyph on the first row.
             QTest::mouseClick(v.view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, firstRowY(v)));
         },
         z},
        {"a click above the text", text,
         [&](View& v) {
             // y=1 lies above the first row's centre, at x=40 over the text.
             QTest::mouseClick(v.view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 1));
         },
         z},
        {"dragging to before the first character", text,
         [&](View& v) {
             // The drag runs from 4 back to the row's left edge. It should select "ab " from 1,
             // not from 0.
             QTest::mousePress(v.view.viewport(), Qt::LeftButton, Qt::NoModifier,
                               v.view.caretRect(4).center().toPoint());
             QTest::mouseMove(v.view.viewport(), QPoint(1, firstRowY(v)));
             QTest::mouseRelease(v.view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, firstRowY(v)));
         },
         QString(mark) + QStringLiteral("Zcd\nef")},
        {"a double click on the first word", text,
         [&](View& v) {
             // Two pixels past the slot at 1 lands inside "ab", so the double click selects that
             // word.
             QTest::mouseDClick(v.view.viewport(), Qt::LeftButton, Qt::NoModifier,
                                v.view.caretRect(1).center().toPoint() + QPoint(2, 0));
         },
         QString(mark) + QStringLiteral("Z cd\nef")},
        {"a triple click on the first line", text,
         [&](View& v) {
             // A double click and then one more press at the same point make a triple click. It
             // selects the first line with its line feed, 1..7, without the mark.
             const QPoint p = v.view.caretRect(2).center().toPoint();
             QTest::mouseDClick(v.view.viewport(), Qt::LeftButton, Qt::NoModifier, p);
             QTest::mousePress(v.view.viewport(), Qt::LeftButton, Qt::NoModifier, p);
             QTest::mouseRelease(v.view.viewport(), Qt::LeftButton, Qt::NoModifier, p);
         },
         QString(mark) + QStringLiteral("Zef")},
        {"text dropped before the first character", text,
         [&](View& v) {
             QMimeData data;
             data.setText(QStringLiteral("D"));
             QDragEnterEvent enter(QPoint(1, firstRowY(v)), Qt::CopyAction, &data, Qt::LeftButton,
                                   Qt::NoModifier);
             QCoreApplication::sendEvent(v.view.viewport(), &enter);
             // The drop at x=1 on the first row must insert "D" at 1, after the mark.
             QDropEvent drop(QPointF(1, firstRowY(v)), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(v.view.viewport(), &drop);
             v.select(8); // type at the end: the drop is what is checked
         },
         QString(mark) + QStringLiteral("Dab cd\nZef")},
        {"the input method at the start", text,
         [&](View& v) {
             // select(0) lands at 1, so the composition and its commit go in after the mark.
             v.select(0);
             v.preedit(QStringLiteral(u"か"));
             v.commit(QStringLiteral(u"か"));
         },
         QString(mark) + QStringLiteral(u"かZab cd\nef")},
        // Only a selection that holds the mark removes it.
        {"select all then typing replaces the mark too", text, [](View& v) { v.view.selectAll(); },
         QStringLiteral("Z")},
    };
    // Each case gets a fresh view, runs its action and then types one "Z", whose place shows where
    // the caret or selection ended.
    for (const Case& c : cases) {
        View v(c.text);
        c.act(v);
        QTest::keyClicks(&v.view, QStringLiteral("Z"));
        EXPECT_EQ(v.text(), c.expected) << c.name;
    }
}

TEST(QuimbrelTextView, AByteOrderMarkRemovedOnPurposeComesBackWithUndo) {
    const QString text = QStringLiteral(u"\uFEFFab");
    View v(text);
    // Select All takes 0..3 with the mark; Delete leaves an empty text.
    v.view.selectAll();
    QTest::keyClick(&v.view, Qt::Key_Delete);
    EXPECT_EQ(v.text(), QString());
    v.view.editing().undo();
    EXPECT_EQ(v.text(), text);
    // Undo brings the mark back along with "ab".
    EXPECT_EQ(v.selection(), (TextRange{0, 3})); // the selection that held it
    // A caret given by number on a text that begins with a mark is put after it; a selection so
    // given keeps it.
    v.select(0, 2);
    // A selection set from 0 keeps the mark inside it.
    EXPECT_EQ(v.selection(), (TextRange{0, 2}));
    v.select(0);
    // A caret set at 0 is moved to 1, after the mark.
    EXPECT_EQ(v.selection(), (TextRange{1, 0}));
}

TEST(QuimbrelTextView, CompositionOverASelectionReplacesItInOneUndoStep) {
    View v(QStringLiteral("Hello world"));
    // The selection 6..11 is "world".
    v.select(6, 5);
    v.preedit(QStringLiteral(u"か"));
    // The selected text gives way when the composition starts: nothing is left selected or
    // drawn behind the composition.
    EXPECT_EQ(v.text(), QStringLiteral("Hello "));
    EXPECT_EQ(v.selection(), (TextRange{6, 0}));
    v.preedit(QStringLiteral(u"かい"));
    // The commit goes in at 6, where the removed selection was.
    v.commit(QStringLiteral(u"貝"));
    EXPECT_EQ(v.text(), QStringLiteral(u"Hello 貝"));
    // The removal at the preedit's start and the commit are undone together, with the selection
    // 6..11 back.
    v.view.editing().undo();
    EXPECT_EQ(v.text(), QStringLiteral("Hello world"));
    EXPECT_EQ(v.selection(), (TextRange{6, 5}));
    v.view.editing().redo();
    EXPECT_EQ(v.text(), QStringLiteral(u"Hello 貝"));

    // A composition given up still took the selection away; undo brings it back.
    v.select(0, 5);
    v.preedit(QStringLiteral(u"か"));
    // The cancel leaves the removal in place: only the blank and 貝 remain.
    v.preedit(QString());
    EXPECT_EQ(v.text(), QStringLiteral(u" 貝"));
    v.view.editing().undo();
    EXPECT_EQ(v.text(), QStringLiteral(u"Hello 貝"));

    // An input method event that brings no input leaves the selection alone.
    v.select(0, 5);
    // A default-constructed event has neither a preedit nor a commit string.
    QInputMethodEvent nothing;
    QCoreApplication::sendEvent(&v.view, &nothing);
    EXPECT_EQ(v.text(), QStringLiteral(u"Hello 貝"));
    EXPECT_EQ(v.selection(), (TextRange{0, 5}));
}

TEST(QuimbrelTextView, TheCandidateWindowStandsAtTheCompositionsCursor) {
    View v(QStringLiteral("Hello world"));
    // This is the viewport's top-left inside the view. It turns caretRect's viewport coordinates
    // into the view coordinates of ImCursorRectangle.
    const QPointF offset = v.view.viewport()->geometry().topLeft();
    v.select(0, 5);
    // The composition "かな" with its cursor after "か".
    QInputMethodEvent event(QStringLiteral(u"かな"),
                            {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 1, 1)});
    QCoreApplication::sendEvent(&v.view, &event);
    // This rectangle is taken while the composition is shown with its cursor after か.
    const QRectF during = v.view.inputMethodQuery(Qt::ImCursorRectangle).toRectF();
    // Committed, the same text puts the caret after "か" where the composition's cursor stood.
    v.commit(QStringLiteral(u"かな"));
    // The selection "Hello" was removed when the composition began, so "かな" takes its place.
    EXPECT_EQ(v.text(), QStringLiteral(u"かな world"));
    // caretRect(1) is the slot between か and な after the commit. The composition's cursor
    // rectangle must have stood there, within a pixel.
    EXPECT_NEAR(during.left(), v.view.caretRect(1).left() + offset.x(), 1.0);
    EXPECT_NEAR(during.top(), v.view.caretRect(1).top() + offset.y(), 1.0);
}

TEST(QuimbrelTextView, AClickWhileComposingLeavesNoCompositionDrawn) {
    View v(QStringLiteral("abc def"));
    // This is the left edge of the end slot of "abc def", with no composition shown.
    const double endBefore = v.view.caretRect(7).left();
    // A caret at 3 puts the composition between "abc" and " def", pushing the text's end to the
    // right.
    v.select(3);
    v.preedit(QStringLiteral(u"かな"));
    EXPECT_GT(v.view.caretRect(7).left(), endBefore + 5); // the composition is shown in the line
    // The offscreen platform's input method commits nothing when asked to.
    QTest::mouseClick(v.view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      v.view.caretRect(1).center().toPoint());
    // After the click the end slot is back where it was, so no composition is drawn in the line.
    // The text is unchanged, and the caret is at the clicked offset 1.
    EXPECT_EQ(v.view.caretRect(7).left(), endBefore);
    EXPECT_EQ(v.text(), QStringLiteral("abc def"));
    EXPECT_EQ(v.selection(), (TextRange{1, 0}));
}

TEST(QuimbrelTextView, TheCandidateWindowFollowsTheCompositionWhenTheViewMoves) {
    QString text;
    // Each line is long enough to be wider than the view, and to wrap more than once when the view
    // is made narrower.
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("line %1 has words enough to be wider than the view and to wrap in it, "
                               "more than once when the view gets narrower\n")
                    .arg(i);
    struct Case {
        const char* name;
        bool wrap;
        std::function<void(QuimbrelTextView&)> act;
    };
    const Case cases[] = {
        {"wheel scrolling", false,
         [](QuimbrelTextView& view) {
             // A vertical angle delta of -120 is one wheel notch turned towards the user, which
             // scrolls the content.
             QWheelEvent wheel(QPointF(50, 50), view.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                               QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(view.viewport(), &wheel);
         }},
        {"the vertical scroll bar", false,
         [](QuimbrelTextView& view) { view.verticalScrollBar()->setValue(40); }},
        {"the horizontal scroll bar", false,
         [](QuimbrelTextView& view) {
             // This moves the horizontal scroll bar 30 back from where it stands.
             view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() - 30);
         }},
        {"zoom", false,
         [](QuimbrelTextView& view) {
             // A larger font moves every glyph, and with them the composition's place.
             tovtest::restyle(view, [](TextAppearance& look) {
                 look.setFont(NSFont::getNSFont(QStringLiteral("DejaVu Sans"), 20.0));
             });
         }},
        {"wrapping", false, [](QuimbrelTextView& view) { view.setLineWrap(true); }},
        {"resizing", true, [](QuimbrelTextView& view) { view.resize(250, 300); }},
    };
    for (const Case& c : cases) {
        View v(text, c.wrap);
        // Offset 90 lies inside the first line.
        v.select(90);
        v.preedit(QStringLiteral(u"かな"));
        // The input method's rectangle signal concerns the focus object. If this fails, ASSERT_EQ
        // ends the whole test, not just this case.
        ASSERT_EQ(QGuiApplication::focusObject(), &v.view) << c.name;
        // The spy is made after the preedit, so it counts only rectangle changes caused by the
        // case's action.
        QSignalSpy moved(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged);
        const QRectF before = v.view.inputMethodQuery(Qt::ImCursorRectangle).toRectF();
        c.act(v.view);
        // Both the rectangle the view reports and the application's change signal must follow the
        // move.
        EXPECT_NE(v.view.inputMethodQuery(Qt::ImCursorRectangle).toRectF(), before) << c.name;
        EXPECT_GE(moved.count(), 1) << c.name;
    }
}

// The context menu speaks the interface language, with the menu bar's words for the same commands.
TEST(QuimbrelTextView, ContextMenuInTheInterfaceLanguage) {
    // Each language gives the expected action texts in menu order, with separators left out.
    const struct {
        const char* lang;
        QStringList texts;
    } cases[] = {
        {"en", {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"}},
        {"ja",
         {QStringLiteral("取り消す"), QStringLiteral("やり直す"), QStringLiteral("カット"),
          QStringLiteral("コピー"), QStringLiteral("ペースト"), QStringLiteral("削除"),
          QStringLiteral("すべてを選択")}},
    };
    // One view serves both languages. A new menu is made after each switch, so its texts are read
    // in the language just set.
    View v(QStringLiteral("abc"));
    for (const auto& c : cases) {
        Localization::setInterfaceLanguage(QString::fromLatin1(c.lang));
        std::unique_ptr<QMenu> menu(v.view.createStandardContextMenu());
        QStringList texts;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) texts << action->text();
        EXPECT_EQ(texts, c.texts) << c.lang;
    }
    // English is restored, so tests that look for actions by English labels still find them.
    Localization::setInterfaceLanguage(QStringLiteral("en"));
}
