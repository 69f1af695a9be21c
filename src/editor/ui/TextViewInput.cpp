// Keys of the text view, its editing commands, clipboard, context menu, focus and timers.
#include "editor/ui/QuimbrelTextView.h"

#include "editor/ui/TextNavigation.h"
#include "editor/ui/TextViewLocalized.h"
#include "shared/LongWorkLocalized.h"
#include "shared/MemoryAlert.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextCharFormat>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kFindIndicatorMs = 600;

// Text a key types: printable characters only, and no Ctrl or Alt chords.
bool isTypedText(const QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty()) return false;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ControlModifier) || ((mods & Qt::AltModifier) && !(mods & Qt::GroupSwitchModifier)))
        return false;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    return true;
}

} // namespace

// ---- Selection and editing ---------------------------------------------------------------------

// How an edit joins the undo history is its kind's alone (an edit of the kind Other is a step of its
// own); a caller whose edit must not join the typing around it breaks coalescing itself.
bool QuimbrelTextView::edit(qsizetype start, qsizetype length, const QString& text, EditKind kind) {
    if (!editable_) return false;
    if (!model_->replace(start, length, text, kind)) return false;
    setSelectionInternal(start + text.size(), start + text.size());
    Event_textDidChange();
    ensureCaretVisible();
    resetCaretBlink();
    return true;
}

bool QuimbrelTextView::insertAsTyped(const QString& text) {
    const TextRange range = selectedRange();
    return edit(range.start, range.length, text, EditKind::Typing);
}

void QuimbrelTextView::typeText(const QString& text) {
    const TextRange range = selectedRange();
    if (range.length > 0) model_->breakUndoCoalescing(); // replacing a selection starts a new step
    edit(range.start, range.length, text, EditKind::Typing);
    controller_.forgetGoal();
}

void QuimbrelTextView::deleteBackward(bool word) {
    const TextRange range = selectedRange();
    if (range.length > 0) {
        edit(range.start, range.length, QString(), EditKind::Deleting);
        return;
    }
    const qsizetype from = word ? TextNavigation::previousWordStart(*model_, controller_.caret())
                                : TextNavigation::previousGrapheme(*model_, controller_.caret());
    if (from < controller_.caret()) edit(from, controller_.caret() - from, QString(), EditKind::Deleting);
}

void QuimbrelTextView::deleteForward(bool word) {
    const TextRange range = selectedRange();
    if (range.length > 0) {
        edit(range.start, range.length, QString(), EditKind::Deleting);
        return;
    }
    const qsizetype to = word ? TextNavigation::nextWordEnd(*model_, controller_.caret())
                              : TextNavigation::nextGrapheme(*model_, controller_.caret());
    if (to > controller_.caret()) {
        const qsizetype at = controller_.caret();
        edit(at, to - at, QString(), EditKind::Deleting);
    }
}

void QuimbrelTextView::deleteSelection() {
    const TextRange range = selectedRange();
    if (range.length > 0) edit(range.start, range.length, QString(), EditKind::Other);
}

void QuimbrelTextView::cut() {
    if (!editable_ || selectedRange().length == 0) return;
    copy();
    deleteSelection();
}

void QuimbrelTextView::copy() {
    const TextRange range = selectedRange();
    if (range.length == 0) return;
    QGuiApplication::clipboard()->setText(model_->text(range.start, range.length));
}

void QuimbrelTextView::paste() {
    if (!editable_) return;
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty()) insertText(text);
}

void QuimbrelTextView::selectAll() {
    controller_.selectAll();
}

// A middle click pastes the PRIMARY selection where it clicks, as one undo step of its own.
void QuimbrelTextView::pastePrimary(QPointF point) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) return;
    if (!editable_) return QApplication::beep();
    const QString text = clipboard->text(QClipboard::Selection);
    if (text.isEmpty()) return;
    setFocus(Qt::MouseFocusReason);
    controller_.forgetGoal();
    const qsizetype pos = positionAt(point);
    setSelectionInternal(pos, pos);
    insertText(text);
}

namespace {

// On a large text an undo or redo may replace all of it: the busy cursor shows at once, and a step
// that rewrites much of the text (a set run, a Replace All) shows its progress window at once too,
// as it cannot stop to repaint (the text is half rewritten until it ends). It writes as it goes:
// there is no Cancel. On a quiet machine such a step takes well under a second, on a loaded one
// several: the window is shown for any step whose reach alone would show a save's at once.
void busyOnLargeText(std::optional<LongWork::Scope>& work, qsizetype length, qsizetype reach,
                     const QString& name) {
    if (length >= qsizetype(1) << 20) work.emplace(name, false, reach);
}

} // namespace

void QuimbrelTextView::undo() {
    if (editable_ && model_->canUndo()) takeStep(true);
}

void QuimbrelTextView::redo() {
    if (editable_ && model_->canRedo()) takeStep(false);
}

// A step that the memory available cannot take is not begun: an alert names the command, and the
// text and its history stay as they were.
void QuimbrelTextView::takeStep(bool undoing) {
    Other::runWithinMemory(undoing ? TextViewLocalized::kUndo() : TextViewLocalized::kRedo(), w, [&] {
        MemoryBound::ensureAvailable(undoing ? model_->undoMemory() : model_->redoMemory());
        std::optional<LongWork::Scope> work;
        busyOnLargeText(work, model_->length(), undoing ? model_->undoReach() : model_->redoReach(),
                        undoing ? LongWorkLocalized::kWorkUndoing() : LongWorkLocalized::kWorkRedoing());
        clearPreedit();
        if (const auto range = undoing ? model_->undo() : model_->redo()) {
            setSelectionInternal(range->start, range->end());
            Event_textDidChange();
            ensureCaretVisible();
        }
    });
}

// ---- Caret movement ----------------------------------------------------------------------------

qsizetype QuimbrelTextView::rowStart(qsizetype pos) {
    const Located at = locate(pos);
    const qsizetype lineStart = model_->lineStart(at.line);
    if (!cache_.wraps()) return lineStart;
    QTextLine row = at.layout->lineForTextPosition(at.cursor);
    if (!row.isValid()) return lineStart;
    return lineStart + cache_.piece(at.line, at.piece).start + row.textStart();
}

qsizetype QuimbrelTextView::rowEnd(qsizetype pos) {
    const Located at = locate(pos);
    const qsizetype lineStart = model_->lineStart(at.line);
    const qsizetype lineEnd = model_->lineEnd(at.line);
    if (!cache_.wraps()) return lineEnd;
    QTextLine row = at.layout->lineForTextPosition(at.cursor);
    if (!row.isValid()) return lineEnd;
    qsizetype end = lineStart + cache_.piece(at.line, at.piece).start + row.textStart() + row.textLength();
    // A wrapped row's end is the next row's start; stop before the blank it wrapped at.
    if (end < lineEnd && end > pos && model_->at(end - 1).isSpace()) --end;
    return std::min(end, lineEnd);
}

void QuimbrelTextView::keyPressEvent(QKeyEvent* e) {
    findIndicator_ = {0, -1};
    if (e == QKeySequence::Undo) return undo();
    const Qt::KeyboardModifiers chord = e->modifiers() & ~Qt::KeypadModifier;
    if (e == QKeySequence::Redo || (e->key() == Qt::Key_Y && chord == Qt::ControlModifier) ||
        (e->key() == Qt::Key_Z && chord == (Qt::ControlModifier | Qt::ShiftModifier)))
        return redo();
    if (e == QKeySequence::Copy) return copy();
    if (e == QKeySequence::Cut) return cut();
    if (e == QKeySequence::Paste) return paste();
    if (e == QKeySequence::SelectAll) return selectAll();

    if (controller_.moveKey(e)) return;

    if (e == QKeySequence::DeleteStartOfWord) return editable_ ? deleteBackward(true) : QApplication::beep();
    if (e == QKeySequence::DeleteEndOfWord) return editable_ ? deleteForward(true) : QApplication::beep();
    if (e->key() == Qt::Key_Backspace && !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        return editable_ ? deleteBackward(false) : QApplication::beep();
    if (e == QKeySequence::Delete) return editable_ ? deleteForward(false) : QApplication::beep();
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return e->ignore();
        return editable_ ? typeText(QStringLiteral("\n")) : QApplication::beep();
    }
    if (e->key() == Qt::Key_Tab && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return editable_ ? typeText(QStringLiteral("\t")) : QApplication::beep();
    if (isTypedText(e)) return editable_ ? typeText(e->text()) : QApplication::beep();
    e->ignore();
}

bool QuimbrelTextView::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::InputMethod) pauseMeasuring();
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
    auto add = [&](const QString& text, bool enabled, void (QuimbrelTextView::*slot)(),
                   QKeySequence::StandardKey key) {
        QAction* action = menu->addAction(text, this, slot);
        action->setEnabled(enabled);
        action->setShortcut(key);
        return action;
    };
    add(TextViewLocalized::kUndo(), editable_ && model_->canUndo(), &QuimbrelTextView::undo,
        QKeySequence::Undo);
    add(TextViewLocalized::kRedo(), editable_ && model_->canRedo(), &QuimbrelTextView::redo,
        QKeySequence::Redo);
    menu->addSeparator();
    add(TextViewLocalized::kCut(), editable_ && hasSelection, &QuimbrelTextView::cut, QKeySequence::Cut);
    add(TextViewLocalized::kCopy(), hasSelection, &QuimbrelTextView::copy, QKeySequence::Copy);
    add(TextViewLocalized::kPaste(), editable_ && !QGuiApplication::clipboard()->text().isEmpty(),
        &QuimbrelTextView::paste, QKeySequence::Paste);
    add(TextViewLocalized::kDelete(), editable_ && hasSelection, &QuimbrelTextView::deleteSelection,
        QKeySequence::Delete);
    menu->addSeparator();
    add(TextViewLocalized::kSelectAll(), model_->length() > 0, &QuimbrelTextView::selectAll,
        QKeySequence::SelectAll);
    return menu;
}

void QuimbrelTextView::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void QuimbrelTextView::resetCaretBlink() {
    caretOn_ = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash > 0)
        blinkTimer_.start(flash / 2, this);
    else
        blinkTimer_.stop();
    updateRows(controller_.caret(), controller_.caret());
}

void QuimbrelTextView::updateRows(qsizetype from, qsizetype to) {
    const QRectF first = caretRect(std::min(from, to));
    const QRectF last = from == to ? first : caretRect(std::max(from, to));
    const double top = std::max(0.0, first.top() - 1);
    const double bottom = std::min(double(viewport()->height()), last.top() + rowHeight() + 1);
    if (bottom >= top)
        viewport()->update(QRect(0, int(top), viewport()->width(), int(std::ceil(bottom - top)) + 1));
}

void QuimbrelTextView::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    resetCaretBlink();
}

void QuimbrelTextView::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    blinkTimer_.stop();
    caretOn_ = false;
    viewport()->update();
    if (e->reason() != Qt::PopupFocusReason) Event_textDidEndEditing();
}

void QuimbrelTextView::timerEvent(QTimerEvent* e) {
    if (e->timerId() == blinkTimer_.timerId()) {
        caretOn_ = !caretOn_;
        viewport()->update(caretRect(controller_.caret()).toAlignedRect().adjusted(-1, -1, 1, 1));
    } else if (e->timerId() == autoScrollTimer_.timerId()) {
        if (mousePressed_)
            autoScrollStep();
        else
            autoScrollTimer_.stop();
    } else if (e->timerId() == measureTimer_.timerId()) {
        if (std::exchange(measurePaused_, false)) {
            measureTimer_.start(0, this);
            measureWaits_ = false;
        }
        const bool more = cache_.measureSome(8);
        if (!more) {
            measureTimer_.stop();
        } else if (cache_.measuringWaits() != measureWaits_) {
            // While only the counting threads have work, polling at once would take a processor
            // from them.
            measureWaits_ = cache_.measuringWaits();
            measureTimer_.start(measureWaits_ ? 1 : 0, Qt::PreciseTimer, this);
        }
        // The scroll bars follow the measured rows a few times a second and once at the end:
        // setting them after every slice of 8 ms added a fifth to the time measuring takes.
        if (!more || !measureShown_.isValid() || measureShown_.hasExpired(kMeasureShownMs)) {
            if (cache_.takeExtentChanged()) updateScrollBars();
            measureShown_.start();
        }
    } else if (e->timerId() == findIndicatorTimer_.timerId()) {
        findIndicatorTimer_.stop();
        findIndicator_ = {0, -1};
        viewport()->update();
    } else {
        QAbstractScrollArea::timerEvent(e);
    }
}

void QuimbrelTextView::startMeasuring() {
    if (measurePaused_ && measureTimer_.isActive()) return; // goes on once the keys pause
    measurePaused_ = false;
    measureWaits_ = false;
    measureTimer_.start(0, this);
}

void QuimbrelTextView::pauseMeasuring() {
    if (!measureTimer_.isActive()) return;
    measurePaused_ = true;
    measureTimer_.start(measurePauseMs_, this);
}

void QuimbrelTextView::showFindIndicatorForRange(qsizetype start, qsizetype length) {
    start = std::clamp<qsizetype>(start, 0, model_->length());
    findIndicator_ = {start, std::clamp<qsizetype>(length, 0, model_->length() - start)};
    scrollRangeToVisible(start, length);
    findIndicatorTimer_.start(kFindIndicatorMs, this);
    viewport()->update();
}
