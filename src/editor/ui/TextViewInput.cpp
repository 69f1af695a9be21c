// Keys of the text view, its context menu, the PRIMARY paste, focus and timers.
#include "editor/ui/QuimbrelTextView.h"

#include "editor/ui/TextNavigation.h"
#include "editor/ui/TextViewLocalized.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCharFormat>

#include <algorithm>
#include <cmath>

namespace {

// How long the find indicator stays before timerEvent clears it.
constexpr int kFindIndicatorMs = 600;

// Text a key types: printable characters only, and no Ctrl or Alt chords.
bool isTypedText(const QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty()) return false;
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Ctrl chords are never text. Alt chords are not text unless GroupSwitch (AltGr) is also held,
    // so AltGr characters still type.
    if ((mods & Qt::ControlModifier) || ((mods & Qt::AltModifier) && !(mods & Qt::GroupSwitchModifier)))
        return false;
    // Control characters and DEL are rejected here. Return and Tab are typed through their own
    // branches in keyPressEvent.
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    return true;
}

} // namespace

// ---- Selection and editing ---------------------------------------------------------------------

void QuimbrelTextView::selectAll() {
    controller_.selectAll();
}

// A middle click pastes the PRIMARY selection where it clicks, as one undo step of its own.
void QuimbrelTextView::pastePrimary(QPointF point) {
    // Without a selection clipboard a middle click does nothing. A read-only view only beeps.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) return;
    if (!editable_) return QApplication::beep();
    // The caret goes where the click was once there is text to paste.
    editing_.pasteFrom(QClipboard::Selection, [&] {
        // This runs only once the text has come, so a paste that fails or is cancelled leaves the
        // focus and caret as they were. forgetGoal drops the remembered column before the caret
        // moves.
        setFocus(Qt::MouseFocusReason);
        controller_.forgetGoal();
        const qsizetype pos = positionAt(point);
        controller_.setSelection(pos, pos);
    });
}

// ---- Keys --------------------------------------------------------------------------------------

void QuimbrelTextView::keyPressEvent(QKeyEvent* e) {
    // Any key removes the find indicator.
    findIndicator_ = {0, -1};
    // Undo, redo and the clipboard keys are checked before moveKey, so their chords are never
    // taken as movement.
    if (e == QKeySequence::Undo) return editing_.undo();
    // The keypad modifier is masked out. Ctrl+Y and Ctrl+Shift+Z redo besides the platform's own
    // binding.
    const Qt::KeyboardModifiers chord = e->modifiers() & ~Qt::KeypadModifier;
    if (e == QKeySequence::Redo || (e->key() == Qt::Key_Y && chord == Qt::ControlModifier) ||
        (e->key() == Qt::Key_Z && chord == (Qt::ControlModifier | Qt::ShiftModifier)))
        return editing_.redo();
    if (e == QKeySequence::Copy) return editing_.copy();
    if (e == QKeySequence::Cut) return editing_.cut();
    if (e == QKeySequence::Paste) return editing_.paste();
    if (e == QKeySequence::SelectAll) return selectAll();

    // Movement and selection keys go to the controller before any deletion or typing is tried.
    if (controller_.moveKey(e)) return;

    if (e == QKeySequence::DeleteStartOfWord)
        return editable_ ? editing_.deleteBackward(true) : QApplication::beep();
    if (e == QKeySequence::DeleteEndOfWord)
        return editable_ ? editing_.deleteForward(true) : QApplication::beep();
    // Backspace with only Shift or Keypad held deletes one character. Any other modifier falls
    // through to e->ignore.
    if (e->key() == Qt::Key_Backspace && !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        return editable_ ? editing_.deleteBackward(false) : QApplication::beep();
    if (e == QKeySequence::Delete) return editable_ ? editing_.deleteForward(false) : QApplication::beep();
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Ctrl or Alt with Return is ignored, so the key goes on to the parent widget.
        if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return e->ignore();
        return editable_ ? editing_.typeText(QStringLiteral("\n")) : QApplication::beep();
    }
    if (e->key() == Qt::Key_Tab && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return editable_ ? editing_.typeText(QStringLiteral("\t")) : QApplication::beep();
    if (isTypedText(e)) return editable_ ? editing_.typeText(e->text()) : QApplication::beep();
    // A key that neither moves nor types goes on to the parent.
    e->ignore();
}

bool QuimbrelTextView::event(QEvent* e) {
    // Measuring pauses for every key press and every input method event.
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::InputMethod) measuring_.pause();
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Tab types a tab instead of moving the focus.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (key->key() == Qt::Key_Tab) keyPressEvent(key);
            return true;
        }
    } else if (e->type() == QEvent::ShortcutOverride) {
        // The editing keys belong to the view while it has the focus.
        auto* key = static_cast<QKeyEvent*>(e);
        // Delete is claimed as the Delete key only: X11 binds Ctrl+D to it as well, which is a
        // menu command's shortcut (Trim Clipboard Text). The other standard keys claimed are the
        // view's own commands under every binding.
        if (key->key() == Qt::Key_Delete &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
            key->matches(QKeySequence::Delete)) {
            e->accept();
            return true;
        }
        // Accepting a ShortcutOverride makes Qt deliver these chords to the view as key presses
        // instead of firing a window shortcut with the same keys.
        static const QKeySequence::StandardKey own[] = {QKeySequence::Copy,
                                                        QKeySequence::Cut,
                                                        QKeySequence::Paste,
                                                        QKeySequence::Undo,
                                                        QKeySequence::Redo,
                                                        QKeySequence::SelectAll,
                                                        QKeySequence::DeleteStartOfWord,
                                                        QKeySequence::DeleteEndOfWord,
                                                        QKeySequence::MoveToNextWord,
                                                        QKeySequence::MoveToPreviousWord,
                                                        QKeySequence::SelectNextWord,
                                                        QKeySequence::SelectPreviousWord,
                                                        QKeySequence::MoveToStartOfDocument,
                                                        QKeySequence::MoveToEndOfDocument,
                                                        QKeySequence::SelectStartOfDocument,
                                                        QKeySequence::SelectEndOfDocument};
        for (auto k : own)
            if (key->matches(k)) {
                e->accept();
                return true;
            }
        // Plain typed text is claimed too, so a single-key shortcut elsewhere never takes a
        // character meant for the text.
        if (isTypedText(key)) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

// ---- Context menu, focus, timers ---------------------------------------------------------------

QMenu* QuimbrelTextView::createStandardContextMenu() {
    auto* menu = new QMenu(this);
    const bool hasSelection = selectedRange().length > 0;
    // Each entry is enabled by the view's state and shows the standard key as its shortcut.
    auto set = [](QAction* action, bool enabled, QKeySequence::StandardKey key) {
        action->setEnabled(enabled);
        action->setShortcut(key);
    };
    // Binds a TextViewEditing member function, called on editing_ when the entry is chosen.
    auto edit = [&](const QString& text, void (TextViewEditing::*command)()) {
        return menu->addAction(text, this, [this, command] { (editing_.*command)(); });
    };
    set(edit(TextViewLocalized::kUndo(), &TextViewEditing::undo), editable_ && model_->canUndo(),
        QKeySequence::Undo);
    set(edit(TextViewLocalized::kRedo(), &TextViewEditing::redo), editable_ && model_->canRedo(),
        QKeySequence::Redo);
    menu->addSeparator();
    set(edit(TextViewLocalized::kCut(), &TextViewEditing::cut), editable_ && hasSelection, QKeySequence::Cut);
    set(edit(TextViewLocalized::kCopy(), &TextViewEditing::copy), hasSelection, QKeySequence::Copy);
    // Paste is enabled as a line field's is, whatever the clipboard holds: to know whether it
    // holds text, Qt would ask another program on the window's thread and take what it sends.
    set(edit(TextViewLocalized::kPaste(), &TextViewEditing::paste), editable_, QKeySequence::Paste);
    set(edit(TextViewLocalized::kDelete(), &TextViewEditing::deleteSelection), editable_ && hasSelection,
        QKeySequence::Delete);
    menu->addSeparator();
    set(menu->addAction(TextViewLocalized::kSelectAll(), this, &QuimbrelTextView::selectAll),
        model_->length() > 0, QKeySequence::SelectAll);
    return menu;
}

void QuimbrelTextView::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = createStandardContextMenu();
    // popup returns at once, and WA_DeleteOnClose frees the menu once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

// Repaints a full-width band from the row of the earlier position to the row of the later one,
// with 1 pixel to spare and clipped to the viewport. Tops 40 and 100, rows 20 high and a viewport
// 300 high repaint y 39, 83 high.
void QuimbrelTextView::updateRows(qsizetype from, qsizetype to) {
    const QRectF first = caretRect(std::min(from, to));
    const QRectF last = from == to ? first : caretRect(std::max(from, to));
    const double top = std::max(0.0, first.top() - 1);
    const double bottom = std::min(double(viewport()->height()), last.top() + rowHeight() + 1);
    // For positions above the view, caretRect gives a rectangle above the viewport, so bottom can
    // be less than top and nothing is repainted.
    if (bottom >= top)
        viewport()->update(QRect(0, int(top), viewport()->width(), int(std::ceil(bottom - top)) + 1));
}

void QuimbrelTextView::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    blink_.restart();
}

void QuimbrelTextView::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    blink_.stop();
    viewport()->update();
    // Losing focus to a popup, such as the context menu, does not end editing.
    if (e->reason() != Qt::PopupFocusReason) Event_textDidEndEditing();
}

void QuimbrelTextView::timerEvent(QTimerEvent* e) {
    if (e->timerId() == autoScrollTimer_.timerId()) {
        // The auto-scroll timer stops itself at the first tick after the mouse is released.
        if (mousePressed_)
            autoScrollStep();
        else
            autoScrollTimer_.stop();
    } else if (e->timerId() == findIndicatorTimer_.timerId()) {
        // The find indicator fires once: its timer stops, the range is cleared and the view
        // repaints.
        findIndicatorTimer_.stop();
        findIndicator_ = {0, -1};
        viewport()->update();
    } else {
        QAbstractScrollArea::timerEvent(e);
    }
}

void QuimbrelTextView::showFindIndicatorForRange(qsizetype start, qsizetype length) {
    // Clamps the indicated range into the text. scrollRangeToVisible clamps the length it is given
    // as well.
    start = std::clamp<qsizetype>(start, 0, model_->length());
    findIndicator_ = {start, std::clamp<qsizetype>(length, 0, model_->length() - start)};
    scrollRangeToVisible(start, length);
    findIndicatorTimer_.start(kFindIndicatorMs, this);
    viewport()->update();
}
