// The text view's editing part without a widget: typing, deleting, pasting, input-method text,
// drops and read-only, over a model and a selection.
#include "editor/ui/TextViewEditing.h"

#include "LayoutCacheSupport.h"
#include "MemoryAvailable.h"
#include "PaintCounter.h"
#include "TestSupport.h"

#include "editor/TextModel.h"
#include "editor/ui/SelectionOffer.h"
#include "editor/ui/TextLayoutCache.h"
#include "editor/ui/TextViewController.h"
#include "text/Installed.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Counts what editing reports to the view.
class CountingHost final : public TextViewEditing::Host {
public:
    bool editable() const override { return canEdit; }
    void textChanged() override { ++changes; }
    void scrollToCaret() override {}
    void restartCaretBlink() override {}
    void dropComposition() override {}
    void turnOff() override {}
    void repaint() override {}
    QRectF visibleRect() override { return {}; }
    void scrollRectToVisible(const QRectF&) override {}
    QObject* alertParent() override { return nullptr; }
    LongWork::Host& longWorkHost() override { return Installed<LongWork::Host>::get(); }
    Other::AlertSink& alertSink() override { return Installed<Other::AlertSink>::get(); }

    bool canEdit = true;
    int changes = 0;
};

struct Editing {
    TextModel model;
    TextLayoutCache cache{model};
    tovtest::NoGeometry geometry;
    TextViewController selection{model, cache, geometry};
    CountingHost host;
    TextViewEditing editing{model, selection, host};

    Editing(const QString& text, qsizetype anchor, qsizetype caret) {
        model.setText(text);
        selection.setSelection(anchor, caret);
    }
    QString text() const { return model.text(); }
    // Undoes every step; returns how many there were.
    int undoAll() {
        int steps = 0;
        while (model.canUndo()) {
            editing.undo();
            ++steps;
        }
        return steps;
    }
};

} // namespace

TEST(TextViewEditing, TypingReplacesTheSelectionAsAStepOfItsOwn) {
    Editing e(QStringLiteral("hello world"), 0, 5);
    e.editing.typeText(QStringLiteral("b"));
    e.editing.typeText(QStringLiteral("ye"));
    EXPECT_EQ(e.text(), QStringLiteral("bye world"));
    EXPECT_EQ(e.selection.selectedRange(), (TextRange{3, 0}));
    EXPECT_EQ(e.host.changes, 2);
    // The replaced selection is one step, the typing after it joins it.
    EXPECT_EQ(e.undoAll(), 1);
    EXPECT_EQ(e.text(), QStringLiteral("hello world"));
}

TEST(TextViewEditing, DeletingBackAndForwardStopsAtTheEdges) {
    struct Case {
        const char* name;
        QString text;
        qsizetype caret;
        bool backward;
        bool word;
        QString after;
        qsizetype caretAfter;
    };
    const Case cases[] = {
        {"back at the start", QStringLiteral("abc"), 0, true, false, QStringLiteral("abc"), 0},
        {"forward at the end", QStringLiteral("abc"), 3, false, false, QStringLiteral("abc"), 3},
        {"back at the end", QStringLiteral("abc"), 3, true, false, QStringLiteral("ab"), 2},
        {"forward at the start", QStringLiteral("abc"), 0, false, false, QStringLiteral("bc"), 0},
        {"back over CR LF", QStringLiteral("a\r\nb"), 3, true, false, QStringLiteral("ab"), 1},
        {"forward over CR LF", QStringLiteral("a\r\nb"), 1, false, false, QStringLiteral("ab"), 1},
        {"back over a pair", QStringLiteral(u"a\U0001F600"), 3, true, false, QStringLiteral("a"), 1},
        {"back over a word", QStringLiteral("one two"), 7, true, true, QStringLiteral("one "), 4},
        {"empty text", QString(), 0, true, false, QString(), 0},
    };
    for (const Case& c : cases) {
        Editing e(c.text, c.caret, c.caret);
        if (c.backward)
            e.editing.deleteBackward(c.word);
        else
            e.editing.deleteForward(c.word);
        EXPECT_EQ(e.text(), c.after) << c.name;
        EXPECT_EQ(e.selection.selectedRange(), (TextRange{c.caretAfter, 0})) << c.name;
        EXPECT_EQ(e.host.changes, c.after == c.text ? 0 : 1) << c.name;
    }
}

TEST(TextViewEditing, DeletingASelectionTakesItAway) {
    for (bool backward : {true, false}) {
        Editing e(QStringLiteral("abcdef"), 4, 1);
        backward ? e.editing.deleteBackward(false) : e.editing.deleteForward(false);
        EXPECT_EQ(e.text(), QStringLiteral("aef")) << backward;
        EXPECT_EQ(e.selection.selectedRange(), (TextRange{1, 0})) << backward;
    }
}

TEST(TextViewEditing, PastedLinesKeepTheirBreaksAsOneStep) {
    const QString lines = QStringLiteral("one\ntwo\r\nthree\r");
    QGuiApplication::clipboard()->setText(lines);
    Editing e(QStringLiteral("abc"), 1, 2);
    e.editing.paste();
    EXPECT_EQ(e.text(), QStringLiteral("a") + lines + QStringLiteral("c"));
    EXPECT_EQ(e.selection.selectedRange(), (TextRange{1 + lines.size(), 0}));
    EXPECT_EQ(e.undoAll(), 1);
    EXPECT_EQ(e.text(), QStringLiteral("abc"));
}

TEST(TextViewEditing, AnInputMethodCommitReplacesTheSelectionAndItsRange) {
    // A composition starting over a selection takes the selection away; its commit then joins
    // that deletion in one undo step.
    Editing e(QStringLiteral("abかなd"), 2, 4);
    e.editing.inputMethodText(QString(), 0, 0, true);
    EXPECT_EQ(e.text(), QStringLiteral("abd"));
    e.editing.inputMethodText(QStringLiteral("漢字"), 0, 0, false);
    EXPECT_EQ(e.text(), QStringLiteral("ab漢字d"));
    EXPECT_EQ(e.selection.selectedRange(), (TextRange{4, 0}));
    EXPECT_EQ(e.undoAll(), 1);
    EXPECT_EQ(e.text(), QStringLiteral("abかなd"));

    // A commit that replaces the units before the caret (a reconversion).
    Editing r(QStringLiteral("abかな"), 4, 4);
    r.editing.inputMethodText(QStringLiteral("仮名"), -2, 2, false);
    EXPECT_EQ(r.text(), QStringLiteral("ab仮名"));
    EXPECT_EQ(r.selection.selectedRange(), (TextRange{4, 0}));

    // Neither a commit nor a changed composition: the selection stays.
    Editing s(QStringLiteral("abc"), 0, 2);
    s.editing.inputMethodText(QString(), 0, 0, false);
    EXPECT_EQ(s.text(), QStringLiteral("abc"));
    EXPECT_EQ(s.selection.selectedRange(), (TextRange{0, 2}));
}

TEST(TextViewEditing, AMoveInsideIsOneStepAndADropOntoItselfNothing) {
    Editing e(QStringLiteral("abcdef"), 0, 2);
    e.editing.drop(QStringLiteral("ab"), 4, true);
    EXPECT_EQ(e.text(), QStringLiteral("cdabef"));
    EXPECT_EQ(e.selection.selectedRange(), (TextRange{2, 2}));
    EXPECT_EQ(e.undoAll(), 1);
    EXPECT_EQ(e.text(), QStringLiteral("abcdef"));

    Editing self(QStringLiteral("abcdef"), 1, 3);
    self.editing.drop(QStringLiteral("bc"), 2, true);
    EXPECT_EQ(self.text(), QStringLiteral("abcdef"));
    EXPECT_EQ(self.host.changes, 0);

    Editing copy(QStringLiteral("abc"), 0, 0);
    copy.editing.drop(QStringLiteral("xy"), 1, false);
    EXPECT_EQ(copy.text(), QStringLiteral("axybc"));
    EXPECT_EQ(copy.selection.selectedRange(), (TextRange{1, 2}));
}

TEST(TextViewEditing, ReadOnlyChangesNothing) {
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    Editing e(QStringLiteral("abc"), 1, 2);
    e.host.canEdit = false;
    e.editing.typeText(QStringLiteral("x"));
    e.editing.deleteBackward(false);
    e.editing.deleteForward(true);
    e.editing.paste();
    e.editing.cut();
    e.editing.inputMethodText(QStringLiteral("y"), 0, 0, true);
    EXPECT_FALSE(e.editing.insertText(QStringLiteral("z")));
    EXPECT_FALSE(e.editing.replaceCharacters(0, 1, QStringLiteral("z")));
    EXPECT_FALSE(e.editing.ReplaceAllText(QStringLiteral("other")));
    EXPECT_EQ(e.text(), QStringLiteral("abc"));
    EXPECT_EQ(e.host.changes, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("pasted"));
}

TEST(TextViewEditing, ReplacingCharactersMovesTheSelectionWithTheText) {
    Editing e(QStringLiteral("abcdef"), 4, 5);
    EXPECT_TRUE(e.editing.replaceCharacters(1, 2, QStringLiteral("XYZW")));
    EXPECT_EQ(e.text(), QStringLiteral("aXYZWdef"));
    EXPECT_EQ(e.selection.selectedRange(), (TextRange{6, 1}));
    EXPECT_FALSE(e.editing.replaceCharacters(7, 100, QString()));
}

namespace {

// A text of a few Mi units: an edit that removes or puts in this much copies for a while.
QString fewMi() {
    return QString(3 << 20, QLatin1Char('a'));
}

} // namespace

TEST(TextViewEditing, TypingOrDeletingOverALargeSelectionShowsThatItIsBusy) {
    for (const bool typing : {true, false}) {
        Editing e(QStringLiteral("<") + fewMi() + QStringLiteral(">"), 1, 1 + (3 << 20));
        e.model.replace(0, 1, QStringLiteral("(")); // edited: the text is no longer the one loaded
        tovtest::PaintCounter counter;
        if (typing)
            e.editing.typeText(QStringLiteral("x"));
        else
            e.editing.deleteBackward(false);
        EXPECT_EQ(counter.scopes, 1) << typing;
        EXPECT_EQ(e.text(), typing ? QStringLiteral("(x>") : QStringLiteral("(>"));
        EXPECT_EQ(e.undoAll(), 2);
        EXPECT_EQ(e.model.length(), 2 + (3 << 20));
    }
}

// A key typed over a whole large text leaves a text of one character; its undo puts all of it back
// and its redo takes it out again: each shows that it is busy.
TEST(TextViewEditing, TheUndoOfAKeyTypedOverAWholeLargeTextShowsThatItIsBusy) {
    const QString whole = fewMi();
    Editing e(whole, 0, whole.size());
    e.editing.typeText(QStringLiteral("x"));
    ASSERT_EQ(e.text(), QStringLiteral("x"));
    tovtest::PaintCounter counter;
    e.editing.undo();
    EXPECT_EQ(counter.scopes, 1);
    EXPECT_TRUE(e.text() == whole);
    e.editing.redo();
    EXPECT_EQ(counter.scopes, 2);
    EXPECT_EQ(e.text(), QStringLiteral("x"));
}

TEST(TextViewEditing, PastingALargeTextShowsThatItIsBusy) {
    Editing e(QStringLiteral("ab"), 1, 1);
    tovtest::PaintCounter counter;
    e.editing.insertText(fewMi());
    EXPECT_EQ(counter.scopes, 1);
    EXPECT_EQ(e.model.length(), 2 + (3 << 20));
}

TEST(TextViewEditing, SmallEditsOpenNoLongWork) {
    Editing e(fewMi(), 10, 2000);
    tovtest::PaintCounter counter;
    e.editing.typeText(QStringLiteral("x"));
    e.editing.deleteBackward(false);
    e.editing.insertText(QStringLiteral("abc"));
    EXPECT_EQ(counter.scopes, 0);
}

// Without the memory to keep what it removes for undo, a large edit is not begun: an alert says so.
TEST(TextViewEditing, ALargeEditTheMemoryCannotTakeIsNotBegun) {
    Editing e(QStringLiteral("<") + fewMi() + QStringLiteral(">"), 1, 1 + (3 << 20));
    const QString before = e.text();
    tovtest::RecordingAlertSink alerts;
    {
        const tovtest::Available available(1 << 20);
        e.editing.typeText(QStringLiteral("x"));
    }
    EXPECT_EQ(e.text(), before);
    EXPECT_FALSE(e.model.canUndo());
    EXPECT_EQ(e.selection.selectedRange(), (TextRange{1, 3 << 20}));
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(alerts.alerts[0].message.contains(QStringLiteral("Typing")))
        << alerts.alerts[0].message.toStdString();
}

// A key typed over a large selection after edits at several places (typing, a copied word pasted
// twice, one paste undone) copies none of the text it removes, as in a text just opened; neither
// PRIMARY's offer of the selection nor the clipboard's offer of the copied word makes the
// selection's text: PRIMARY lets the replaced selection go, the clipboard keeps its word alone,
// making no bytes of it.
TEST(TextViewEditing, AKeyOverALargeSelectionAfterEditsCopiesNoneOfIt) {
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited);
        QString loaded;
        for (int i = 0; loaded.size() < (2 << 20); ++i)
            loaded += QStringLiteral(u"line %1 あい\n").arg(i);
        Editing e(loaded, 0, 0);
        qsizetype wordBytes = 0;
        if (edited) {
            for (const qsizetype at : {qsizetype(0), e.model.length() / 2, e.model.length()}) {
                e.selection.setSelection(at, at);
                e.editing.typeText(QStringLiteral("abc"));
            }
            e.selection.setSelection(100, 105);
            wordBytes = e.model.text(100, 5).toUtf8().size();
            e.editing.copy();
            e.selection.setSelection(e.model.length() / 3, e.model.length() / 3);
            e.editing.paste();
            e.editing.paste();
            e.editing.undo();
        }
        const QString before = e.text();
        ASSERT_EQ(before.size(), loaded.size() + (edited ? 14 : 0));
        e.selection.selectAll();
        // The offscreen platform has no PRIMARY: the view's offer is made here as selecting makes it.
        const std::unique_ptr<SelectionOffer> primary = e.selection.offerSelection();
        primary->remember(e.selection.selectedRange());
        const qint64 copied = e.model.unitsCopied();
        e.editing.typeText(QStringLiteral("5"));
        ASSERT_EQ(e.text(), QStringLiteral("5"));
        EXPECT_LT(e.model.unitsCopied() - copied, TextBuffer::kMaxChunk) << "the text removed was copied";
        EXPECT_EQ(primary->bytesMade(), 0);
        EXPECT_EQ(primary->unitsMade(), 0);
        EXPECT_EQ(primary->offered().length, 0) << "PRIMARY still offers the replaced selection";
        if (edited) {
            const auto* clipboard = qobject_cast<const SelectionOffer*>(
                QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
            ASSERT_NE(clipboard, nullptr);
            EXPECT_TRUE(clipboard->keptText());
            EXPECT_EQ(clipboard->bytesMade(), 0) << "the clipboard made bytes before anyone asked";
            EXPECT_EQ(clipboard->textToPaste().toUtf8().size(), wordBytes)
                << "the clipboard kept more than its word";
        }
        e.editing.undo();
        EXPECT_TRUE(e.text() == before);
    }
}
