// The huge-page hint for large buffers (Linux madvise; nothing elsewhere).
#include "shared/HugePages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Memory {

void adviseHugePages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
    // Buffers under four huge pages, 8 MiB, get no hint.
    if (bytes < 4 * kHugePage) return;
    // Only whole 2 MiB pages inside the buffer are advised: 9 MiB starting at 1 MiB gives begin 2
    // MiB and end 10 MiB, so 8 MiB is advised.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHugePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace Memory
