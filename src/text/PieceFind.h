// Plain searches over a text held in pieces of storage (a document's chunks), read a stretch at a
// time, so that the whole text is never joined into one copy. They find what FindMatcher finds in
// the joined text.
#pragma once

#include <QString>
#include <QStringView>

#include <atomic>
#include <memory>
#include <vector>

namespace PieceFind {

// The pieces of one text, in order, as views of storage that the holder keeps alive and unchanged.
// A piece that goes on where the one before it ends in storage (the chunks of a text loaded whole)
// is one with it: a stretch of the text read there is the storage itself.
class Pieces {
public:
    void append(QStringView piece);
    qsizetype size() const { return size_; }

    // A piece, and where it starts in the text.
    struct Piece {
        qsizetype start;
        QStringView units;
        qsizetype end() const { return start + units.size(); }
    };
    // The piece that holds `pos` (inside the text).
    Piece pieceAt(qsizetype pos) const;
    char16_t unit(qsizetype pos) const {
        const Piece piece = pieceAt(pos);
        return piece.units[pos - piece.start].unicode();
    }
    // [from, to) (inside the text) copied to `out`. With `poll`, LongWork::pollStretch() is called
    // between stretches of some hundred thousand units, for a copy of much of a text.
    void copy(qsizetype from, qsizetype to, QChar* out, bool poll = false) const;
    // [start, start + length) clamped into the text: a view of the storage where it lies in one
    // piece, else a copy of it in `scratch`. Valid while the storage and `scratch` are.
    QStringView view(qsizetype start, qsizetype length, QString& scratch) const;

private:
    std::vector<QStringView> pieces_;
    std::vector<qsizetype> starts_;
    qsizetype size_ = 0;
};

// Pieces with what keeps their storage alive and unchanged while a search reads them, on any thread.
struct Kept {
    std::shared_ptr<const void> storage;
    Pieces pieces;
};

// What a search returns once `stop` was raised; the flag is looked at between stretches of the
// text, so a search stops within a millisecond or so. Between stretches a search also calls
// LongWork::pollStretch(): on the main thread under long work the windows paint and a cancel throws
// LongWork::Cancelled there, as on readBeside's helper thread.
constexpr qsizetype kStopped = -2;
// How many places where an occurrence of a find text `n` units long may start a search reads in one
// stretch: a quarter of a million, fewer for a long find text.
qsizetype placesPerStretch(qsizetype n);

// The first occurrence that starts at or after `from` and ends at or before `end` (-1: the text's
// end), as FindMatcher::indexIn finds it in the joined text; -1 when there is none.
qsizetype first(const Pieces& text, const QString& findText, qsizetype from, Qt::CaseSensitivity cs,
                const std::atomic<bool>* stop, qsizetype end = -1);
// The first occurrence that starts before `from`: what a search that found none at or after `from`
// finds round the end of the text, from its start; -1 when there is none.
qsizetype firstBefore(const Pieces& text, const QString& findText, qsizetype from, Qt::CaseSensitivity cs,
                      const std::atomic<bool>* stop);
// The start of the last occurrence that ends at or before `limit`, the occurrences taken from the
// start of the text left to right without overlap, as the find panel's Find Previous takes them;
// -1 when there is none.
qsizetype lastBefore(const Pieces& text, const QString& findText, qsizetype limit, Qt::CaseSensitivity cs,
                     const std::atomic<bool>* stop);

} // namespace PieceFind
