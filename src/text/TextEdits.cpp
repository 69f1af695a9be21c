// Replacements in one text, kept apart and in order, with their new texts side by side.
#include "text/TextEdits.h"

#include "text/GrowingText.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace textEditsMemory {
namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::size_t rounded(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void* allocate(std::size_t bytes) {
    void* data = std::aligned_alloc(kHugePage, rounded(bytes));
    if (!data) throw std::bad_alloc();
    madvise(data, rounded(bytes), MADV_HUGEPAGE); // a hint: nothing depends on it
    return data;
}

void release(void* data, std::size_t) {
    std::free(data);
}

} // namespace textEditsMemory

unsigned char* TextEdits::writeNumber(unsigned char* out, qsizetype value) {
    auto v = quint64(value);
    while (v >= 0x80) {
        *out++ = static_cast<unsigned char>(v | 0x80);
        v >>= 7;
    }
    *out++ = static_cast<unsigned char>(v);
    return out;
}

namespace {

// Millions of numbers are read for a large list, mostly a byte each: the one-byte case comes first,
// and the reading is inline where the list is read.
inline qsizetype readNumber(const unsigned char*& at) {
    if (*at < 0x80) return *at++;
    quint64 v = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char b = *at++;
        v |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80)) return qsizetype(v);
    }
}

} // namespace

void TextEdits::Reader::load(qsizetype previousEnd) {
    atEnd_ = at_ == edits_.codes_.size();
    if (atEnd_) return;
    const unsigned char* p = edits_.codes_.data() + at_;
    edit_.start = previousEnd + readNumber(p);
    edit_.length = readNumber(p);
    edit_.size = readNumber(p);
    at_ = std::size_t(p - edits_.codes_.data());
}

qsizetype TextEdits::firstStart() const {
    if (codes_.empty()) return 0;
    const unsigned char* p = codes_.data();
    return readNumber(p); // the first edit's run of unchanged units starts at 0
}

void TextEdits::writeLast(qsizetype gap, const Edit& edit) {
    unsigned char code[3 * kMostBytes];
    unsigned char* end = writeNumber(writeNumber(writeNumber(code, gap), edit.length), edit.size);
    codes_.resize(lastAt_);
    GrowingText::makeRoom(codes_, std::size_t(end - code));
    codes_.insert(codes_.end(), code, end);
    last_ = edit;
}

void TextEdits::push(qsizetype start, qsizetype length, qsizetype size) {
    const qsizetype gap = count_ == 0 ? start : start - last_.end();
    lastAt_ = codes_.size();
    writeLast(gap, {start, length, size});
    ++count_;
}

bool TextEdits::add(qsizetype start, qsizetype length, QStringView replacement) {
    if (start < 0 || length < 0 || (count_ > 0 && start < last_.end())) return false;
    MemoryBound::check(bytes() + replacement.size() * qint64(sizeof(QChar)));
    GrowingText::makeRoom(texts_, replacement.size());
    texts_.append(replacement);
    return addAppended(start, length, replacement.size());
}

bool TextEdits::addAppended(qsizetype start, qsizetype length, qsizetype size) {
    if (start < 0 || length < 0 || size < 0 || (count_ > 0 && start < last_.end())) {
        texts_.chop(size);
        return false;
    }
    MemoryBound::check(bytes());
    delta_ += size - length;
    if (count_ > 0 && start == last_.end()) {
        const unsigned char* gap = codes_.data() + lastAt_;
        writeLast(readNumber(gap), {last_.start, last_.length + length, last_.size + size});
        return true;
    }
    if (length == 0 && size == 0) return true;
    push(start, length, size);
    return true;
}

void TextEdits::swapLengthsAndSizes() {
    unsigned char* p = codes_.data();
    unsigned char* const end = p + codes_.size();
    unsigned swapped = 0;
    while (p != end) {
        if ((++swapped & 4095) == 0) LongWork::keepPainting();
        const unsigned char* read = p;
        readNumber(read); // the unchanged run before the edit stays as it is
        unsigned char* const lengthAt = p + (read - p);
        const qsizetype length = readNumber(read);
        const qsizetype size = readNumber(read);
        // The two numbers take as many bytes in the other order.
        p = writeNumber(writeNumber(lengthAt, size), length);
    }
    // The edits before the last one moved it by all but its own change of length.
    last_ = {last_.start + delta_ - (last_.size - last_.length), last_.size, last_.length};
    delta_ = -delta_;
}

void TextEdits::turnIntoUndo(QString replacedTexts) {
    swapLengthsAndSizes();
    texts_ = std::move(replacedTexts);
}

qint64 TextEdits::memoryToWrite() const {
    // The replacements' units less the delta are the units the edits replace.
    return MemoryBound::bytesToWrite(texts_.size() - delta_, texts_.size()) + qint64(codes_.size());
}

void TextEdits::clear() {
    codes_.clear();
    count_ = 0;
    last_ = {};
    lastAt_ = 0;
    texts_.clear();
    delta_ = 0;
}
