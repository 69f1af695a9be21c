// Work split into independent parts, done on all cores.
#include "text/ParallelParts.h"

#include "text/LongWork.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace Parallel {

namespace {

// The first exception that the work of a part threw, on whichever thread, thrown again on the
// calling thread once every helper has stopped: a thread that ends by an exception would end the
// program, and memory that runs out in a part is the caller's to answer.
class FirstFailure {
public:
    // From inside a catch.
    void keep() {
        const std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
        failed_.store(true, std::memory_order_relaxed);
    }
    bool failed() const { return failed_.load(std::memory_order_relaxed); }
    void throwKept() {
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    std::mutex mutex_;
    std::exception_ptr failure_;
    std::atomic<bool> failed_{false};
};

// Starts up to `count` helpers, each running run(its number from 1); fewer when the system gives
// no more threads (its memory or a limit of the process), the others doing their share.
template <class Run> void startHelpers(std::vector<std::thread>& helpers, std::size_t count, const Run& run) {
    helpers.reserve(count);
    for (std::size_t worker = 1; worker <= count; ++worker) {
        try {
            helpers.emplace_back(run, worker);
        } catch (...) {
            break;
        }
    }
}

} // namespace

std::size_t cores() {
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0) return std::size_t(count);
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

std::size_t workerCount(std::size_t parts) {
    return std::max<std::size_t>(1, std::min({cores(), parts, std::size_t(8)}));
}

void forEachPart(std::size_t parts, const std::function<void(std::size_t part, std::size_t worker)>& work) {
    // Long work on the main thread keeps its own window painted while the helpers finish.
    forEachPart(parts, work, LongWork::keepPainting, LongWork::pumpIntervalMs());
}

void forEachPart(std::size_t parts, const std::function<void(std::size_t part, std::size_t worker)>& work,
                 const std::function<void()>& waiting, int intervalMs) {
    if (parts == 0) return;
    const std::size_t workers = workerCount(parts);
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable allDone;
    std::size_t helpersDone = 0;
    FirstFailure failure;
    // Long work on the main thread leaves every part to the helpers: on a busy machine a single
    // part may take longer there than the window may go unpainted.
    const bool callerWaits = waiting && LongWork::cancelFlag() && LongWork::keepsWindowsPainted();
    const auto takeParts = [&](std::size_t worker) {
        for (std::size_t part;
             !failure.failed() && (part = next.fetch_add(1, std::memory_order_relaxed)) < parts;) {
            try {
                work(part, worker);
            } catch (...) {
                failure.keep();
            }
        }
    };
    const auto run = [&](std::size_t number) {
        takeParts(callerWaits ? number - 1 : number);
        const std::lock_guard lock(mutex);
        ++helpersDone;
        allDone.notify_one();
    };
    std::vector<std::thread> helpers;
    startHelpers(helpers, callerWaits ? workers : workers - 1, run);
    if (!callerWaits || helpers.empty()) takeParts(0);
    if (waiting) {
        const auto interval = std::chrono::milliseconds(std::max(1, intervalMs));
        waiting();
        std::unique_lock lock(mutex);
        while (!allDone.wait_for(lock, interval, [&] { return helpersDone == helpers.size(); })) {
            lock.unlock();
            waiting();
            lock.lock();
        }
    }
    for (std::thread& helper : helpers)
        helper.join();
    failure.throwKept();
}

bool makeInOrder(std::size_t parts, std::size_t slots,
                 const std::function<void(std::size_t part, std::size_t slot)>& make,
                 const std::function<bool(std::size_t part, std::size_t slot)>& use,
                 std::size_t mostHelpers) {
    slots = std::max<std::size_t>(slots, 1);
    std::mutex mutex;
    // Helpers wait for a free slot, the calling thread for the part it uses next: each is woken
    // only by what it waits for.
    std::condition_variable slotFreed, partMade;
    std::vector<char> made(parts, 0);
    std::size_t taken = 0; // parts handed to helpers
    std::size_t used = 0;  // parts used
    bool stop = false;
    FirstFailure failure;
    const auto helper = [&](std::size_t) {
        std::unique_lock lock(mutex);
        for (;;) {
            slotFreed.wait(lock, [&] { return stop || taken == parts || taken < used + slots; });
            if (stop || taken == parts) return;
            const std::size_t part = taken++;
            if (taken == parts) slotFreed.notify_all(); // the helpers still waiting have nothing left
            lock.unlock();
            try {
                make(part, part % slots);
            } catch (...) {
                failure.keep();
            }
            lock.lock();
            made[part] = 1;
            partMade.notify_one();
        }
    };
    std::vector<std::thread> helpers;
    startHelpers(helpers, std::min(workerCount(parts), std::max<std::size_t>(mostHelpers, 1)), helper);
    bool all = true;
    for (std::size_t part = 0; part < parts && all; ++part) {
        const std::size_t slot = helpers.empty() ? 0 : part % slots;
        if (helpers.empty()) {
            make(part, slot); // no thread could be had: made here, right before it is used
        } else {
            std::unique_lock lock(mutex);
            // Long work on the main thread keeps its own window painted while it waits.
            while (!partMade.wait_for(lock,
                                      std::chrono::milliseconds(std::max(1, LongWork::pumpIntervalMs())),
                                      [&] { return made[part] != 0; })) {
                lock.unlock();
                LongWork::keepPainting();
                lock.lock();
            }
        }
        try {
            all = !failure.failed() && use(part, slot);
        } catch (...) {
            failure.keep();
            all = false;
        }
        {
            std::lock_guard lock(mutex);
            used = part + 1;
            stop = !all;
            if (stop)
                slotFreed.notify_all();
            else
                slotFreed.notify_one();
        }
        LongWork::keepPainting();
    }
    for (std::thread& thread : helpers)
        thread.join();
    failure.throwKept();
    return all;
}

} // namespace Parallel
