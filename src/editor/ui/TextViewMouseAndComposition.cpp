// Mouse and input method of the text view: clicks, drags, auto-scroll, drag and drop, composition.
#include "editor/ui/QuimbrelTextView.h"

#include "clipboard/ui/XSelectionOwner.h"
#include "editor/ui/SelectionOffer.h"
#include "editor/ui/TextNavigation.h"
#include "editor/ui/TextViewLocalized.h"
#include "shared/MemoryAlert.h"
#include "text/LongWork.h"

#include <QApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextCharFormat>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace {

constexpr int kAutoScrollMs = 50;
constexpr qsizetype kImeContext = 1000; // units of surrounding text given to input methods

} // namespace

// ---- Input method ------------------------------------------------------------------------------

void QuimbrelTextView::inputMethodEvent(QInputMethodEvent* e) {
    if (!editable_) {
        e->ignore();
        return;
    }
    const QString preedit = e->preeditString();
    const bool compositionChanged = preedit != composition_.text();
    composition_.clear();
    editing_.inputMethodText(e->commitString(), e->replacementStart(), e->replacementLength(),
                             compositionChanged);
    if (!preedit.isEmpty()) composition_.show(preedit, e->attributes(), selectedRange().start);
    scrollRangeToVisible(controller_.caret(), 0);
    viewport()->update();
    // The composition's cursor moved: the candidate window follows it.
    updateMicroFocus(Qt::ImCursorRectangle);
    e->accept();
}

QVariant QuimbrelTextView::inputMethodQuery(Qt::InputMethodQuery query) const {
    auto* self = const_cast<QuimbrelTextView*>(this);
    const qsizetype line = model_->lineOf(controller_.caret());
    // The input method sees no byte-order mark that begins the text, so it cannot replace it.
    const qsizetype lineStart = std::max(model_->lineStart(line), TextNavigation::textStart(*model_));
    const qsizetype from = std::max(lineStart, controller_.caret() - kImeContext);
    const qsizetype to = std::min(model_->lineEnd(line), controller_.caret() + kImeContext);
    const QPointF viewportTopLeft = viewport()->geometry().topLeft();
    switch (query) {
    case Qt::ImEnabled:
        return editable_;
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImFont:
        return cache_.config().font;
    case Qt::ImCursorRectangle: {
        // While composing, the candidate window belongs at the composition's own cursor.
        const qsizetype composing = composition_.position();
        return self->caretRect(composing >= 0 ? composing : controller_.caret()).translated(viewportTopLeft);
    }
    case Qt::ImAnchorRectangle:
        return self->caretRect(controller_.anchor()).translated(viewportTopLeft);
    case Qt::ImSurroundingText:
        return model_->text(from, to - from);
    case Qt::ImCursorPosition:
        return int(controller_.caret() - from);
    case Qt::ImAnchorPosition:
        return int(std::clamp(controller_.anchor(), from, to) - from);
    case Qt::ImAbsolutePosition:
        return qlonglong(controller_.caret());
    case Qt::ImCurrentSelection: {
        const TextRange range = selectedRange();
        return model_->text(range.start, std::min(range.length, kImeContext));
    }
    case Qt::ImTextBeforeCursor:
        return model_->text(from, controller_.caret() - from);
    case Qt::ImTextAfterCursor:
        return model_->text(controller_.caret(), to - controller_.caret());
    case Qt::ImMaximumTextLength:
        return QVariant();
    case Qt::ImReadOnly:
        return !editable_;
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- Mouse -------------------------------------------------------------------------------------

void QuimbrelTextView::mousePressEvent(QMouseEvent* e) {
    findIndicator_ = {0, -1};
    composition_.commit();
    if (e->button() == Qt::MiddleButton) return pastePrimary(e->position());
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPointF point = e->position();
    lastMousePos_ = point.toPoint();
    const qsizetype pos = positionAt(point);
    model_->breakUndoCoalescing();
    controller_.forgetGoal();
    const bool triple =
        lastDoubleClick_.isValid() &&
        lastDoubleClick_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        (point.toPoint() - lastDoubleClickPos_).manhattanLength() < QApplication::startDragDistance();
    lastDoubleClick_.invalidate();
    mousePressed_ = true;
    if (triple) {
        clickCount_ = 3;
        clickUnit_ = TextNavigation::lineAt(*model_, pos);
        controller_.setSelection(clickUnit_.start, clickUnit_.end());
        return;
    }
    clickCount_ = 1;
    const TextRange range = selectedRange();
    if (e->modifiers() & Qt::ShiftModifier) {
        controller_.setSelection(controller_.anchor(), pos);
    } else if (range.length > 0 && pos >= range.start && pos < range.end()) {
        dragPending_ = true; // a drag of the selection may start
        dragStartPos_ = point.toPoint();
    } else {
        controller_.setSelection(pos, pos);
    }
    clickUnit_ = {pos, 0};
    blink_.restart();
}

void QuimbrelTextView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    dragPending_ = false;
    const qsizetype pos = positionAt(e->position());
    clickCount_ = 2;
    mousePressed_ = true;
    clickUnit_ = TextNavigation::wordAt(*model_, pos);
    controller_.setSelection(clickUnit_.start, clickUnit_.end());
    lastDoubleClick_.start();
    lastDoubleClickPos_ = e->position().toPoint();
}

void QuimbrelTextView::mouseMoveEvent(QMouseEvent* e) {
    lastMousePos_ = e->position().toPoint();
    if (dragPending_) {
        if ((lastMousePos_ - dragStartPos_).manhattanLength() >= QApplication::startDragDistance()) {
            dragPending_ = false;
            mousePressed_ = false;
            startDrag();
        }
        return;
    }
    if (!mousePressed_ || !(e->buttons() & Qt::LeftButton)) return;
    const QRect inside = viewport()->rect();
    if (!inside.contains(lastMousePos_)) {
        autoScrollStep();
        if (!autoScrollTimer_.isActive()) autoScrollTimer_.start(kAutoScrollMs, this);
        return;
    }
    autoScrollTimer_.stop();
    const qsizetype pos = positionAt(e->position());
    if (clickCount_ == 1) {
        controller_.setSelection(controller_.anchor(), pos);
    } else {
        const TextRange unit =
            clickCount_ == 2 ? TextNavigation::wordAt(*model_, pos) : TextNavigation::lineAt(*model_, pos);
        if (unit.start < clickUnit_.start)
            controller_.setSelection(clickUnit_.end(), unit.start);
        else
            controller_.setSelection(clickUnit_.start, std::max(unit.end(), clickUnit_.end()));
    }
}

void QuimbrelTextView::autoScrollStep() {
    const QRect inside = viewport()->rect();
    double dy = 0, dx = 0;
    if (lastMousePos_.y() < inside.top())
        dy = lastMousePos_.y() - inside.top();
    else if (lastMousePos_.y() > inside.bottom())
        dy = lastMousePos_.y() - inside.bottom();
    if (lastMousePos_.x() < inside.left())
        dx = lastMousePos_.x() - inside.left();
    else if (lastMousePos_.x() > inside.right())
        dx = lastMousePos_.x() - inside.right();
    const double rh = rowHeight();
    if (dy != 0) {
        scroll_.scrollByPixels(std::clamp(dy, -3 * rh, 3 * rh), viewport()->height());
        updateScrollBars();
        viewport()->update();
    }
    if (dx != 0 && !cache_.wraps()) {
        hit_.setHorizontalOffset(std::max(0.0, hit_.horizontalOffset() + std::clamp(dx, -3 * rh, 3 * rh)));
        updateScrollBars();
        viewport()->update();
    }
    const QPointF clamped(std::clamp(lastMousePos_.x(), inside.left(), inside.right()),
                          std::clamp(lastMousePos_.y(), inside.top(), inside.bottom()));
    qsizetype pos = positionAt(clamped);
    const Anchor& top = scroll_.anchor();
    if (dy < 0 && clamped.y() <= inside.top() && top.line == 0 && top.row == 0 && top.pixel <= 0) pos = 0;
    if (clickCount_ == 1)
        controller_.setSelection(controller_.anchor(), pos);
    else
        controller_.setSelection(pos < clickUnit_.start ? clickUnit_.end() : clickUnit_.start,
                                 pos < clickUnit_.start ? pos : std::max(pos, clickUnit_.end()));
}

void QuimbrelTextView::mouseReleaseEvent(QMouseEvent* e) {
    autoScrollTimer_.stop();
    if (dragPending_) {
        dragPending_ = false;
        const qsizetype pos = positionAt(e->position());
        controller_.setSelection(pos, pos);
    }
    if (mousePressed_) controller_.selectionToPrimary();
    mousePressed_ = false;
}

void QuimbrelTextView::wheelEvent(QWheelEvent* e) {
    QPoint delta = e->pixelDelta();
    if (delta.isNull()) delta = e->angleDelta() / 120 * int(3 * rowHeight());
    if (e->modifiers() & Qt::ShiftModifier) delta = QPoint(delta.y(), delta.x());
    if (delta.y() != 0) {
        scroll_.scrollByPixels(-delta.y(), viewport()->height());
        updateScrollBars();
        viewport()->update();
    }
    if (delta.x() != 0 && !cache_.wraps()) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
    }
    e->accept();
}

// ---- Drag and drop -----------------------------------------------------------------------------

void QuimbrelTextView::startDrag() {
    const TextRange range = selectedRange();
    if (range.length == 0) return;
    // The drag's data offers the dragged range: nothing is copied or made as the drag starts. A drop
    // inside the program reads the text from the document. Another program's target is answered by
    // the program's own transport, in parts when large, the bytes made within the memory bound when
    // it first asks: Qt's drag would write them in one request, and a request past the X server's
    // limit ends the program.
    std::unique_ptr<SelectionOffer> data = controller_.offerForDrag();
    data->setWhenTooLarge([view = QPointer<QuimbrelTextView>(this)] {
        LongWork::later(view, [view] { view->alertDragTooLarge(); });
    });
    XSelectionOwner::offerDrag(data.get());
    // On the heap, as Qt wants it: another program asks for the text after the drop, when exec()
    // has returned, and is answered from the drag's data until that program says it is done.
    auto* drag = new QDrag(this);
    drag->setMimeData(data.release());
    dragging_ = true;
    const Qt::DropAction action = drag->exec(editable_ ? Qt::CopyAction | Qt::MoveAction : Qt::CopyAction,
                                             editable_ ? Qt::MoveAction : Qt::CopyAction);
    dragging_ = false;
    if (std::exchange(dragTooLarge_, false)) alertDragTooLarge();
    // A move into another document's view takes the text away here (a move inside the view was
    // done by the drop). A drop anywhere else copies: into a field (the find bar's, the find
    // panel's, a sheet's), and into another program's window, whose accepted action is all Qt
    // knows of it before its data has moved.
    QObject* target = drag->target();
    auto* into = qobject_cast<QuimbrelTextView*>(target);
    if (!into && target) into = qobject_cast<QuimbrelTextView*>(target->parent()); // its viewport
    if (action == Qt::MoveAction && into && into != this && into->holdsDocument_ && holdsDocument_ &&
        editable_) {
        if (selectedRange() == range) editing_.deleteSelection();
    }
}

void QuimbrelTextView::alertDragTooLarge() {
    if (dragging_) {
        dragTooLarge_ = true;
        return;
    }
    Other::ShowAlertResultTooLarge(alerts_, TextViewLocalized::kDrop(), window());
}

Qt::DropAction QuimbrelTextView::dropActionFor(const QDropEvent& e) const {
    const auto* from = qobject_cast<const QuimbrelTextView*>(e.source());
    const bool moves = from == this || (from && from->holdsDocument_ && holdsDocument_);
    return moves && !(e.modifiers() & Qt::ControlModifier) && (e.possibleActions() & Qt::MoveAction)
               ? Qt::MoveAction
               : Qt::CopyAction;
}

bool QuimbrelTextView::anotherProgramsDrag(QEvent* e) {
    return editing_.anotherProgramsDrag(*e, [this](QPointF at) { return positionAt(at); });
}

void QuimbrelTextView::dragEnterEvent(QDragEnterEvent* e) {
    if (!editable_) {
        e->ignore();
        return;
    }
    if (anotherProgramsDrag(e)) return;
    // A drag within the program carries its own text.
    if (!e->mimeData()->hasText()) {
        e->ignore();
        return;
    }
    e->setDropAction(dropActionFor(*e));
    e->accept();
}

void QuimbrelTextView::dragMoveEvent(QDragMoveEvent* e) {
    if (!editable_) {
        e->ignore();
        return;
    }
    if (!anotherProgramsDrag(e)) {
        if (!e->mimeData()->hasText()) {
            e->ignore();
            return;
        }
        e->setDropAction(dropActionFor(*e));
        e->accept();
    }
    if (!e->isAccepted()) return;
    dropCaret_ = positionAt(e->position());
    viewport()->update();
}

void QuimbrelTextView::dragLeaveEvent(QDragLeaveEvent*) {
    dropCaret_ = -1;
    viewport()->update();
}

void QuimbrelTextView::dropEvent(QDropEvent* e) {
    dropCaret_ = -1;
    viewport()->update();
    if (!editable_) {
        e->ignore();
        return;
    }
    // Another program's text, read as a paste of it is, and put where it was dropped.
    if (anotherProgramsDrag(e)) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    // A drag within the program carries its own text.
    if (!e->mimeData()->hasText()) {
        e->ignore();
        return;
    }
    const qsizetype at = positionAt(e->position());
    const Qt::DropAction action = dropActionFor(*e);
    const bool move = e->source() == this && action == Qt::MoveAction;
    // The text is read from the document it was dragged from, unless this is a move onto the
    // selection itself, which changes nothing.
    const TextRange selected = selectedRange();
    const bool ontoItself = move && selected.length > 0 && at >= selected.start && at <= selected.end();
    if (!ontoItself) {
        const std::optional<QString> text = editing_.textOfOwnDrag(*e->mimeData());
        if (!text) {
            e->ignore();
            return;
        }
        editing_.drop(*text, at, move);
    }
    e->setDropAction(action);
    e->accept();
    setFocus(Qt::MouseFocusReason);
}
