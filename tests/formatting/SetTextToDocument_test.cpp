// A run's result written into a real document window: the selection or the whole text replaced
// as one undo step, nothing for an equal result, deletion for an empty one.
#include "../document/DocumentWindowTestSupport.h"

#include "formatting/ui/FormattingLinks.h"

#include <gtest/gtest.h>

using doctest::Doc;

namespace {

// One row of the table: selectionOnly chooses between replacing the selection and replacing the
// whole text, followed by the expected text and the selection after the call.
struct Case {
    const char* what;
    bool selectionOnly;
    QString result;
    QString expected;
    TextRange selectionAfter;
};

} // namespace

TEST(SetTextToDocument, ReplacesAsOneUndoStepOrLeavesTheDocumentAlone) {
    const QString original = QStringLiteral("abc def");
    const TextRange selected{4, 3};
    // The selection {4, 3} covers "def". A whole-text replacement keeps that selection, and an
    // empty whole result leaves {0, 0}. A selection replacement selects what was put in ({4, 5}
    // for "xyzzy") or leaves a caret at 4. A change of letter case alone counts as a change.
    const Case cases[] = {
        {"whole, equal", false, original, original, selected},
        {"whole, other letter case", false, QStringLiteral("ABC DEF"), QStringLiteral("ABC DEF"), selected},
        {"whole, longer", false, QStringLiteral("abc defgh"), QStringLiteral("abc defgh"), selected},
        {"whole, empty", false, QString(), QString(), {0, 0}},
        {"selection, equal", true, QStringLiteral("def"), original, selected},
        {"selection, other letter case", true, QStringLiteral("DEF"), QStringLiteral("abc DEF"), selected},
        {"selection, longer", true, QStringLiteral("xyzzy"), QStringLiteral("abc xyzzy"), {4, 5}},
        {"selection, empty", true, QString(), QStringLiteral("abc "), {4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Doc doc;
        doc.load(original);
        doc.select(selected.start, selected.length);
        Formatting::SetTextToDocument(doc.window, c.result, c.selectionOnly);
        EXPECT_EQ(doc.text(), c.expected);
        EXPECT_EQ(doc.view()->selectedRange(), c.selectionAfter);
        // An equal result must leave neither an undo step nor a modified document.
        const bool changed = c.expected != original;
        EXPECT_EQ(doc.view()->model()->canUndo(), changed);
        EXPECT_EQ(doc.view()->model()->isModified(), changed);
        // A single Undo restores the original and leaves nothing more to undo, so the replacement
        // was one step.
        doc.view()->editing().undo();
        EXPECT_EQ(doc.text(), original);
        EXPECT_FALSE(doc.view()->model()->canUndo());
    }
}

TEST(SetTextToDocument, TypingBeforeAndAfterARunStaysApart) {
    for (const bool selectionOnly : {false, true}) {
        SCOPED_TRACE(selectionOnly);
        for (const bool changing : {true, false}) {
            SCOPED_TRACE(changing);
            Doc doc;
            doc.load(QStringLiteral("abc"));
            doc.select(3, 0);
            doc.type(QStringLiteral("de"));
            // Selects "a", so the run's result replaces only that unit.
            if (selectionOnly) doc.select(0, 1);
            const QString taken = selectionOnly ? QStringLiteral("a") : doc.text();
            Formatting::SetTextToDocument(doc.window, changing ? taken.toUpper() : taken, selectionOnly);
            const QString afterRun = doc.text();
            EXPECT_EQ(afterRun, changing ? (selectionOnly ? QStringLiteral("Abcde") : QStringLiteral("ABCDE"))
                                         : QStringLiteral("abcde"));
            // The caret is placed at the end, 5 units in, before "f" is typed.
            doc.select(5, 0);
            doc.type(QStringLiteral("f"));
            // Each Undo takes back one thing: the typing after the run, the run, the typing before.
            doc.view()->editing().undo();
            EXPECT_EQ(doc.text(), afterRun);
            // Only a changing run adds its own step. Without one, the next Undo goes straight to
            // the typing of "de", which still stays apart from the "f" typed after the call.
            if (changing) {
                doc.view()->editing().undo();
                EXPECT_EQ(doc.text(), QStringLiteral("abcde"));
            }
            doc.view()->editing().undo();
            EXPECT_EQ(doc.text(), QStringLiteral("abc"));
        }
    }
}
