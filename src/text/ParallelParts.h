// Work split into independent parts, done on all cores.
#pragma once

#include <cstddef>
#include <functional>

namespace Parallel {

// The cores this process may run on (the affinity that taskset, a container or a job limit
// gives it), at least 1: thread counts follow it, since threads beyond it only take turns.
std::size_t cores();

// How many threads forEachPart uses for `parts` parts: one per core, at most 8, never more than
// there are parts, at least 1.
std::size_t workerCount(std::size_t parts);

// Calls work(part, worker) once for every part in [0, parts). The calling thread and
// workerCount(parts) - 1 helper threads each take the next part not taken yet as they finish
// one, so uneven parts still keep every core busy. `worker` is below workerCount(parts) and names
// the thread, so that each can keep buffers of its own from part to part. Returns once every part
// is done. Should `work` throw (memory that ran out), no further part is begun, and the first
// exception is thrown again on the calling thread once every helper has stopped. When the system
// gives fewer threads, fewer threads do the parts. Called from long work on the main thread, that
// thread keeps the work's own window painted between its parts and while it waits for the helpers
// (LongWork::keepPainting).
void forEachPart(std::size_t parts, const std::function<void(std::size_t part, std::size_t worker)>& work);

// The same, but once no part is left for the calling thread it calls `waiting` at once and then
// about every intervalMs until every helper is done, so that a thread that must stay responsive
// (the program's main thread) can go on answering while the helpers finish.
void forEachPart(std::size_t parts, const std::function<void(std::size_t part, std::size_t worker)>& work,
                 const std::function<void()>& waiting, int intervalMs);

// Makes parts on helper threads and hands them, in order, to the calling thread: make(part, slot)
// runs on a helper (one per core, at most 8) for every part in [0, parts), taking parts in
// increasing order, and use(part, slot) runs on the calling thread for part 0, 1, 2 … each as soon
// as it is made, while the helpers make the next ones. At most `slots` parts are made and not yet
// used; `slot` (part % slots) names the place part's result is kept in, free again once it is used.
// use() returns false to stop: no more parts are then used, and those begun are finished. Returns
// whether every part was used. Should make or use throw, parts stop being used as at a stop, and
// the first exception is thrown again once every helper has stopped. When the system gives no
// thread, the calling thread makes each part itself, in slot 0, right before it uses it.
// Long work on the main thread keeps its own window painted while parts are used and waited for.
// `mostHelpers` caps the helpers below one per core: work whose use costs as much as its making
// needs only one or two to keep the calling thread busy, and each more one costs processor time in
// wake-ups and in memory of its own without making the whole any sooner.
bool makeInOrder(std::size_t parts, std::size_t slots,
                 const std::function<void(std::size_t part, std::size_t slot)>& make,
                 const std::function<bool(std::size_t part, std::size_t slot)>& use,
                 std::size_t mostHelpers = 8);

} // namespace Parallel
