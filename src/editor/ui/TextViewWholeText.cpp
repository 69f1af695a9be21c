// The text view's changed mark, visible rectangle and find bar.
#include "editor/ui/QuimbrelTextView.h"

#include "shared/ui/EditedMark.h"

#include <QScrollBar>

#include <algorithm>

// ---- Changed mark ------------------------------------------------------------------------------

bool QuimbrelTextView::syncChangedMark() {
    // The mark follows the model's own modified state, which both the flag and the window mark
    // copy.
    const bool changed = model_->isModified();
    myTextHasChanged = changed;
    EditedMark::set(w, changed);
    return changed;
}

void QuimbrelTextView::clearChangedMark() {
    // After markSaved the model reports unmodified, so syncChangedMark shows no mark until the
    // next edit.
    model_->markSaved();
    myTextHasChanged = false;
    EditedMark::set(w, false);
}

// ---- Visible rectangle and find bar ------------------------------------------------------------

QRectF QuimbrelTextView::visibleRect() {
    return {hit_.horizontalOffset(), scroll_.y(), double(viewport()->width()), double(viewport()->height())};
}

void QuimbrelTextView::scrollRectToVisible(const QRectF& rect) {
    const QRectF shown = visibleRect();
    // Gives the new start of the shown span: unchanged when the rect fits inside it, the rect's
    // start when the rect is longer or starts above, otherwise aligned to the rect's end; from
    // 100, extent 300, rect at 380 of length 40 gives 120.
    auto into = [](double from, double extent, double start, double length) {
        if (length >= extent || start < from) return start;
        if (start + length > from + extent) return start + length - extent;
        return from;
    };
    scroll_.setY(into(shown.y(), shown.height(), rect.y(), rect.height()), viewport()->height());
    // Horizontal scrolling applies only without wrapping, never left of 0.
    if (!cache_.wraps())
        hit_.setHorizontalOffset(std::max(0.0, into(shown.x(), shown.width(), rect.x(), rect.width())));
    updateScrollBars();
    viewport()->update();
}

void QuimbrelTextView::showFindInterface() {
    if (usesFindBar_) Q_EMIT findBarRequested();
}
