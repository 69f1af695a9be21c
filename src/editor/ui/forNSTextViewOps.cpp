// Text-view operations on a QuimbrelTextView.
#include "editor/ui/forNSTextViewOps.h"

#include "editor/ui/QuimbrelTextView.h"

namespace forNSTextView {

void selection(QuimbrelTextView* view, qint64 start, qint64 length) {
    if (!view) return;
    view->scrollRangeToVisible(start, length);
    view->setSelectedRange(start, length);
    const TextRange selected = view->selectedRange();
    view->showFindIndicatorForRange(selected.start, selected.length);
}

QString selText(QuimbrelTextView* view) {
    if (!view) return {};
    const TextRange range = view->selectedRange();
    if (range.length == 0) return {};
    return view->model()->text(range.start, range.length);
}

TextRange insertTextSelection(QuimbrelTextView* view, const QString& text) {
    if (!view) return {};
    if (text.isEmpty()) {
        view->editing().deleteSelection();
        return view->selectedRange();
    }
    const qsizetype at = view->selectedRange().start;
    // One replacement of the selection, a single change report, going in as typed text does: at
    // the caret it joins the typing just before it. A caller that needs a step of its own breaks
    // coalescing around the call.
    if (view->editing().insertAsTyped(text)) view->setSelectedRange(at, LenUTF16(text));
    return view->selectedRange();
}

QString getTextWithPosition(QuimbrelTextView* view, qint64 start, qint64 length) {
    if (!view || start < 0 || length <= 0) return {};
    const qint64 textLength = view->model()->length();
    if (start > textLength || length > textLength - start) return {};
    return view->model()->text(start, length);
}

void setUsesFindBar(QuimbrelTextView* view, bool on) {
    if (view) view->setUsesFindBar(on);
}

void setIncrementalSearchingEnabled(QuimbrelTextView* view, bool on) {
    if (view) view->setIncrementalSearchingEnabled(on);
}

void scrollRectToVisible(QuimbrelTextView* view, const QRectF& rect) {
    if (view) view->scrollRectToVisible(rect);
}

} // namespace forNSTextView
