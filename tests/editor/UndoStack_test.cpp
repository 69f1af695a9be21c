// The undo history alone: coalescing, breaks, groups, clearing and the save point.
#include "editor/UndoStack.h"

#include <gtest/gtest.h>

namespace {

// One edit as recordAll passes it to UndoStack::record: where it happens, the UTF-16 text it
// removes and inserts, and the kind that decides whether it may join the step before it.
struct Edit {
    qsizetype position;
    const char16_t* removed;
    const char16_t* inserted;
    EditKind kind;
};

// Records the edits in the order given. The order matters because coalescing only ever compares an
// edit with the step recorded just before it.
void recordAll(UndoStack& stack, std::initializer_list<Edit> edits) {
    for (const Edit& e : edits)
        stack.record(e.position, QString::fromUtf16(e.removed), QString::fromUtf16(e.inserted), e.kind);
}

} // namespace

// Which edits join into one step, and what the step then holds.
TEST(UndoStack, CoalescesTypingAndDeletingAmongThemselves) {
    struct Change {
        qsizetype position;
        QString removed, inserted;
    };
    struct Case {
        const char* name;
        std::vector<Edit> edits;
        qsizetype steps;
        // The test checks that this step holds exactly one change. Joined edits merge into that
        // one change rather than piling up as several.
        Change top; // the last step's only change
        // The selections before and after the step, as start and length. For example, backspaces
        // at 7, 6 and 5 removing c, b and a join into one change at 5 removing "abc", so before is
        // {5, 3} and after is {5, 0}. Other edits leave what they inserted selected ({1, 1}),
        // while typing leaves the caret after it ({2, 0}).
        TextRange before, after;
    };
    using K = EditKind;
    const std::vector<Case> cases = {
        {"typing at the end of the typed text",
         {{5, u"", u"a", K::Typing}, {6, u"", u"b", K::Typing}, {7, u"", u"c", K::Typing}},
         1,
         {5, "", "abc"},
         {5, 0},
         {8, 0}},
        {"typing elsewhere",
         {{5, u"", u"a", K::Typing}, {9, u"", u"b", K::Typing}},
         2,
         {9, "", "b"},
         {9, 0},
         {10, 0}},
        {"typing over a selection starts a step that typing joins",
         {{0, u"", u"a", K::Typing}, {3, u"xyz", u"b", K::Typing}, {4, u"", u"c", K::Typing}},
         2,
         {3, "xyz", "bc"},
         {3, 3},
         {5, 0}},
        {"backspaces",
         {{7, u"c", u"", K::Deleting}, {6, u"b", u"", K::Deleting}, {5, u"a", u"", K::Deleting}},
         1,
         {5, "abc", ""},
         {5, 3},
         {5, 0}},
        {"forward deletes",
         {{5, u"a", u"", K::Deleting}, {5, u"b", u"", K::Deleting}},
         1,
         {5, "ab", ""},
         {5, 2},
         {5, 0}},
        {"typing then deleting",
         {{5, u"", u"a", K::Typing}, {5, u"a", u"", K::Deleting}},
         2,
         {5, "a", ""},
         {5, 1},
         {5, 0}},
        {"deleting then typing",
         {{5, u"a", u"", K::Deleting}, {5, u"", u"b", K::Typing}},
         2,
         {5, "", "b"},
         {5, 0},
         {6, 0}},
        {"other edits stand alone",
         {{0, u"", u"a", K::Other}, {1, u"", u"b", K::Other}},
         2,
         {1, "", "b"},
         {1, 0},
         {1, 1}},
        {"typing does not join an other edit",
         {{0, u"", u"a", K::Other}, {1, u"", u"b", K::Typing}},
         2,
         {1, "", "b"},
         {1, 0},
         {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UndoStack stack;
        for (const Edit& e : c.edits)
            stack.record(e.position, QString::fromUtf16(e.removed), QString::fromUtf16(e.inserted), e.kind);
        ASSERT_EQ(stack.count(), c.steps);
        // takeUndo hands back the top step and moves the position below it. The count is read
        // first because taking changes what the undo side holds.
        const UndoStep* top = stack.takeUndo();
        ASSERT_NE(top, nullptr);
        ASSERT_EQ(top->changes.size(), 1u);
        EXPECT_EQ(top->changes[0].position, c.top.position);
        EXPECT_EQ(top->changes[0].removed, c.top.removed);
        EXPECT_EQ(top->changes[0].inserted, c.top.inserted);
        EXPECT_EQ(top->before, c.before);
        EXPECT_EQ(top->after, c.after);
    }
}

// breakCoalescing and markSaved each end the running step, so the three typed letters stay three
// steps. After "c" is undone, recording at the same place drops it from the redo side, and "d" and
// "e" still join each other.
TEST(UndoStack, BreaksUndoAndSavesStopCoalescing) {
    UndoStack stack;
    recordAll(stack, {{0, u"", u"a", EditKind::Typing}});
    stack.breakCoalescing();
    recordAll(stack, {{1, u"", u"b", EditKind::Typing}});
    stack.markSaved();
    recordAll(stack, {{2, u"", u"c", EditKind::Typing}});
    EXPECT_EQ(stack.count(), 3);
    ASSERT_NE(stack.takeUndo(), nullptr);
    recordAll(stack, {{2, u"", u"d", EditKind::Typing}, {3, u"", u"e", EditKind::Typing}});
    EXPECT_EQ(stack.count(), 3); // "c" is gone, "de" is one step
    EXPECT_EQ(stack.takeUndo()->changes[0].inserted, QStringLiteral("de"));
}

// Nested groups fold into the outermost one. Its three changes are b, a to A, and the line break,
// and the typed "a" before it and the "c" after it stay steps of their own.
TEST(UndoStack, GroupsMakeOneStepAndNest) {
    UndoStack stack;
    recordAll(stack, {{0, u"", u"a", EditKind::Typing}});
    stack.beginGroup();
    recordAll(stack, {{1, u"", u"b", EditKind::Typing}});
    stack.beginGroup();
    recordAll(stack, {{0, u"a", u"A", EditKind::Other}});
    stack.endGroup();
    // An open group, even one whose inner group has closed, keeps every step from being taken.
    EXPECT_FALSE(stack.canUndo()); // nothing is undone while a group is open
    EXPECT_EQ(stack.takeUndo(), nullptr);
    recordAll(stack, {{2, u"", u"\n", EditKind::Other}});
    stack.endGroup();
    stack.endGroup(); // unmatched: ignored
    recordAll(stack, {{3, u"", u"c", EditKind::Typing}});
    ASSERT_EQ(stack.count(), 3);
    // The first takeUndo takes "c", which leaves the group on top for the second one.
    stack.takeUndo();
    const UndoStep* group = stack.takeUndo();
    ASSERT_EQ(group->changes.size(), 3u);
    // The group's before is the selection before its first change (the caret at 1 before "b"). Its
    // after is the one its last change left: the inserted "\n" at 2, selected because it is an
    // other edit.
    EXPECT_EQ(group->before, (TextRange{1, 0}));
    EXPECT_EQ(group->after, (TextRange{2, 1}));

    // A group that records nothing adds no step, so the count stays at the three of above.
    stack.beginGroup(); // an empty group leaves no step
    stack.endGroup();
    EXPECT_EQ(stack.count(), 3);
}

// The changed mark compares the position with the saved one.
TEST(UndoStack, SavePoint) {
    // isModified is false only while the undo position equals the one markSaved took. Undoing and
    // redoing across it therefore flips the mark both ways.
    UndoStack stack;
    EXPECT_FALSE(stack.isModified());
    recordAll(stack, {{0, u"", u"a", EditKind::Other}});
    stack.markSaved();
    recordAll(stack, {{1, u"", u"b", EditKind::Other}});
    EXPECT_TRUE(stack.isModified());
    stack.takeUndo();
    EXPECT_FALSE(stack.isModified()); // back at the save
    stack.takeUndo();
    EXPECT_TRUE(stack.isModified()); // past it
    stack.takeRedo();
    EXPECT_FALSE(stack.isModified());
    stack.takeUndo();
    // Recording after an undo drops the redo side, and the saved position with it. From here no
    // undo or redo returns to the save, so only markSaved clears the mark.
    recordAll(stack, {{0, u"", u"x", EditKind::Other}}); // drops the saved state
    EXPECT_TRUE(stack.isModified());
    stack.takeUndo();
    EXPECT_TRUE(stack.isModified());
    stack.markSaved();
    EXPECT_FALSE(stack.isModified());
}

// clear empties both sides but keeps isModified as it was. An unsaved edit stays marked after
// clear, and a history standing at its save point stays unmarked with nothing to redo.
TEST(UndoStack, ClearKeepsTheChangedMark) {
    UndoStack stack;
    recordAll(stack, {{0, u"", u"a", EditKind::Other}});
    stack.clear();
    EXPECT_TRUE(stack.isModified());
    EXPECT_FALSE(stack.canUndo());
    stack.markSaved();
    recordAll(stack, {{0, u"", u"a", EditKind::Other}});
    stack.takeUndo();
    stack.clear();
    EXPECT_FALSE(stack.isModified());
    EXPECT_FALSE(stack.canRedo());
}
