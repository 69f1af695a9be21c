// Drops reach only the widgets that take them by the program's own rules.
#include "clipboard/ui/DropGuard.h"

#include "clipboard/ui/ForeignDrop.h"
#include "clipboard/ui/LineFieldPaste.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>

namespace DropGuard {

namespace {

// The mark of a widget that reads another program's drops itself.
constexpr const char* kOwnsForeignDrops = "tovarelOwnsForeignDrops";

bool ownsForeignDrops(QObject* object) {
    for (; object && object->isWidgetType(); object = object->parent()) {
        if (object->property(kOwnsForeignDrops).toBool()) return true;
        if (static_cast<QWidget*>(object)->isWindow()) break;
    }
    return false;
}

// The editable line field that a drag over `object` reaches: the field itself, or the one of an
// editable combo box.
QLineEdit* editableField(QObject* object) {
    auto* field = qobject_cast<QLineEdit*>(object);
    if (auto* combo = qobject_cast<QComboBox*>(object)) field = combo->lineEdit();
    return field && field->isEnabled() && !field->isReadOnly() ? field : nullptr;
}

class Guard : public QObject {
public:
    explicit Guard(Other::AlertSink& sink) : QObject(qApp), sink_(sink) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove &&
            event->type() != QEvent::Drop)
            return false;
        if (!watched->isWidgetType()) return false;
        if (QLineEdit* field = editableField(watched)) return LineFieldPaste::dragEvent(field, *event, sink_);
        auto* drag = static_cast<QDropEvent*>(event);
        if (!ForeignDrop::isFromAnotherProgram(*drag) || ownsForeignDrops(watched)) return false;
        drag->ignore();
        return true;
    }

private:
    Other::AlertSink& sink_;
};

} // namespace

void install(Other::AlertSink& sink) {
    static Guard* guard = nullptr;
    if (guard) return;
    guard = new Guard(sink);
    qApp->installEventFilter(guard);
}

void readsItsOwnDrops(QWidget* widget) {
    widget->setProperty(kOwnsForeignDrops, true);
}

} // namespace DropGuard
