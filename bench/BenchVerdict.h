// The verdict every benchmark gives: a goal reads "met" only when its figures meet it and every
// output compared so far equals its peer's and no run failed; the exit status is 0 only when every
// goal was met and every output agreed. Each benchmark compares its outputs before it prints its
// goals, so that a differing output is known when a goal line is written.
#pragma once

#include <cstdio>

namespace bench {

struct Tally {
    int missed = 0;    // goals missed, or not judged because an output differed or a run failed
    int differing = 0; // outputs unlike their peer's
    int failed = 0;    // runs or checks that failed outright
    // The same two since the present case began (newCase): the goals judged now are its own.
    int caseDiffering = 0;
    int caseFailed = 0;
};

inline Tally& tally() {
    static Tally counts;
    return counts;
}

// An output compared with the peer's (or with what it must be): a differing one is counted, and no
// goal reads "met" after it. Returns `same`.
inline bool sameOutput(bool same) {
    if (!same) ++tally().differing, ++tally().caseDiffering;
    return same;
}

// A run or a check that failed: counted like a differing output. Returns `ok`.
inline bool succeeded(bool ok) {
    if (!ok) ++tally().failed, ++tally().caseFailed;
    return ok;
}

// A benchmark that runs several cases of their own outputs and goals (sets, encodings) starts each
// with this: a goal is then kept from "met" by the outputs of its own case, and the exit status by
// those of every case.
inline void newCase() {
    tally().caseDiffering = tally().caseFailed = 0;
}

// A goal's verdict: whether it holds, and the word its line ends with.
struct GoalVerdict {
    bool holds;
    const char* word;
};

// Figures that meet a goal (`met`) make it hold unless an output differed or a run failed before;
// then its word says so instead of "met". A goal that does not hold is counted as missed.
inline GoalVerdict judge(bool met) {
    const bool differing = tally().caseDiffering > 0, failed = tally().caseFailed > 0;
    if (met && !differing && !failed) return {true, "met"};
    ++tally().missed;
    if (!met) return {false, "MISSED"};
    return {false, differing ? "NOT JUDGED (an output DIFFERS)" : "NOT JUDGED (a run FAILED)"};
}

// The word alone, for lines that print it; the goal is counted all the same.
inline const char* goalWord(bool met) {
    return judge(met).word;
}

// The benchmark's last line and its exit status: 0 only when `ok` (what the benchmark checked on
// its own: alerts, items found) and no goal was missed, no output differed and no run failed.
inline int verdictExit(bool ok = true) {
    const Tally& t = tally();
    if (!ok && t.failed == 0) succeeded(false);
    const bool all = ok && t.missed == 0 && t.differing == 0 && t.failed == 0;
    if (all)
        std::printf("verdict: every goal met, every output as it must be\n");
    else
        std::printf("verdict: %d goals MISSED or not judged, %d outputs DIFFER, %d checks or runs FAILED\n",
                    t.missed, t.differing, t.failed);
    std::fflush(stdout);
    return all ? 0 : 1;
}

} // namespace bench
