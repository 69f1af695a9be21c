// Runs of an edit benchmark in child processes: each child opens the file as the program does at
// launch, into a real document window with the default preferences, and times what the user does
// next from that fresh state; the parent alternates children with the command-line peer and prints
// medians, ratios, goals and the load.
#pragma once

#include "BenchAlerts.h"
#include "BenchCorpus.h"
#include "BenchRuns.h"
#include "BenchSupport.h"

#include "app/ui/App.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/ResourcesFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

using Figures = QMap<QString, double>;

// One figure of a child for the parent: "name=value" on its own line.
inline void report(const char* name, double value) {
    std::printf("%s=%.6f\n", name, value);
    std::fflush(stdout);
}

// Runs this program again with the arguments and gathers its figures; empty when it failed.
inline Figures runChild(const QStringList& arguments) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {};
    Figures figures;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) figures.insert(QString::fromUtf8(line.left(eq)), line.mid(eq + 1).toDouble());
    }
    return figures;
}

// Wall and processor seconds of one command-line run with stdin and stdout as given (empty: none);
// negative seconds when it failed.
inline Timing programSeconds(const QString& program, const QStringList& arguments, const QString& in = {},
                             const QString& out = {}) {
    QProcess p;
    if (!in.isEmpty()) p.setStandardInputFile(in);
    p.setStandardOutputFile(out.isEmpty() ? QProcess::nullDevice() : out);
    bool ok = false;
    const Timing t = timed([&] {
        p.start(program, arguments);
        ok = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    });
    return ok ? t : Timing(-1.0);
}

// A phase of a child as the parent got it: `name` (wall) and name_cpu (processor seconds).
inline Timing phase(const Figures& figures, const char* name) {
    return {figures.value(QString::fromLatin1(name)),
            figures.value(QString::fromLatin1(name) + QStringLiteral("_cpu"), -1.0)};
}

// The alerts of a child, printed to stderr and dismissed as the user would (the checkup's notice at
// opening, when the text holds characters it lists).
class DismissingSink : public Other::AlertSink {
public:
    Other::AlertButton showAlert(const Other::AlertRequest& request) override {
        std::fprintf(stderr, "alert: %s\n", qPrintable(request.message));
        return request.cancelCaption.isEmpty() ? Other::AlertButton::Action : Other::AlertButton::Cancel;
    }
};

// The child's side: a private HOME, the program's launch with the file, and the window once it
// shows the text. Null when the text did not arrive within ten minutes.
class FreshWindow {
public:
    FreshWindow() {
        qputenv("HOME", QFile::encodeName(home_.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.path() + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_.path() + QStringLiteral("/share")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home_.path() + QStringLiteral("/cache")));
        Bundle::setResourcesFolder(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Resources")));
    }

    // The opening may compose the text: its length is the window's own.
    Window1* open(const QString& file) {
        App::startUp({file});
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 600000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            Window1* window = App::w;
            if (window && window->myTextView->model()->length() > 0) {
                // Painted and idle: what the opening left to do is done before anything is timed,
                // the rows of every line measured too, whose threads would otherwise add their
                // processor time to what is timed next.
                while (window->myTextView->isMeasuringRows() && timer.elapsed() < 600000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                for (int i = 0; i < 20; ++i)
                    QCoreApplication::processEvents();
                return window;
            }
        }
        return nullptr;
    }

private:
    QTemporaryDir home_;
};

// Wall and processor seconds of f() and of the events it left, until the window is idle again.
template <class F> Timing secondsUntilIdle(F&& f) {
    return timed([&] {
        f();
        QCoreApplication::processEvents();
    });
}

// The present resident size and the peak since the last resetPeak(), in MiB.
inline double residentMiB();
inline double peakMiB();

// A timed phase of a child: its wall seconds until idle as `name`, its processor seconds as
// name_cpu and its peak memory as name_peak_mib.
template <class F> void timePhase(const char* name, F&& f) {
    resetPeak();
    const Timing t = secondsUntilIdle(f);
    report(name, t.wall);
    const QByteArray cpu = QByteArray(name) + QByteArray("_cpu");
    const QByteArray peak = QByteArray(name) + QByteArray("_peak_mib");
    report(cpu.constData(), t.cpu);
    report(peak.constData(), peakMiB());
}

inline double residentMiB() {
    return double(statusKiB("VmRSS:")) / 1024;
}
inline double peakMiB() {
    return double(statusKiB("VmHWM:")) / 1024;
}

// The medians of ours and of the peer, wall and processor seconds, their ratios and the goal (on
// both clocks; none when goal <= 0); false when the goal is missed.
inline bool printMedianRatio(const char* what, const std::vector<Timing>& ours,
                             const std::vector<Timing>& peer, double goal) {
    const Timing a = medianTiming(ours), b = medianTiming(peer);
    std::printf("%s (median of %zu)\n  ours %s; peer %s; %s\n", what, ours.size(), clocks(a).constData(),
                clocks(b).constData(), ratioText(ratios(a, b)).constData());
    return goal <= 0 || judgeGoal(ratios(a, b), goal);
}

// The memory goal: the peak of the command and of its undo and redo (medians, MiB) against the
// document at rest.
inline bool printMemory(const char* command, const std::vector<double>& rest,
                        const std::vector<double>& commandPeak, const std::vector<double>& undoPeak) {
    const double restMiB = median(rest);
    const double peak = std::max(median(commandPeak), median(undoPeak));
    std::printf("memory: document at rest %.0f MiB, peak during %s %.0f MiB, during undo/redo %.0f MiB"
                " (ratio %.2f)\n",
                restMiB, command, median(commandPeak), median(undoPeak), restMiB > 0 ? peak / restMiB : 0.0);
    const GoalVerdict verdict = judge(peak <= 2 * restMiB);
    std::printf("  goal: peak at most 2.0x the document at rest: %s\n", verdict.word);
    return verdict.holds;
}

inline void printRuns(const char* what, const std::vector<Timing>& values) {
    std::printf("  %s:", what);
    for (const Timing& v : values)
        std::printf(" %.3f", v.wall);
    std::printf("\n");
}

} // namespace bench
