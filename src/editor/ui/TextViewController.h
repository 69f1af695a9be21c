// The text view's caret and selection: where they stand, how the caret keys move them, and the x a
// run of vertical moves keeps.
#pragma once

#include "editor/UndoStack.h"
#include "editor/ui/TextLayoutCache.h"
#include "text/LongWork.h"

#include <QPointer>
#include <QRectF>

#include <memory>

class SelectionOffer;
class QKeyEvent;
class TextModel;

class TextViewController {
public:
    // What the controller asks of the view it serves: geometry, and what follows a move.
    class View {
    public:
        // Viewport coordinates, as the view's own.
        virtual QRectF caretRectAt(qsizetype pos) = 0;
        virtual LayoutRow rowAt(qsizetype pos) = 0;
        virtual qsizetype positionInRowAt(const LayoutRow& row, double viewportX) = 0;
        virtual qsizetype startOfRow(qsizetype pos) = 0;
        virtual qsizetype endOfRow(qsizetype pos) = 0;
        virtual double horizontalOffset() const = 0;
        // The rows a page key moves, and scrolling the view by rows.
        virtual int pageRows() const = 0;
        virtual void scrollRows(int rows) = 0;
        // The selection changed between low and high; notify: the view reports it.
        virtual void selectionChanged(qsizetype low, qsizetype high, bool notify) = 0;
        // The caret moved by a key: it is scrolled into view and shown.
        virtual void caretMoved() = 0;
        // The host that shows the making of an offered text as long work.
        virtual LongWork::Host& longWorkHost() {
            static LongWork::Unshown unshown;
            return unshown;
        }

    protected:
        ~View() = default;
    };

    TextViewController(TextModel& model, TextLayoutCache& cache, View& view)
        : model_(model), cache_(cache), view_(view) {}
    // Offers of the selection name this one controller.
    TextViewController(const TextViewController&) = delete;
    // The clipboard's offer of this controller's text keeps that text first.
    ~TextViewController();
    TextViewController& operator=(const TextViewController&) = delete;

    const TextModel& model() const { return model_; }

    qsizetype anchor() const { return anchorPos_; }
    qsizetype caret() const { return caretPos_; }
    TextRange selectedRange() const;
    // Sets the selection from anchor to caret, clamped into the text.
    void setSelection(qsizetype anchor, qsizetype caret, bool notify = true);
    // Selects length units from start, both clamped into the text.
    void selectRange(qsizetype start, qsizetype length);
    // Puts anchor and caret where the text's own change leaves them, reporting nothing.
    void place(qsizetype anchor, qsizetype caret) {
        anchorPos_ = anchor;
        caretPos_ = caret;
    }
    void moveCaret(qsizetype pos, bool select);
    void selectAll();
    // Offers the selection as X11's PRIMARY selection, where the window system has one: the offer
    // is made once and names this controller; its text is made only when someone asks for it. A
    // collapsed selection leaves PRIMARY as it was.
    void selectionToPrimary();
    // A new offer of this controller's selection, as selectionToPrimary gives the clipboard: it
    // answers nothing once the controller is gone.
    std::unique_ptr<SelectionOffer> offerSelection() const;
    // Copy: offers the selection as the clipboard, the same way, without making its text. The
    // offer keeps the text before an edit reaches into it or the controller goes.
    void selectionToClipboard();
    // The data of a drag of the selection: an offer of its range, made the same way; it keeps the
    // text before an edit reaches into it, and answers nothing once the controller is gone.
    std::unique_ptr<SelectionOffer> offerForDrag() const;
    LongWork::Host& longWorkHost() const { return view_.longWorkHost(); }
    // The next vertical move starts from the caret's own x.
    void forgetGoal() { goalX_ = -1.0; }
    qsizetype verticalMove(qsizetype pos, int rows);
    // Moves the caret, or extends the selection, for a caret key; false for any other key.
    bool moveKey(const QKeyEvent* e);

private:
    TextModel& model_;
    TextLayoutCache& cache_;
    View& view_;
    qsizetype anchorPos_ = 0; // selection anchor
    qsizetype caretPos_ = 0;
    double goalX_ = -1.0; // kept over vertical moves
    // What an offer of the selection reads through, expired once the controller goes.
    const std::shared_ptr<const TextViewController> self_{this, [](const TextViewController*) {}};
    QPointer<SelectionOffer> primary_;   // ours while PRIMARY holds it
    QPointer<SelectionOffer> clipboard_; // ours while the clipboard holds it
};
