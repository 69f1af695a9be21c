// The text view's edits applied to the model and the selection.
#include "editor/ui/TextViewEditing.h"

#include "clipboard/ui/ClipboardText.h"
#include "clipboard/ui/ForeignDrop.h"
#include "editor/TextModel.h"
#include "editor/ui/SelectionOffer.h"
#include "editor/ui/TextNavigation.h"
#include "editor/ui/TextViewController.h"
#include "editor/ui/TextViewLocalized.h"
#include "shared/LongWorkLocalized.h"
#include "shared/MemoryAlert.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"

#include <QClipboard>
#include <QMimeData>

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

namespace {

// From this many units removed or put in, an edit copies enough to take a while on a slow machine.
constexpr qsizetype kLargeEdit = qsizetype(1) << 20;

} // namespace

TextViewEditing::TextViewEditing(TextModel& model, TextViewController& selection, Host& host)
    : model_(model), selection_(selection), host_(host) {}

bool TextViewEditing::largeEditWithin(qsizetype removed, qsizetype inserted, qint64 memory,
                                      const QString& command, const std::function<void()>& change) {
    if (removed < kLargeEdit && inserted < kLargeEdit) {
        change();
        return true;
    }
    // Inside long work (a set run on a selection, a Replace All that empties the text) the command
    // has shown it already, and catches a refusal where it began.
    if (LongWork::current()) {
        MemoryBound::ensureAvailable(memory);
        change();
        return true;
    }
    const QString name = !command.isEmpty() ? command
                         : inserted == 0    ? TextViewLocalized::kDelete()
                                            : TextViewLocalized::kTyping();
    return Other::runWithinMemory(host_.alertSink(), name, host_.alertParent(), [&] {
        MemoryBound::ensureAvailable(memory);
        // Nothing is written until what it removes is kept for undo, and then all at once: no Cancel.
        const LongWork::Scope work(host_.longWorkHost(), LongWorkLocalized::kWorkEditing(), false,
                                   removed + inserted);
        change();
    });
}

bool TextViewEditing::edit(qsizetype start, qsizetype length, const QString& text, EditKind kind,
                           const QString& command) {
    if (!host_.editable()) return false;
    bool done = false;
    largeEditWithin(length, text.size(), model_.replaceMemory(start, length, text.size()), command, [&] {
        if (!model_.replace(start, length, text, kind)) return;
        done = true;
        const qsizetype caret = start + text.size();
        // The change is made: memory that runs out while the view and its window hear of it never
        // makes it again, and they hear of it once the command has unwound. So in every route below.
        const Other::AfterChange told = afterChange(caret, caret);
        selection_.setSelection(caret, caret);
        host_.textChanged();
        host_.scrollToCaret();
        host_.restartCaretBlink();
    });
    return done;
}

bool TextViewEditing::insertText(const QString& text) {
    const TextRange range = selection_.selectedRange();
    return edit(range.start, range.length, text, EditKind::Other);
}

bool TextViewEditing::insertAsTyped(const QString& text) {
    const TextRange range = selection_.selectedRange();
    return edit(range.start, range.length, text, EditKind::Typing);
}

void TextViewEditing::typeText(const QString& text) {
    const TextRange range = selection_.selectedRange();
    if (range.length > 0) model_.breakUndoCoalescing(); // replacing a selection starts a new step
    edit(range.start, range.length, text, EditKind::Typing);
    selection_.forgetGoal();
}

bool TextViewEditing::replaceCharacters(qsizetype start, qsizetype length, const QString& text) {
    if (!host_.editable()) return false;
    const qsizetype oldAnchor = selection_.anchor(), oldCaret = selection_.caret();
    if (!edit(start, length, text, EditKind::Other)) return false;
    // The selection follows the edit like any other position.
    auto follow = [&](qsizetype p) {
        if (p >= start + length) return p + text.size() - length;
        return p > start ? start + text.size() : p;
    };
    selection_.setSelection(follow(oldAnchor), follow(oldCaret));
    return true;
}

void TextViewEditing::deleteBackward(bool word) {
    const TextRange range = selection_.selectedRange();
    if (range.length > 0) {
        edit(range.start, range.length, QString(), EditKind::Deleting);
        return;
    }
    const qsizetype caret = selection_.caret();
    const qsizetype from = word ? TextNavigation::previousWordStart(model_, caret)
                                : TextNavigation::previousGrapheme(model_, caret);
    if (from < caret) edit(from, caret - from, QString(), EditKind::Deleting);
}

void TextViewEditing::deleteForward(bool word) {
    const TextRange range = selection_.selectedRange();
    if (range.length > 0) {
        edit(range.start, range.length, QString(), EditKind::Deleting);
        return;
    }
    const qsizetype caret = selection_.caret();
    const qsizetype to =
        word ? TextNavigation::nextWordEnd(model_, caret) : TextNavigation::nextGrapheme(model_, caret);
    if (to > caret) edit(caret, to - caret, QString(), EditKind::Deleting);
}

void TextViewEditing::deleteSelection() {
    const TextRange range = selection_.selectedRange();
    if (range.length > 0) edit(range.start, range.length, QString(), EditKind::Other);
}

// ---- Clipboard ---------------------------------------------------------------------------------

void TextViewEditing::cut() {
    if (!host_.editable() || selection_.selectedRange().length == 0) return;
    copy();
    const TextRange range = selection_.selectedRange();
    edit(range.start, range.length, QString(), EditKind::Other, TextViewLocalized::kCut());
}

void TextViewEditing::copy() {
    selection_.selectionToClipboard();
}

void TextViewEditing::paste() {
    pasteFrom(QClipboard::Clipboard);
}

bool TextViewEditing::pasteFrom(QClipboard::Mode mode, const std::function<void()>& beforeInsert) {
    if (!host_.editable()) return false;
    return ClipboardText::paste(mode, host_.longWorkHost(), &SelectionOffer::ownOfferText, host_.alertSink(),
                                host_.alertParent(), [&](const QString& text) {
                                    if (beforeInsert) beforeInsert();
                                    const TextRange range = selection_.selectedRange();
                                    MemoryBound::ensureAvailable(
                                        model_.replaceMemory(range.start, range.length, text.size()));
                                    return insertText(text);
                                });
}

// ---- Undo and redo -----------------------------------------------------------------------------

namespace {

// On a large text an undo or redo may replace all of it: the busy cursor shows at once, and a step
// that rewrites much of the text (a set run, a Replace All) shows its progress window at once too,
// as it cannot stop to repaint (the text is half rewritten until it ends). It writes as it goes:
// there is no Cancel. On a quiet machine such a step takes well under a second, on a loaded one
// several: the window is shown for any step whose reach alone would show a save's at once. The
// undo of a key typed over a whole large text puts all of it back into a text of one character:
// its reach makes it long work too.
void busyOnLargeText(std::optional<LongWork::Scope>& work, LongWork::Host& host, qsizetype length,
                     qsizetype reach, const QString& name) {
    if (std::max(length, reach) >= qsizetype(1) << 20) work.emplace(host, name, false, reach);
}

} // namespace

void TextViewEditing::undo() {
    if (host_.editable() && model_.canUndo()) takeStep(true);
}

void TextViewEditing::redo() {
    if (host_.editable() && model_.canRedo()) takeStep(false);
}

// A step that the memory available cannot take is not begun: an alert names the command, and the
// text and its history stay as they were.
void TextViewEditing::takeStep(bool undoing) {
    Other::runWithinMemory(
        host_.alertSink(), undoing ? TextViewLocalized::kUndo() : TextViewLocalized::kRedo(),
        host_.alertParent(), [&] {
            MemoryBound::ensureAvailable(undoing ? model_.undoMemory() : model_.redoMemory());
            std::optional<LongWork::Scope> work;
            busyOnLargeText(work, host_.longWorkHost(), model_.length(),
                            undoing ? model_.undoReach() : model_.redoReach(),
                            undoing ? LongWorkLocalized::kWorkUndoing() : LongWorkLocalized::kWorkRedoing());
            host_.dropComposition();
            if (const auto range = undoing ? model_.undo() : model_.redo()) {
                const Other::AfterChange told = afterChange(range->start, range->end());
                selection_.setSelection(range->start, range->end());
                host_.textChanged();
                host_.scrollToCaret();
            }
        });
}

// ---- Drops and input methods -------------------------------------------------------------------

bool TextViewEditing::anotherProgramsDrag(QEvent& event,
                                          const std::function<qsizetype(QPointF)>& positionAt) {
    return ForeignDrop::handle(event,
                               {host_.longWorkHost(), host_.alertSink(), host_.alertParent(),
                                [&](const QString& text, QPointF point, Other::AlertSink&) {
                                    if (!host_.editable()) return false;
                                    const qsizetype at = positionAt(point);
                                    MemoryBound::ensureAvailable(model_.replaceMemory(at, 0, text.size()));
                                    if (!edit(at, 0, text, EditKind::Other)) return false;
                                    selection_.setSelection(at, at + text.size());
                                    return true;
                                }});
}

void TextViewEditing::drop(const QString& text, qsizetype at, bool moveFromSelf) {
    if (text.isEmpty()) return;
    const TextRange range = selection_.selectedRange();
    if (moveFromSelf && range.length > 0) {
        if (at >= range.start && at <= range.end()) return; // dropped onto itself
        const qint64 memory =
            model_.replaceMemory(at, 0, text.size()) + model_.replaceMemory(range.start, range.length, 0);
        largeEditWithin(range.length, text.size(), memory, TextViewLocalized::kDrop(), [&] {
            model_.breakUndoCoalescing();
            model_.beginEditGroup();
            qsizetype inserted = at;
            if (at > range.end()) {
                model_.replace(at, 0, text);
                model_.replace(range.start, range.length, QString());
                inserted = at - range.length;
            } else {
                model_.replace(range.start, range.length, QString());
                model_.replace(at, 0, text);
            }
            model_.endEditGroup();
            const Other::AfterChange told = afterChange(inserted, inserted + text.size());
            model_.breakUndoCoalescing();
            selection_.setSelection(inserted, inserted + text.size());
            host_.textChanged();
            host_.scrollToCaret();
        });
        return;
    }
    if (edit(at, 0, text, EditKind::Other, TextViewLocalized::kDrop()))
        selection_.setSelection(at, at + text.size());
}

std::optional<QString> TextViewEditing::textOfOwnDrag(const QMimeData& data) {
    try {
        const MemoryBound::Scope bound;
        if (std::optional<QString> text = SelectionOffer::ownOfferText(data)) return text;
        return data.text();
    } catch (const std::bad_alloc&) {
        // The alert shows once the drop's handler has returned: the drag still holds the pointer
        // until then, and an alert's own event loop would hold the drag.
        ForeignDrop::AlertsAfterTheDrop alerts(host_.alertSink());
        Other::ShowAlertResultTooLarge(alerts, TextViewLocalized::kDrop(), host_.alertParent());
        return std::nullopt;
    }
}

void TextViewEditing::inputMethodText(const QString& commit, int replacementStart, int replacementLength,
                                      bool compositionChanged) {
    const bool commits = !commit.isEmpty() || replacementLength > 0;
    // Input replaces the selection at once, also when a composition starts over it (as Qt's own
    // editors do): the composition is never drawn in front of text still selected. The deletion
    // counts as typing, so the commit that ends the composition joins it in one undo step.
    const TextRange selection = selection_.selectedRange();
    if ((commits || compositionChanged) && selection.length > 0) {
        model_.breakUndoCoalescing();
        edit(selection.start, selection.length, QString(), EditKind::Typing);
    }
    if (commits) {
        // Replacements are relative to the caret; none reaches before a byte-order mark that
        // begins the text.
        const qsizetype start = std::clamp<qsizetype>(selection_.caret() + replacementStart,
                                                      TextNavigation::textStart(model_), model_.length());
        const qsizetype length = std::clamp<qsizetype>(replacementLength, 0, model_.length() - start);
        edit(start, length, commit, EditKind::Typing);
    }
}

// ---- Whole-text replacement and undo control ---------------------------------------------------

bool TextViewEditing::ReplaceAllText(const QString& text) {
    if (text.isEmpty() && model_.length() == 0) return false;
    // A read-only view changes nothing, so it must not report a replacement.
    if (!host_.editable()) return false;
    // Only the parts that differ are replaced: the result and the single undo step are those of
    // replacing everything, while the lines between the changes keep their layout and the step
    // holds only what changed. The present text is read in place, never copied.
    return replaceAllEdits(model_.differenceTo(text), &text);
}

bool TextViewEditing::ReplaceAllEdits(TextEdits edits) {
    return replaceAllEdits(std::move(edits), nullptr);
}

bool TextViewEditing::ReplaceEditsIn(TextEdits edits, const StepSelections& selected) {
    return replaceAllEdits(std::move(edits), nullptr, selected);
}

// `result`, when given, is the text the edits make, which the model may share.
bool TextViewEditing::replaceAllEdits(TextEdits edits, const QString* result,
                                      const std::optional<StepSelections>& selected) {
    if (!host_.editable() || !model_.changes(edits)) return false;
    const qsizetype oldLength = model_.length();
    if (oldLength + edits.delta() == 0) {
        selection_.setSelection(0, oldLength); // not the user's selection: PRIMARY keeps its text
        host_.turnOff();
        deleteSelection(); // one undoable step; the caret ends at 0
        return true;
    }

    // Inside a command's memory bound, an edit whose undo would not fit is not made.
    MemoryBound::ensureAvailable(model_.editsMemory(edits));
    model_.breakUndoCoalescing();
    host_.repaint();
    const TextRange kept = selection_.selectedRange();
    const QRectF visible = host_.visibleRect();
    if (!model_.applyEdits(std::move(edits), result, selected)) return false;
    const Other::AfterChange told = afterChange(kept.start, kept.end());
    host_.textChanged();

    host_.turnOff();
    selection_.selectRange(kept.start, kept.length); // held inside the new text
    host_.scrollRectToVisible(visible);
    model_.breakUndoCoalescing();
    return true;
}

Other::AfterChange TextViewEditing::afterChange(qsizetype anchor, qsizetype caret) {
    return Other::AfterChange([this, anchor, caret] {
        selection_.setSelection(anchor, caret);
        reportAfterFailure();
    });
}

void TextViewEditing::reportAfterFailure() {
    model_.breakUndoCoalescing();
    host_.textChanged();
    host_.scrollToCaret();
}

void TextViewEditing::deleteAll() {
    if (model_.length() == 0) insertText(QStringLiteral(u"あ"));
    selection_.setSelection(0, model_.length());
    // Straight to the text, as a loader does: no editing permission and no change report.
    model_.replace(0, model_.length(), QString());
    selection_.setSelection(0, 0);
    host_.turnOff();
}

void TextViewEditing::undoDeleteAll() {
    model_.clearUndo();
}

void TextViewEditing::undoStop(bool stop) {
    model_.setUndoSuspended(stop);
}
