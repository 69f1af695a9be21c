// Replacements in one text, kept apart and in order, with their new texts side by side.
#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <memory>
#include <vector>

namespace textEditsMemory {

// Memory of many megabytes in huge pages: a list of a million edits is written once into fresh
// memory, where each 4 KiB page costs a fault that takes longer than filling it.
void* allocate(std::size_t bytes);
void release(void* data, std::size_t bytes);
constexpr std::size_t kLarge = std::size_t(4) << 20;

template <class T> struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U> Allocator(const Allocator<U>&) {}
    T* allocate(std::size_t n) {
        return n * sizeof(T) >= kLarge ? static_cast<T*>(textEditsMemory::allocate(n * sizeof(T)))
                                       : std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) {
        if (n * sizeof(T) >= kLarge)
            textEditsMemory::release(p, n * sizeof(T));
        else
            std::allocator<T>().deallocate(p, n);
    }
    friend bool operator==(const Allocator&, const Allocator&) { return true; }
};

} // namespace textEditsMemory

// Each edit replaces [start, start + length) of the text the list was made for by its own
// replacement. Edits come in ascending order and never overlap; an edit that starts where the one
// before it ends joins it, so two edits always have unchanged text between them. The replacements
// lie one after another in one string, and each edit is kept as three variable-length numbers (the
// unchanged units before it, its length and its replacement's size), mostly a byte each: a list of
// millions of small edits costs little more than their replacements. Read in order with a Reader.
class TextEdits {
public:
    struct Edit {
        qsizetype start = 0;
        qsizetype length = 0; // units replaced
        qsizetype size = 0;   // units of the replacement
        qsizetype end() const { return start + length; }
    };

    // Adds an edit after the last one. False, with nothing added, when it would start before the
    // last one ends or at a negative position. Both adds throw MemoryBound::TooLarge when the list
    // passes the bound of a command that runs.
    bool add(qsizetype start, qsizetype length, QStringView replacement);
    // The same with a replacement that the caller has just appended to texts().
    bool addAppended(qsizetype start, qsizetype length, qsizetype size);
    // Where callers may build replacements in place, right before addAppended, or rewrite them.
    QString& texts() { return texts_; }
    // Turns the list, once applied, into the one that undoes it, in place: each edit's length and
    // size change places, the delta its sign, and the replacements become the texts the edits
    // replaced (in order).
    void turnIntoUndo(QString replacedTexts);

    bool isEmpty() const { return count_ == 0; }
    qsizetype count() const { return count_; }
    // The first unit the edits touch and the end of the last edit in the old text, or 0 and 0.
    qsizetype firstStart() const;
    qsizetype lastEnd() const { return last_.end(); }
    // The new text's length minus the old one's.
    qsizetype delta() const { return delta_; }
    // The memory the list holds: its replacements and positions.
    qint64 bytes() const { return texts_.size() * qint64(sizeof(QChar)) + qint64(codes_.size()); }
    // What applying the list to a document takes beyond the list itself: MemoryBound::bytesToWrite
    // of what it replaces and puts in, and its positions written anew.
    qint64 memoryToWrite() const;
    // The bytes the positions take, beside the replacements.
    std::size_t positionBytes() const { return codes_.size(); }
    void clear();

    // The edits in order, each with its replacement.
    class Reader {
    public:
        explicit Reader(const TextEdits& edits) : edits_(edits) { load(0); }
        bool atEnd() const { return atEnd_; }
        const Edit& edit() const { return edit_; }
        QStringView replacement() const { return QStringView(edits_.texts_).mid(offset_, edit_.size); }
        void next() {
            offset_ += edit_.size;
            load(edit_.end());
        }

    private:
        void load(qsizetype previousEnd);
        const TextEdits& edits_;
        std::size_t at_ = 0; // the next edit's first byte
        Edit edit_;
        qsizetype offset_ = 0; // its replacement's start in the texts
        bool atEnd_ = true;
    };

private:
    using Codes = std::vector<unsigned char, textEditsMemory::Allocator<unsigned char>>;
    static constexpr int kMostBytes = 10; // of a number
    static unsigned char* writeNumber(unsigned char* out, qsizetype value);
    // Writes the last edit again, or for the first time at lastAt_.
    void writeLast(qsizetype gap, const Edit& edit);
    // Appends an edit that starts after the last one ends, leaving texts and delta alone.
    void push(qsizetype start, qsizetype length, qsizetype size);
    // Every edit's length and size change places, and the delta its sign: these become the edits
    // that undo them, in the new text's positions, where the unchanged runs between them are as
    // long as before.
    void swapLengthsAndSizes();

    Codes codes_;
    qsizetype count_ = 0;
    Edit last_;
    std::size_t lastAt_ = 0; // its first byte
    QString texts_;
    qsizetype delta_ = 0;
};
