// Replacements in one text, kept apart and in order, with their new texts side by side.
#include "text/TextEdits.h"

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

bool TextEdits::add(qsizetype start, qsizetype length, QStringView replacement) {
    if (start < 0 || length < 0 || (!edits_.empty() && start < edits_.back().end())) return false;
    texts_.append(replacement);
    return addAppended(start, length, replacement.size());
}

bool TextEdits::addAppended(qsizetype start, qsizetype length, qsizetype size) {
    if (start < 0 || length < 0 || size < 0 || (!edits_.empty() && start < edits_.back().end())) {
        texts_.chop(size);
        return false;
    }
    delta_ += size - length;
    if (!edits_.empty() && start == edits_.back().end()) {
        edits_.back().length += length;
        edits_.back().size += size;
        return true;
    }
    if (length == 0 && size == 0) return true;
    edits_.push_back({start, length, size});
    return true;
}

void TextEdits::clear() {
    edits_.clear();
    texts_.clear();
    delta_ = 0;
}
