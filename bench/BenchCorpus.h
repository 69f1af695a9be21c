// The benchmark text: a large Japanese/English mix made deterministically in memory.
#pragma once

#include "BenchVerdict.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <sys/resource.h>

namespace bench {

// About `bytes` of UTF-8 worth of lines mixing kana, kanji, full-width letters, ideographic
// spaces, trailing blanks, some CJK compatibility ideographs and combining marks, and English
// words separated from Japanese by blanks. The same seed gives the same text.
inline QString japaneseEnglishText(qsizetype bytes, quint32 seed = 12345) {
    static const char16_t* const pieces[] = {
        u"これは日本語の文章です。", u"カタカナとひらがな", u"漢字仮名交じり文", u"ＡＢＣ１２３",
        u"\u3000全角空白", u"テスト Test", u"東京 Tokyo", u"の text と", u"\uF900\uFA10互換漢字",
        u"e\u0301\u0301 cafe\u0301", u"が\u3099", u"English words here. ", u"数字 2024 年",
        u"（括弧） 「鉤括弧」", u"   ", u"ｶﾀｶﾅ", u"Lorem ipsum dolor sit amet, ",
    };
    constexpr int count = int(sizeof(pieces) / sizeof(pieces[0]));
    QString out;
    out.reserve(bytes / 2);
    quint32 state = seed;
    qsizetype utf8 = 0;
    while (utf8 < bytes) {
        state = state * 1664525u + 1013904223u;
        const QString piece = QString::fromUtf16(pieces[(state >> 16) % count]);
        out += piece;
        utf8 += piece.toUtf8().size();
        if (((state >> 8) & 15) == 0) {
            out += (state & 1) ? QStringLiteral("  \n") : QStringLiteral("\n");
            utf8 += 3;
        }
    }
    return out;
}

// Pure ASCII text of about `bytes` bytes.
inline QString asciiText(qsizetype bytes) {
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789.\n");
    QString out;
    out.reserve(bytes);
    while (out.size() < bytes)
        out += line;
    return out;
}

// Processor seconds used so far by this process's threads and by the child processes it has
// waited for: the program works on all cores, its peers on one, so every goal shows both clocks.
inline double processorSeconds() {
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    const auto sum = [](const rusage& u) {
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    return sum(self) + sum(children);
}

// Wall and processor seconds of one run; cpu is negative when it was not measured. It reads as its
// wall seconds where a plain number is wanted.
struct Timing {
    double wall = 0;
    double cpu = -1;
    Timing() = default;
    Timing(double wallSeconds, double cpuSeconds = -1) : wall(wallSeconds), cpu(cpuSeconds) {}
    operator double() const { return wall; }
    Timing& add(const Timing& other) {
        wall += other.wall;
        cpu = cpu < 0 || other.cpu < 0 ? -1 : cpu + other.cpu;
        return *this;
    }
};

// Wall and processor seconds taken by f() (its waited-for child processes included).
template <class F> Timing timed(F&& f) {
    const double cpuStart = processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    f();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {wall, processorSeconds() - cpuStart};
}

// Seconds taken by f().
template <class F> double seconds(F&& f) {
    return timed(f).wall;
}

// The fastest of `runs` runs of f(), with the processor time of that run.
template <class F> Timing best(F&& f, int runs = 3) {
    Timing fastest(1e30, -1);
    for (int i = 0; i < runs; ++i) {
        const Timing t = timed(f);
        if (t.wall < fastest.wall) fastest = t;
    }
    return fastest;
}

// Writes a whole file; false when it cannot.
inline bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file of one line of `bytes` random digits (the same in every run) and one of the same digits in
// lines of 80 characters: a long line against the same text in short ones. False when they cannot
// be written.
inline bool writeLongLineFiles(qsizetype bytes, const QString& longPath, const QString& linesPath) {
    QByteArray digits(bytes, Qt::Uninitialized);
    quint64 state = 88172645463325252ull;
    for (char& c : digits) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        c = char('0' + state % 10);
    }
    QByteArray lines;
    lines.reserve(bytes + bytes / 80 + 1);
    for (qsizetype i = 0; i < bytes; i += 80) {
        lines.append(digits.constData() + i, std::min<qsizetype>(80, bytes - i));
        lines += '\n';
    }
    lines.chop(1);
    return writeAll(longPath, digits) && writeAll(linesPath, lines);
}

// "wall 1.234 s, processor 2.345 s" (processor left out when it was not measured).
inline QByteArray clocks(const Timing& t) {
    QByteArray text = "wall " + QByteArray::number(t.wall, 'f', t.wall < 0.01 ? 5 : 3) + " s";
    if (t.cpu >= 0) text += ", processor " + QByteArray::number(t.cpu, 'f', t.cpu < 0.01 ? 5 : 3) + " s";
    return text;
}

// The ratios of ours to the baseline on the wall clock and in processor time; a ratio is negative
// when a side lacks that figure.
struct Ratios {
    double wall = -1;
    double cpu = -1;
};

inline Ratios ratios(const Timing& ours, const Timing& baseline) {
    return {baseline.wall > 0 && ours.wall >= 0 ? ours.wall / baseline.wall : -1,
            baseline.cpu > 0 && ours.cpu >= 0 ? ours.cpu / baseline.cpu : -1};
}

// "ratio 0.312 (processor 0.441)", the processor part left out when it was not measured.
inline QByteArray ratioText(const Ratios& r) {
    QByteArray text = "ratio " + QByteArray::number(r.wall, 'f', 3);
    if (r.cpu >= 0) text += " (processor " + QByteArray::number(r.cpu, 'f', 3) + ')';
    return text;
}

inline void printRatio(const char* what, const Timing& ours, const Timing& baseline) {
    std::printf("%-48s ours %s; baseline %s; %s\n", what, clocks(ours).constData(),
                clocks(baseline).constData(), ratioText(ratios(ours, baseline)).constData());
}

// The goal line: ours at most `goal` times the baseline on the wall clock and in processor time
// alike. The wall clock of a busy machine holds the time other work took, and the processor time
// holds what the program did on cores beside the one a command-line peer uses: only both together
// tell that the program is faster. A ratio that cannot be taken misses the goal, and so does one
// taken on a run whose output differs from the peer's (see BenchVerdict.h).
inline bool judgeGoal(const Ratios& r, double goal) {
    const bool wallMet = r.wall >= 0 && r.wall <= goal, cpuMet = r.cpu >= 0 && r.cpu <= goal;
    const auto part = [](double ratio, bool met) {
        return ratio < 0 ? QByteArray("not measured")
                         : QByteArray::number(ratio, 'f', 3) + (met ? " within" : " over");
    };
    const GoalVerdict verdict = judge(wallMet && cpuMet);
    std::printf(
        "  goal: at most %.2fx the peer on the wall clock and in processor time: %s (wall %s, processor "
        "%s)\n",
        goal, verdict.word, part(r.wall, wallMet).constData(), part(r.cpu, cpuMet).constData());
    return verdict.holds;
}

// The goal line of a command whose end is the disk's, not the processor's: ours at most `goal` times
// the baseline from the command to its result safe, on the wall clock alone (the processor ratio is
// printed as a figure). A save or a read waits on the disk as much as it computes; the same bytes
// written or read by either side cost the same waits, so the wall clock is what tells them apart.
inline bool judgeWallGoal(const Ratios& r, double goal) {
    const bool met = r.wall >= 0 && r.wall <= goal;
    const GoalVerdict verdict = judge(met);
    const QByteArray wall = r.wall < 0 ? QByteArray("not measured")
                                       : QByteArray::number(r.wall, 'f', 3) + (met ? " within" : " over");
    const QByteArray cpu = r.cpu < 0 ? QByteArray("not measured") : QByteArray::number(r.cpu, 'f', 3);
    std::printf("  goal: at most %.2fx the peer on the wall clock: %s (wall %s, processor %s, a figure)\n",
                goal, verdict.word, wall.constData(), cpu.constData());
    return verdict.holds;
}

// Whether `ours` took at most `goal` times the baseline's time, on both clocks; false when missed.
inline bool printGoal(const Timing& ours, const Timing& baseline, double goal) {
    return judgeGoal(ratios(ours, baseline), goal);
}

// A benchmark, or a part of one, that cannot run here: "SKIPPED: what (why)", a line that
// bench/run.sh gathers and names at the end.
inline void printSkipped(const char* what, const char* why) {
    std::printf("SKIPPED: %s (%s)\n", what, why);
    std::fflush(stdout);
}

} // namespace bench
