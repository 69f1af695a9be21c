// The add/remove button pair: mouse and key handling, events and pictures.
#include "controls/ui/AddRemoveButtons.h"
#include "controls/ui/MousePoint.h"

#include "shared/Appearance.h"
#include "shared/BundleResources.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSvgRenderer>
#include <QtMath>

namespace {

// The accessors in the order of AddRemoveButtonsState::Picture.
using Accessor = QByteArray (*)();
constexpr std::array<Accessor, AddRemoveButtonsState::kPictureCount> kAccessors = {
    &BundleResources::Add,      &BundleResources::AddDisabled,      &BundleResources::AddPressed,
    &BundleResources::Remove,   &BundleResources::RemoveDisabled,   &BundleResources::RemovePressed,
    &BundleResources::DMAdd,    &BundleResources::DMAddDisabled,    &BundleResources::DMAddPressed,
    &BundleResources::DMRemove, &BundleResources::DMRemoveDisabled, &BundleResources::DMRemovePressed,
};

} // namespace

AddRemoveHalf::AddRemoveHalf(ButtonKeys::Half half, QWidget* pair) : QWidget(pair), mHalf(half) {
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// No background is painted: the holder's shows through. The pair draws itself, so its halves ask
// for the focus by Tab as buttons would; a click leaves the focus where it was. The pair stands for
// its halves where a holder sets the Tab order: the add half takes the focus given to it, and the
// remove half follows the add half.
AddRemoveButtons::AddRemoveButtons(QWidget* parent) : OpensOnce(parent) {
    setFocusPolicy(Qt::TabFocus);
    mAddHalf = new AddRemoveHalf(ButtonKeys::Half::Add, this);
    mAddHalf->setObjectName(QStringLiteral("addHalf"));
    mRemoveHalf = new AddRemoveHalf(ButtonKeys::Half::Remove, this);
    mRemoveHalf->setObjectName(QStringLiteral("removeHalf"));
    setFocusProxy(mAddHalf);
    mAddHalf->installEventFilter(this);
    mRemoveHalf->installEventFilter(this);
    followEnabledHalves();
}

AddRemoveButtons::~AddRemoveButtons() = default;

void AddRemoveButtons::SetAddEnabled(bool enabled) {
    mState.mAddEnabled = enabled;
    followEnabledHalves();
    update();
}

void AddRemoveButtons::SetRemoveEnabled(bool enabled) {
    mState.mRemoveEnabled = enabled;
    followEnabledHalves();
    update();
}

// A half that is turned off while it has the focus hands it on, as a button does.
void AddRemoveButtons::followEnabledHalves() {
    mAddHalf->setEnabled(mState.mAddEnabled);
    mRemoveHalf->setEnabled(mState.mRemoveEnabled);
}

void AddRemoveButtons::makeButtonPic() {
    for (size_t i = 0; i < kAccessors.size(); ++i) {
        const QByteArray bytes = kAccessors[i]();
        mPictures[i].reset();
        if (bytes.isEmpty()) continue;
        auto picture = std::make_unique<QSvgRenderer>(bytes);
        if (picture->isValid()) mPictures[i] = std::move(picture);
    }
}

// Open goes to the holder before the control's own defaults, so the holder enables the halves
// later, when its list changes.
void AddRemoveButtons::opening() {
    Q_EMIT Open();
    mState.open();
    followEnabledHalves();
    makeButtonPic();
    update();
}

// The press is kept wherever it lands, so that its drag and release come here.
void AddRemoveButtons::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    mState.mouseDown(pointOf(event).x(), width());
    update();
}

void AddRemoveButtons::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    const QPoint p = pointOf(event);
    mState.mouseDrag(p.x(), p.y(), width(), height());
    update();
}

// The event depends on where the button is released and on the enabled halves at that moment;
// the pressed look stays while the holder handles it.
void AddRemoveButtons::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint p = pointOf(event);
    if (AddRemoveButtonsState::insideHeight(p.y(), height())) {
        if (mState.addHit(p.x())) Q_EMIT Add();
        if (mState.removeHit(p.x(), width())) Q_EMIT Remove();
    }
    mState.mouseUpDone();
    update();
}

void AddRemoveButtons::resizeEvent(QResizeEvent* event) {
    OpensOnce::resizeEvent(event);
    mAddHalf->setGeometry(0, 0, AddRemoveButtonsState::kRemoveLeft, height());
    mRemoveHalf->setGeometry(AddRemoveButtonsState::kRemoveLeft, 0,
                             width() - AddRemoveButtonsState::kRemoveLeft, height());
}

// The keys of the focused half. A key of the other half, disabled, is taken all the same, so that
// it does nothing rather than reach the window.
bool AddRemoveButtons::eventFilter(QObject* watched, QEvent* event) {
    auto* half = qobject_cast<AddRemoveHalf*>(watched);
    if (!half || half->parentWidget() != this || event->type() != QEvent::KeyPress)
        return OpensOnce::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (ButtonKeys::pairHalf(key->key(), key->modifiers(), half->half())) {
    case ButtonKeys::Half::None:
        return false;
    case ButtonKeys::Half::Add:
        if (AddEnabled()) Q_EMIT Add();
        break;
    case ButtonKeys::Half::Remove:
        if (RemoveEnabled()) Q_EMIT Remove();
        break;
    }
    key->accept();
    return true;
}

void AddRemoveButtons::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool dark = Appearance::isDark();
    const auto draw = [&](AddRemoveButtonsState::Picture which, int left) {
        QSvgRenderer* picture = mPictures[static_cast<size_t>(which)].get();
        if (picture) picture->render(&painter, QRectF(QPointF(left, 0), picture->defaultSize()));
    };
    draw(mState.addPicture(dark), 0);
    draw(mState.removePicture(dark), AddRemoveButtonsState::kRemoveLeft);
}
