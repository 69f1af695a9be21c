// The settings button: one press, one event, and its picture for the appearance.
#include "controls/ui/SettingButton.h"

#include "controls/ButtonKeys.h"
#include "shared/Appearance.h"
#include "shared/BundleResources.h"
#include "shared/ui/WindowSystemServices.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

SettingButton::SettingButton(QWidget* parent)
    : SettingButton(&BundleResources::Setting, &BundleResources::DMSetting, parent) {}

// The button draws itself, so it asks for the focus by Tab as a push button would; a click leaves
// the focus where it was.
SettingButton::SettingButton(Accessor light, Accessor dark, QWidget* parent)
    : QWidget(parent), mLight(light), mDark(dark) {
    setFocusPolicy(Qt::TabFocus);
}

QPoint SettingButton::menuPosition() const {
    return mapToGlobal(QPoint(0, height())) - QPoint(1, 1);
}

QAction* SettingButton::popUpMenu(QMenu* menu) const {
    return menu ? windowSystem().popUpMenu(menu, menuPosition()) : nullptr;
}

// The modifier is read from the keyboard at this moment, not from the event. The press is not
// kept: no pressed look, no drag or release handling.
void SettingButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int x = qFloor(event->position().x());
    const int y = qFloor(event->position().y());
    if (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier)
        Q_EMIT CommandkeyAction(x, y);
    else
        Q_EMIT Action(x, y);
}

// A key press raises Action as a click at the middle of the button would.
void SettingButton::keyPressEvent(QKeyEvent* event) {
    if (!ButtonKeys::presses(event->key(), event->modifiers())) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    Q_EMIT Action(width() / 2, height() / 2);
}

// The picture is decoded at every paint from the cached bytes; a missing or broken picture
// draws nothing.
void SettingButton::paintEvent(QPaintEvent*) {
    const QByteArray bytes = Appearance::isDark() ? mDark() : mLight();
    if (bytes.isEmpty()) return;
    QSvgRenderer picture(bytes);
    if (!picture.isValid()) return;
    QPainter painter(this);
    picture.render(&painter, QRectF(QPointF(0, 0), picture.defaultSize()));
}
