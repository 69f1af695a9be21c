// The application-wide filters that keep Space with Ctrl, Alt or Meta from buttons and give
// Return to the focused button of the program's dialogs.
#include "shared/ui/ButtonKeys.h"

#include "shared/ui/AlertDialog.h"
#include "shared/ui/PanelWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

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

// The dialog of the program's own that `widget` lies in, else null.
QDialog* ownDialog(const QWidget* widget) {
    QWidget* window = widget->window();
    if (!qobject_cast<PanelWindow*>(window) && !qobject_cast<AlertDialog*>(window)) return nullptr;
    return static_cast<QDialog*>(window);
}

// The push buttons of the dialog itself, not of a window inside it (a sheet on a panel).
QList<QPushButton*> buttonsOf(QDialog* dialog) {
    QList<QPushButton*> buttons;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->window() == dialog) buttons << button;
    return buttons;
}

// The property that marks the button a dialog made its default, kept while another button shows
// as the default one because it has the focus.
constexpr char kOwnDefault[] = "tovarelOwnDefault";

// Qt's auto-default buttons make the focused button the default one, but in a dialog without a
// default they leave the last button that had the focus as the default when the focus moves to a
// field, where Return would then press a button no ring is on. This does it as wanted instead.
class FocusedButtonTakesReturn : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            auto* widget = qobject_cast<QWidget*>(watched);
            // A menu's visit (a pop-up opened from a button, the menu bar) moves nothing: the focus
            // comes back to where it was.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (!widget || reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason) return false;
            if (QDialog* dialog = ownDialog(widget)) followFocus(dialog, widget);
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        // Any button with the ring takes Return, as Space: a push button, a page button of a
        // tool bar, a check box or a radio button (Qt leaves Return of the last three to the
        // window, whose default button would take it).
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->hasFocus() || !ownDialog(button)) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (!plain || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)) return false;
        if (button->isEnabled()) button->click();
        key->accept();
        return true;
    }

private:
    // Shows the focused push button as the dialog's default button; with another button focused
    // (a check box, which takes Return itself) none; else the dialog's own default again, if it
    // has one.
    static void followFocus(QDialog* dialog, QWidget* focusedWidget) {
        auto* focused = qobject_cast<QPushButton*>(focusedWidget);
        const bool otherButton = !focused && qobject_cast<QAbstractButton*>(focusedWidget);
        const QList<QPushButton*> buttons = buttonsOf(dialog);
        for (QPushButton* button : buttons) {
            if (button->property(kOwnDefault).isValid()) continue;
            button->setProperty(kOwnDefault, button->isDefault());
            // Qt's own following of the focus would fight this one.
            button->setAutoDefault(false);
        }
        QPushButton* shown = focused;
        if (!shown && !otherButton)
            for (QPushButton* button : buttons)
                if (button->property(kOwnDefault).toBool()) shown = button;
        for (QPushButton* button : buttons)
            if (button != shown && button->isDefault()) button->setDefault(false);
        if (shown && !shown->isDefault()) shown->setDefault(true);
    }
};

} // namespace

void install() {
    static QPointer<SpaceWithModifiers> filter;
    if (filter) return;
    filter = new SpaceWithModifiers(qApp);
    qApp->installEventFilter(filter);
    qApp->installEventFilter(new FocusedButtonTakesReturn(filter));
}

} // namespace ButtonKeys
