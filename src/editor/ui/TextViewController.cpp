// The text view's caret and selection, and the keys that move the caret.
#include "editor/ui/TextViewController.h"

#include "editor/TextModel.h"
#include "editor/ui/SelectionOffer.h"
#include "editor/ui/TextNavigation.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

// Orders anchor and caret into a start and a length, whichever way the selection was made: anchor
// 10 with caret 4 gives start 4, length 6.
TextRange TextViewController::selectedRange() const {
    const qsizetype start = std::min(anchorPos_, caretPos_);
    return {start, std::max(anchorPos_, caretPos_) - start};
}

void TextViewController::setSelection(qsizetype anchor, qsizetype caret, bool notify) {
    // The caret never stands before a byte-order mark that begins the text, so no key, click or
    // edit puts text in front of it. A selection holds the mark only from its anchor: Select All,
    // a range given by number, an undone edit; deleting or replacing that selection removes it.
    const qsizetype first = TextNavigation::textStart(model_);
    // The test uses the values as given, so only a collapsed selection is held at textStart; where
    // it returns 1, setSelection(0, 0) gives 1..1 while setSelection(0, 5) keeps anchor 0.
    anchor = std::clamp<qsizetype>(anchor, anchor == caret ? first : 0, model_.length());
    caret = std::clamp<qsizetype>(caret, first, model_.length());
    // An unchanged selection reports nothing to the view.
    if (anchor == anchorPos_ && caret == caretPos_) return;
    // The span covers the old and the new selection together, so the view hears of every position
    // whose selected state may have changed.
    const qsizetype low = std::min({anchor, caret, anchorPos_, caretPos_});
    const qsizetype high = std::max({anchor, caret, anchorPos_, caretPos_});
    anchorPos_ = anchor;
    caretPos_ = caret;
    view_.selectionChanged(low, high, notify);
}

void TextViewController::selectRange(qsizetype start, qsizetype length) {
    start = std::clamp<qsizetype>(start, 0, model_.length());
    // The length is clamped after the start, against what remains: in a text of 10, start 8 with
    // length 5 selects 8..10.
    length = std::clamp<qsizetype>(length, 0, model_.length() - start);
    setSelection(start, start + length);
}

void TextViewController::moveCaret(qsizetype pos, bool select) {
    // Any caret move ends the current run of typing, so the next typed text starts its own undo
    // step.
    model_.breakUndoCoalescing();
    // Extending keeps the anchor where it was; a plain move collapses the selection at pos.
    setSelection(select ? anchorPos_ : pos, pos);
    if (select) selectionToPrimary();
    view_.caretMoved();
}

void TextViewController::selectAll() {
    setSelection(0, model_.length());
    selectionToPrimary();
}

// X11's PRIMARY selection holds what the user last selected, as in every text widget there; a
// collapsed selection leaves it alone, so it can still be pasted after a click. A key that extends
// the selection only tells the offer what it now holds: the clipboard deletes the offer once
// something else takes PRIMARY, and only then is a new one made (setting it waits for the X server).
void TextViewController::selectionToPrimary() {
    const TextRange range = selectedRange();
    if (range.length == 0) return;
    // An existing offer is only told its new range; no new offer goes to the clipboard.
    if (primary_) return primary_->remember(range);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) return;
    std::unique_ptr<SelectionOffer> offer = offerSelection();
    offer->remember(range);
    // primary_ does not own the offer: release hands it to the clipboard, and the QPointer turns
    // null once the clipboard deletes it.
    primary_ = offer.get();
    clipboard->setMimeData(offer.release(), QClipboard::Selection);
}

std::unique_ptr<SelectionOffer> TextViewController::offerSelection() const {
    // The offer gets self_, whose deleter does nothing, so no offer ever deletes the controller
    // through it.
    return std::make_unique<SelectionOffer>(self_);
}

void TextViewController::selectionToClipboard() {
    const TextRange range = selectedRange();
    if (range.length == 0) return;
    // Unlike PRIMARY, every copy makes a new offer, and clipboard_ follows only the latest.
    auto offer = std::make_unique<SelectionOffer>(self_, SelectionOffer::Kind::Clipboard);
    offer->remember(range);
    clipboard_ = offer.get();
    QGuiApplication::clipboard()->setMimeData(offer.release(), QClipboard::Clipboard);
}

std::unique_ptr<SelectionOffer> TextViewController::offerForDrag() const {
    // The drag's offer is not tracked here: the caller owns it and hands it on.
    auto offer = std::make_unique<SelectionOffer>(self_, SelectionOffer::Kind::Drag);
    offer->remember(selectedRange());
    return offer;
}

TextViewController::~TextViewController() {
    // Only an offer the clipboard still holds is reached, since clipboard_ is null once the
    // clipboard deletes it.
    if (clipboard_) clipboard_->keepText();
}

qsizetype TextViewController::verticalMove(qsizetype pos, int rows) {
    // A negative goalX_ means no goal, so the first move of a run records the caret's x in text
    // coordinates (viewport x plus the horizontal offset); a scroll between moves then does not
    // shift it, and the offset is taken off again below.
    if (goalX_ < 0) goalX_ = view_.caretRectAt(pos).x() + view_.horizontalOffset();
    LayoutRow ref = view_.rowAt(pos);
    // Each step asks the cache for the next or previous row; running out ends at the text's end or
    // start, so Down by 3 with only one row below gives model length.
    for (int i = 0; i < std::abs(rows); ++i) {
        if (!(rows > 0 ? cache_.nextRow(ref) : cache_.previousRow(ref)))
            return rows > 0 ? model_.length() : 0;
    }
    return view_.positionInRowAt(ref, goalX_ - view_.horizontalOffset());
}

bool TextViewController::moveKey(const QKeyEvent* e) {
    const TextRange range = selectedRange();
    const bool empty = range.length == 0;
    // Clears the goal unless this move keeps it.
    auto goal = [&](bool keep) {
        if (!keep) goalX_ = -1.0;
    };
    struct Move {
        QKeySequence::StandardKey move, select;
        int kind;
    };
    enum {
        NextChar,
        PrevChar,
        NextWord,
        PrevWord,
        NextLine,
        PrevLine,
        NextPage,
        PrevPage,
        RowStart,
        RowEnd,
        LineStart,
        LineEnd,
        DocStart,
        DocEnd
    };
    // Each standard key pairs a plain move with its selecting form; the table is built once.
    static const Move moves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, NextChar},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, PrevChar},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, NextWord},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, PrevWord},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, NextLine},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, PrevLine},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, NextPage},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, PrevPage},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, RowStart},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, RowEnd},
        {QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock, LineStart},
        {QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock, LineEnd},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, DocStart},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, DocEnd},
    };
    for (const Move& m : moves) {
        const bool select = e->matches(m.select);
        // The select form is tested first, so a key matching both extends the selection.
        if (!select && !e->matches(m.move)) continue;
        const int page = view_.pageRows();
        qsizetype to = caretPos_;
        switch (m.kind) {
        case NextChar:
            // A plain Right over a selection collapses it at its end rather than stepping a
            // grapheme past the caret: with 4..9 selected and the caret at 4, Right goes to 9.
            to = !select && !empty ? range.end() : TextNavigation::nextGrapheme(model_, caretPos_);
            break;
        case PrevChar:
            to = !select && !empty ? range.start : TextNavigation::previousGrapheme(model_, caretPos_);
            break;
        case NextWord:
            to = TextNavigation::nextWordEnd(model_, caretPos_);
            break;
        case PrevWord:
            to = TextNavigation::previousWordStart(model_, caretPos_);
            break;
        case NextLine:
            to = verticalMove(caretPos_, 1);
            break;
        case PrevLine:
            to = verticalMove(caretPos_, -1);
            break;
        case NextPage:
        case PrevPage: {
            // A page key moves the caret and scrolls the view by the same number of rows.
            const int rows = m.kind == NextPage ? page : -page;
            to = verticalMove(caretPos_, rows);
            view_.scrollRows(rows);
            break;
        }
        case RowStart:
            to = view_.startOfRow(caretPos_);
            break;
        case RowEnd:
            to = view_.endOfRow(caretPos_);
            break;
        case LineStart:
            to = model_.lineStart(model_.lineOf(caretPos_));
            break;
        case LineEnd:
            to = model_.lineEnd(model_.lineOf(caretPos_));
            break;
        case DocStart:
            to = 0;
            break;
        case DocEnd:
            to = model_.length();
            break;
        }
        // Only vertical moves keep the remembered x for the next one.
        goal(m.kind == NextLine || m.kind == PrevLine || m.kind == NextPage || m.kind == PrevPage);
        moveCaret(to, select);
        return true;
    }
    // Any key not in the table is left to the caller.
    return false;
}
