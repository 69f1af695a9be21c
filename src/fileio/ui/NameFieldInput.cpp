// The name field answers the input method for its completion list.
#include "fileio/ui/NameFieldInput.h"

#include "shared/ui/QtParts.h"

#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTransform>
#include <QWindow>

namespace NameFieldInput {

namespace {

class ListInputRelay : public QObject {
public:
    explicit ListInputRelay(QLineEdit* field) : QObject(field), field_(field) {
        field->installEventFilter(this);
        connect(qGuiApp, &QGuiApplication::focusObjectChanged, this, [this](QObject* focus) {
            if (!list_) watchList(qobject_cast<QWidget*>(focus));
            if (!focus) return;
            if (focus == list_) {
                placeInputItem(list_, QTransform());
                releaseKeyboard();
            } else if (focus == field_ && list_ && list_->isVisible()) {
                const QPoint at = field_->mapTo(field_->window(), QPoint());
                placeInputItem(field_, QTransform::fromTranslate(at.x(), at.y()));
            }
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == field_) {
            if (!list_ && event->type() == QEvent::FocusOut &&
                static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
                watchList(QApplication::activePopupWidget());
            noteComposition(event);
            return false;
        }
        if (watched != list_ || !field_) return false;
        switch (event->type()) {
        case QEvent::InputMethodQuery:
            answerFor(static_cast<QInputMethodQueryEvent*>(event));
            return true;
        case QEvent::InputMethod:
            // To the field alone: the list would take a committed text for a search of its rows.
            QCoreApplication::sendEvent(field_, event);
            return true;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (!composing_) return false;
            // A key of the composition: the list neither completes, nor moves, nor closes on it.
            QCoreApplication::sendEvent(field_, event);
            return true;
        default:
            return false;
        }
    }

private:
    // The list is made when it first shows, which takes the focus from the field: it is watched
    // from then on, before the window system gives it the focus and the input method asks it. (A
    // list that showed while the field had no focus is taken up when it gets the focus, and the
    // input method is then told to ask again.)
    void watchList(QWidget* popup) {
        if (!popup || popup->focusProxy() != field_) return;
        list_ = popup;
        popup->installEventFilter(this);
    }

    void noteComposition(QEvent* event) {
        if (event->type() == QEvent::InputMethod)
            composing_ = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        else if (event->type() == QEvent::FocusOut &&
                 static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            composing_ = false; // the field's composition ends when it loses the focus
    }

    // The field's answers, as QWidget gives them for a widget that takes input methods, with its
    // rectangles (caret, anchor, clip) moved from the field's coordinates into the list's.
    void answerFor(QInputMethodQueryEvent* query) {
        QInputMethodQueryEvent asked(query->queries());
        QCoreApplication::sendEvent(field_, &asked);
        const QPointF offset = list_->mapFromGlobal(field_->mapToGlobal(QPointF(0, 0)));
        const unsigned queries = unsigned(query->queries().toInt());
        for (int bit = 0; bit < 32; ++bit) {
            if (!(queries & (1u << bit))) continue;
            const auto one = Qt::InputMethodQuery(1u << bit);
            QVariant value = asked.value(one);
            if (one == Qt::ImCursorRectangle || one == Qt::ImAnchorRectangle ||
                one == Qt::ImInputItemClipRectangle)
                value = value.toRectF().translated(offset);
            query->setValue(one, value);
        }
        query->accept();
    }

    // The input method maps the rectangles through the input item's transform, which Qt sets for
    // the widget that took the focus last, the field, and sets anew only when that widget moves or
    // takes the focus again. The list is its own window, so no transform at all; the field gets
    // its own back when its window has the focus again while the list still shows, as the field
    // never took the focus anew.
    void placeInputItem(QWidget* item, const QTransform& transform) {
        QInputMethod* inputMethod = QGuiApplication::inputMethod();
        inputMethod->setInputItemTransform(transform);
        inputMethod->setInputItemRectangle(item->rect());
        inputMethod->update(Qt::ImQueryAll);
    }

    // The list takes the window system's focus only by grabbing the keyboard when it shows, and
    // the input method keeps one state per window: Japanese input switched on in the field is off
    // in the list, and whatever is typed there comes out as Latin letters. With the grab let go,
    // the panel keeps the focus and the field its input method; Qt still hands the keys that reach
    // the panel to the list while it shows, so it moves, chooses and closes as before, and a click
    // beside it still closes it. (Where the window system keeps no grab, nothing changes.)
    void releaseKeyboard() {
        if (!field_ || !field_->isActiveWindow()) return;
        if (QWindow* window = list_->windowHandle()) window->setKeyboardGrabEnabled(false);
    }

    // Held as a widget: the field's QWidget destructor still sends focus events, seen here, when
    // the field is no longer a QLineEdit, and a pointer to one may not be made of it then.
    QPointer<QWidget> field_;
    QPointer<QWidget> list_;
    bool composing_ = false;
};

} // namespace

void follow(QFileDialog* dialog) {
    QLineEdit* field = QtParts::fileDialogNameField(dialog);
    if (!field || !field->completer()) return;
    new ListInputRelay(field);
}

} // namespace NameFieldInput
