// Side-by-side runs for the benchmarks: ours and the peer take turns, the median of each is
// compared, and the machine's load is printed with the figures.
#pragma once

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
    std::vector<double> ours;
    std::vector<double> peer;
};

// `runs` turns of ours() then peer(); each returns its seconds, or a negative number on failure.
template <class Ours, class Peer> Paired alternate(int runs, Ours&& ours, Peer&& peer) {
    Paired p;
    for (int i = 0; i < runs; ++i) {
        p.ours.push_back(ours());
        p.peer.push_back(peer());
    }
    return p;
}

inline QByteArray listed(const std::vector<double>& runs) {
    QByteArray text;
    for (const double s : runs)
        text += QByteArray::number(s, 'f', s < 0.01 ? 5 : 3) + ' ';
    return text.trimmed();
}

// The runs, the medians, their ratio and whether the goal (ours at most `goal` times the peer's
// median) is met; false when a run failed or the goal is missed.
inline bool printPaired(const char* what, const Paired& p, double goal) {
    const bool failed = std::any_of(p.ours.begin(), p.ours.end(), [](double s) { return s < 0; }) ||
                        std::any_of(p.peer.begin(), p.peer.end(), [](double s) { return s < 0; });
    const double ours = median(p.ours), peer = median(p.peer);
    std::printf("%s\n  ours %s s (median %.5f)\n  peer %s s (median %.5f)\n", what,
                listed(p.ours).constData(), ours, listed(p.peer).constData(), peer);
    if (goal <= 0) { // a figure to compare with, not a goal
        std::printf("  ratio %.3f%s\n", peer > 0 ? ours / peer : 0.0, failed ? "; FAILED RUN" : "");
        return !failed;
    }
    const bool met = !failed && peer > 0 && ours <= goal * peer;
    std::printf("  ratio %.3f; goal: at most %.2fx the peer: %s\n", peer > 0 ? ours / peer : 0.0, goal,
                failed ? "FAILED RUN"
                : met  ? "met"
                       : "MISSED");
    return met;
}

} // namespace bench
