// The memory the program can still take, and the bound it sets on what a whole-text command builds.
#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <limits>
#include <new>

namespace MemoryBound {

// The memory the program can still take: the system's available memory and free swap, within the
// process's address-space limit and its control group's limit. The figure set by
// setAvailableMemoryForTesting when one is set.
qint64 availableMemory();
// -1 goes back to measuring.
void setAvailableMemoryForTesting(qint64 bytes);

// Thrown where what a command builds would not fit the memory available. It is a std::bad_alloc, so
// that the one catch where the command began takes it and an allocation that failed anyway alike.
class TooLarge : public std::bad_alloc {
public:
    const char* what() const noexcept override;
};

// One text (or list of edits) that a command builds may take this share of the memory available:
// a third, as the output of a Perl row may, since writing a result into a document takes about
// three times its size again (the result, the text it replaces kept for undo, the new storage).
inline constexpr qint64 kShare = 3;

// While a command runs, between the opening and the closing of its Scope (on the main thread), each
// text and list of edits that its engines build is bounded: past availableMemory() / kShare bytes,
// measured as the scope opens and again at each measure(), the engine throws TooLarge. Outside a
// scope nothing is bounded. Scopes nest; the outermost one ends the bound.
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// Inside a scope, measures the memory available again: between the steps of a command, as what
// the steps before hold is no longer available.
void measure();

namespace detail {
inline std::atomic<qint64> mostBytes{std::numeric_limits<qint64>::max()};
inline thread_local qint64 shares = 1;
} // namespace detail

namespace detail {
// The bound passed: the caches give way, and TooLarge is thrown unless `bytes` fit then.
void refuseUnlessCachesMakeRoom(qint64 bytes);
} // namespace detail

// Throws TooLarge when something of `bytes` passes the bound (this thread's share of it): two loads,
// a product and a compare, for engines to call as their output grows, on any thread.
inline void check(qint64 bytes) {
    if (bytes * detail::shares > detail::mostBytes.load(std::memory_order_relaxed))
        detail::refuseUnlessCachesMakeRoom(bytes);
}

// While it lives, what this thread builds is one of `count` results held at once (the parts of a
// text on all cores): each may take that share of the bound.
class Share {
public:
    explicit Share(qint64 count) : previous_(detail::shares) { detail::shares = count > 0 ? count : 1; }
    ~Share() { detail::shares = previous_; }
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;

private:
    qint64 previous_;
};
// The same for a text of `units` UTF-16 units.
inline void checkUnits(qint64 units) {
    check(units * qint64(sizeof(char16_t)));
}

// Inside a scope, throws TooLarge when `bytes` are more than the memory available now: for a
// command whose next step's need is known before it begins (writing its result).
void ensureAvailable(qint64 bytes);

// A cache: a copy that only spares work later (a search's copy of an edited text). It gives way when
// a command needs the room: before the bound refuses (check, ensureAvailable), every cache is let go
// and the memory measured again.
using CacheId = quint64;
// Registers a cache of about `bytes` that `release` lets go. `release` runs on whichever thread
// the bound refuses on, at most once, and may call removeCache; the cache's owner calls
// removeCache before it goes, which waits for a release that runs meanwhile.
CacheId addCache(qint64 bytes, std::function<void()> release);
// The cache went otherwise: it is no longer released. An id that is not registered is ignored.
void removeCache(CacheId id);
// Lets every cache go now; what they held, in bytes.
qint64 releaseCaches();
// What the caches hold, in bytes.
qint64 cachedBytes();

// What others see changes: a document's text or its undo history, the clipboard, a file. Each such
// change is counted as it begins (on any thread), so that a command in which memory ran out knows
// whether it had changed anything: one that had is never run again (Other::runWithinMemory).
void noteChange();
// How many changes were counted so far.
quint64 changesNoted();

// What writing a change into a document takes beyond the change itself, for `removed` units
// replaced by `inserted` ones: the replaced text kept for undo, the new text in the document's own
// storage, and as much again for the index and layout of their lines.
qint64 bytesToWrite(qint64 removed, qint64 inserted);

} // namespace MemoryBound
