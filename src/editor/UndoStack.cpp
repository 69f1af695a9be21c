// The undo history of a text: steps of recorded edits, typing coalescing, groups and a save point.
#include "editor/UndoStack.h"

namespace {

TextRange rangeAfter(const TextChange& change, EditKind kind) {
    switch (kind) {
    case EditKind::Typing:
        return {change.position + change.inserted.size(), 0};
    case EditKind::Deleting:
        return {change.position, 0};
    case EditKind::Other:
        break;
    }
    return {change.position, change.inserted.size()};
}

} // namespace

void UndoStack::record(qsizetype position, const QString& removed, const QString& inserted, EditKind kind) {
    TextChange change{position, removed, inserted, nullptr};
    if (!inGroup() && coalescing_ && join(position, removed, inserted, kind)) return;
    const TextRange after = rangeAfter(change, kind);
    recordChange(std::move(change), {position, removed.size()}, after, kind);
    // Typing over a selection starts a step that later typing joins; anything else but typing and
    // pure deletions stands alone.
    if (!inGroup()) coalescing_ = kind == EditKind::Typing || (kind == EditKind::Deleting && inserted.isEmpty());
}

void UndoStack::recordEdits(std::shared_ptr<TextEdits> undo, TextRange before, TextRange after) {
    TextChange change;
    change.edits = std::move(undo);
    recordChange(std::move(change), before, after, EditKind::Other);
    if (!inGroup()) coalescing_ = false;
}

void UndoStack::recordChange(TextChange&& change, TextRange before, TextRange after, EditKind kind) {
    if (inGroup()) {
        if (group_.changes.empty()) group_.before = before;
        group_.after = after;
        group_.changes.push_back(std::move(change));
        return;
    }
    UndoStep step;
    step.before = before;
    step.after = after;
    step.kind = kind;
    step.changes.push_back(std::move(change));
    push(std::move(step));
}

// Adds the edit to the top step when it continues it: typing right at the end of the typed text,
// Backspace right before the deleted text, forward Delete at the same place.
// A new step replaces the undone ones; when the saved state was among them it is gone for good.
void UndoStack::push(UndoStep&& step) {
    if (index_ < count()) {
        steps_.erase(steps_.begin() + index_, steps_.end());
        if (savedIndex_ > index_) savedIndex_ = -1;
    }
    steps_.push_back(std::move(step));
    ++index_;
}

bool UndoStack::join(qsizetype position, const QString& removed, const QString& inserted, EditKind kind) {
    if (index_ == 0 || index_ != count() || index_ == savedIndex_) return false;
    UndoStep& top = steps_.back();
    if (top.kind != kind || top.changes.size() != 1) return false;
    TextChange& last = top.changes.front();
    if (kind == EditKind::Typing) {
        if (!removed.isEmpty() || position != last.position + last.inserted.size()) return false;
        last.inserted += inserted;
    } else if (kind == EditKind::Deleting) {
        if (!inserted.isEmpty() || !last.inserted.isEmpty()) return false;
        if (position + removed.size() == last.position) {
            last.removed.prepend(removed);
            last.position = position;
        } else if (position == last.position) {
            last.removed += removed;
        } else {
            return false;
        }
        top.before = {last.position, last.removed.size()};
    } else {
        return false;
    }
    top.after = rangeAfter(last, kind);
    return true;
}

void UndoStack::beginGroup() {
    if (groupDepth_++ == 0) {
        group_ = UndoStep();
        coalescing_ = false;
    }
}

void UndoStack::endGroup() {
    if (groupDepth_ == 0 || --groupDepth_ > 0) return;
    if (!group_.changes.empty()) {
        push(std::move(group_));
        group_ = UndoStep();
    }
    coalescing_ = false;
}

const UndoStep* UndoStack::takeUndo() {
    if (!canUndo()) return nullptr;
    coalescing_ = false;
    return &steps_[std::size_t(--index_)];
}

const UndoStep* UndoStack::takeRedo() {
    if (!canRedo()) return nullptr;
    coalescing_ = false;
    return &steps_[std::size_t(index_++)];
}

void UndoStack::clear() {
    const bool modified = isModified();
    steps_.clear();
    index_ = 0;
    savedIndex_ = modified ? -1 : 0;
    group_ = UndoStep();
    coalescing_ = false;
}

void UndoStack::markSaved() {
    savedIndex_ = index_;
    coalescing_ = false; // a later keystroke must not change the saved step
}
