// Work split into independent parts, done on all cores.
#include "text/ParallelParts.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Parallel {

std::size_t workerCount(std::size_t parts) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::max<std::size_t>(1, std::min({cores, parts, std::size_t(8)}));
}

void forEachPart(std::size_t parts, const std::function<void(std::size_t part, std::size_t worker)>& work) {
    forEachPart(parts, work, {}, 0);
}

void forEachPart(std::size_t parts, const std::function<void(std::size_t part, std::size_t worker)>& work,
                 const std::function<void()>& waiting, int intervalMs) {
    if (parts == 0) return;
    const std::size_t workers = workerCount(parts);
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable allDone;
    std::size_t helpersDone = 0;
    const auto run = [&](std::size_t worker) {
        for (std::size_t part; (part = next.fetch_add(1, std::memory_order_relaxed)) < parts;)
            work(part, worker);
        if (worker == 0) return;
        const std::lock_guard lock(mutex);
        ++helpersDone;
        allDone.notify_one();
    };
    std::vector<std::thread> helpers;
    helpers.reserve(workers - 1);
    for (std::size_t worker = 1; worker < workers; ++worker)
        helpers.emplace_back(run, worker);
    run(0);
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
}

bool makeInOrder(std::size_t parts, std::size_t slots,
                 const std::function<void(std::size_t part, std::size_t slot)>& make,
                 const std::function<bool(std::size_t part, std::size_t slot)>& use) {
    slots = std::max<std::size_t>(slots, 1);
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<char> made(parts, 0);
    std::size_t taken = 0; // parts handed to helpers
    std::size_t used = 0;  // parts used
    bool stop = false;
    const auto helper = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || taken == parts || taken < used + slots; });
            if (stop || taken == parts) return;
            const std::size_t part = taken++;
            lock.unlock();
            make(part, part % slots);
            lock.lock();
            made[part] = 1;
            changed.notify_all();
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t count = workerCount(parts);
    helpers.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        helpers.emplace_back(helper);
    bool all = true;
    for (std::size_t part = 0; part < parts && all; ++part) {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return made[part] != 0; });
        }
        all = use(part, part % slots);
        std::lock_guard lock(mutex);
        used = part + 1;
        stop = !all;
        changed.notify_all();
    }
    for (std::thread& thread : helpers)
        thread.join();
    return all;
}

} // namespace Parallel
