// Work split into independent parts, done on all cores.
#include "text/ParallelParts.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace Parallel {

std::size_t workerCount(std::size_t parts) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::max<std::size_t>(1, std::min({cores, parts, std::size_t(8)}));
}

void forEachPart(std::size_t parts, const std::function<void(std::size_t part, std::size_t worker)>& work) {
    if (parts == 0) return;
    const std::size_t workers = workerCount(parts);
    std::atomic<std::size_t> next{0};
    const auto run = [&](std::size_t worker) {
        for (std::size_t part; (part = next.fetch_add(1, std::memory_order_relaxed)) < parts;)
            work(part, worker);
    };
    std::vector<std::thread> helpers;
    helpers.reserve(workers - 1);
    for (std::size_t worker = 1; worker < workers; ++worker)
        helpers.emplace_back(run, worker);
    run(0);
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace Parallel
