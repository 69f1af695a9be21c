// Parts made on all cores and used in order on the calling thread.
#include "text/ParallelParts.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sched.h>
#endif

#include <atomic>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

// Every part is made once and used once, in order, on the calling thread, from the slot it was
// made in; never more than `slots` parts are made and not yet used.
TEST(ParallelParts, MakeInOrderUsesEveryPartInOrder) {
    const struct {
        std::size_t parts, slots;
    } cases[] = {{0, 4}, {1, 1}, {3, 8}, {100, 1}, {100, 3}, {1000, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parts << " parts, " << c.slots << " slots");
        std::vector<std::atomic<int>> madeTimes(c.parts);
        std::vector<std::size_t> slotValue(c.slots, std::size_t(-1));
        std::vector<std::size_t> usedOrder;
        std::mutex mutex;
        std::size_t made = 0, used = 0, mostAhead = 0;
        const std::thread::id caller = std::this_thread::get_id();
        bool onCaller = true;
        const bool all = Parallel::makeInOrder(
            c.parts, c.slots,
            [&](std::size_t part, std::size_t slot) {
                ++madeTimes[part];
                slotValue[slot] = part;
                std::lock_guard lock(mutex);
                ++made;
                mostAhead = std::max(mostAhead, made - used);
            },
            [&](std::size_t part, std::size_t slot) {
                onCaller = onCaller && std::this_thread::get_id() == caller;
                EXPECT_EQ(slotValue[slot], part);
                usedOrder.push_back(part);
                std::lock_guard lock(mutex);
                ++used;
                return true;
            });
        EXPECT_TRUE(all);
        EXPECT_TRUE(onCaller);
        ASSERT_EQ(usedOrder.size(), c.parts);
        for (std::size_t i = 0; i < c.parts; ++i) {
            EXPECT_EQ(usedOrder[i], i);
            EXPECT_EQ(madeTimes[i].load(), 1);
        }
        EXPECT_LE(mostAhead, c.slots);
    }
}

// A use that says stop ends the handing over there: no later part is used.
TEST(ParallelParts, MakeInOrderStopsWhereAUseSaysSo) {
    std::vector<std::size_t> usedOrder;
    std::atomic<std::size_t> made{0};
    const bool all = Parallel::makeInOrder(
        500, 4, [&](std::size_t, std::size_t) { ++made; },
        [&](std::size_t part, std::size_t) {
            usedOrder.push_back(part);
            return part != 10;
        });
    EXPECT_FALSE(all);
    EXPECT_EQ(usedOrder.size(), 11u);
    EXPECT_LE(made.load(), 11u + 4u);
}

// Memory that runs out in a part, on any thread, reaches the caller once every helper has stopped;
// a part that fails in makeInOrder is never used, nor any after it.
TEST(ParallelParts, APartThatThrowsReachesTheCaller) {
    for (const std::size_t failing : {std::size_t(0), std::size_t(7), std::size_t(99)}) {
        SCOPED_TRACE(failing);
        std::atomic<std::size_t> running{0};
        bool thrown = false;
        try {
            Parallel::forEachPart(100, [&](std::size_t part, std::size_t) {
                ++running;
                if (part == failing) {
                    --running;
                    throw std::bad_alloc();
                }
                --running;
            });
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        EXPECT_TRUE(thrown);
        EXPECT_EQ(running.load(), 0u); // every helper had stopped
    }

    for (const bool inMake : {true, false}) {
        SCOPED_TRACE(inMake ? "make" : "use");
        std::vector<std::size_t> usedOrder;
        bool thrown = false;
        try {
            Parallel::makeInOrder(
                200, 4,
                [&](std::size_t part, std::size_t) {
                    if (inMake && part == 20) throw std::bad_alloc();
                },
                [&](std::size_t part, std::size_t) {
                    if (!inMake && part == 20) throw std::bad_alloc();
                    usedOrder.push_back(part);
                    return true;
                });
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        EXPECT_TRUE(thrown);
        EXPECT_LE(usedOrder.size(), 20u);
        for (std::size_t i = 0; i < usedOrder.size(); ++i)
            EXPECT_EQ(usedOrder[i], i);
    }
}

} // namespace

#if defined(__linux__)
// Held to fewer cores (taskset, a container), the work takes as many threads as it may run on,
// not as many as the machine has: more would only take turns with the program's own thread.
TEST(ParallelParts, ThreadsFollowTheCoresTheProcessMayRunOn) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE && allowed.size() < 2; ++cpu)
        if (CPU_ISSET(cpu, &before)) allowed.push_back(cpu);
    for (std::size_t held = 1; held <= allowed.size(); ++held) {
        SCOPED_TRACE(held);
        cpu_set_t set;
        CPU_ZERO(&set);
        for (std::size_t k = 0; k < held; ++k)
            CPU_SET(allowed[k], &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        const std::size_t cores = Parallel::cores();
        const std::size_t workers = Parallel::workerCount(100);
        std::atomic<std::size_t> highestWorker{0};
        Parallel::forEachPart(64, [&](std::size_t, std::size_t worker) {
            std::size_t seen = highestWorker.load();
            while (worker > seen && !highestWorker.compare_exchange_weak(seen, worker)) {
            }
        });
        ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
        EXPECT_EQ(cores, held);
        EXPECT_EQ(workers, held);
        EXPECT_LT(highestWorker.load(), held);
    }
}
#endif
