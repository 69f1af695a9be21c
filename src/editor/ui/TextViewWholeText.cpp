// The text view's whole-text replacement, undo control, changed mark, visible rectangle and find bar.
#include "editor/ui/QuimbrelTextView.h"

#include "shared/ui/EditedMark.h"

#include <QScrollBar>

#include <algorithm>

// ---- Whole-text replacement and undo control ---------------------------------------------------

bool QuimbrelTextView::ReplaceAllText(const QString& text) {
    if (text.isEmpty() && model_->length() == 0) return false;
    // A read-only view changes nothing, so it must not report a replacement.
    if (!editable_) return false;
    // Only the parts that differ are replaced: the result and the single undo step are those of
    // replacing everything, while the lines between the changes keep their layout and the step
    // holds only what changed. The present text is read in place, never copied.
    return replaceAllEdits(model_->differenceTo(text), &text);
}

bool QuimbrelTextView::ReplaceAllEdits(TextEdits edits) {
    return replaceAllEdits(std::move(edits), nullptr);
}

// `result`, when given, is the text the edits make, which the model may share.
bool QuimbrelTextView::replaceAllEdits(TextEdits edits, const QString* result) {
    if (!editable_ || !model_->changes(edits)) return false;
    const qsizetype oldLength = model_->length();
    if (oldLength + edits.delta() == 0) {
        setSelectionInternal(0, oldLength); // not the user's selection: PRIMARY keeps its text
        turnOff();
        deleteSelection(); // one undoable step; the caret ends at 0
        return true;
    }

    model_->breakUndoCoalescing();
    update();
    const TextRange kept = selectedRange();
    const QRectF visible = visibleRect();
    if (!model_->applyEdits(std::move(edits), result)) return false;
    Event_textDidChange();

    turnOff();
    setSelectedRange(kept.start, kept.length); // held inside the new text
    scrollRectToVisible(visible);
    model_->breakUndoCoalescing();
    return true;
}

void QuimbrelTextView::deleteAll() {
    if (model_->length() == 0) insertText(QStringLiteral(u"あ"));
    setSelectionInternal(0, model_->length());
    // Straight to the text, as a loader does: no editing permission and no change report.
    model_->replace(0, model_->length(), QString());
    setSelectionInternal(0, 0);
    turnOff();
}

void QuimbrelTextView::undoDeleteAll() {
    model_->clearUndo();
}

void QuimbrelTextView::undoStop(bool stop) {
    model_->setUndoSuspended(stop);
}

// ---- Changed mark ------------------------------------------------------------------------------

bool QuimbrelTextView::syncChangedMark() {
    const bool changed = model_->isModified();
    myTextHasChanged = changed;
    EditedMark::set(w, changed);
    return changed;
}

void QuimbrelTextView::clearChangedMark() {
    model_->markSaved();
    myTextHasChanged = false;
    EditedMark::set(w, false);
}

// ---- Visible rectangle and find bar ------------------------------------------------------------

QRectF QuimbrelTextView::visibleRect() {
    return {hOffset_, scrollY(), double(viewport()->width()), double(viewport()->height())};
}

void QuimbrelTextView::scrollRectToVisible(const QRectF& rect) {
    const QRectF shown = visibleRect();
    auto into = [](double from, double extent, double start, double length) {
        if (length >= extent || start < from) return start;
        if (start + length > from + extent) return start + length - extent;
        return from;
    };
    setScrollY(into(shown.y(), shown.height(), rect.y(), rect.height()));
    if (!cache_.wraps()) hOffset_ = std::max(0.0, into(shown.x(), shown.width(), rect.x(), rect.width()));
    updateScrollBars();
    viewport()->update();
}

void QuimbrelTextView::showFindInterface() {
    if (usesFindBar_) Q_EMIT findBarRequested();
}
