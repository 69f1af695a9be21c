// The undo history of a text: steps of recorded edits, typing coalescing, groups and a save point.
#include "editor/UndoStack.h"

#include "editor/TextBuffer.h"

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

qsizetype TextChange::removedLength() const {
    return kept ? kept->length() : removed.size();
}

void UndoStack::record(qsizetype position, const QString& removed, const QString& inserted, EditKind kind) {
    record(TextChange{position, removed, inserted, nullptr, nullptr}, kind);
}

void UndoStack::record(qsizetype position, std::shared_ptr<const KeptText> removed, const QString& inserted,
                       EditKind kind) {
    record(TextChange{position, QString(), inserted, nullptr, std::move(removed)}, kind);
}

void UndoStack::record(TextChange&& change, EditKind kind) {
    if (!inGroup() && coalescing_ && join(change, kind)) return;
    const TextRange after = rangeAfter(change, kind);
    const TextRange before{change.position, change.removedLength()};
    const bool pureDeletion = change.inserted.isEmpty();
    recordChange(std::move(change), before, after, kind);
    // Typing over a selection starts a step that later typing joins; anything else but typing and
    // pure deletions stands alone.
    if (!inGroup()) coalescing_ = kind == EditKind::Typing || (kind == EditKind::Deleting && pureDeletion);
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

bool UndoStack::join(const TextChange& change, EditKind kind) {
    if (index_ == 0 || index_ != count() || index_ == savedIndex_) return false;
    UndoStep& top = steps_.back();
    if (top.kind != kind || top.changes.size() != 1) return false;
    TextChange& last = top.changes.front();
    const qsizetype position = change.position;
    if (kind == EditKind::Typing) {
        if (change.removedLength() != 0 || position != last.position + last.inserted.size()) return false;
        last.inserted += change.inserted;
    } else if (kind == EditKind::Deleting) {
        if (!change.inserted.isEmpty() || !last.inserted.isEmpty()) return false;
        const bool before = position + change.removedLength() == last.position;
        if (!before && position != last.position) return false;
        if (!last.kept && !change.kept) {
            if (before)
                last.removed.prepend(change.removed);
            else
                last.removed += change.removed;
        } else {
            // A kept text joins as a kept text. Every kept text is made changeable; one that
            // another holder (a step being undone) still reads is copied first.
            const auto keptOf = [](const TextChange& c) { return c.kept ? c.kept : KeptText::of(c.removed); };
            std::shared_ptr<KeptText> joined =
                last.kept && last.kept.use_count() == 1 ? std::const_pointer_cast<KeptText>(last.kept)
                                                        : std::make_shared<KeptText>(*keptOf(last));
            if (before)
                joined->prepend(*keptOf(change));
            else
                joined->append(*keptOf(change));
            last.kept = std::move(joined);
            last.removed.clear();
        }
        if (before) last.position = position;
        top.before = {last.position, last.removedLength()};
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
