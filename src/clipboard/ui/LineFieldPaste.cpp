// Line fields paste through the program's own reading of the clipboard.
#include "clipboard/ui/LineFieldPaste.h"

#include "clipboard/PastedText.h"
#include "clipboard/ui/ClipboardText.h"
#include "clipboard/ui/ForeignDrop.h"
#include "shared/PasteLocalized.h"
#include "shared/ui/WindowSystemServices.h"
#include "text/LongWork.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>

#include <optional>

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

using ClipboardText::Route;

// Says through `alerts` that `field` cannot hold a text: with it, it would hold `length` units.
void sayTooLong(Other::AlertSink& alerts, Route route, const QLineEdit* field, qsizetype length) {
    const QLocale numbers(QLocale::English);
    Other::ShowAlertModalOK(
        alerts,
        route == Route::Drop ? PasteLocalized::kAlertDropTooLong() : PasteLocalized::kAlertPasteTooLong(),
        PasteLocalized::kAlertFieldTooShortInfo().arg(numbers.toString(field->maxLength()),
                                                      numbers.toString(qlonglong(length))),
        field->window());
}

// Puts `text` into `field` over its selection as one line, as the desktop's line fields take a
// text of several, when the field can hold it whole (QLineEdit would cut it at its length without
// a word); else puts nothing in and gives the length the field would have had with it.
std::optional<qsizetype> putIn(QLineEdit* field, const QString& text) {
    // As one line, a CR LF is one space: nothing else changes the length.
    const qsizetype units = text.size() - text.count(QStringLiteral("\r\n"));
    const qsizetype length = field->text().size() - field->selectedText().size() + units;
    if (length > field->maxLength()) return length;
    field->insert(PastedText::asOneLine(text));
    return std::nullopt;
}

// Puts `text` into `field` (gone or made read-only meanwhile: nothing) where it was dropped, at
// `at`, and gives it the focus; or says why not through `alerts`. True when the text went in.
bool dropInto(const QPointer<QLineEdit>& field, const QString& text, QPointF at, Other::AlertSink& alerts) {
    if (!field || field->isReadOnly()) return false;
    field->deselect();
    field->setCursorPosition(field->cursorPositionAt(at.toPoint()));
    if (const std::optional<qsizetype> length = putIn(field, text)) {
        sayTooLong(alerts, Route::Drop, field, *length);
        return false;
    }
    field->setFocus(Qt::MouseFocusReason);
    return true;
}

// A drag of the program's own over `field` from anywhere but the field itself, taken as a copy.
bool ownDragEvent(QLineEdit* field, QDropEvent& drag, Other::AlertSink& sink) {
    if (drag.source() == field || !drag.mimeData() || !drag.mimeData()->hasText()) return false;
    QObject* const handler = field;
    if (drag.type() != QEvent::Drop) {
        // The field's own handling shows where the text would go; then the drag is a copy.
        handler->event(&drag);
        if (drag.isAccepted()) drag.setDropAction(Qt::CopyAction);
        return true;
    }
    // The drop caret the field showed goes, as when Qt's own drop is done.
    QDragLeaveEvent leave;
    handler->event(&leave);
    bool inserted = false;
    {
        ForeignDrop::AlertsAfterTheDrop alerts(sink);
        inserted = dropInto(field, drag.mimeData()->text(), drag.position(), alerts);
    }
    drag.setDropAction(inserted ? Qt::CopyAction : Qt::IgnoreAction);
    drag.setAccepted(inserted);
    return true;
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
    std::optional<qsizetype> refused;
    const bool pasted =
        ClipboardText::paste(mode, windowSystem().longWorkHost(), ownOffer, sink, field->window(),
                             [guard = QPointer<QLineEdit>(field), &refused](const QString& text) {
                                 if (!guard || guard->isReadOnly()) return false;
                                 refused = putIn(guard, text);
                                 return !refused;
                             });
    if (refused && field) sayTooLong(sink, Route::Paste, field, *refused);
    return pasted;
}

bool dragEvent(QLineEdit* field, QEvent& event, Other::AlertSink& sink) {
    const QEvent::Type type = event.type();
    if (!field || (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop))
        return false;
    auto& drag = static_cast<QDropEvent&>(event);
    if (!ForeignDrop::isFromAnotherProgram(drag)) return ownDragEvent(field, drag, sink);
    const QPointer<QLineEdit> guard(field);
    return ForeignDrop::handle(event, {windowSystem().longWorkHost(), sink, field->window(),
                                       [guard](const QString& text, QPointF at, Other::AlertSink& alerts) {
                                           return dropInto(guard, text, at, alerts);
                                       }});
}

void install(Other::AlertSink& sink, const ClipboardText::OwnOfferReader& ownOffer) {
    static PasteFilter* filter = nullptr;
    if (filter) return;
    filter = new PasteFilter(sink, ownOffer);
    qApp->installEventFilter(filter);
}

} // namespace LineFieldPaste
