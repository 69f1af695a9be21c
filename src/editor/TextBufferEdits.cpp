// Many edits of the chunked text at once, and the edits between the text and another one.
#include "editor/TextBuffer.h"

#include "text/GrowingText.h"
#include "text/HugePages.h"
#include "text/LongWork.h"

#include <algorithm>

namespace {

// How far past a difference the search for unchanged text looks, in units of each text together,
// and how many equal units count as unchanged text there.
constexpr qsizetype kLookAhead = 64;
constexpr qsizetype kAnchor = 8;
// How many stretches of kLookAhead in a row may pass without unchanged text before the rest of
// the text becomes one edit.
constexpr int kMostStuck = 256;

} // namespace

bool TextBuffer::changes(const TextEdits& edits) const {
    if (edits.lastEnd() > length_) return false;
    for (TextEdits::Reader r(edits); !r.atEnd(); r.next()) {
        const TextEdits::Edit& e = r.edit();
        const QStringView replacement = r.replacement();
        if (e.length != replacement.size()) return true;
        for (qsizetype i = 0; i < e.length; ++i)
            if (at(e.start + i) != replacement[i]) return true;
    }
    return false;
}

QString TextBuffer::trimEdits(TextEdits& edits) const {
    // What the edits replace: the units they put in less what they add to the text. Written once
    // into fresh memory: a large one in huge pages.
    QString removedTexts =
        GrowingText::withRoom(std::max<qsizetype>(0, edits.texts().size() - edits.delta()));
    // What goes at [pos, pos + length), read from the chunks it lies in.
    const auto readOut = [this, &removedTexts](qsizetype pos, qsizetype length) {
        while (length > 0) {
            const Place place = placeOf(pos);
            const QString& chunk = chunks_[std::size_t(place.index)].text;
            const qsizetype n = std::min(length, chunk.size() - place.offset);
            removedTexts.append(chunk.constData() + place.offset, n);
            pos += n;
            length -= n;
        }
    };
    // Most lists have nothing to trim (every list that only removes or only inserts): then only what
    // they replace is read out, and the list stays as it is.
    bool trims = false;
    unsigned readCount = 0;
    for (TextEdits::Reader r(edits); !r.atEnd() && !trims; r.next()) {
        const TextEdits::Edit& e = r.edit();
        const QStringView replacement = r.replacement();
        trims = std::min(e.length, e.size) > 0 &&
                (at(e.start) == replacement.front() || at(e.end() - 1) == replacement.back());
        if ((++readCount & 0xFFFF) == 0) LongWork::keepPainting(); // millions of edits
        if (!trims) readOut(e.start, e.length);
    }
    if (!trims) return removedTexts;
    removedTexts.resize(0); // read again below, trimmed; its room stays
    // The texts shrink as they are read, so they are rewritten where they lie; the positions are
    // written anew, as trimming lengthens the runs between the edits.
    TextEdits trimmed;
    QChar* texts = edits.texts().isEmpty() ? nullptr : edits.texts().data();
    qsizetype written = 0;
    unsigned trimmedCount = 0;
    for (TextEdits::Reader r(edits); !r.atEnd(); r.next()) {
        const TextEdits::Edit& e = r.edit();
        const QChar* replacement = r.replacement().data();
        const qsizetype shorter = std::min(e.length, e.size);
        qsizetype head = 0;
        while (head < shorter && at(e.start + head) == replacement[head])
            ++head;
        qsizetype tail = 0;
        while (tail < shorter - head && at(e.end() - 1 - tail) == replacement[e.size - 1 - tail])
            ++tail;
        const qsizetype removed = e.length - head - tail;
        const qsizetype inserted = e.size - head - tail;
        // Millions of edits take seconds to trim: the work's window keeps painting meanwhile.
        if ((++trimmedCount & 1023) == 0) LongWork::keepPainting();
        if (removed == 0 && inserted == 0) continue;
        const qsizetype start = e.start + head;
        std::copy_n(replacement + head, inserted, texts + written); // never ahead of what is read
        written += inserted;
        // Trimming only widens the unchanged runs between the edits: each stays an edit of its own.
        trimmed.addAppended(start, removed, inserted);
        readOut(start, removed);
    }
    trimmed.texts() = std::move(edits.texts());
    trimmed.texts().resize(written);
    edits = std::move(trimmed);
    return removedTexts;
}

bool TextBuffer::inLoaded(const Chunk& chunk) const {
    const auto base = quintptr(loaded_.constData());
    const auto at = quintptr(chunk.text.constData());
    return !loaded_.isEmpty() && at >= base && at < base + quintptr(loaded_.size()) * sizeof(QChar);
}

bool TextBuffer::isSpill(const Chunk& chunk) const {
    return chunk.text.size() < kLoadChunk / 4 && !inLoaded(chunk);
}

qsizetype TextBuffer::roomOf(const Chunk& chunk) const {
    if (chunk.text.isDetached()) return std::min(kMaxChunk, Memory::roomOf(chunk.text));
    // A chunk still in the loaded text may take its whole share of it, when nothing else holds
    // that text.
    if (!inLoaded(chunk) || !loaded_.isDetached()) return 0;
    const qsizetype offset = chunk.text.constData() - loaded_.constData();
    return std::min((offset / kLoadChunk + 1) * kLoadChunk, loaded_.size()) - offset;
}

void TextBuffer::writeInto(Chunk& chunk, QStringView text) {
    const qsizetype n = text.size();
    if (chunk.text.isDetached()) {
        chunk.text.resize(n);
        std::copy_n(text.data(), n, chunk.text.data());
        return;
    }
    QChar* slot = loaded_.data() + (chunk.text.constData() - loaded_.constData());
    std::copy_n(text.data(), n, slot);
    chunk.text = QString::fromRawData(slot, n);
}

bool TextBuffer::apply(TextEdits& edits, LineChange* lines, ChangedSpan* changed, const QString* result) {
    if (lines) *lines = {};
    if (changed) *changed = {};
    if (edits.lastEnd() > length_) return false;
    QString removedTexts = trimEdits(edits);
    if (edits.isEmpty()) {
        edits.clear();
        return true;
    }

    const qsizetype first = edits.firstStart();
    const qsizetype oldEnd = edits.lastEnd();
    const qsizetype delta = edits.delta();
    LineChange change;
    if (lines) {
        // A CR just before the change may join with or part from an LF: its line counts as touched.
        change.firstLine = lineOf(first > 0 && at(first - 1) == QChar(u'\r') ? first - 1 : first);
        change.removedLines = lineOf(oldEnd) - change.firstLine;
    }

    if (result && result->size() == length_ + delta && edits.count() >= qsizetype(chunks_.size()) / 4 &&
        !loaded_.isDetached()) {
        // Edits all over a text whose chunks would need fresh memory: the whole new text, already
        // made, is shared instead.
        setText(*result);
    } else if (chunks_.empty()) {
        // An empty text takes one insertion at 0.
        TextEdits::Reader r(edits);
        replaceChunks({0, 0}, {-1, 0}, r.replacement());
        length_ = r.replacement().size();
        pristine_ = false;
    } else {
        applyToChunks(edits);
        length_ += delta;
        pristine_ = false;
    }

    // The edits become those that undo them: at their place in the new text, the replacement's
    // length to replace by what was there.
    edits.turnIntoUndo(std::move(removedTexts));

    if (lines) {
        change.addedLines = lineOf(oldEnd + delta) - change.firstLine;
        *lines = change;
    }
    if (changed) *changed = {first, oldEnd - first, oldEnd + delta - first};
    return true;
}

// The chunks that edits touch, in groups: an edit belongs to the chunk holding the unit before it
// (as a single edit does), with every chunk it reaches into, and edits sharing a chunk share a
// group. A group's new text is written again in place, or cut into new chunks when it is very
// large. So the first unit of every chunk after the first survives, and with it the line starts of
// the chunk before, which depend on it.
//
// While every group keeps as many chunks as it had, the chunks stay where they are and the trees
// take each change, so that edits spread over a large text cost what they touch; from the first
// group that does not, the chunks go into a new list, and the trees are made anew.
void TextBuffer::applyToChunks(const TextEdits& edits) {
    const std::size_t count = chunks_.size();
    std::vector<Chunk> out;
    bool spliced = false; // the chunks go into out from here on
    // The chunks changed while they stay where they are, as they were; `rescan` when their line
    // starts are to be looked for again.
    struct Changed {
        std::size_t index;
        qsizetype size;
        qsizetype breaks;
        bool rescan;
    };
    std::vector<Changed> changed;
    const auto change = [&](std::size_t k, bool rescan) {
        changed.push_back({k, chunks_[k].text.size(), qsizetype(chunks_[k].starts.size()), rescan});
    };
    std::vector<std::size_t> touched; // in out, once spliced
    // Into a new list from here: the chunks before `upTo` are moved there as they are.
    const auto splice = [&](std::size_t upTo) {
        if (spliced) return;
        spliced = true;
        out.reserve(count + 16);
        for (std::size_t k = 0; k < upTo; ++k) {
            out.push_back(std::move(chunks_[k]));
            if ((k & 4095) == 4095) LongWork::keepPainting(); // fresh memory: a while
        }
        for (const Changed& ch : changed)
            if (ch.rescan) touched.push_back(ch.index);
    };
    std::size_t c = 0;    // the next old chunk not yet written or passed
    qsizetype cStart = 0; // where it starts
    Pieces source;
    std::vector<ChunkEdit> groupEdits;
    TextEdits::Reader r(edits);
    while (!r.atEnd()) {
        LongWork::keepPainting(); // a group is at most a few chunks: milliseconds
        // The chunk holding the unit before the edit (the old sizes are in the trees still).
        if (c + 1 < count && r.edit().start > cStart + chunks_[c].text.size()) {
            const CountTree::Found found = units_.search(r.edit().start - 1);
            const std::size_t next = std::clamp(std::size_t(found.count), c, count - 1);
            if (spliced)
                for (; c < next; ++c) {
                    out.push_back(std::move(chunks_[c]));
                    if ((c & 4095) == 0) LongWork::keepPainting();
                }
            c = next;
            cStart = units_.prefix(qsizetype(c));
        }
        const std::size_t groupFirst = c;
        std::size_t groupLast = c;
        qsizetype groupEnd = cStart + chunks_[c].text.size();
        source.parts.clear();
        source.part = 0;
        source.offset = 0;
        groupEdits.clear();
        std::size_t readChunk = c; // where the old text between edits is read from
        qsizetype readStart = cStart;
        auto keepOld = [&](qsizetype from, qsizetype to) {
            while (from < to) {
                while (from >= readStart + chunks_[readChunk].text.size())
                    readStart += chunks_[readChunk++].text.size();
                const QString& text = chunks_[readChunk].text;
                const qsizetype n = std::min(to, readStart + text.size()) - from;
                source.parts.emplace_back(text.constData() + (from - readStart), n);
                from += n;
            }
        };
        qsizetype kept = cStart; // old text before this is in source
        qsizetype added = 0;     // what the group's edits add to its length
        for (;;) {
            while (!r.atEnd() && r.edit().start <= groupEnd) {
                const TextEdits::Edit& e = r.edit();
                while (groupLast + 1 < count && e.end() > groupEnd)
                    groupEnd += chunks_[++groupLast].text.size();
                keepOld(kept, e.start);
                source.parts.push_back(r.replacement());
                groupEdits.push_back({e.start - cStart, e.length, r.replacement()});
                added += r.replacement().size() - e.length;
                kept = e.end();
                r.next();
            }
            if (groupLast + 1 == count) break;
            // A small chunk of its own right after the group (what an earlier change could not fit
            // into the loaded text) joins it, so that a change undone gives back the chunks that
            // lay in the loaded text whole, where they were.
            if (!isSpill(chunks_[groupLast + 1])) {
                // So do the next chunks when the group outgrows its room by what they have to
                // spare: units put back at a chunk's start (an undone deletion of its first units,
                // whose place the chunks after it filled up) go back where they were, not into a
                // chunk of their own.
                qsizetype room = 0;
                for (std::size_t k = groupFirst; k <= groupLast; ++k)
                    room += roomOf(chunks_[k]);
                const qsizetype total = groupEnd - cStart + added;
                qsizetype over = total - room;
                qsizetype reach = total;
                std::size_t last = groupLast;
                while (over > 0 && last + 1 < count) {
                    const Chunk& next = chunks_[last + 1];
                    const qsizetype nextRoom = roomOf(next);
                    reach += next.text.size();
                    if (nextRoom == 0 || reach > kMostRewritten) break;
                    over -= nextRoom - next.text.size();
                    ++last;
                }
                if (over > 0 || last == groupLast) break;
                while (groupLast < last)
                    groupEnd += chunks_[++groupLast].text.size();
                continue;
            }
            groupEnd += chunks_[++groupLast].text.size();
        }
        keepOld(kept, groupEnd);

        const qsizetype total = source.total();
        const std::size_t groupCount = groupLast - groupFirst + 1;
        if (groupCount == 1 && total > 0 && total <= roomOf(chunks_[groupFirst])) {
            // A few edits in one chunk (a set that changes little): written where they are.
            if (!spliced) change(groupFirst, false);
            editInPlace(qsizetype(groupFirst), groupEdits, total);
            if (spliced) out.push_back(std::move(chunks_[groupFirst]));
        } else if (total <= kMostRewritten) {
            // The group's new text goes into the storage its chunks have, in order, each filled
            // to its room; only what does not fit takes new memory. Memory the text already has
            // is much quicker to write than fresh memory, and a set that lengthens most chunks a
            // little costs the little it adds.
            scratch_.resize(total);
            source.copyTo(scratch_.data(), total);
            // Whether each chunk takes a part and nothing is left over: then they stay where they are.
            qsizetype left = total;
            bool keepsChunks = true;
            for (std::size_t k = groupFirst; k <= groupLast && keepsChunks; ++k) {
                const qsizetype n = std::min(roomOf(chunks_[k]), left);
                keepsChunks = n > 0;
                left -= n;
            }
            if (!keepsChunks || left > 0) splice(groupFirst);
            QStringView rest(scratch_);
            for (std::size_t k = groupFirst; k <= groupLast && !rest.isEmpty(); ++k) {
                const qsizetype n = std::min(roomOf(chunks_[k]), rest.size());
                if (n == 0) continue;
                if (!spliced) change(k, true);
                writeInto(chunks_[k], rest.first(n));
                if (spliced) {
                    touched.push_back(out.size());
                    out.push_back(std::move(chunks_[k]));
                }
                rest = rest.sliced(n);
            }
            Pieces over;
            if (!rest.isEmpty()) over.parts.push_back(rest);
            for (Chunk& made : cutChunks(over, 0)) {
                touched.push_back(out.size());
                out.push_back(std::move(made));
            }
        } else {
            std::vector<Chunk> made = cutChunks(source, qsizetype(groupCount));
            if (made.size() != groupCount) splice(groupFirst);
            for (std::size_t i = 0; i < made.size(); ++i) {
                if (spliced) {
                    touched.push_back(out.size());
                    out.push_back(std::move(made[i]));
                } else {
                    change(groupFirst + i, true);
                    chunks_[groupFirst + i] = std::move(made[i]);
                }
            }
        }
        c = groupLast + 1;
        cStart = groupEnd;
    }
    if (!spliced) {
        // As many chunks as before: the trees take the changes.
        hint_ = {};
        for (const Changed& ch : changed) {
            Chunk& chunk = chunks_[ch.index];
            if (ch.rescan) {
                scanStarts(chunk, firstUnitOf(qsizetype(ch.index) + 1));
                LongWork::keepPainting();
            }
            units_.add(qsizetype(ch.index), chunk.text.size() - ch.size);
            const qsizetype breaks = qsizetype(chunk.starts.size()) - ch.breaks;
            lines_.add(qsizetype(ch.index), breaks);
            breaks_ += breaks;
        }
        return;
    }
    for (; c < count; ++c) {
        out.push_back(std::move(chunks_[c]));
        if ((c & 4095) == 0) LongWork::keepPainting();
    }
    chunks_ = std::move(out);
    for (const std::size_t i : touched) {
        scanStarts(chunks_[i], firstUnitOf(qsizetype(i) + 1));
        LongWork::keepPainting();
    }
    rebuildTrees();
}

TextEdits TextBuffer::differenceTo(QStringView text) const {
    TextEdits edits;
    const qsizetype oldLength = length_;
    const qsizetype newLength = text.size();
    const qsizetype shorter = std::min(oldLength, newLength);
    // The units from pos to the end of its chunk (at most `most`), without a copy.
    auto span = [&](qsizetype pos, qsizetype most) {
        const Place place = placeOf(pos);
        const QString& chunk = chunks_[std::size_t(place.index)].text;
        return QStringView(chunk.constData() + place.offset, std::min(most, chunk.size() - place.offset));
    };
    // Unchanged from pos on, for at most `most` units of both texts from pos and newPos.
    auto sameRun = [&](qsizetype pos, qsizetype newPos, qsizetype most) {
        qsizetype same = 0;
        while (same < most) {
            const QStringView old = span(pos + same, most - same);
            const QChar* b = text.data() + newPos + same;
            const qsizetype n = std::mismatch(old.begin(), old.end(), b).first - old.begin();
            same += n;
            if (n < old.size()) break;
        }
        return same;
    };
    const qsizetype head = shorter > 0 ? sameRun(0, 0, shorter) : 0;
    qsizetype tail = 0;
    while (tail < shorter - head && at(oldLength - 1 - tail) == text[newLength - 1 - tail])
        ++tail;
    const qsizetype oldEnd = oldLength - tail;
    const qsizetype newEnd = newLength - tail;

    // Whether the rest from oldPos and newPos starts alike: kAnchor equal units, or the same
    // shorter rest up to both ends.
    auto alike = [&](qsizetype oldPos, qsizetype newPos) {
        const qsizetype oldRest = oldEnd - oldPos;
        const qsizetype newRest = newEnd - newPos;
        if (oldRest < 0 || newRest < 0) return false;
        const qsizetype n = std::min({kAnchor, oldRest, newRest});
        if (n < kAnchor && oldRest != newRest) return false;
        for (qsizetype k = 0; k < n; ++k)
            if (at(oldPos + k) != text[newPos + k]) return false;
        return true;
    };
    qsizetype i = head;
    qsizetype j = head;
    int stuck = 0; // differences in a row where no unchanged text was found
    while (i < oldEnd && j < newEnd) {
        const qsizetype same = sameRun(i, j, std::min(oldEnd - i, newEnd - j));
        i += same;
        j += same;
        if (i == oldEnd || j == newEnd) break;
        bool found = false;
        for (qsizetype d = 1; d <= kLookAhead && !found; ++d) {
            for (qsizetype a = 0; a <= d; ++a) {
                if (!alike(i + a, j + d - a)) continue;
                edits.add(i, a, text.mid(j, d - a));
                i += a;
                j += d - a;
                found = true;
                break;
            }
        }
        if (found) {
            stuck = 0;
            continue;
        }
        // A long run of changes (a line of converted characters): a stretch of it becomes one edit
        // and the search goes on after it, unless nothing matches for long.
        if (++stuck > kMostStuck) break;
        const qsizetype a = std::min(kLookAhead, oldEnd - i);
        const qsizetype b = std::min(kLookAhead, newEnd - j);
        edits.add(i, a, text.mid(j, b));
        i += a;
        j += b;
    }
    if (i < oldEnd || j < newEnd) edits.add(i, oldEnd - i, text.mid(j, newEnd - j));
    return edits;
}
