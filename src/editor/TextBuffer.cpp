// The document's exact UTF-16 text in chunks, with a compact index of line starts.
#include "editor/TextBuffer.h"

#include "text/LongWork.h"
#include "text/ParallelParts.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';

// Whether a line starts right after `unit`, given the unit after it (-1 at the end of the text).
inline bool endsLine(char16_t unit, int next) {
    if (unit == kLF || unit == 0x2028 || unit == 0x2029) return true;
    return unit == kCR && next != kLF;
}

// Most units are neither a control up to CR nor U+2028/U+2029, the units that may end a line.
inline bool mayEndLine(char16_t c) {
    return c <= kCR || (c & 0xFFFE) == 0x2028;
}

#if defined(__SSE2__)
// A bit for each of the 64 units from p that mayEndLine() takes.
inline quint64 mayEndLineIn(const char16_t* p) {
    const __m128i cr = _mm_set1_epi16(short(kCR));
    const __m128i evenMask = _mm_set1_epi16(short(0xFFFE));
    const __m128i separators = _mm_set1_epi16(short(0x2028));
    const auto may = [&](const char16_t* at) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        // u <= CR, unsigned: nothing left of u - CR saturated at 0.
        const __m128i low = _mm_cmpeq_epi16(_mm_subs_epu16(u, cr), _mm_setzero_si128());
        return _mm_or_si128(low, _mm_cmpeq_epi16(_mm_and_si128(u, evenMask), separators));
    };
    quint64 bits = 0;
    for (int k = 0; k < 64; k += 16)
        bits |= quint64(unsigned(_mm_movemask_epi8(_mm_packs_epi16(may(p + k), may(p + k + 8))))) << k;
    return bits;
}
#endif

// Appends i + 1 for every unit p[i] after which a line starts; whether a break ending in the units
// may be CR LF (they hold a CR, or begin with LF).
bool collectStarts(const QChar* data, qsizetype n, int next, std::vector<std::uint16_t>& out) {
    const char16_t* p = reinterpret_cast<const char16_t*>(data);
    bool pairs = n > 0 && p[0] == kLF;
    const auto look = [&](qsizetype i) {
        pairs |= p[i] == kCR;
        if (endsLine(p[i], i + 1 < n ? int(p[i + 1]) : next)) out.push_back(std::uint16_t(i + 1));
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    // 64 units at a time, only those that may end a line looked at one by one.
    for (; n - i >= 64; i += 64)
        for (quint64 bits = mayEndLineIn(p + i); bits; bits &= bits - 1)
            look(i + std::countr_zero(bits));
#endif
    for (; i < n; ++i)
        if (mayEndLine(p[i])) look(i);
    return pairs;
}

} // namespace

// ---- CountTree ----

void CountTree::assign(const std::vector<qsizetype>& values) {
    const qsizetype n = qsizetype(values.size());
    tree_.assign(std::size_t(n + 1), 0);
    for (qsizetype i = 1; i <= n; ++i) {
        tree_[std::size_t(i)] += values[std::size_t(i - 1)];
        const qsizetype parent = i + (i & -i);
        if (parent <= n) tree_[std::size_t(parent)] += tree_[std::size_t(i)];
    }
}

void CountTree::add(qsizetype index, qsizetype delta) {
    const qsizetype n = size();
    for (qsizetype i = index + 1; i <= n; i += i & -i)
        tree_[std::size_t(i)] += delta;
}

qsizetype CountTree::prefix(qsizetype count) const {
    qsizetype sum = 0;
    for (qsizetype i = count; i > 0; i -= i & -i)
        sum += tree_[std::size_t(i)];
    return sum;
}

CountTree::Found CountTree::search(qsizetype limit) const {
    const qsizetype n = size();
    qsizetype pos = 0;
    qsizetype sum = 0;
    for (qsizetype step = n > 0 ? qsizetype(std::bit_floor(std::size_t(n))) : 0; step > 0; step >>= 1) {
        const qsizetype next = pos + step;
        if (next <= n && sum + tree_[std::size_t(next)] <= limit) {
            pos = next;
            sum += tree_[std::size_t(next)];
        }
    }
    return {pos, sum};
}

// ---- TextBuffer ----

TextBuffer::TextBuffer() = default;

namespace {

// From this size on, a whole text is made and let go beside painting: a thread costs less than
// the time its memory takes.
constexpr qsizetype kLargeText = qsizetype(1) << 20;

} // namespace

void TextBuffer::setText(const QString& text) {
    // Everything is made aside first, so that memory that runs out leaves the buffer as it was.
    // Data this buffer does not own (raw or static) is copied; owned data is shared.
    QString loaded = text.data_ptr().isMutable() ? text : QString(text.constData(), text.size());
    const qsizetype length = loaded.size();
    const qsizetype count = (length + kLoadChunk - 1) / kLoadChunk;
    std::vector<Chunk> chunks;
    Trees trees;
    // Nothing but this call sees what is made: a large text's chunks are made beside painting,
    // where fresh memory that a busy machine is slow to give holds no window.
    const auto make = [&] {
        chunks.resize(static_cast<std::size_t>(count));
        const QChar* data = loaded.constData();
        // The chunks are independent: a large text's are indexed on all cores, in groups.
        constexpr qsizetype kGroup = 512;
        const auto indexGroup = [&](std::size_t group, std::size_t) {
            const qsizetype last = std::min(count, qsizetype(group + 1) * kGroup);
            // Gathered here, so that each chunk's starts take one allocation.
            std::vector<std::uint16_t> starts;
            starts.reserve(kLoadChunk);
            for (qsizetype i = qsizetype(group) * kGroup; i < last; ++i) {
                const qsizetype from = i * kLoadChunk;
                const qsizetype n = std::min(kLoadChunk, length - from);
                Chunk& chunk = chunks[std::size_t(i)];
                chunk.text = QString::fromRawData(data + from, n);
                starts.clear();
                chunk.mayPairBreaks = collectStarts(
                    data + from, n, from + n < length ? int(data[from + n].unicode()) : -1, starts);
                chunk.starts.assign(starts.begin(), starts.end());
            }
        };
        Parallel::forEachPart(std::size_t((count + kGroup - 1) / kGroup), indexGroup);
        trees = treesOf(chunks);
    };
    if (length >= kLargeText)
        LongWork::besidePainting(make);
    else
        make();
    std::swap(chunks_, chunks);
    std::swap(loaded_, loaded);
    std::vector<QString> held;
    std::swap(held_, held); // no chunk points into them now
    length_ = length;
    setTrees(std::move(trees));
    pristine_ = true;
    // A large text replaced goes beside painting too: giving its memory back takes a while.
    if (loaded.size() >= kLargeText || chunks.size() >= std::size_t(kLargeText / kLoadChunk))
        LongWork::besidePainting([&] {
            chunks = {};
            loaded = QString();
            held = {};
        });
}

QString TextBuffer::text() const {
    return sharesText() ? loaded_ : text(0, length_);
}

bool TextBuffer::sharesText() const {
    return pristine_ || tilesLoaded();
}

bool TextBuffer::tilesLoaded() const {
    if (loaded_.size() != length_ || length_ == 0) return false;
    const QChar* next = loaded_.constData();
    for (const Chunk& chunk : chunks_) {
        if (chunk.text.constData() != next) return false;
        next += chunk.text.size();
    }
    return true;
}

QString TextBuffer::text(qsizetype start, qsizetype length) const {
    if (length <= 0 || start >= length_) return {};
    const qsizetype from = std::max<qsizetype>(start, 0);
    const qsizetype to = start < 0                  ? std::min(start + length, length_)
                         : length > length_ - start ? length_
                                                    : start + length;
    if (to <= from) return {};
    // The whole text, still the one block it was loaded in, is shared rather than copied.
    if (from == 0 && to == length_ && sharesText()) return loaded_;
    unitsCopied_ += to - from;
    if (pristine_) return QString(loaded_.constData() + from, to - from);
    QString out(to - from, Qt::Uninitialized);
    QChar* dest = out.data();
    Place place = placeOf(from);
    for (qsizetype left = to - from; left > 0; ++place.index, place.offset = 0) {
        const QString& chunk = chunks_[std::size_t(place.index)].text;
        const qsizetype n = std::min(left, chunk.size() - place.offset);
        std::copy_n(chunk.constData() + place.offset, n, dest);
        dest += n;
        left -= n;
        // A whole large text takes a while to copy.
        LongWork::keepPainting();
    }
    return out;
}

QStringView TextBuffer::view(qsizetype start, qsizetype length, QString& scratch) const {
    if (length <= 0 || start < 0 || start >= length_) return {};
    const qsizetype count = std::min(length, length_ - start);
    if (pristine_) return QStringView(loaded_.constData() + start, count);
    const Place place = placeOf(start);
    const QString& chunk = chunks_[std::size_t(place.index)].text;
    if (place.offset + count <= chunk.size()) return QStringView(chunk.constData() + place.offset, count);
    scratch = text(start, count);
    return scratch;
}

QChar TextBuffer::at(qsizetype pos) const {
    if (pos < 0 || pos >= length_) return QChar();
    // Without the chunk lookup, which would also move the hint away from the line a caller reads.
    if (pristine_) return loaded_.at(pos);
    const Place place = placeOf(pos);
    return chunks_[std::size_t(place.index)].text.at(place.offset);
}

qsizetype TextBuffer::lineStart(qsizetype line) const {
    if (line < 0 || line > breaks_) return -1;
    if (line == 0) return 0;
    if (hint_.index >= 0 && hint_.linesBefore >= 0) { // views read neighbouring lines
        const auto& starts = chunks_[std::size_t(hint_.index)].starts;
        const qsizetype k = line - 1 - hint_.linesBefore;
        if (k >= 0 && k < qsizetype(starts.size())) return hint_.start + starts[std::size_t(k)];
    }
    const CountTree::Found found = lines_.search(line - 1);
    hint_ = {found.count, chunkStart(found.count), found.sum};
    return hint_.start + chunks_[std::size_t(found.count)].starts[std::size_t(line - 1 - found.sum)];
}

int TextBuffer::lineBreakLength(qsizetype line) const {
    if (line < 0 || line >= breaks_) return 0;
    const qsizetype next = lineStart(line + 1);
    return at(next - 1) == QChar(kLF) && at(next - 2) == QChar(kCR) ? 2 : 1;
}

qsizetype TextBuffer::lineEnd(qsizetype line) const {
    if (line < 0 || line > breaks_) return -1;
    if (line == breaks_) return length_;
    return lineStart(line + 1) - lineBreakLength(line);
}

TextBuffer::LineWalker TextBuffer::walkLines(qsizetype firstLine) const {
    LineWalker walker(*this);
    walker.line_ = std::clamp<qsizetype>(firstLine, 0, breaks_ + 1);
    if (walker.line_ > breaks_) return walker;
    walker.start_ = walker.line_ == 0 ? 0 : lineStart(walker.line_);
    if (walker.line_ < breaks_) {
        // The chunk holding the break that ends the first line.
        const CountTree::Found found = lines_.search(walker.line_);
        walker.chunk_ = std::size_t(found.count);
        walker.k_ = std::size_t(walker.line_ - found.sum);
        walker.chunkStart_ = chunkStart(found.count);
    }
    return walker;
}

bool TextBuffer::LineWalker::next(qsizetype& start, qsizetype& end) {
    if (line_ > b_->breaks_) return false;
    start = start_;
    if (line_ == b_->breaks_) {
        end = b_->length_;
        ++line_;
        return true;
    }
    while (k_ >= b_->chunks_[chunk_].starts.size()) {
        chunkStart_ += b_->chunks_[chunk_].text.size();
        ++chunk_;
        k_ = 0;
    }
    const Chunk& chunk = b_->chunks_[chunk_];
    const qsizetype offset = chunk.starts[k_++]; // at least 1: the break's last unit is in this chunk
    const qsizetype next = chunkStart_ + offset;
    int breakLength = 1;
    if (chunk.mayPairBreaks && chunk.text.at(offset - 1) == QChar(kLF)) {
        const QChar before = offset >= 2 ? chunk.text.at(offset - 2) : b_->at(next - 2);
        if (before == QChar(kCR)) breakLength = 2;
    }
    end = next - breakLength;
    start_ = next;
    ++line_;
    return true;
}

qsizetype TextBuffer::lineOf(qsizetype pos) const {
    if (pos >= length_) return breaks_;
    if (pos <= 0) return 0;
    const Place place = placeOf(pos);
    const auto& starts = chunks_[std::size_t(place.index)].starts;
    return linesBefore(place.index) +
           (std::upper_bound(starts.begin(), starts.end(), place.offset) - starts.begin());
}

TextBuffer::Place TextBuffer::placeOf(qsizetype pos) const {
    if (pos >= length_) {
        const qsizetype last = qsizetype(chunks_.size()) - 1;
        return {last, last < 0 ? 0 : chunks_.back().text.size()};
    }
    if (hint_.index >= 0 && pos >= hint_.start &&
        pos - hint_.start < chunks_[std::size_t(hint_.index)].text.size())
        return {hint_.index, pos - hint_.start};
    const CountTree::Found found = units_.search(pos);
    hint_ = {found.count, found.sum, -1};
    return {found.count, pos - found.sum};
}

qsizetype TextBuffer::linesBefore(qsizetype index) const {
    if (index != hint_.index) return lines_.prefix(index);
    if (hint_.linesBefore < 0) hint_.linesBefore = lines_.prefix(index);
    return hint_.linesBefore;
}

TextBuffer::Place TextBuffer::placeBefore(qsizetype pos) const {
    if (pos <= 0) return {0, 0};
    Place place = placeOf(pos - 1);
    ++place.offset;
    return place;
}

int TextBuffer::firstUnitOf(qsizetype index) const {
    return index < qsizetype(chunks_.size()) ? int(chunks_[std::size_t(index)].text.at(0).unicode()) : -1;
}

void TextBuffer::scanStarts(Chunk& chunk, int next) const {
    chunk.starts.clear();
    chunk.mayPairBreaks = collectStarts(chunk.text.constData(), chunk.text.size(), next, chunk.starts);
}

bool TextBuffer::replace(qsizetype start, qsizetype length, const QString& text, LineChange* lines) {
    if (start < 0 || length < 0 || start > length_ || length > length_ - start) return false;
    if (length == 0 && text.isEmpty()) {
        if (lines) *lines = {lineOf(start), 0, 0};
        return true;
    }
    // An edit at a seam goes to the chunk before it, so the first unit of every chunk but the
    // first survives the edit, and with it the line starts that untouched chunks computed from
    // their next chunk's first unit.
    const Place first = placeBefore(start);
    if (!chunks_.empty() && first.offset + length <= chunks_[std::size_t(first.index)].text.size() &&
        replaceInChunk(first, length, text, lines)) {
        length_ += text.size() - length;
        pristine_ = false;
        return true;
    }

    LineChange change;
    if (lines) {
        // A CR just before the edit may join with or part from an LF: its line counts as touched.
        change.firstLine = lineOf(start > 0 && at(start - 1) == QChar(kCR) ? start - 1 : start);
        change.removedLines = lineOf(start + length) - change.firstLine;
    }
    if (start == 0 && length == length_ && text.size() >= kLoadChunk) {
        setText(text); // a whole-text replacement shares the new text like a load
    } else {
        if (chunks_.empty())
            replaceChunks({0, 0}, {-1, 0}, text);
        else
            replaceChunks(first, length == 0 ? first : placeBefore(start + length), text);
        length_ += text.size() - length;
        pristine_ = false;
    }
    if (lines) {
        change.addedLines = lineOf(start + text.size()) - change.firstLine;
        *lines = change;
    }
    return true;
}

// The common edit: inside one chunk, which stays within its size bounds. Only the line starts
// around the edit are scanned again; those after it shift.
bool TextBuffer::replaceInChunk(Place place, qsizetype removed, QStringView text, LineChange* lines) {
    Chunk& chunk = chunks_[std::size_t(place.index)];
    const qsizetype inserted = text.size();
    const qsizetype size = chunk.text.size() - removed + inserted;
    if (size <= 0 || size > kMaxChunk) return false;
    const qsizetype off = place.offset;
    auto& starts = chunk.starts;
    // A CR just before the edit may join with or part from an LF: its line counts as touched.
    const qsizetype touched = off > 0 && chunk.text.at(off - 1) == QChar(kCR) ? off - 1 : off;
    const qsizetype firstCount = std::upper_bound(starts.begin(), starts.end(), touched) - starts.begin();
    chunk.text.replace(off, removed, text.data(), inserted);

    const auto lo = std::size_t(std::lower_bound(starts.begin(), starts.end(), off) - starts.begin());
    const auto hi =
        std::size_t(std::upper_bound(starts.begin(), starts.end(), off + removed) - starts.begin());
    const qsizetype delta = inserted - removed;
    for (std::size_t i = hi; i < starts.size(); ++i)
        starts[i] = std::uint16_t(starts[i] + delta);

    window_.clear();
    const QChar* data = chunk.text.constData();
    const int next = firstUnitOf(place.index + 1);
    for (qsizetype q = std::max<qsizetype>(off, 1); q <= off + inserted; ++q)
        if (endsLine(data[q - 1].unicode(), q < size ? int(data[q].unicode()) : next))
            window_.push_back(std::uint16_t(q));
    chunk.mayPairBreaks = chunk.mayPairBreaks || data[0] == QChar(kLF) || text.contains(QChar(kCR));

    const qsizetype lineDelta = qsizetype(window_.size()) - qsizetype(hi - lo);
    if (window_.size() == hi - lo) {
        std::copy(window_.begin(), window_.end(), starts.begin() + lo);
    } else {
        starts.erase(starts.begin() + lo, starts.begin() + hi);
        starts.insert(starts.begin() + lo, window_.begin(), window_.end());
    }
    if (lines) {
        const qsizetype base = linesBefore(place.index);
        // Old lines through the end of the removed text; new ones through the end of the new text.
        *lines = {base + firstCount, qsizetype(hi) - firstCount, qsizetype(lo + window_.size()) - firstCount};
    }
    units_.add(place.index, delta);
    if (hint_.index > place.index) hint_.index = -1; // its position moved; the edited chunk's did not
    if (lineDelta != 0) {
        lines_.add(place.index, lineDelta);
        breaks_ += lineDelta;
    }
    return true;
}

void TextBuffer::editInPlace(qsizetype index, const std::vector<ChunkEdit>& edits, qsizetype size) {
    Chunk& chunk = chunks_[std::size_t(index)];
    const qsizetype oldSize = chunk.text.size();
    const bool own = chunk.text.isDetached();
    if (own && size > oldSize) chunk.text.resize(size); // within its room: stays where it is
    QChar* base = own ? chunk.text.data() : loaded_.data() + (chunk.text.constData() - loaded_.constData());
    if (std::all_of(edits.begin(), edits.end(),
                    [](const ChunkEdit& e) { return e.length == e.text.size(); })) {
        for (const ChunkEdit& e : edits)
            std::copy_n(e.text.data(), e.length, base + e.offset);
    } else {
        // The old units from the first edit on are read from a copy while the new ones are written.
        const qsizetype from = edits.front().offset;
        scratch_.resize(oldSize - from);
        std::copy_n(base + from, oldSize - from, scratch_.data());
        const QChar* old = scratch_.constData() - from; // old unit i at old[i]
        qsizetype read = from;
        QChar* out = base + from;
        for (const ChunkEdit& e : edits) {
            out = std::copy(old + read, old + e.offset, out);
            out = std::copy_n(e.text.data(), e.text.size(), out);
            read = e.offset + e.length;
        }
        std::copy(old + read, old + oldSize, out);
    }
    if (own)
        chunk.text.resize(size);
    else
        chunk.text = QString::fromRawData(base, size);

    // A start depends on the unit before it and, for a CR, the one at it: those in an edit's
    // old units and at its end go, those in its new units and at their end are looked for.
    const std::vector<std::uint16_t>& starts = chunk.starts;
    window_.clear();
    std::size_t k = 0;
    qsizetype shift = 0;
    int next = -2; // the next chunk's first unit, read when a start at the end needs it
    bool pairs = chunk.mayPairBreaks || base[0] == u'\n';
    for (const ChunkEdit& e : edits) {
        for (; k < starts.size() && starts[k] < e.offset; ++k)
            window_.push_back(std::uint16_t(starts[k] + shift));
        while (k < starts.size() && starts[k] <= e.offset + e.length)
            ++k;
        const qsizetype at = e.offset + shift;
        for (qsizetype q = std::max<qsizetype>(at, 1); q <= at + e.text.size(); ++q) {
            const char16_t unit = base[q - 1].unicode();
            if (!mayEndLine(unit)) continue;
            if (q == size && next == -2) next = firstUnitOf(index + 1);
            if (endsLine(unit, q < size ? int(base[q].unicode()) : next)) window_.push_back(std::uint16_t(q));
        }
        pairs = pairs || e.text.contains(u'\r');
        shift += e.text.size() - e.length;
    }
    for (; k < starts.size(); ++k)
        window_.push_back(std::uint16_t(starts[k] + shift));
    chunk.starts.assign(window_.begin(), window_.end());
    chunk.mayPairBreaks = pairs;
}

// Any other edit: the chunks first..last are cut again from what remains of them around the new
// text. The chunk count is kept when the sizes allow it, so the trees need only updates.
void TextBuffer::replaceChunks(Place first, Place last, QStringView text) {
    const qsizetype oldCount = last.index - first.index + 1;
    Pieces source;
    if (oldCount > 0) {
        const QString& head = chunks_[std::size_t(first.index)].text;
        source.parts.push_back(QStringView(head.constData(), first.offset));
    }
    source.parts.push_back(text);
    if (oldCount > 0) {
        const QString& tail = chunks_[std::size_t(last.index)].text;
        source.parts.push_back(QStringView(tail.constData() + last.offset, tail.size() - last.offset));
    }
    std::vector<Chunk> made = cutChunks(source, oldCount);
    const qsizetype count = qsizetype(made.size());
    const int after = firstUnitOf(last.index + 1);
    qsizetype madeBreaks = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const int next = i + 1 < count ? int(made[std::size_t(i + 1)].text.at(0).unicode()) : after;
        scanStarts(made[std::size_t(i)], next);
        madeBreaks += qsizetype(made[std::size_t(i)].starts.size());
    }
    qsizetype oldBreaks = 0;
    for (qsizetype i = first.index; i <= last.index; ++i)
        oldBreaks += qsizetype(chunks_[std::size_t(i)].starts.size());

    hint_ = {};
    if (count == oldCount) {
        for (qsizetype i = 0; i < count; ++i) {
            Chunk& target = chunks_[std::size_t(first.index + i)];
            units_.add(first.index + i, made[std::size_t(i)].text.size() - target.text.size());
            lines_.add(first.index + i,
                       qsizetype(made[std::size_t(i)].starts.size()) - qsizetype(target.starts.size()));
            target = std::move(made[std::size_t(i)]);
        }
        breaks_ += madeBreaks - oldBreaks;
    } else {
        const auto from = chunks_.begin() + first.index;
        chunks_.erase(from, from + oldCount);
        chunks_.insert(chunks_.begin() + first.index, std::make_move_iterator(made.begin()),
                       std::make_move_iterator(made.end()));
        rebuildTrees();
    }
}

// New chunks holding the source's text, as many as the chunks they replace when the sizes allow
// it; their line starts are left to the caller, who knows the unit after them.
std::vector<TextBuffer::Chunk> TextBuffer::cutChunks(Pieces& source, qsizetype oldCount) {
    const qsizetype total = source.total();
    qsizetype count = (total + kLoadChunk - 1) / kLoadChunk;
    if (oldCount > 0 && total <= oldCount * kMaxChunk && total >= oldCount * (kLoadChunk / 4))
        count = oldCount;
    std::vector<Chunk> made(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype n = total * (i + 1) / count - total * i / count;
        QString piece(n, Qt::Uninitialized);
        source.copyTo(piece.data(), n);
        made[std::size_t(i)].text = std::move(piece);
    }
    return made;
}

TextBuffer::Trees TextBuffer::treesOf(const std::vector<Chunk>& chunks) {
    Trees trees;
    std::vector<qsizetype> sizes(chunks.size());
    std::vector<qsizetype> counts(chunks.size());
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        sizes[i] = chunks[i].text.size();
        counts[i] = qsizetype(chunks[i].starts.size());
        trees.breaks += counts[i];
    }
    trees.units.assign(sizes);
    trees.lines.assign(counts);
    return trees;
}

void TextBuffer::setTrees(Trees&& trees) noexcept {
    hint_ = {};
    units_ = std::move(trees.units);
    lines_ = std::move(trees.lines);
    breaks_ = trees.breaks;
}

void TextBuffer::rebuildTrees() {
    setTrees(treesOf(chunks_));
}

// ---- Kept texts ----

namespace {

// A kept part of a text is cut like a loaded one; its line starts are looked for as if nothing
// followed it, and mended where it is put back.
std::vector<TextChunk> chunksOf(QStringView text) {
    std::vector<TextChunk> chunks;
    for (qsizetype from = 0; from < text.size(); from += TextBuffer::kLoadChunk) {
        const qsizetype n = std::min(TextBuffer::kLoadChunk, text.size() - from);
        TextChunk chunk{QString(text.data() + from, n), {}};
        chunk.mayPairBreaks = collectStarts(chunk.text.constData(), n, -1, chunk.starts);
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

} // namespace

std::shared_ptr<KeptText> KeptText::of(QStringView text) {
    auto kept = std::make_shared<KeptText>();
    kept->chunks_ = chunksOf(text);
    kept->length_ = text.size();
    return kept;
}

QString KeptText::text() const {
    QString out;
    out.reserve(length_);
    for (const TextChunk& chunk : chunks_)
        out += chunk.text;
    return out;
}

void KeptText::prepend(const KeptText& before) {
    add(before, true);
}

void KeptText::append(const KeptText& after) {
    add(after, false);
}

void KeptText::add(const KeptText& other, bool atFront) {
    if (other.length_ == 0) return;
    // A few units removed next to a kept text (a deletion that joins a larger one) go into its
    // chunk at that end when it has room, so that a key held down does not leave a chunk per unit.
    // The chunk becomes a new string: a buffer sharing the old one keeps it as it was.
    if (!chunks_.empty() && other.length_ < TextBuffer::kMaxChunk) {
        TextChunk& end = atFront ? chunks_.front() : chunks_.back();
        if (end.text.size() + other.length_ <= TextBuffer::kMaxChunk) {
            const QString units = other.text();
            end.text = atFront ? units + end.text : end.text + units;
            end.starts.clear();
            end.mayPairBreaks = collectStarts(end.text.constData(), end.text.size(), -1, end.starts);
            length_ += other.length_;
            return;
        }
    }
    chunks_.insert(atFront ? chunks_.begin() : chunks_.end(), other.chunks_.begin(), other.chunks_.end());
    length_ += other.length_;
    for (const QString& block : other.storage_)
        if (std::none_of(storage_.begin(), storage_.end(),
                         [&](const QString& held) { return held.constData() == block.constData(); }))
            storage_.push_back(block);
}

std::shared_ptr<KeptText> TextBuffer::keep(qsizetype start, qsizetype length) const {
    auto kept = std::make_shared<KeptText>();
    start = std::clamp<qsizetype>(start, 0, length_);
    const qsizetype end = start + std::clamp<qsizetype>(length, 0, length_ - start);
    if (end == start) return kept;
    const auto copyOf = [&](const Chunk& chunk, qsizetype from, qsizetype n) {
        unitsCopied_ += n;
        return chunksOf(QStringView(chunk.text.constData() + from, n));
    };
    Place place = placeOf(start);
    qsizetype at = start;
    std::vector<Chunk>& chunks = kept->chunks_;
    // The chunks spanned, and the few that the copied ends may be cut into.
    chunks.reserve(std::size_t(placeOf(end - 1).index - place.index + 4));
    if (place.offset > 0) { // the first chunk holds units before the kept part: those kept are copied
        const Chunk& chunk = chunks_[std::size_t(place.index)];
        const qsizetype n = std::min(end - at, chunk.text.size() - place.offset);
        chunks = copyOf(chunk, place.offset, n);
        at += n;
        ++place.index;
    }
    for (auto index = std::size_t(place.index); at < end; ++index) {
        const Chunk& chunk = chunks_[index];
        if (at + chunk.text.size() <= end)
            chunks.push_back(chunk); // shared
        else
            for (Chunk& copied : copyOf(chunk, 0, end - at))
                chunks.push_back(std::move(copied));
        at += chunk.text.size();
        if ((index & 4095) == 0) LongWork::keepPainting();
    }
    kept->length_ = end - start;
    if (!loaded_.isEmpty()) kept->storage_.push_back(loaded_);
    kept->storage_.insert(kept->storage_.end(), held_.begin(), held_.end());
    return kept;
}

namespace {

// What the heap takes beside each small block it gives (its header and rounding): a chunk's line
// starts are a block of their own.
constexpr qint64 kBlockOverhead = 32;

} // namespace

qsizetype KeptText::breaks() const {
    qsizetype count = 0;
    for (const TextChunk& chunk : chunks_)
        count += qsizetype(chunk.starts.size());
    return count;
}

qint64 TextBuffer::putBackBytes(qsizetype keptChunks, qsizetype breaks, qsizetype otherChunks) {
    // The kept chunks' records with their line starts, and the chunks cut from the units around
    // them (at most a chunk at each end), units and line starts.
    const qsizetype made = keptChunks + 4;
    const qint64 chunks = qint64(made) * qint64(sizeof(Chunk) + kBlockOverhead) +
                          qint64(breaks) * qint64(sizeof(std::uint16_t)) +
                          2 * kMaxChunk * qint64(sizeof(QChar) + sizeof(std::uint16_t));
    // The chunk list may grow to twice its length, and the trees are made anew (from a size and a
    // count of each chunk) while the old ones still stand.
    const qint64 total = otherChunks + made;
    return chunks + total * qint64(2 * sizeof(Chunk) + 6 * sizeof(qsizetype));
}

TextBuffer::PutBack TextBuffer::memoryToPutBack(const KeptText& kept) const {
    const qsizetype breaks = kept.breaks();
    return {putBackBytes(qsizetype(kept.chunks_.size()), breaks, qsizetype(chunks_.size())), breaks};
}

TextBuffer::PutBack TextBuffer::memoryToPutBack(qsizetype start, qsizetype length, qsizetype inserted) const {
    start = std::clamp<qsizetype>(start, 0, length_);
    const qsizetype end = start + std::clamp<qsizetype>(length, 0, length_ - start);
    if (end == start) return {};
    const qsizetype spanned = placeOf(end - 1).index - placeOf(start).index + 1;
    // keep() shares the whole chunks and copies each end into at most two chunks of its own, whose
    // line starts are looked for as if nothing followed (a CR at the end of one counts as a break).
    const qsizetype keptChunks = spanned + 2;
    const qsizetype breaks = lineOf(end) - lineOf(start) + keptChunks;
    // The edit leaves the other chunks, and those it cuts from the new text and the units around it.
    const qsizetype otherChunks = qsizetype(chunks_.size()) - spanned + inserted / kLoadChunk + 6;
    return {putBackBytes(keptChunks, breaks, std::max<qsizetype>(otherChunks, 0)), breaks};
}

bool TextBuffer::replace(qsizetype start, qsizetype length, const KeptText& kept, LineChange* lines) {
    if (start < 0 || length < 0 || start > length_ || length > length_ - start) return false;
    if (kept.chunks_.empty()) return replace(start, length, QString(), lines);
    LineChange change;
    if (lines) {
        // A CR just before the edit may join with or part from an LF: its line counts as touched.
        change.firstLine = lineOf(start > 0 && at(start - 1) == QChar(kCR) ? start - 1 : start);
        change.removedLines = lineOf(start + length) - change.firstLine;
    }
    // The chunks first..last are replaced by what is left of them before the edit, the kept chunks
    // and what is left of them after it, as replaceChunks cuts them; so the first unit of every
    // chunk after them, and of the first one unless the edit starts the text, stays as it was.
    const bool whole = start == 0 && length == length_;
    const Place first = placeBefore(start);
    const Place last = length == 0 ? first : placeBefore(start + length);
    std::vector<Chunk> made;
    made.reserve(kept.chunks_.size() + 4);
    std::vector<std::size_t> rescan; // made chunks whose line starts are looked for again
    const auto cutInto = [&](QStringView a, QStringView b) {
        Pieces source;
        for (QStringView part : {a, b})
            if (!part.isEmpty()) source.parts.push_back(part);
        if (source.parts.empty()) return;
        for (Chunk& chunk : cutChunks(source, 0)) {
            rescan.push_back(made.size());
            made.push_back(std::move(chunk));
        }
    };
    if (!chunks_.empty()) {
        const QString& head = chunks_[std::size_t(first.index)].text;
        cutInto(QStringView(head.constData(), first.offset), {});
    }
    for (std::size_t i = 0; i < kept.chunks_.size(); ++i) {
        made.push_back(kept.chunks_[i]);
        // Only a chunk that ends in CR has line starts that depend on the unit after it.
        if (made.back().text.endsWith(QChar(kCR))) rescan.push_back(made.size() - 1);
        if ((i & 4095) == 0) LongWork::keepPainting();
    }
    if (!chunks_.empty()) {
        const QString& tail = chunks_[std::size_t(last.index)].text;
        cutInto(QStringView(tail.constData() + last.offset, tail.size() - last.offset), {});
    }
    const qsizetype count = chunks_.empty() ? 0 : last.index - first.index + 1;
    const int after = chunks_.empty() ? -1 : firstUnitOf(last.index + 1);
    for (const std::size_t i : rescan)
        scanStarts(made[i], i + 1 < made.size() ? int(made[i + 1].text.at(0).unicode()) : after);

    const auto place = std::ptrdiff_t(chunks_.empty() ? 0 : first.index);
    chunks_.erase(chunks_.begin() + place, chunks_.begin() + place + count);
    chunks_.insert(chunks_.begin() + place, std::make_move_iterator(made.begin()),
                   std::make_move_iterator(made.end()));
    rebuildTrees();
    length_ += kept.length_ - length;
    // The blocks the kept chunks lie in are held with them. A whole text put back is in the blocks
    // it was kept with only, which it holds as when it was kept.
    if (whole) {
        loaded_ = kept.storage_.empty() ? QString() : kept.storage_.front();
        held_.assign(kept.storage_.begin() + (kept.storage_.empty() ? 0 : 1), kept.storage_.end());
        pristine_ = tilesLoaded();
    } else {
        for (const QString& block : kept.storage_)
            if (block.constData() != loaded_.constData() &&
                std::none_of(held_.begin(), held_.end(),
                             [&](const QString& held) { return held.constData() == block.constData(); }))
                held_.push_back(block);
        pristine_ = false;
    }
    if (lines) {
        change.addedLines = lineOf(start + kept.length_) - change.firstLine;
        *lines = change;
    }
    return true;
}
