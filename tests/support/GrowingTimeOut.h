// Tests of a time-out that must also let a child process answer before it.
#pragma once

#include <functional>

namespace tovtest {

// Perl's start alone can take seconds on a busy machine: runs `attempt` with a time-out of two
// seconds, then with twice as long each time it returns false (the child had not answered in
// time), up to a time-out of over two minutes, which only a fault reaches. Whether an attempt
// returned true.
inline bool withGrowingTimeOut(const std::function<bool(int timeoutMs)>& attempt) {
    for (int timeoutMs = 2000; timeoutMs <= 128000; timeoutMs *= 2)
        if (attempt(timeoutMs)) return true;
    return false;
}

} // namespace tovtest
