// The undo history of a text: steps of recorded edits, typing coalescing, groups and a save point.
#pragma once

#include "text/TextEdits.h"

#include <QString>

#include <memory>
#include <vector>

// A range of the text in UTF-16 units.
struct TextRange {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype end() const { return start + length; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// What undoing a step selects, and what redoing it selects.
struct StepSelections {
    TextRange undone;
    TextRange redone;
};

// What caused an edit; it decides how the edit joins the undo history.
enum class EditKind {
    Typing,   // typed text: joins the step of the typing just before it
    Deleting, // Backspace or forward Delete: joins the deletions just before it
    Other,    // anything else: a step of its own
};

class KeptText;

// One replacement: at `position`, `removed` gave way to `inserted`; a large removed text is `kept`
// instead, sharing the storage it lay in rather than copied. Or, when `edits` is set, many made at
// once: `edits` then holds the edits that undo them while they are done, and those that redo them
// while they are undone, and only the texts that those edits put back.
struct TextChange {
    qsizetype position = 0;
    QString removed;
    QString inserted;
    std::shared_ptr<TextEdits> edits;
    std::shared_ptr<const KeptText> kept;
    // The length of what was removed, whichever way it is held.
    qsizetype removedLength() const;
};

// What undo or redo reverts or repeats. `before` is the range to select once the step is undone
// (in the text as it was before the step), `after` the one to select once it is redone.
struct UndoStep {
    std::vector<TextChange> changes; // in the order they were made
    TextRange before;
    TextRange after;
    EditKind kind = EditKind::Other;
};

// The history only: applying a step to the text is the owner's work. The changed mark compares
// the current position in the history with the position at the last save, so undoing back to the
// save point clears it, and undoing past it sets it.
class UndoStack {
public:
    // Records an edit that has just been made.
    void record(qsizetype position, const QString& removed, const QString& inserted, EditKind kind);
    // The same for a removed text that was kept rather than copied.
    void record(qsizetype position, std::shared_ptr<const KeptText> removed, const QString& inserted,
                EditKind kind);
    // Records many edits just made at once, given the edits that undo them and the ranges to
    // select once they are undone and redone; they never join other edits.
    void recordEdits(std::shared_ptr<TextEdits> undo, TextRange before, TextRange after);
    // The next edit starts a step of its own.
    void breakCoalescing() { coalescing_ = false; }

    // Edits between the outermost begin and end make one step. Nesting is counted; an end
    // without a begin does nothing.
    void beginGroup();
    void endGroup();
    bool inGroup() const { return groupDepth_ > 0; }

    bool canUndo() const { return index_ > 0 && !inGroup(); }
    bool canRedo() const { return index_ < qsizetype(steps_.size()) && !inGroup(); }
    // The step that undo (redo) would revert (repeat); moves the position over it. Null when
    // there is none or a group is open.
    const UndoStep* takeUndo();
    const UndoStep* takeRedo();
    // The same steps without moving: what the next undo (redo) would take.
    const UndoStep* nextUndo() const { return canUndo() ? &steps_[std::size_t(index_ - 1)] : nullptr; }
    const UndoStep* nextRedo() const { return canRedo() ? &steps_[std::size_t(index_)] : nullptr; }

    // Forgets every step, the open group's too; the changed mark keeps its state.
    void clear();

    void markSaved();
    // No position of the history is the saved state any more (the file now holds other bytes): the
    // changed mark stays on until the next save.
    void forgetSavedState() { savedIndex_ = -1; }
    bool isModified() const { return index_ != savedIndex_; }

    qsizetype count() const { return qsizetype(steps_.size()); }
    qsizetype index() const { return index_; }

private:
    void push(UndoStep&& step);
    void recordChange(TextChange&& change, TextRange before, TextRange after, EditKind kind);
    void record(TextChange&& change, EditKind kind);
    bool join(const TextChange& change, EditKind kind);

    std::vector<UndoStep> steps_;
    qsizetype index_ = 0;      // steps below it are done, those from it on are undone
    qsizetype savedIndex_ = 0; // -1 when the saved state can no longer be reached
    bool coalescing_ = false;  // the top step may take the next edit of its kind
    int groupDepth_ = 0;
    UndoStep group_; // the open group's step
};
