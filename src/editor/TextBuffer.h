// The document's exact UTF-16 text in chunks, with a compact index of line starts.
#pragma once

#include "text/TextEdits.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// A Fenwick tree of non-negative counts: point updates, prefix sums and prefix searches in O(log n).
class CountTree {
public:
    void assign(const std::vector<qsizetype>& values);
    void add(qsizetype index, qsizetype delta);
    qsizetype prefix(qsizetype count) const; // sum of the first `count` values
    // The number of leading values whose running sum stays <= limit, and that sum.
    struct Found {
        qsizetype count;
        qsizetype sum;
    };
    Found search(qsizetype limit) const;
    qsizetype size() const { return qsizetype(tree_.size()) - 1; }

private:
    std::vector<qsizetype> tree_{0}; // 1-based
};

// Which lines an edit touched: lines firstLine .. firstLine + removedLines of the old text became
// lines firstLine .. firstLine + addedLines of the new text; later lines moved by the difference.
struct LineChange {
    qsizetype firstLine = 0;
    qsizetype removedLines = 0;
    qsizetype addedLines = 0;
};

// A stretch of a buffer's storage: its units, and the 16-bit offsets in [1, size] where a line
// starts inside it.
struct TextChunk {
    QString text;
    std::vector<std::uint16_t> starts;
    // Whether a break ending in it may be CR LF: it holds a CR or begins with LF. Where it cannot,
    // each of its breaks is one unit, and walking its lines reads no units.
    bool mayPairBreaks = true;
};

// A part of a text as it was, kept to be put back (what an edit removed, for its undo). The whole
// chunks it spans are shared with the buffer rather than copied, so keeping any length costs a
// little per chunk; only the units of the chunks it cuts at its two ends are copied.
class KeptText {
public:
    // A text kept by copying it, cut into chunks.
    static std::shared_ptr<KeptText> of(QStringView text);
    qsizetype length() const { return length_; }
    // The line starts its chunks hold.
    qsizetype breaks() const;
    // The units, joined into one string.
    QString text() const;
    // Adds a text kept just before (after) this one, as the removals of one step that join.
    void prepend(const KeptText& before);
    void append(const KeptText& after);
    // Calls piece(QStringView) with the units in order, a stretch of storage at a time, without
    // copying. A surrogate pair may lie across two stretches.
    template <typename F> void forEachPiece(F&& piece) const {
        for (const TextChunk& chunk : chunks_)
            if (!chunk.text.isEmpty()) piece(QStringView(chunk.text));
    }

private:
    friend class TextBuffer;
    void add(const KeptText& other, bool atFront);
    std::vector<TextChunk> chunks_;
    qsizetype length_ = 0;
    // The blocks that shared chunks not owned by themselves lie in (a loaded text), held so that
    // they stay valid, and unwritten, while the chunks are kept.
    std::vector<QString> storage_;
};

// Every position is a count of UTF-16 units. A line ends at LF, CR, CR LF, U+2028 or U+2029; CR
// followed by LF is one break of two units, wherever the two units came from. The text is kept
// unit for unit: nothing is normalised.
//
// Storage: chunks of at most kMaxChunk units. A loaded text is not copied: its chunks are views
// into it until an edit writes to one of them. Each chunk keeps the 16-bit offsets of the line
// starts inside it (2 bytes a line, no object per line); two Fenwick trees over the chunks give
// chunk positions and line numbers. Finding a position or a line is O(log chunks); an edit inside
// one chunk costs O(chunk size + log chunks), so typing does not depend on the document's size.
// Reads update a lookup hint, so one buffer is used from one thread at a time.
class TextBuffer {
public:
    static constexpr qsizetype kMaxChunk = 4096;
    static constexpr qsizetype kLoadChunk = 2048;

    TextBuffer();

    // Replaces everything; shares the string's data instead of copying it.
    void setText(const QString& text);

    qsizetype length() const { return length_; }
    QString text() const;
    // Whether text() hands over the loaded block shared instead of copying the chunks.
    bool sharesText() const;
    // The units of [start, start + length) that lie inside the text.
    QString text(qsizetype start, qsizetype length) const;
    // The same part without a copy where it lies in one piece of storage, else copied into
    // `scratch`; valid until the next edit or the next use of `scratch`.
    QStringView view(qsizetype start, qsizetype length, QString& scratch) const;
    // The unit at pos, or a null QChar outside the text.
    QChar at(qsizetype pos) const;
    // Calls piece(QStringView) with the whole text in order, one stretch of storage at a time and
    // without copying, until it returns false; false when it stopped early. Valid until the next edit.
    template <typename F> bool forEachPiece(F&& piece) const {
        for (const Chunk& chunk : chunks_)
            if (!chunk.text.isEmpty() && !piece(QStringView(chunk.text))) return false;
        return true;
    }

    qsizetype lineCount() const { return breaks_ + 1; }
    // Start of a line, its end without the break, and the break's length (0 for the last line,
    // 2 for CR LF, otherwise 1). An invalid line gives -1 (0 for the break length).
    qsizetype lineStart(qsizetype line) const;
    qsizetype lineEnd(qsizetype line) const;
    int lineBreakLength(qsizetype line) const;
    // The line holding pos (clamped into the text); the end of the text is on the last line.
    qsizetype lineOf(qsizetype pos) const;

    // The lines from one on, in order: each line's start and end (without its break) as
    // lineStart and lineEnd give them, a step through the chunks' line starts each instead of
    // lookups. Valid until the next edit.
    class LineWalker {
    public:
        // False, with nothing changed, past the last line.
        bool next(qsizetype& start, qsizetype& end);

    private:
        friend class TextBuffer;
        explicit LineWalker(const TextBuffer& buffer) : b_(&buffer) {}
        const TextBuffer* b_;
        qsizetype line_ = 0;       // the line next() gives
        qsizetype start_ = 0;      // its start
        std::size_t chunk_ = 0;    // the chunk holding the start of the line after it
        std::size_t k_ = 0;        // that start's index in the chunk's starts
        qsizetype chunkStart_ = 0; // where that chunk starts
    };
    LineWalker walkLines(qsizetype firstLine) const;

    // Replaces [start, start + length) by text. False, with nothing changed, for a range outside
    // the text.
    bool replace(qsizetype start, qsizetype length, const QString& text, LineChange* lines = nullptr);
    // The same with a kept text, whose chunks come back shared, as they were kept.
    bool replace(qsizetype start, qsizetype length, const KeptText& kept, LineChange* lines = nullptr);
    // [start, start + length) of the text (the part inside it), kept: its whole chunks shared, not
    // copied, so that an edit that removes much of a text edited anywhere (a key over Select All)
    // need not copy what it removes for its undo.
    std::shared_ptr<KeptText> keep(qsizetype start, qsizetype length) const;
    // What putting a kept text back (replace with it) takes, in bytes: a record and a copy of the
    // line starts of each of its chunks, the units cut at its two ends, and the chunk list and its
    // trees made anew; and how many line starts it puts back. Its units are shared, not copied.
    struct PutBack {
        qint64 bytes = 0;
        qsizetype breaks = 0;
    };
    PutBack memoryToPutBack(const KeptText& kept) const;
    // The same, at most, for [start, start + length) kept and then replaced by `inserted` units.
    PutBack memoryToPutBack(qsizetype start, qsizetype length, qsizetype inserted) const;
    // How many units the buffer has copied out of its storage for those who asked for text
    // (text(start, length), view() across chunks, keep() at a kept part's ends).
    qint64 unitsCopied() const { return unitsCopied_; }

    // Applies edits made for this text, all at once: only the chunks they touch are written again,
    // in their own storage where it has room, and only their line starts are looked for. The units
    // an edit would put back unchanged at its two ends are left alone, and an edit that changes
    // nothing is skipped. `edits` then become, in place, the edits that turn the new text back into
    // this one, in the new text's positions; applying those gives the applied ones back. `lines`
    // and the range (`changed`: the first changed unit, the old and the new length from there to
    // the end of the last change) span every change. False, with nothing changed, when an edit
    // lies outside the text; edits that come back empty say that nothing changed.
    struct ChangedSpan {
        qsizetype start = 0;
        qsizetype removed = 0;
        qsizetype added = 0;
    };
    // `result`, when given, is the whole text the edits make: where they touch much of the text
    // and the chunks cannot be written in the loaded text's own memory, it is taken as it is, as a
    // load takes its text, instead of writing the chunks again.
    bool apply(TextEdits& edits, LineChange* lines = nullptr, ChangedSpan* changed = nullptr,
               const QString* result = nullptr);
    // Whether applying the edits would change the text.
    bool changes(const TextEdits& edits) const;

    // The edits that turn this text into `text`: the unchanged parts are found in one pass that
    // looks a short way ahead at each difference, so the edits of a replacement spread over the
    // text stay small; a long run of changes goes in stretches, and where nothing matches for long
    // the rest becomes one edit.
    TextEdits differenceTo(QStringView text) const;

private:
    using Chunk = TextChunk;
    struct Place {
        qsizetype index;  // chunk
        qsizetype offset; // units into it
    };
    // The parts of an edited span read in order, without joining them first.
    struct Pieces {
        std::vector<QStringView> parts;
        std::size_t part = 0;
        qsizetype offset = 0;

        qsizetype total() const {
            qsizetype sum = 0;
            for (const QStringView& p : parts)
                sum += p.size();
            return sum;
        }

        void copyTo(QChar* out, qsizetype count) {
            while (count > 0) {
                const QStringView& p = parts[part];
                const qsizetype n = std::min(count, p.size() - offset);
                std::copy_n(p.data() + offset, n, out);
                out += n;
                count -= n;
                offset += n;
                if (offset == p.size()) {
                    ++part;
                    offset = 0;
                }
            }
        }
    };

    Place placeOf(qsizetype pos) const;     // the chunk holding pos (the last chunk for the end)
    Place placeBefore(qsizetype pos) const; // the chunk holding pos - 1 (chunk 0 for pos 0)
    qsizetype chunkStart(qsizetype index) const { return units_.prefix(index); }
    qsizetype linesBefore(qsizetype index) const;
    int firstUnitOf(qsizetype index) const; // of a chunk, or -1 past the last chunk
    // Whether the chunks lie one after another over the whole loaded text again (edits written
    // into it in place and undone), so that it is the text.
    bool tilesLoaded() const;
    void scanStarts(Chunk& chunk, int next) const;
    bool replaceInChunk(Place place, qsizetype removed, QStringView text, LineChange* lines);
    void replaceChunks(Place first, Place last, QStringView text);
    static std::vector<Chunk> cutChunks(Pieces& source, qsizetype oldCount);
    // Trims the unchanged ends of the edits and leaves out those changing nothing, in place, and
    // gives the texts they replace, one after another.
    QString trimEdits(TextEdits& edits) const;
    // How many units a chunk's storage can take: its own, or its share of loaded_ (0 where it
    // cannot be written); writeInto puts a text of at most that many there.
    qsizetype roomOf(const Chunk& chunk) const;
    bool inLoaded(const Chunk& chunk) const;
    // A small chunk outside the loaded text: what did not fit there.
    bool isSpill(const Chunk& chunk) const;
    void writeInto(Chunk& chunk, QStringView text);
    // The largest new text of a group of chunks that is written into their own storage; a larger
    // one is cut into new chunks rather than copied aside first.
    static constexpr qsizetype kMostRewritten = 16 * kMaxChunk;
    void applyToChunks(const TextEdits& edits);
    // An edit of one group of applyToChunks, at an offset into the group's first chunk.
    struct ChunkEdit {
        qsizetype offset;
        qsizetype length;
        QStringView text;
    };
    // The edits of a group of one chunk whose storage has room for its `size` new units, written
    // where its units lie: only the units from the first edit on move (none when each edit keeps
    // its length), and only the line starts around each edit are looked for again.
    void editInPlace(qsizetype index, const std::vector<ChunkEdit>& edits, qsizetype size);
    // The trees over chunks, made before they are taken, so that taking them cannot fail.
    struct Trees {
        CountTree units;
        CountTree lines;
        qsizetype breaks = 0;
    };
    static Trees treesOf(const std::vector<Chunk>& chunks);
    // The bytes of memoryToPutBack for a kept text of `keptChunks` chunks and `breaks` line starts
    // put back beside `otherChunks` chunks.
    static qint64 putBackBytes(qsizetype keptChunks, qsizetype breaks, qsizetype otherChunks);
    void setTrees(Trees&& trees) noexcept;
    void rebuildTrees();

    std::vector<Chunk> chunks_;
    CountTree units_;
    CountTree lines_;
    qsizetype length_ = 0;
    qsizetype breaks_ = 0;
    // The chunk last looked up, where it starts and how many line starts lie before it (-1: not
    // known yet). Edits inside it or before it keep it; other edits drop it.
    struct Hint {
        qsizetype index = -1;
        qsizetype start = 0;
        qsizetype linesBefore = -1;
    };
    mutable Hint hint_;
    std::vector<std::uint16_t> window_; // scratch for replaceInChunk and editInPlace
    QString scratch_;                   // a rewritten chunk's new text, before it is written back
    QString loaded_;                    // the data the untouched chunks point into
    // Other blocks that chunks put back from a kept text may point into (loaded before loaded_).
    std::vector<QString> held_;
    mutable qint64 unitsCopied_ = 0;
    bool pristine_ = true;              // the chunks still tile loaded_ exactly
};
