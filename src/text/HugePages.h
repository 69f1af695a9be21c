// Asks the kernel for huge pages behind a large buffer that is about to be filled.
#pragma once

#include <QString>

#include <cstddef>
#include <memory>

namespace Memory {

// A hint for a buffer of many megabytes, given before its first write: filled 4 KiB page by page,
// its page faults cost more than most of the work done in it (copying, decoding, composing); in
// 2 MiB pages there is one fault per 2 MiB. Buffers under 8 MiB are left alone. Nothing depends on
// the kernel following the hint.
//
// The hint is given on a virtual machine whose kernel reports its free memory to the host too
// (reportsFreePages), where each small page of fresh memory may wait for the host as well: there
// hugepage_bench measured touching 300 MiB at 1.0-2.2 s of processor time in 4 KiB pages against
// 0.02-0.6 s with the hint, and 60 MiB at 0.4 s against 0.004 s.
//
// A huge page that the buffer fills but for a few bytes at the start of its first small page (or
// the end of its last) is hinted whole: those bytes lie in the same mapping, an allocator's header
// as a rule, and a hint changes no memory.
void adviseHugePages(void* data, std::size_t bytes);

// An empty string with room for at least `units`, hinted as above. A large one starts on a
// huge-page boundary and has room to the end of its last huge page, wherever the allocator placed
// its memory: all of it is hinted, not only the huge pages that happen to lie inside it (its first
// and last stretches would otherwise take up to a thousand small pages each). Up to a huge page of
// its memory lies before its first unit, never written; that and the room past `units` take no
// memory until written. Its room is roomOf(), not its capacity().
QString withHugePages(qsizetype units);

// The units a string holds from its first on before it must grow: its capacity less the room Qt
// keeps before its first unit (a string of withHugePages has most of a huge page there).
qsizetype roomOf(const QString& text);

// Whether a virtio balloon device among the devices of `devicesFolder` (sysfs's
// /sys/bus/virtio/devices) has the feature of reporting free pages to the host: the machine
// hugepage_bench says it measured on.
bool reportsFreePages(const QString& devicesFolder);

// Makes the kernel give a fresh buffer of many megabytes its memory now, on all cores at once:
// clearing the pages it hands out is most of the cost of a first write to them, and one thread
// writing the buffer would clear them one after the other. Writes zeros to the buffer; call it
// after the hint and before the buffer is filled. Buffers under 32 MiB are left alone.
void populateInParallel(void* data, std::size_t bytes);

// One block of memory cut into a slot for each worker thread, each slot of at least `slotBytes`
// and starting on a cache line, with the huge-page hint given for the whole block: the workers'
// buffers, used again from part to part, come from a few huge pages instead of thousands of small
// fresh ones. The block starts on a huge-page boundary and ends on one, so that none of it is left
// to small pages. The bytes are left uninitialised.
class SlotBlock {
public:
    SlotBlock(std::size_t slotBytes, std::size_t slots);
    char* slot(std::size_t index) const { return block_.get() + stride_ * index; }
    std::size_t stride() const { return stride_; }

private:
    struct Free {
        void operator()(char* block) const;
    };
    std::size_t stride_;
    std::unique_ptr<char, Free> block_;
};

} // namespace Memory
