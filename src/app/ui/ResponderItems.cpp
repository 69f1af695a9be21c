// Close, Select All and the standard editing commands on the active window and focused control.
#include "app/ui/ResponderItems.h"

#include "app/ui/App.h"
#include "app/ui/AppLinks.h"
#include "clipboard/ui/LineFieldPaste.h"
#include "document/ui/Window1.h"
#include "editor/TextModel.h"
#include "editor/ui/QuimbrelTextView.h"
#include "editor/ui/SelectionOffer.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace ResponderItems {
namespace {

// None stands for any entry name that commandOf does not know. SelectAll has no entry name and is
// reached only through canSelectAll and selectAll.
enum class Command { Undo, Redo, Cut, Copy, Paste, Clear, SelectAll, None };

// The name is matched against the table one entry at a time. A name that is not listed, the empty
// one among them, gives None, which canDo and doIt both refuse. For example, "EditClear" gives
// Clear, while "EditSelectAll" gives None.
Command commandOf(const QString& name) {
    static const struct {
        const char* name;
        Command command;
    } kNames[] = {{"EditUndo", Command::Undo}, {"EditRedo", Command::Redo},   {"EditCut", Command::Cut},
                  {"EditCopy", Command::Copy}, {"EditPaste", Command::Paste}, {"EditClear", Command::Clear}};
    for (const auto& n : kNames)
        if (name == QLatin1String(n.name)) return n.command;
    return Command::None;
}

// The slot a control declares for a command, found by name ("copy()").
const char* slotName(Command c) {
    // Clear has no slot name. hasSlot then answers false, and no control's own "clear" is ever
    // called for Delete.
    switch (c) {
    case Command::Undo:
        return "undo";
    case Command::Redo:
        return "redo";
    case Command::Cut:
        return "cut";
    case Command::Copy:
        return "copy";
    case Command::Paste:
        return "paste";
    case Command::Clear:
        return nullptr;
    case Command::SelectAll:
        return "selectAll";
    case Command::None:
        break;
    }
    return nullptr;
}

// The meta-object is searched for a method with no arguments under that name, e.g. "paste()". A
// method the meta-object does not list is not found, even when the class declares it.
bool hasSlot(const QObject* object, const char* name) {
    if (!name) return false;
    const QMetaObject* meta = object->metaObject();
    const QByteArray signature = QByteArray(name) + QByteArray("()");
    return meta->indexOfMethod(signature.constData()) >= 0;
}

// The widget types are tried in order: the app's text view, then line edits, then plain and rich
// text edits, and last any control that has a slot of the command's name. The first type that
// matches decides the answer.
bool canDo(QWidget* focus, Command c) {
    if (!focus || c == Command::None) return false;
    if (auto* view = qobject_cast<QuimbrelTextView*>(focus)) {
        // A range of length zero, a bare caret, counts as no selection, so Cut, Delete and Copy
        // stay disabled.
        const bool selected = view->selectedRange().length > 0;
        switch (c) {
        case Command::Undo:
            return view->isEditable() && view->model()->canUndo();
        case Command::Redo:
            return view->isEditable() && view->model()->canRedo();
        case Command::Cut:
        case Command::Clear:
            return view->isEditable() && selected;
        case Command::Copy:
            return selected;
        case Command::Paste:
            return view->isEditable();
        case Command::SelectAll:
            return true;
        case Command::None:
            return false;
        }
    }
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        switch (c) {
        case Command::Undo:
            return line->isUndoAvailable();
        case Command::Redo:
            return line->isRedoAvailable();
        case Command::Cut:
        case Command::Clear:
            return !line->isReadOnly() && line->hasSelectedText();
        case Command::Copy:
            // Copy is only offered while the field shows its text as typed, so text hidden by the
            // echo mode is never copied.
            return line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
        case Command::Paste:
            return !line->isReadOnly();
        case Command::SelectAll:
            return true;
        case Command::None:
            return false;
        }
    }
    // QPlainTextEdit and QTextEdit share no base class with these accessors. Each caller therefore
    // passes its own read-only flag, selection and document.
    auto plainOrRich = [c](bool readOnly, bool hasSelection, QTextDocument* doc) {
        switch (c) {
        case Command::Undo:
            return !readOnly && doc->isUndoAvailable();
        case Command::Redo:
            return !readOnly && doc->isRedoAvailable();
        case Command::Cut:
        case Command::Clear:
            return !readOnly && hasSelection;
        case Command::Copy:
            return hasSelection;
        case Command::Paste:
            return !readOnly;
        case Command::SelectAll:
            return true;
        case Command::None:
            break;
        }
        return false;
    };
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        return plainOrRich(plain->isReadOnly(), plain->textCursor().hasSelection(), plain->document());
    if (auto* rich = qobject_cast<QTextEdit*>(focus))
        return plainOrRich(rich->isReadOnly(), rich->textCursor().hasSelection(), rich->document());
    // Any other control takes the command when it declares a slot of that name. Delete is left
    // out: a "clear" slot empties a whole control (a list, a combo box), not its selection.
    return c != Command::Clear && hasSlot(focus, slotName(c));
}

// canDo is checked first, so a command that is not possible now does nothing and returns false.
// The text view goes through its editing object, and Delete is the one command that has its own
// path on each widget type.
bool doIt(QWidget* focus, Command c) {
    if (!canDo(focus, c)) return false;
    if (auto* view = qobject_cast<QuimbrelTextView*>(focus)) {
        switch (c) {
        case Command::Undo:
            view->editing().undo();
            break;
        case Command::Redo:
            view->editing().redo();
            break;
        case Command::Cut:
            view->editing().cut();
            break;
        case Command::Copy:
            view->editing().copy();
            break;
        case Command::Paste:
            view->editing().paste();
            break;
        case Command::Clear:
            view->editing().deleteSelection();
            break;
        case Command::SelectAll:
            view->selectAll();
            break;
        case Command::None:
            return false;
        }
        return true;
    }
    // canDo has already made sure there is a selection, so del() removes the selection and not one
    // character.
    if (auto* line = qobject_cast<QLineEdit*>(focus); line && c == Command::Clear) {
        line->del();
        return true;
    }
    if (auto* line = qobject_cast<QLineEdit*>(focus); line && c == Command::Paste) {
        LineFieldPaste::paste(line, QClipboard::Clipboard, App::installedAlerts(),
                              &SelectionOffer::ownOfferText);
        return true;
    }
    if (c == Command::Clear && (qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus))) {
        // The cursor is a copy. It is set back on the widget once the selected text has been
        // removed.
        QTextCursor cursor = qobject_cast<QPlainTextEdit*>(focus)
                                 ? qobject_cast<QPlainTextEdit*>(focus)->textCursor()
                                 : qobject_cast<QTextEdit*>(focus)->textCursor();
        cursor.removeSelectedText();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
            plain->setTextCursor(cursor);
        else
            qobject_cast<QTextEdit*>(focus)->setTextCursor(cursor);
        return true;
    }
    // Line edits and text edits also end here for undo, redo, cut, copy and selectAll, through
    // their slots of those names. The result is false when the call cannot be made.
    return QMetaObject::invokeMethod(focus, slotName(c));
}

// The control that had the focus when a menu bar took it: Alt or F10 hands the focus to the menu
// bar for its keys, and the menus' items still act on that control.
QPointer<QWidget>& focusBeforeMenuBar() {
    // A QPointer turns null when the control is destroyed, so a deleted control never receives a
    // command.
    static QPointer<QWidget> before;
    return before;
}

// The control that takes the commands: the focused widget (the one before the menu bar while
// the menu bar has the keys), except that an editable combo box keeps the focus itself while its
// text field holds the text.
QWidget* responder() {
    QWidget* focus = QApplication::focusWidget();
    // While a menu bar holds the focus, the remembered control is used only if it is in the same
    // window. Otherwise there is no responder, and every editing item is disabled.
    if (qobject_cast<QMenuBar*>(focus)) {
        QWidget* before = focusBeforeMenuBar();
        focus = before && before->window() == focus->window() ? before : nullptr;
    }
    // An editable combo box passes the commands on to its text field.
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->lineEdit()) return combo->lineEdit();
    return focus;
}

} // namespace

// The connection ends when `owner` is destroyed.
void followFocus(QObject* owner) {
    QObject::connect(qApp, &QApplication::focusChanged, owner, [](QWidget* old, QWidget* now) {
        // The old widget is recorded only when the focus moves into a menu bar from outside one.
        // Focus passing from one menu bar to another keeps the control that was recorded before.
        if (qobject_cast<QMenuBar*>(now) && !qobject_cast<QMenuBar*>(old)) focusBeforeMenuBar() = old;
    });
}

bool canClose() {
    // Any active window counts, dialogs included.
    return QApplication::activeWindow() != nullptr;
}

bool performClose() {
    QWidget* window = QApplication::activeWindow();
    if (!window) return false;
    auto* document = qobject_cast<Window1*>(window);
    // With Alt held, a document window closes without asking. Every other case gets close(), which
    // the window may refuse, and true is returned either way.
    if (document && (App::keyboardModifiers() & Qt::AltModifier))
        document->closeWithoutAsking();
    else
        window->close();
    return true;
}

bool canSelectAll() {
    return canDo(responder(), Command::SelectAll);
}

bool selectAll() {
    return doIt(responder(), Command::SelectAll);
}

bool canEdit(const QString& name) {
    return canDo(responder(), commandOf(name));
}

bool edit(const QString& name) {
    return doIt(responder(), commandOf(name));
}

} // namespace ResponderItems
