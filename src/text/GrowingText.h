// Room at the end of a large string or list that long work builds by appends.
#pragma once

#include "text/HugePages.h"
#include "text/LongWork.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>

// An append that outgrows a block moves everything into a larger one in that call: for hundreds of
// megabytes, on a busy machine, that alone holds the program for seconds. A loop that appends
// through long work asks for room first: a large string or list then moves in slices, the work's
// window painted between them, and its old block is given back beside painting.
namespace GrowingText {

// Units (or elements) copied between two chances to paint, and the size from which a string or
// list moves in slices.
constexpr qsizetype kSlice = qsizetype(1) << 18;
// The least room a string or list that moves gets, in bytes: enough for the huge-page hint to hold
// (Memory::adviseHugePages), so that it grows in 2 MiB pages, not in thousands of fresh 4 KiB ones
// each costing a fault. Pages never written take no memory.
constexpr std::size_t kLeastMovedBytes = std::size_t(8) << 20;

// Room for `more` units at the end of `text` without moving it in the next appends. Throws what
// the allocation throws, with `text` as it was.
void makeRoom(QString& text, qsizetype more);

// An empty string with room for `units`; from kSlice units on, the room is at least
// kLeastMovedBytes and hinted for huge pages.
QString withRoom(qsizetype units);

// Appends `part` to `text` with makeRoom() first; a large part is copied in slices, the work's
// window painted between them.
void appendInSlices(QString& text, QStringView part);

// Gives a large string's memory back on a helper thread while the work's window paints; `text` is
// empty afterwards.
void release(QString& text);

// The same for a list of trivially copyable elements (std::vector with any allocator).
template <class List> void makeRoom(List& list, std::size_t more) {
    const std::size_t size = list.size();
    if (size + more <= list.capacity() || size < std::size_t(kSlice)) return;
    List bigger(list.get_allocator());
    using Element = typename List::value_type;
    bigger.reserve(std::max({size + more, 2 * size, kLeastMovedBytes / sizeof(Element)}));
    Memory::adviseHugePages(bigger.data(), bigger.capacity() * sizeof(Element));
    for (std::size_t at = 0; at < size; at += std::size_t(kSlice)) {
        const std::size_t n = std::min(size - at, std::size_t(kSlice));
        bigger.insert(bigger.end(), list.begin() + std::ptrdiff_t(at), list.begin() + std::ptrdiff_t(at + n));
        LongWork::keepPainting();
    }
    list.swap(bigger);
    LongWork::besidePainting([&bigger] { List().swap(bigger); });
}

} // namespace GrowingText
