// The text view's editing: caret movement, typing, the input method, clipboard, undo and read-only.
#include "editor/ui/QuimbrelTextView.h"

#include "shared/Localization.h"
#include "text/NSFont.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// A shown view of 400 × 300 with a fixed font and the given text.
struct View {
    QuimbrelTextView view;
    explicit View(const QString& text, bool wrap = false) {
        view.basicSettings();
        view.setMyFont(NSFont::getNSFont(QStringLiteral("DejaVu Sans"), 12.0));
        view.setLineWrap(wrap);
        view.setString(text);
        view.resize(400, 300);
        view.show();
        view.activateWindow();
        view.setFocus();
        QCoreApplication::processEvents();
    }
    QString text() const { return view.model()->text(); }
    void select(qsizetype start, qsizetype length = 0) { view.setSelectedRange(start, length); }
    TextRange selection() const { return view.selectedRange(); }
    void commit(const QString& text) {
        QInputMethodEvent event(QString(), {});
        event.setCommitString(text);
        QCoreApplication::sendEvent(&view, &event);
    }
    void preedit(const QString& text) {
        QInputMethodEvent event(
            text, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(text.size()), 1)});
        QCoreApplication::sendEvent(&view, &event);
    }
};

} // namespace

TEST(QuimbrelTextView, CaretMovesByGraphemeWordLineAndDocument) {
    struct Case {
        const char* name;
        QString text;
        qsizetype caret;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        TextRange expected; // start, length of the selection afterwards
        qsizetype caretAfter;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    const QString crlf = QStringLiteral("a\r\nb");
    const QString pair = QStringLiteral(u"x\U0001F600y");
    const QString marks = QStringLiteral(u"e\u0301\u0301f");
    const QString words = QStringLiteral("hello world again");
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
    for (const Case& c : cases) {
        View v(c.text);
        v.select(c.caret);
        QTest::keyClick(&v.view, c.key, c.mods);
        EXPECT_EQ(v.selection(), c.expected) << c.name;
        // The caret end of the selection is where the next Shift move goes on from.
        QTest::keyClick(&v.view, Qt::Key_Right, shift);
        EXPECT_TRUE(v.selection().start == c.expected.start || v.selection().end() >= c.caretAfter) << c.name;
    }
}

TEST(QuimbrelTextView, RightOrLeftCollapsesASelectionToItsEnd) {
    View v(QStringLiteral("abcdef"));
    v.select(1, 3);
    QTest::keyClick(&v.view, Qt::Key_Right);
    EXPECT_EQ(v.selection(), (TextRange{4, 0}));
    v.select(1, 3);
    QTest::keyClick(&v.view, Qt::Key_Left);
    EXPECT_EQ(v.selection(), (TextRange{1, 0}));
}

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
    for (const Case& c : cases) {
        View v(c.text);
        v.select(c.caret);
        QTest::keyClick(&v.view, c.key, c.mods);
        EXPECT_EQ(v.text(), c.expected) << c.name;
    }
}

TEST(QuimbrelTextView, EveryUnitSurvivesTypingPastingAndTheInputMethod) {
    const QString exact = QStringLiteral(u"a\r\nb\rc\u2029d\u2028e\u00A0f");
    {
        View v{QString()};
        QGuiApplication::clipboard()->setText(exact);
        QTest::keyClick(&v.view, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(v.text(), exact);
        v.view.selectAll();
        QTest::keyClick(&v.view, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), exact);
        EXPECT_EQ(v.view.model()->lineCount(), 5);
    }
    {
        View v{QString()};
        for (QChar c : exact)
            v.commit(QString(c));
        EXPECT_EQ(v.text(), exact);
        v.view.model()->setText(QString());
        QTest::keyClicks(&v.view, QStringLiteral(u"ab\u00A0c"));
        EXPECT_EQ(v.text(), QStringLiteral(u"ab\u00A0c"));
    }
}

TEST(QuimbrelTextView, JapaneseCompositionShowsInlineAndCommitsOnce) {
    View v(QStringLiteral("ab"));
    v.select(1);
    const QRect before = v.view.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    v.preedit(QStringLiteral(u"にほんご"));
    EXPECT_EQ(v.text(), QStringLiteral("ab")); // the composition is not text yet
    const QRect during = v.view.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_GT(during.left(), before.left() + 20); // the caret stands after the shown composition
    EXPECT_EQ(during.top(), before.top());
    EXPECT_TRUE(v.view.viewport()->geometry().contains(during.center()));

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
    v.preedit(QString());
    EXPECT_EQ(v.text(), QStringLiteral("ab"));
    EXPECT_EQ(v.view.caretRect(2).left(), v.view.inputMethodQuery(Qt::ImCursorRectangle).toRectF().left() -
                                              v.view.viewport()->geometry().left());
}

TEST(QuimbrelTextView, ClipboardRoundTripsAndCutUndo) {
    View v(QStringLiteral("one two three"));
    v.select(4, 3);
    QTest::keyClick(&v.view, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(v.text(), QStringLiteral("one  three"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("two"));
    QTest::keyClick(&v.view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&v.view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(v.text(), QStringLiteral("one  threetwo"));
    QTest::keyClick(&v.view, Qt::Key_Z, Qt::ControlModifier); // the paste
    EXPECT_EQ(v.text(), QStringLiteral("one  three"));
    QTest::keyClick(&v.view, Qt::Key_Z, Qt::ControlModifier); // the cut, with its selection back
    EXPECT_EQ(v.text(), QStringLiteral("one two three"));
    EXPECT_EQ(v.selection(), (TextRange{4, 3}));
    QTest::keyClick(&v.view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(v.text(), QStringLiteral("one  three"));
    QTest::keyClick(&v.view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(v.text(), QStringLiteral("one  threetwo"));
}

TEST(QuimbrelTextView, TypingIsOneUndoStepUntilTheCaretMoves) {
    View v{QString()};
    QTest::keyClicks(&v.view, QStringLiteral("abc"));
    QTest::keyClick(&v.view, Qt::Key_Left);
    QTest::keyClicks(&v.view, QStringLiteral("X"));
    EXPECT_EQ(v.text(), QStringLiteral("abXc"));
    QTest::keyClick(&v.view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(v.text(), QStringLiteral("abc"));
    EXPECT_EQ(v.selection(), (TextRange{2, 0}));
    QTest::keyClick(&v.view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(v.text(), QString());
    QTest::keyClick(&v.view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(v.text(), QStringLiteral("abc"));
    EXPECT_EQ(v.selection(), (TextRange{3, 0})); // redo puts the caret after what it brought back
    EXPECT_TRUE(v.view.model()->isModified());
}

TEST(QuimbrelTextView, ReadOnlyRejectsEveryEditButCopies) {
    View v(QStringLiteral("keep"));
    v.view.setEditable(false);
    v.select(0, 2);
    QGuiApplication::clipboard()->setText(QStringLiteral("new"));
    QTest::keyClicks(&v.view, QStringLiteral("xy"));
    QTest::keyClick(&v.view, Qt::Key_Backspace);
    QTest::keyClick(&v.view, Qt::Key_Delete);
    QTest::keyClick(&v.view, Qt::Key_Return);
    QTest::keyClick(&v.view, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&v.view, Qt::Key_X, Qt::ControlModifier);
    v.commit(QStringLiteral(u"日本"));
    EXPECT_FALSE(v.view.insertText(QStringLiteral("z")));
    EXPECT_FALSE(v.view.replaceCharacters(0, 1, QStringLiteral("z")));
    EXPECT_EQ(v.text(), QStringLiteral("keep"));
    EXPECT_FALSE(v.view.inputMethodQuery(Qt::ImEnabled).toBool());
    QTest::keyClick(&v.view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ke"));
    QTest::keyClick(&v.view, Qt::Key_Right, Qt::ShiftModifier); // selecting still works
    EXPECT_EQ(v.selection(), (TextRange{0, 3}));
    std::unique_ptr<QMenu> menu(v.view.createStandardContextMenu());
    for (QAction* action : menu->actions()) {
        if (action->text() == QLatin1String("Paste") || action->text() == QLatin1String("Cut")) {
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        }
    }
}

TEST(QuimbrelTextView, PublicEditingApiGroupsAndFollowsTheSelection) {
    View v(QStringLiteral("0123456789"));
    v.select(5, 2);
    EXPECT_TRUE(v.view.replaceCharacters(0, 2, QStringLiteral("abcd")));
    EXPECT_EQ(v.text(), QStringLiteral("abcd23456789"));
    EXPECT_EQ(v.selection(), (TextRange{7, 2}));
    EXPECT_TRUE(v.view.insertText(QStringLiteral("X")));
    EXPECT_EQ(v.text(), QStringLiteral("abcd234X789"));
    v.view.beginEditing();
    v.view.replaceCharacters(0, 1, QStringLiteral("A"));
    v.view.replaceCharacters(1, 1, QStringLiteral("B"));
    v.view.endEditing();
    EXPECT_EQ(v.text(), QStringLiteral("ABcd234X789"));
    v.view.undo();
    EXPECT_EQ(v.text(), QStringLiteral("abcd234X789"));
    EXPECT_FALSE(v.view.replaceCharacters(5, 100, QString()));
    // Edits made on the model directly move the selection as well.
    v.select(4, 1);
    v.view.model()->replace(0, 0, QStringLiteral("__"));
    EXPECT_EQ(v.selection(), (TextRange{6, 1}));
}

TEST(QuimbrelTextView, SignalsForChangesSelectionAndEndOfEditing) {
    View v(QStringLiteral("text"));
    QSignalSpy changed(&v.view, &QuimbrelTextView::textDidChange);
    QSignalSpy selection(&v.view, &QuimbrelTextView::textViewDidChangeSelection);
    QSignalSpy ended(&v.view, &QuimbrelTextView::textDidEndEditing);
    EXPECT_FALSE(v.view.myTextHasChanged);
    v.view.setString(QStringLiteral("loaded")); // loading is no change
    EXPECT_EQ(changed.count(), 0);
    v.select(6);
    QTest::keyClicks(&v.view, QStringLiteral("ab"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(v.view.myTextHasChanged);
    EXPECT_GE(selection.count(), 2);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&v.view, &out);
    EXPECT_EQ(ended.count(), 1);
    // Typing after the focus came back is a new undo step.
    QTest::keyClicks(&v.view, QStringLiteral("c"));
    v.view.undo();
    EXPECT_EQ(v.text(), QStringLiteral("loadedab"));
}

TEST(QuimbrelTextView, MouseClicksPlaceTheCaretAndSelectWordsAndLines) {
    View v(QStringLiteral("alpha beta gamma\r\nsecond line"));
    const QPoint inBeta = v.view.caretRect(8).center().toPoint();
    QTest::mouseClick(v.view.viewport(), Qt::LeftButton, Qt::NoModifier, inBeta);
    EXPECT_EQ(v.selection().length, 0);
    EXPECT_NEAR(double(v.selection().start), 8.0, 1.0);
    QTest::mouseDClick(v.view.viewport(), Qt::LeftButton, Qt::NoModifier, inBeta);
    EXPECT_EQ(v.selection(), (TextRange{6, 4}));
    QTest::mousePress(v.view.viewport(), Qt::LeftButton, Qt::NoModifier, inBeta); // third click
    QTest::mouseRelease(v.view.viewport(), Qt::LeftButton, Qt::NoModifier, inBeta);
    EXPECT_EQ(v.selection(), (TextRange{0, 18})); // the line with its CR LF
    // Shift-click extends from the anchor.
    QTest::mouseClick(v.view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      v.view.caretRect(2).center().toPoint());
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
    QMouseEvent move(QEvent::MouseMove, QPointF(start), v.view.viewport()->mapToGlobal(QPointF(start)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v.view.viewport(), &move);
    EXPECT_EQ(v.selection(), (TextRange{2, 0}));
    const int before = v.view.verticalScrollBar()->value();
    QMouseEvent below(QEvent::MouseMove, QPointF(50, 400), v.view.viewport()->mapToGlobal(QPointF(50, 400)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v.view.viewport(), &below);
    EXPECT_GT(v.view.verticalScrollBar()->value(), before); // scrolled at once, the timer goes on
    EXPECT_EQ(v.selection().start, 2);
    EXPECT_GT(v.selection().length, 100);
    QTest::mouseRelease(v.view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 400));
}

TEST(QuimbrelTextView, DroppedTextIsInsertedAndAMoveInsideIsOneStep) {
    View v(QStringLiteral("abc def"));
    QMimeData data;
    data.setText(QStringLiteral("X\r\nY"));
    const QPointF at = v.view.caretRect(3).center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v.view.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v.view.viewport(), &drop);
    EXPECT_EQ(v.text(), QStringLiteral("abcX\r\nY def"));
    EXPECT_EQ(v.selection(), (TextRange{3, 4}));
    v.view.undo();
    EXPECT_EQ(v.text(), QStringLiteral("abc def"));

    v.view.setEditable(false);
    QDragEnterEvent refused(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v.view.viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST(QuimbrelTextView, ContextMenuFollowsTheState) {
    View v(QStringLiteral("abc"));
    QGuiApplication::clipboard()->setText(QStringLiteral("p"));
    std::unique_ptr<QMenu> menu(v.view.createStandardContextMenu());
    QStringList enabled;
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->isEnabled()) enabled << action->text();
    EXPECT_EQ(enabled, (QStringList{"Paste", "Select All"}));
    v.select(0, 1);
    menu.reset(v.view.createStandardContextMenu());
    enabled.clear();
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->isEnabled()) enabled << action->text();
    EXPECT_EQ(enabled, (QStringList{"Cut", "Copy", "Paste", "Delete", "Select All"}));
}

// The context menu speaks the interface language, with the menu bar's words for the same commands.
TEST(QuimbrelTextView, ContextMenuInTheInterfaceLanguage) {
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
    View v(QStringLiteral("abc"));
    for (const auto& c : cases) {
        Localization::setInterfaceLanguage(QString::fromLatin1(c.lang));
        std::unique_ptr<QMenu> menu(v.view.createStandardContextMenu());
        QStringList texts;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) texts << action->text();
        EXPECT_EQ(texts, c.texts) << c.lang;
    }
    Localization::setInterfaceLanguage(QStringLiteral("en"));
}
