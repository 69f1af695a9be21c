// Line fields paste through the program's own reading of the clipboard.
#include "clipboard/ui/LineFieldPaste.h"

#include "clipboard/PastedText.h"
#include "clipboard/ui/ClipboardText.h"
#include "clipboard/ui/ForeignDrop.h"
#include "shared/ui/WindowSystemServices.h"
#include "text/LongWork.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>

namespace LineFieldPaste {

namespace {

// The editable line field that an event to `object` reaches: the field itself, or the one of an
// editable combo box, which hands its keys to its field directly.
QLineEdit* editableField(QObject* object) {
    auto* field = qobject_cast<QLineEdit*>(object);
    if (auto* combo = qobject_cast<QComboBox*>(object)) field = combo->lineEdit();
    return field && field->isEnabled() && !field->isReadOnly() ? field : nullptr;
}

// A field's context menu as QLineEdit's own, whose making asks the clipboard's text (through Qt,
// from another program too) only to enable its Paste: here Paste is always enabled and pastes
// through the program's reading. Qt's own texts, from Qt's translations.
QMenu* contextMenu(QLineEdit* field, Other::AlertSink& sink, const ClipboardText::OwnOfferReader& ownOffer) {
    auto* menu = new QMenu(field);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    const bool keys = QGuiApplication::styleHints()->showShortcutsInContextMenus();
    auto add = [&](const char* text, QKeySequence::StandardKey key, bool enabled, const char* name) {
        QString caption = QCoreApplication::translate("QLineEdit", text);
        if (keys && key != QKeySequence::UnknownKey)
            caption += u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
        QAction* action = menu->addAction(caption);
        action->setEnabled(enabled);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    const QPointer<QLineEdit> guard(field);
    const bool normal = field->echoMode() == QLineEdit::Normal;
    QObject::connect(add("&Undo", QKeySequence::Undo, field->isUndoAvailable(), "edit-undo"),
                     &QAction::triggered, field, &QLineEdit::undo);
    QObject::connect(add("&Redo", QKeySequence::Redo, field->isRedoAvailable(), "edit-redo"),
                     &QAction::triggered, field, &QLineEdit::redo);
    menu->addSeparator();
    QObject::connect(add("Cu&t", QKeySequence::Cut, field->hasSelectedText() && normal, "edit-cut"),
                     &QAction::triggered, field, &QLineEdit::cut);
    QObject::connect(add("&Copy", QKeySequence::Copy, field->hasSelectedText() && normal, "edit-copy"),
                     &QAction::triggered, field, &QLineEdit::copy);
    QObject::connect(add("&Paste", QKeySequence::Paste, true, "edit-paste"), &QAction::triggered, field,
                     [guard, &sink, ownOffer] {
                         // From the event loop, once the menu has gone.
                         LongWork::later(guard, [guard, &sink, ownOffer] {
                             if (guard) paste(guard, QClipboard::Clipboard, sink, ownOffer);
                         });
                     });
    QObject::connect(add("Delete", QKeySequence::UnknownKey, field->hasSelectedText(), "edit-delete"),
                     &QAction::triggered, field, &QLineEdit::del);
    menu->addSeparator();
    QObject::connect(add("Select All", QKeySequence::SelectAll,
                         !field->text().isEmpty() && field->selectedText() != field->text(), "select-all"),
                     &QAction::triggered, field, &QLineEdit::selectAll);
    return menu;
}

// What puts a pasted or dropped text into `field` (gone or made read-only meanwhile: nothing): as
// one line, as the desktop's line fields take a text of several.
std::function<bool(const QString&)> insertInto(QLineEdit* field) {
    return [guard = QPointer<QLineEdit>(field)](const QString& text) {
        if (!guard || guard->isReadOnly()) return false;
        guard->insert(PastedText::asOneLine(text));
        return true;
    };
}

class PasteFilter : public QObject {
public:
    PasteFilter(Other::AlertSink& sink, ClipboardText::OwnOfferReader ownOffer)
        : QObject(qApp), sink_(sink), ownOffer_(std::move(ownOffer)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress: {
            QLineEdit* field = editableField(watched);
            // A name field's completion list takes the keys while it shows and hands them to the
            // field directly: the field stands behind it as its focus proxy.
            if (auto* widget = qobject_cast<QWidget*>(watched); !field && widget && widget->focusProxy())
                field = editableField(widget->focusProxy());
            if (!field || !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) return false;
            paste(field, QClipboard::Clipboard, sink_, ownOffer_);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            // As QLineEdit does: the press placed the caret, the release pastes PRIMARY there.
            QLineEdit* field = editableField(watched);
            if (!field || static_cast<QMouseEvent*>(event)->button() != Qt::MiddleButton ||
                !QGuiApplication::clipboard()->supportsSelection())
                return false;
            field->deselect();
            paste(field, QClipboard::Selection, sink_, ownOffer_);
            return true;
        }
        case QEvent::ContextMenu: {
            QLineEdit* field = editableField(watched);
            if (!field || field->contextMenuPolicy() != Qt::DefaultContextMenu) return false;
            QMenu* menu = contextMenu(field, sink_, ownOffer_);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        default:
            return false;
        }
    }

private:
    Other::AlertSink& sink_;
    const ClipboardText::OwnOfferReader ownOffer_;
};

} // namespace

bool paste(QLineEdit* field, QClipboard::Mode mode, Other::AlertSink& sink,
           const ClipboardText::OwnOfferReader& ownOffer) {
    if (!field || field->isReadOnly()) return false;
    return ClipboardText::paste(mode, windowSystem().longWorkHost(), ownOffer, sink, field->window(),
                                insertInto(field));
}

bool drop(QLineEdit* field, QDropEvent* event, Other::AlertSink& sink) {
    if (!field || field->isReadOnly() || !ForeignDrop::isFromAnotherProgram(*event)) return false;
    field->deselect();
    field->setCursorPosition(field->cursorPositionAt(event->position().toPoint()));
    field->setFocus(Qt::MouseFocusReason);
    return ForeignDrop::takeText(*event, windowSystem().longWorkHost(), sink, field->window(),
                                 insertInto(field));
}

void install(Other::AlertSink& sink, const ClipboardText::OwnOfferReader& ownOffer) {
    static PasteFilter* filter = nullptr;
    if (filter) return;
    filter = new PasteFilter(sink, ownOffer);
    qApp->installEventFilter(filter);
}

} // namespace LineFieldPaste
