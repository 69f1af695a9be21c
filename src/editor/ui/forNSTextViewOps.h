// Text-view operations on a QuimbrelTextView: selection, reading, undoable insertion, find bar
// switches and scrolling. Positions and lengths are UTF-16 units (forNSTextView::LenUTF16).
#pragma once

#include "editor/UndoStack.h"
#include "text/forNSTextView.h"

#include <QRectF>
#include <QString>

class QuimbrelTextView;

namespace forNSTextView {

// Scrolls the range into view, selects it and shows the find indicator over it. A range outside
// the text is held inside it.
void selection(QuimbrelTextView* view, qint64 start, qint64 length);

// The selected text; empty when nothing is selected. The view keeps its selection inside its
// text, so reading it cannot fail.
QString selText(QuimbrelTextView* view);

// Replaces the selection by `text` as one undo step (an empty text deletes it) and returns the
// selection afterwards: the inserted text, or the empty range where the deleted text was. A
// read-only view changes nothing and returns its selection.
TextRange insertTextSelection(QuimbrelTextView* view, const QString& text);

// The `length` units from `start`; empty for a negative start, a length of 0 or less, or a range
// that does not lie inside the text.
QString getTextWithPosition(QuimbrelTextView* view, qint64 start, qint64 length);

// The find bar switches of the view; the window shows its find bar on the view's request.
void setUsesFindBar(QuimbrelTextView* view, bool on);
void setIncrementalSearchingEnabled(QuimbrelTextView* view, bool on);

// Scrolls as little as needed to show the rectangle, in the view's document coordinates
// (QuimbrelTextView::visibleRect).
void scrollRectToVisible(QuimbrelTextView* view, const QRectF& rect);

} // namespace forNSTextView
