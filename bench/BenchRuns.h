// Side-by-side runs for the benchmarks: ours and the peer take turns, the median of each is
// compared, and the machine's load is printed with the figures.
#pragma once

#include "BenchCorpus.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The load average as /proc/loadavg gives it (1, 5 and 15 minutes).
inline QByteArray loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return "unknown";
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() >= 3 ? fields[0] + ' ' + fields[1] + ' ' + fields[2] : QByteArray("unknown");
}

inline void printLoad(const char* when) {
    std::printf("load average %s: %s\n", when, loadAverage().constData());
}

// Runs of ours and of the peer, taken in turn.
struct Paired {
    std::vector<Timing> ours;
    std::vector<Timing> peer;
};

// `runs` turns of ours() then peer(); each returns its Timing (or plain seconds), negative seconds on
// failure.
template <class Ours, class Peer> Paired alternate(int runs, Ours&& ours, Peer&& peer) {
    Paired p;
    for (int i = 0; i < runs; ++i) {
        p.ours.push_back(Timing(ours()));
        p.peer.push_back(Timing(peer()));
    }
    return p;
}

inline QByteArray listed(const std::vector<Timing>& runs) {
    QByteArray text;
    for (const Timing& t : runs)
        text += QByteArray::number(t.wall, 'f', t.wall < 0.01 ? 5 : 3) + ' ';
    return text.trimmed();
}

// The medians of the wall and of the processor seconds (the latter negative when not measured).
inline Timing medianTiming(const std::vector<Timing>& runs) {
    std::vector<double> wall, cpu;
    bool cpuKnown = !runs.empty();
    for (const Timing& t : runs) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
        cpuKnown &= t.cpu >= 0;
    }
    return {median(wall), cpuKnown ? median(cpu) : -1};
}

// Which clocks a goal is judged on: both (the usual), or the wall clock alone (judgeWallGoal).
enum class Clocks { Both, Wall };

// The runs, the medians, their ratios and whether the goal (ours at most `goal` times the peer's
// median, on the wall clock and in processor time, or on the wall clock alone) is met; false when
// a run failed or the goal is missed.
inline bool printPaired(const char* what, const Paired& p, double goal, Clocks judged = Clocks::Both) {
    const bool failed =
        std::any_of(p.ours.begin(), p.ours.end(), [](const Timing& t) { return t.wall < 0; }) ||
        std::any_of(p.peer.begin(), p.peer.end(), [](const Timing& t) { return t.wall < 0; });
    const Timing ours = medianTiming(p.ours), peer = medianTiming(p.peer);
    std::printf("%s\n  ours %s s (median %s)\n  peer %s s (median %s)\n  %s%s\n", what,
                listed(p.ours).constData(), clocks(ours).constData(), listed(p.peer).constData(),
                clocks(peer).constData(), ratioText(ratios(ours, peer)).constData(),
                failed ? "; FAILED RUN" : "");
    succeeded(!failed);
    if (goal <= 0) return !failed; // a figure to compare with, not a goal
    return judged == Clocks::Wall ? judgeWallGoal(ratios(ours, peer), goal)
                                  : judgeGoal(ratios(ours, peer), goal);
}

} // namespace bench
