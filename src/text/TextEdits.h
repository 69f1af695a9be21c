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

class TextBuffer;

// Each edit replaces [start, start + length) of the text the list was made for by its own
// replacement. Edits come in ascending order and never overlap; an edit that starts where the one
// before it ends joins it, so two edits always have unchanged text between them. The replacements
// lie one after another in one string, so a list of many small edits costs little more than their
// positions. Read in order with a Reader.
class TextEdits {
public:
    struct Edit {
        qsizetype start = 0;
        qsizetype length = 0; // units replaced
        qsizetype size = 0;   // units of the replacement
        qsizetype end() const { return start + length; }
    };

    // Adds an edit after the last one. False, with nothing added, when it would start before the
    // last one ends or at a negative position.
    bool add(qsizetype start, qsizetype length, QStringView replacement);
    // The same with a replacement that the caller has just appended to texts().
    bool addAppended(qsizetype start, qsizetype length, qsizetype size);
    // Where callers may build replacements in place, right before addAppended.
    QString& texts() { return texts_; }

    bool isEmpty() const { return edits_.empty(); }
    qsizetype count() const { return qsizetype(edits_.size()); }
    // The first unit the edits touch and the end of the last edit in the old text, or 0 and 0.
    qsizetype firstStart() const { return edits_.empty() ? 0 : edits_.front().start; }
    qsizetype lastEnd() const { return edits_.empty() ? 0 : edits_.back().end(); }
    // The new text's length minus the old one's.
    qsizetype delta() const { return delta_; }
    void clear();

    // The edits in order, each with its replacement.
    class Reader {
    public:
        explicit Reader(const TextEdits& edits) : edits_(edits) {}
        bool atEnd() const { return index_ == edits_.edits_.size(); }
        const Edit& edit() const { return edits_.edits_[index_]; }
        QStringView replacement() const {
            return QStringView(edits_.texts_).mid(offset_, edits_.edits_[index_].size);
        }
        void next() {
            offset_ += edits_.edits_[index_].size;
            ++index_;
        }

    private:
        const TextEdits& edits_;
        std::size_t index_ = 0;
        qsizetype offset_ = 0;
    };

private:
    friend class TextBuffer; // turns a list into the one that undoes it, in place
    std::vector<Edit, textEditsMemory::Allocator<Edit>> edits_;
    QString texts_;
    qsizetype delta_ = 0;
};
