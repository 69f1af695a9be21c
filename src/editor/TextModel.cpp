// The text of one document: exact UTF-16 text, its lines, edits by range and their undo history.
#include "editor/TextModel.h"

#include "text/MemoryBound.h"

#include <cstdint>

TextModel::TextModel(QObject* parent) : QObject(parent) {}

QString TextModel::text() const {
    if (!buffer_.sharesText()) MemoryBound::ensureAvailable(qint64(buffer_.length()) * qint64(sizeof(QChar)));
    return buffer_.text();
}

std::shared_ptr<const PieceFind::Kept> TextModel::keepPieces() const {
    std::shared_ptr<const KeptText> kept = buffer_.keep(0, buffer_.length());
    auto pieces = std::make_shared<PieceFind::Kept>();
    kept->forEachPiece([&](QStringView piece) { pieces->pieces.append(piece); });
    pieces->storage = std::move(kept);
    return pieces;
}

QString TextModel::lineText(qsizetype line) const {
    const qsizetype start = buffer_.lineStart(line);
    return start < 0 ? QString() : buffer_.text(start, buffer_.lineEnd(line) - start);
}

void TextModel::setText(const QString& text) {
    MemoryBound::noteChange();
    const bool wasModified = isModified();
    undo_.clear();
    undo_.markSaved();
    apply(0, buffer_.length(), text);
    reportModification(wasModified);
}

bool TextModel::replace(qsizetype start, qsizetype length, const QString& text, EditKind kind) {
    if (start < 0 || length < 0 || start > buffer_.length() || length > buffer_.length() - start)
        return false;
    if (length == 0 && text.isEmpty()) return true;
    MemoryBound::noteChange();
    const bool wasModified = isModified();
    if (isUndoSuspended()) {
        if (length != text.size() || buffer_.text(start, length) != text) undo_.clear();
    } else if (length >= kKeptUnits) {
        // Kept, not copied: a text edited anywhere is no longer one block that could be shared.
        undo_.record(start, std::shared_ptr<const KeptText>(buffer_.keep(start, length)), text, kind);
    } else {
        undo_.record(start, buffer_.text(start, length), text, kind);
    }
    apply(start, length, text);
    reportModification(wasModified);
    return true;
}

bool TextModel::applyEdits(TextEdits edits, const QString* result,
                           const std::optional<StepSelections>& selected) {
    if (edits.lastEnd() > buffer_.length()) return false;
    MemoryBound::noteChange();
    const bool wasModified = isModified();
    auto undo = std::make_shared<TextEdits>(std::move(edits));
    const TextBuffer::ChangedSpan span = applyBatch(*undo, result);
    if (undo->isEmpty()) return false;
    if (isUndoSuspended())
        undo_.clear();
    else
        undo_.recordEdits(std::move(undo), selected ? selected->undone : TextRange{span.start, span.removed},
                          selected ? selected->redone : TextRange{span.start, span.added});
    reportModification(wasModified);
    return true;
}

std::optional<TextRange> TextModel::undo() {
    const bool wasModified = isModified();
    const UndoStep* taken = undo_.takeUndo();
    if (!taken) return std::nullopt;
    MemoryBound::noteChange();
    const UndoStep step = *taken; // the strings are shared; a slot may edit and drop the step
    for (auto change = step.changes.rbegin(); change != step.changes.rend(); ++change)
        applyChange(*change, true);
    const TextRange range = step.before;
    reportModification(wasModified);
    return range;
}

std::optional<TextRange> TextModel::redo() {
    const bool wasModified = isModified();
    const UndoStep* taken = undo_.takeRedo();
    if (!taken) return std::nullopt;
    MemoryBound::noteChange();
    const UndoStep step = *taken;
    for (const TextChange& change : step.changes)
        applyChange(change, false);
    const TextRange range = step.after;
    reportModification(wasModified);
    return range;
}

namespace {

// What the index and layout of a line put back take: its start, and its rows in a wrapped view,
// with as much again (as MemoryBound::bytesToWrite counts for text written anew).
constexpr qint64 kLayoutPerBreak = 2 * qint64(sizeof(std::uint16_t) + sizeof(std::int32_t));

qint64 putBackBytes(const TextBuffer::PutBack& putBack) {
    return putBack.bytes + kLayoutPerBreak * putBack.breaks;
}

} // namespace

// A step's changes, undone or redone: what each puts in, since what it removes is held by the step.
qint64 TextModel::memoryOf(const UndoStep* step, bool undoing) const {
    qint64 bytes = 0;
    if (step)
        for (const TextChange& change : step->changes) {
            if (change.edits)
                bytes += change.edits->memoryToWrite();
            else if (!undoing)
                bytes += MemoryBound::bytesToWrite(0, change.inserted.size());
            else if (change.kept)
                bytes += putBackBytes(buffer_.memoryToPutBack(*change.kept));
            else
                bytes += MemoryBound::bytesToWrite(0, change.removed.size());
        }
    return bytes;
}

namespace {

qsizetype reachOf(const UndoStep* step) {
    qsizetype reach = 0;
    if (step)
        for (const TextChange& change : step->changes)
            reach += change.edits ? change.edits->lastEnd() - change.edits->firstStart() +
                                        qMax<qsizetype>(0, change.edits->delta())
                                  : change.removedLength() + change.inserted.size();
    return reach;
}

} // namespace

qsizetype TextModel::undoReach() const {
    return reachOf(undo_.nextUndo());
}

qsizetype TextModel::redoReach() const {
    return reachOf(undo_.nextRedo());
}

qint64 TextModel::undoMemory() const {
    return memoryOf(undo_.nextUndo(), true);
}

qint64 TextModel::redoMemory() const {
    return memoryOf(undo_.nextRedo(), false);
}

qint64 TextModel::replaceMemory(qsizetype start, qsizetype length, qsizetype inserted) const {
    const qint64 edit = MemoryBound::bytesToWrite(length, inserted);
    // The undo puts back what the edit removed, as replace() keeps it; the redo writes again what
    // the edit put in. What each removes the step holds already.
    const qint64 undo = length >= kKeptUnits ? putBackBytes(buffer_.memoryToPutBack(start, length, inserted))
                                             : MemoryBound::bytesToWrite(0, length);
    return edit + undo + MemoryBound::bytesToWrite(0, inserted);
}

qint64 TextModel::editsMemory(const TextEdits& edits) const {
    // The edits that undo them replace what these put in by what these replace: as much again,
    // and their redo once more.
    return 3 * edits.memoryToWrite();
}

// The group's edits become a step only here, which is when the changed mark can change.
void TextModel::endEditGroup() {
    MemoryBound::noteChange();
    const bool wasModified = isModified();
    undo_.endGroup();
    reportModification(wasModified);
}

void TextModel::setUndoSuspended(bool suspended) {
    if (suspended)
        ++suspendCount_;
    else if (suspendCount_ > 0)
        --suspendCount_;
}

void TextModel::clearUndo() {
    MemoryBound::noteChange();
    undo_.clear();
}

void TextModel::markSaved() {
    MemoryBound::noteChange();
    const bool wasModified = isModified();
    undo_.markSaved();
    reportModification(wasModified);
}

void TextModel::markUnsaved() {
    MemoryBound::noteChange();
    const bool wasModified = isModified();
    undo_.forgetSavedState();
    reportModification(wasModified);
}

void TextModel::apply(qsizetype start, qsizetype length, const QString& text) {
    Q_EMIT aboutToChange(start, length);
    LineChange lines;
    buffer_.replace(start, length, text, &lines);
    Q_EMIT linesChanged(lines.firstLine, lines.removedLines, lines.addedLines);
    Q_EMIT contentsChanged(start, length, text.size());
}

// A change of many edits holds the edits that undo it while it is done; applying them gives those
// that redo it, which it holds from then on.
void TextModel::applyChange(const TextChange& change, bool undoing) {
    if (change.edits) {
        applyBatch(*change.edits);
    } else if (undoing && change.kept) {
        Q_EMIT aboutToChange(change.position, change.inserted.size());
        LineChange lines;
        buffer_.replace(change.position, change.inserted.size(), *change.kept, &lines);
        Q_EMIT linesChanged(lines.firstLine, lines.removedLines, lines.addedLines);
        Q_EMIT contentsChanged(change.position, change.inserted.size(), change.kept->length());
    } else if (undoing) {
        apply(change.position, change.inserted.size(), change.removed);
    } else {
        apply(change.position, change.removedLength(), change.inserted);
    }
}

TextBuffer::ChangedSpan TextModel::applyBatch(TextEdits& edits, const QString* result) {
    LineChange lines;
    TextBuffer::ChangedSpan span;
    if (!edits.isEmpty()) Q_EMIT aboutToChange(edits.firstStart(), edits.lastEnd() - edits.firstStart());
    buffer_.apply(edits, &lines, &span, result);
    if (!edits.isEmpty()) {
        Q_EMIT linesChanged(lines.firstLine, lines.removedLines, lines.addedLines);
        Q_EMIT contentsChanged(span.start, span.removed, span.added);
    }
    return span;
}

void TextModel::reportModification(bool wasModified) {
    if (isModified() != wasModified) Q_EMIT modificationChanged(!wasModified);
}
