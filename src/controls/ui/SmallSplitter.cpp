// The splitter bar: opening, dragging, moving the controls beside it, anchors and its line.
#include "controls/ui/SmallSplitter.h"
#include "controls/ui/MousePoint.h"

#include "controls/ui/ExtendObject.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QtMath>

namespace {

// Packs the object's left, top, width and height, as ExtendObject reports them, into the box
// SmallSplitterState works on.
SmallSplitterBox boxOf(const QObject* o) {
    return {ExtendObject::ObjectLeft(o), ExtendObject::ObjectTop(o), ExtendObject::ObjectWidth(o),
            ExtendObject::ObjectHeight(o)};
}

} // namespace

SmallSplitter::SmallSplitter(QWidget* parent) : OpensOnce(parent) {}

// Left and bottom are always anchors; the splitter's own size at opening fixes the direction, and
// Movement 0 adds the top edge, any other value the right edge.
void SmallSplitter::opening() {
    mAnchors = Qt::LeftEdge | Qt::BottomEdge;
    mState.Movement = SmallSplitterState::movementFor(width(), height());
    if (mState.Movement == 0)
        mAnchors |= Qt::TopEdge;
    else
        mAnchors |= Qt::RightEdge;
    // Controls are recorded only here, so a control added to the window after opening is never
    // moved by the splitter.
    Initialize();
    if (QWidget* window = parentWidget()) {
        // The window's resizes reach eventFilter; the stored window lets it ignore a window that
        // is no longer the parent.
        window->installEventFilter(this);
        mWatchedWindow = window;
    }
    Q_EMIT Open();
}

// The window's controls are the widgets placed directly in it (the splitter included), in the
// window's order; windows of their own that it owns (dialogs) are not among them.
void SmallSplitter::Initialize() {
    mControls.clear();
    QList<SmallSplitterBox> boxes;
    if (QWidget* window = parentWidget()) {
        for (QObject* child : window->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            // Separate windows are skipped, but the splitter itself is recorded; entries() later
            // marks it as not movable.
            if (!w || w->isWindow()) continue;
            mControls.append(w);
            boxes.append(boxOf(w));
        }
    }
    // The boxes and mControls are filled in the same order, so entry i of the state belongs to
    // control i.
    mState.Initialize(boxOf(this), boxes);
}

void SmallSplitter::Move(int delta) {
    if (!isEnabled() || !parentWidget()) return;
    // The state limits delta by the margins and the parent's size; a delta limited to 0 leaves
    // every geometry untouched.
    delta = mState.limitedDelta(delta, boxOf(this), parentWidget()->size());
    if (delta == 0) return;
    // Movement 1 moves along y; any other value moves along x.
    if (mState.Movement == 1)
        MoveVertical(delta);
    else
        MoveHorizontal(delta);
}

// Recorded controls that are gone, the splitter itself and controls inside other controls are
// never moved.
QList<SmallSplitterState::Entry> SmallSplitter::entries() const {
    QList<SmallSplitterState::Entry> list;
    list.reserve(mControls.size());
    QWidget* parent = ExtendObject::ObjectParent(this);
    for (const QPointer<QWidget>& w : mControls) {
        SmallSplitterState::Entry entry;
        // Every recorded control keeps an entry, movable or not, so the indices still match
        // mControls; a deleted control keeps a default box.
        entry.movable = w && w != this && ExtendObject::ObjectParent(w) == parent;
        if (w) entry.box = boxOf(w);
        list.append(entry);
    }
    return list;
}

void SmallSplitter::apply(const SmallSplitterBox& splitter, const QList<SmallSplitterState::Entry>& before,
                          const QList<SmallSplitterState::Entry>& after) {
    // The splitter's own new box is always set, even when no control changed.
    setGeometry(splitter.left, splitter.top, splitter.width, splitter.height);
    for (qsizetype i = 0; i < after.size(); ++i) {
        const SmallSplitterBox& b = after.at(i).box;
        // Only movable controls whose box changed get a new geometry, and a control deleted
        // meanwhile is skipped through its QPointer.
        if (after.at(i).movable && !(b == before.at(i).box) && mControls.at(i))
            mControls.at(i)->setGeometry(b.left, b.top, b.width, b.height);
    }
}

void SmallSplitter::MoveVertical(int delta) {
    SmallSplitterBox splitter = boxOf(this);
    const QList<SmallSplitterState::Entry> before = entries();
    QList<SmallSplitterState::Entry> after = before;
    // The state changes the splitter box and the copied entries in place; before stays as it was
    // for the comparison in apply.
    mState.MoveVertical(delta, splitter, after);
    apply(splitter, before, after);
}

void SmallSplitter::MoveHorizontal(int delta) {
    SmallSplitterBox splitter = boxOf(this);
    const QList<SmallSplitterState::Entry> before = entries();
    QList<SmallSplitterState::Entry> after = before;
    mState.MoveHorizontal(delta, splitter, after);
    apply(splitter, before, after);
}

void SmallSplitter::enterEvent(QEnterEvent* event) {
    // Movement 0 shows the horizontal split cursor, any other value the vertical one; a disabled
    // or hidden splitter gets the default cursor.
    if (isEnabled() && isVisible())
        setCursor(mState.Movement == 0 ? Qt::SplitHCursor : Qt::SplitVCursor);
    else
        unsetCursor();
    QWidget::enterEvent(event);
}

void SmallSplitter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled() || !isVisible()) {
        event->ignore();
        return;
    }
    const QPoint p = pointOf(event);
    // The start is stored in the splitter's own coordinates; since the splitter moves under the
    // pointer, each later move measures the step since the last applied one.
    mState.StartX = p.x();
    mState.StartY = p.y();
    event->accept();
}

void SmallSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    const QPoint p = pointOf(event);
    // Example: press at x 5, drag 3 to the right; p.x() is 8, delta 3, the splitter moves 3, and
    // the pointer is at x 5 in its coordinates again.
    Move(mState.Movement == 0 ? p.x() - mState.StartX : p.y() - mState.StartY);
    // Sent after every step, also when Move limited the delta to 0 or refused it.
    Q_EMIT MouseDrag(p.x(), p.y());
}

// One line across the middle, one device pixel thick, drawn in device pixels.
void SmallSplitter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal s = painter.device()->devicePixelRatioF();
    // Scaling by 1/s lets the line be given in device pixels; at ratio 2 a bar 10 points high gets
    // its line at device y 10, across width × 2 pixels.
    painter.setWorldTransform(QTransform::fromScale(1.0 / s, 1.0 / s));
    QPen pen(QColor(0xB7, 0xB7, 0xB7));
    // A cosmetic pen stays one device pixel wide whatever the transform.
    pen.setCosmetic(true);
    pen.setWidth(1);
    painter.setPen(pen);
    const qreal y = height() / 2.0 * s;
    painter.drawLine(QPointF(0, y), QPointF(width() * s, y));
}

bool SmallSplitter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mWatchedWindow && watched == parentWidget() && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        // The first resize carries no valid old size, so there is nothing to shift from and the
        // splitter stays put.
        if (resize->oldSize().isValid()) {
            const SmallSplitterBox b =
                SmallSplitterState::anchored(boxOf(this), mAnchors, resize->oldSize(), resize->size());
            // Only the splitter follows its anchors here; the recorded controls are not moved.
            setGeometry(b.left, b.top, b.width, b.height);
        }
    }
    // The event is never consumed, so the window still handles its own resize.
    return QWidget::eventFilter(watched, event);
}
