// The text of one document: exact UTF-16 text, its lines, edits by range and their undo history.
#pragma once

#include "editor/TextBuffer.h"
#include "editor/UndoStack.h"
#include "text/PieceFind.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// Positions and lengths are UTF-16 units, CR LF counting two. Lines end at CR, LF, CR LF, U+2028
// and U+2029; the last line has no break. The text is kept unit for unit.
//
// Every change goes through replace() and is reported after the fact by linesChanged and then
// contentsChanged. Each change of the text or its history is counted as it begins
// (MemoryBound::noteChange): a command that memory runs out in after it is never run again. The
// changed mark (isModified) compares the position in the undo history with the position at the
// last save: undoing back to the save clears it, undoing past it sets it, and once a new edit has
// dropped the undone saved state it stays set until the next save.
class TextModel : public QObject {
    Q_OBJECT

public:
    explicit TextModel(QObject* parent = nullptr);

    // Reading.
    qsizetype length() const { return buffer_.length(); }
    // The whole text: shared while it is the loaded text unedited, else a copy of every chunk,
    // which inside a command's memory bound (MemoryBound::Scope) is not begun where the memory
    // available cannot take it.
    QString text() const;
    // Whether text() shares the text instead of copying it.
    bool sharesText() const { return buffer_.sharesText(); }
    // The part of [start, start + length) inside the text; copies only that part.
    QString text(qsizetype start, qsizetype length) const { return buffer_.text(start, length); }
    // The same part, without a copy where it can be; valid until the next edit or use of `scratch`.
    QStringView textView(qsizetype start, qsizetype length, QString& scratch) const {
        return buffer_.view(start, length, scratch);
    }
    QChar at(qsizetype pos) const { return buffer_.at(pos); } // null QChar outside the text
    // The whole text piece by piece, without a copy (TextBuffer::forEachPiece).
    template <typename F> bool forEachPiece(F&& piece) const { return buffer_.forEachPiece(piece); }
    // The part of [start, start + length) inside the text, kept as it is now whatever edits come
    // later: its storage shared, not copied (TextBuffer::keep).
    std::shared_ptr<const KeptText> keep(qsizetype start, qsizetype length) const {
        return buffer_.keep(start, length);
    }
    // The whole text kept so, as the pieces a plain search reads.
    std::shared_ptr<const PieceFind::Kept> keepPieces() const;

    // Lines. An invalid line gives -1 (lineBreakLength: 0); lineOf clamps pos into the text.
    qsizetype lineCount() const { return buffer_.lineCount(); }
    qsizetype lineStart(qsizetype line) const { return buffer_.lineStart(line); }
    qsizetype lineEnd(qsizetype line) const { return buffer_.lineEnd(line); }           // without its break
    int lineBreakLength(qsizetype line) const { return buffer_.lineBreakLength(line); } // 0, 1 or 2
    qsizetype lineOf(qsizetype pos) const { return buffer_.lineOf(pos); }
    // Every line from one on, in order, cheaper than lineStart and lineEnd of each; valid until the
    // next edit.
    TextBuffer::LineWalker walkLines(qsizetype firstLine) const { return buffer_.walkLines(firstLine); }
    QString lineText(qsizetype line) const; // without its break

    // Loading: the new text, not undoable; the history is emptied and the text counts as saved.
    // The string's data is shared, not copied.
    void setText(const QString& text);

    // The one edit: replaces [start, start + length) by text. False, with nothing changed, when
    // the range is not inside the text. `kind` decides how the edit joins the undo history.
    bool replace(qsizetype start, qsizetype length, const QString& text, EditKind kind = EditKind::Other);

    // Many edits made for the present text at once (see TextBuffer::apply), as one step of their
    // own that holds only what they replaced, reported as one change spanning them. False, with
    // nothing changed, when the edits change nothing or reach past the text.
    // `result`, when given, is the whole text they make, shared where that is quicker. `selected`,
    // when given, is what undoing the step and redoing it select; else the span of the edits in the
    // text before them and after them.
    bool applyEdits(TextEdits edits, const QString* result = nullptr,
                    const std::optional<StepSelections>& selected = std::nullopt);
    // Whether the edits would change the text.
    bool changes(const TextEdits& edits) const { return buffer_.changes(edits); }
    // The edits that turn the present text into `text`, small where the two differ in few places.
    TextEdits differenceTo(QStringView text) const { return buffer_.differenceTo(text); }

    // Undo and redo apply a whole step and return the range to select afterwards; nothing while
    // there is no step or an edit group is open.
    bool canUndo() const { return undo_.canUndo(); }
    bool canRedo() const { return undo_.canRedo(); }
    std::optional<TextRange> undo();
    std::optional<TextRange> redo();
    // How much text the next undo (redo) rewrites, in UTF-16 units, to tell work that takes a
    // while: for many edits made at once the stretch from the first to the last, else what the
    // step removes and inserts. 0 when there is no step.
    qsizetype undoReach() const;
    qsizetype redoReach() const;
    // What the next undo (redo) takes to write, in bytes; 0 when there is no step. What a step
    // removes from the text it holds already: it takes what it puts in, a text written anew
    // (MemoryBound::bytesToWrite) or a kept one put back, whose units are shared. Many edits made
    // at once take what they replace and put in (TextEdits::memoryToWrite), as their edits do.
    qint64 undoMemory() const;
    qint64 redoMemory() const;
    // What an edit takes, then its undo and the redo after that, in bytes: a command checks it
    // before the edit, so that an edit that the memory available allows can always be undone and
    // redone (the memory an undo frees is not counted as available again). For replace() of
    // [start, start + length) by `inserted` units: MemoryBound::bytesToWrite of what it removes and
    // puts in, what its undo takes to put back what it removed, and its redo what it put in.
    qint64 replaceMemory(qsizetype start, qsizetype length, qsizetype inserted) const;
    // For applyEdits(): what the edits replace and put in (TextEdits::memoryToWrite), once for
    // them, once for their undo and once for its redo.
    qint64 editsMemory(const TextEdits& edits) const;

    void breakUndoCoalescing() { undo_.breakCoalescing(); }
    // Edits between the outermost begin and end are one undo step (nesting is counted).
    void beginEditGroup() { undo_.beginGroup(); }
    void endEditGroup();

    // Suspension is counted: true suspends, false resumes, and registration resumes only after as
    // many resumes as suspensions. Edits made while suspended are not recorded and leave the
    // changed mark alone. Since the recorded steps no longer fit a text that such an edit changed,
    // the whole history is then forgotten (the changed mark keeps its state).
    void setUndoSuspended(bool suspended);
    bool isUndoSuspended() const { return suspendCount_ > 0; }

    // Forgets every undo and redo step; the changed mark keeps its state.
    void clearUndo();

    void markSaved();
    // The file no longer holds any state of this text: changed until the next save, whatever is
    // undone or redone.
    void markUnsaved();
    bool isModified() const { return undo_.isModified(); }

    // How many units the text has copied out for those who read it, undo steps included.
    qint64 unitsCopied() const { return buffer_.unitsCopied(); }

Q_SIGNALS:
    // After each change of the text, in this order (an undo or redo step reports each of its
    // changes). Lines firstLine .. firstLine + removedLines of the old text (both ends included)
    // became lines firstLine .. firstLine + addedLines; later lines moved by the difference.
    void linesChanged(qsizetype firstLine, qsizetype removedLines, qsizetype addedLines);
    void contentsChanged(qsizetype position, qsizetype removed, qsizetype added);
    void modificationChanged(bool modified);
    // Before a change reaches the text: the units [position, position + removed) may be replaced
    // (a batch of edits names the span from its first edit to its last). What must keep the text
    // as it was (a copy offered to other programs) takes it now.
    void aboutToChange(qsizetype position, qsizetype removed);

private:
    // From this many units on, what an edit removes is kept for its undo by sharing its storage
    // (TextBuffer::keep) rather than copied.
    static constexpr qsizetype kKeptUnits = 16 * TextBuffer::kMaxChunk;

    void apply(qsizetype start, qsizetype length, const QString& text);
    // Applies edits and reports them; the edits become those that undo them (empty: no change).
    TextBuffer::ChangedSpan applyBatch(TextEdits& edits, const QString* result = nullptr);
    void applyChange(const TextChange& change, bool undoing);
    void reportModification(bool wasModified);
    qint64 memoryOf(const UndoStep* step, bool undoing) const;

    TextBuffer buffer_;
    UndoStack undo_;
    int suspendCount_ = 0;
};
