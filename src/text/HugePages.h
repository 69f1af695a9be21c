// Asks the kernel for huge pages behind a large buffer that is about to be filled.
#pragma once

#include <cstddef>

namespace Memory {

// A hint for a buffer of many megabytes, given before its first write: filled 4 KiB page by page,
// its page faults cost more than most of the work done in it (copying, decoding, composing); in
// 2 MiB pages there is one fault per 2 MiB. Buffers under 8 MiB are left alone. Nothing depends on
// the kernel following the hint.
void adviseHugePages(void* data, std::size_t bytes);

// Makes the kernel give a fresh buffer of many megabytes its memory now, on all cores at once:
// clearing the pages it hands out is most of the cost of a first write to them, and one thread
// writing the buffer would clear them one after the other. Writes zeros to the buffer; call it
// after the hint and before the buffer is filled. Buffers under 32 MiB are left alone.
void populateInParallel(void* data, std::size_t bytes);

} // namespace Memory
