// The application-wide filter that keeps Space with Ctrl, Alt or Meta from buttons.
#include "shared/ui/ButtonKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace ButtonKeys {

namespace {

// Qt's buttons take Space whatever modifier comes with it.
class SpaceWithModifiers : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        constexpr Qt::KeyboardModifiers held = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        if (key->key() != Qt::Key_Space || !(key->modifiers() & held)) return false;
        // A plain Space that pressed the button is released whatever is held by then, so that
        // the button never stays down.
        if (type == QEvent::KeyRelease && button->isDown()) return false;
        // Ignored and filtered: the application hands the key to the button's parents, as it
        // does with a key a widget ignores.
        key->ignore();
        return true;
    }
};

} // namespace

void install() {
    static QPointer<SpaceWithModifiers> filter;
    if (filter) return;
    filter = new SpaceWithModifiers(qApp);
    qApp->installEventFilter(filter);
}

} // namespace ButtonKeys
