// Launch with a 100 MiB Japanese file on the command line until the text is painted and the
// program is idle, and its peak memory: Tovarel beside Kate, the same files, method and desktop.
//
// Each run starts the editor with a fresh HOME and XDG folders (the cache folder is kept per editor
// and warmed by one unmeasured launch), then samples the processor time of the process tree every
// few milliseconds, as /proc/<pid>/stat gives it for each process of the tree (its threads, those
// that have ended included, and the children it has waited for). Once a visible window of the
// process is titled with the file's name, the time is the first sample (not before that window
// could have appeared) that begins kQuietMs in which the tree used at most kIdleShare of one core:
// a blinking caret does not count as work; the tree's processor time at that sample is its
// processor time until painted and idle. Peak memory is the larger of the main process's VmHWM and
// the largest sampled sum of the resident sizes of the whole tree. The CP932 file has no encoding
// attribute, so Tovarel runs its detection; Kate does not detect CP932 (it shows the file as
// ISO-8859-15), so it is told the encoding with --encoding. Tovarel runs twice: with its defaults,
// which lay out every line in the background after the text is shown, and as "Tovarel-speed" with
// Prioritize Speed on, which does not. An alert a program shows beside the file's window (Tovarel's
// notice of characters the checkup lists) is answered with Escape as soon as it shows, as a user
// who wants to read the text does, and the time runs on until the program is idle after the answer.
//
// Every editor is measured twice: with all the cores of the machine, then held to two of them (the
// first two this benchmark may use, as `taskset -c 0,1` would), where a busy or small machine leaves
// an editor no more. The goals against Kate: with all cores, painted and idle at most 0.5x on the
// wall clock and 1.0x in processor time, the window shown at most 0.5x, the peak memory at most
// 0.8x; on two cores, painted and idle at most 0.5x on the wall clock.
//
// Options: --mib N (100), --runs N (3), --corpus FOLDER (where the generated files are kept;
// launch-corpus beside this program by default), --screenshots FOLDER, --logs FOLDER (keep each
// launch's output), --only tovarel|kate, --verbose (processor timeline on standard error).
#include "BenchCorpus.h"
#include "LaunchDesktop.h"
#include "LaunchProbe.h"

#include "app/ui/AppLinks.h"
#include "shared/ResourcesFolder.h"
#include "shared/forPlefs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include <sched.h>

namespace {

constexpr double kQuietMs = 300;
constexpr double kIdleShare = 0.05;
constexpr qint64 kTimeoutMs = 180000;

struct Options {
    int mib = 100;
    int runs = 3;
    QString corpus, screenshots, logs, only;
    bool verbose = false;
};

struct Editor {
    QString name, program;
    QStringList options;
    QStringList cp932Options;     // what the editor needs to read the CP932 file as CP932
    bool prioritizeSpeed = false; // Tovarel's preference that skips laying out every line
};

struct Sample {
    QString label, path;
    bool cp932;
};

struct Run {
    QString error;
    int alerts = 0;                     // alerts answered (Escape, as a user who wants the text does)
    double seconds = 0, cpuSeconds = 0; // wall time, and processor time of the tree, until idle
    double shownSeconds = 0, shownCpuSeconds = 0; // the same until the file's window was seen
    double mainPeakMiB = 0, treePeakMiB = 0;
    double peakMiB() const { return std::max(mainPeakMiB, treePeakMiB); }
};

// The UTF-8 file, its CP932 conversion by iconv (CRLF; characters CP932 lacks dropped) and a small
// warm-up file; made once per corpus folder, each under a temporary name until it is complete.
bool makeCorpus(const QString& folder, int mib, QList<Sample>* samples, QString* warmUp) {
    const QString utf8 = QDir(folder).filePath(QStringLiteral("launch-ja-utf8-%1MiB.txt").arg(mib));
    const QString cp932 = QDir(folder).filePath(QStringLiteral("launch-ja-cp932-%1MiB.txt").arg(mib));
    *warmUp = QDir(folder).filePath(QStringLiteral("launch-warm-up.txt"));
    if (!QFileInfo::exists(utf8) || !QFileInfo::exists(cp932) || !QFileInfo::exists(*warmUp)) {
        std::printf("generating %d MiB of Japanese text...\n", mib);
        std::fflush(stdout);
        QString text = bench::japaneseEnglishText(qsizetype(mib) * 1024 * 1024);
        const QByteArray bytes = text.toUtf8();
        const QString crlf = QDir(folder).filePath(QStringLiteral("crlf.tmp"));
        const QString part = QStringLiteral(".part");
        for (const QString& file : {utf8, cp932, *warmUp})
            QFile::remove(file);
        if (!bench::writeAll(utf8 + part, bytes) ||
            !bench::writeAll(*warmUp + part, bytes.left(bytes.indexOf('\n', 64 * 1024) + 1)) ||
            !bench::writeAll(crlf, text.replace(u'\n', QStringLiteral("\r\n")).toUtf8()))
            return false;
        text.clear();
        QProcess iconv;
        iconv.setStandardErrorFile(QProcess::nullDevice());
        iconv.start(QStringLiteral("iconv"),
                    {QStringLiteral("-c"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                     QStringLiteral("-t"), QStringLiteral("CP932"), QStringLiteral("-o"), cp932 + part,
                     crlf});
        // With -c, iconv's status is 1 when it dropped characters: the size tells success.
        const bool converted = iconv.waitForFinished(-1) && iconv.exitStatus() == QProcess::NormalExit &&
                               iconv.exitCode() <= 1 && QFileInfo(cp932 + part).size() > bytes.size() / 3;
        QFile::remove(crlf);
        if (!converted) return false;
        for (const QString& file : {utf8, cp932, *warmUp})
            if (!QFile::rename(file + part, file)) return false;
    }
    samples->append({QStringLiteral("UTF-8"), utf8, false});
    samples->append({QStringLiteral("CP932"), cp932, true});
    return true;
}

// The visible windows of pid, those titled with the file's name when it is given.
QList<QByteArray> visibleWindows(pid_t pid, const QString& fileName, const QProcessEnvironment& env) {
    QString pattern = fileName;
    pattern.replace(QLatin1Char('.'), QStringLiteral("[.]"));
    if (fileName.isEmpty()) pattern = QStringLiteral(".*");
    QList<QByteArray> ids =
        bench::toolOutput(QStringLiteral("xdotool"),
                          {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), pattern},
                          env)
            .trimmed()
            .split('\n');
    ids.removeAll(QByteArray());
    return ids;
}

// True when a visible window of pid is titled with the file's name.
bool fileWindowShown(pid_t pid, const QString& fileName, const QProcessEnvironment& env) {
    return !visibleWindows(pid, fileName, env).isEmpty();
}

// An alert the program shows on opening (a window of its own beside the file's): answered with
// Escape, its Cancel, as a user who wants to read the text does. True when there was one.
bool answerAlert(pid_t pid, const QString& fileName, const QProcessEnvironment& env) {
    const QList<QByteArray> files = visibleWindows(pid, fileName, env);
    for (const QByteArray& id : visibleWindows(pid, QString(), env)) {
        if (files.contains(id)) continue;
        bench::toolOutput(
            QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::fromLatin1(id)}, env);
        bench::toolOutput(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}, env);
        return true;
    }
    return false;
}

// The cores an editor may run on; all of the machine's when empty.
using Cores = QList<int>;

class Launch {
public:
    Launch(const QString& program, const QStringList& arguments, const QString& file,
           const QProcessEnvironment& env, const Options& options, const Cores& cores)
        : program_(program), arguments_(arguments), file_(file), env_(env), options_(options), cores_(cores) {
    }

    Run measure(const QString& screenshot, const QString& logFile) {
        Run run;
        QProcess program;
        program.setProcessEnvironment(env_);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setStandardOutputFile(logFile);
        if (!cores_.isEmpty()) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (const int core : cores_)
                CPU_SET(core, &set);
            // In the started process before it runs the editor, as taskset does; what the editor
            // starts inherits it.
            program.setChildProcessModifier([set] { ::sched_setaffinity(0, sizeof set, &set); });
        }
        clock_.start();
        program.start(program_, arguments_ + QStringList{file_});
        if (!program.waitForStarted(10000)) {
            run.error = QStringLiteral("did not start");
            return run;
        }
        pid_ = pid_t(program.processId());
        bench::remember(pid_);
        if (options_.verbose)
            std::fprintf(stderr, "run %s %s\n", qPrintable(QFileInfo(program_).fileName()),
                         qPrintable(file_));
        tree_ = {pid_};
        treeCpuMs_ = 0;
        const QString fileName = QFileInfo(file_).fileName();
        // (time, processor milliseconds used so far) of every sample; the idle moment is looked for
        // among them.
        std::vector<std::pair<double, double>> samples{{0.0, 0.0}};
        size_t candidate = 0, after = 0;
        bool windowSeen = false;
        double lastMissedCheck = 0, nextTreeScan = 0, nextWindowCheck = 0, nextAlertCheck = 0;
        for (;;) {
            const double now = ms();
            if (!bench::proc::alive(pid_)) {
                run.error = QStringLiteral("exited before it was idle");
                break;
            }
            if (now >= nextTreeScan) {
                for (const pid_t child : bench::proc::descendants(pid_))
                    tree_.insert(child);
                nextTreeScan = now + 50;
            }
            const double cpu = treeCpuMs();
            const double used = cpu - samples.back().second;
            samples.emplace_back(now, cpu);
            if (options_.verbose && used > 0)
                std::fprintf(stderr, "  %8.1f ms  processor %6.2f ms%s\n", now, used,
                             windowSeen ? "  window" : "");
            run.treePeakMiB = std::max(run.treePeakMiB, treeRssMiB());
            if (!windowSeen && now >= nextWindowCheck) {
                const double checkStart = ms();
                windowSeen = fileWindowShown(pid_, fileName, env_);
                if (windowSeen) {
                    run.shownSeconds = ms() / 1000;
                    run.shownCpuSeconds = cpu / 1000;
                }
                // The window appeared after the start of the last check that missed it.
                if (!windowSeen) lastMissedCheck = checkStart;
                nextWindowCheck = ms() + 25;
            }
            // An alert is answered as soon as it shows, as a user would; the time runs on until the
            // program is idle after the answer.
            if (windowSeen && run.alerts < 3 && now >= nextAlertCheck) {
                if (answerAlert(pid_, fileName, env_)) {
                    ++run.alerts;
                    lastMissedCheck = ms();
                    candidate = after = samples.size();
                }
                nextAlertCheck = ms() + 25;
            }
            if (windowSeen && quietFrom(samples, lastMissedCheck, candidate, after)) {
                // Quiet, but an alert that showed since the last look is not the end either.
                if (run.alerts < 3 && answerAlert(pid_, fileName, env_)) {
                    ++run.alerts;
                    lastMissedCheck = ms();
                    candidate = after = samples.size();
                    continue;
                }
                run.seconds = samples[candidate].first / 1000;
                run.cpuSeconds = samples[candidate].second / 1000;
                break;
            }
            if (now > kTimeoutMs) {
                run.error =
                    windowSeen ? QStringLiteral("never idle") : QStringLiteral("no window with the file");
                break;
            }
            QThread::usleep(2000);
        }
        if (options_.verbose && run.error.isEmpty()) {
            // What the program still does once counted idle: blinking carets, late timers.
            const double from = ms(), cpuFrom = treeCpuMs();
            while (ms() - from < 2000)
                QThread::usleep(2000);
            std::fprintf(stderr, "  idle at %.1f ms; %.1f ms of processor time in the 2 s after\n",
                         run.seconds * 1000, treeCpuMs() - cpuFrom);
        }
        run.mainPeakMiB = double(bench::proc::statusKiB(pid_, "VmHWM:")) / 1024;
        if (!screenshot.isEmpty())
            bench::toolOutput(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"), screenshot}, env_);
        bench::stopTree(program);
        return run;
    }

private:
    double ms() const { return double(clock_.nsecsElapsed()) / 1e6; }

    // Moves `candidate` to the first sample from `earliest` on that begins kQuietMs of wall time in
    // which the tree used at most kIdleShare of one core; true once such a sample is found. `after`
    // is the first sample at least kQuietMs past the candidate.
    static bool quietFrom(const std::vector<std::pair<double, double>>& samples, double earliest,
                          size_t& candidate, size_t& after) {
        for (; candidate < samples.size(); ++candidate) {
            if (samples[candidate].first < earliest) continue;
            after = std::max(after, candidate);
            while (after < samples.size() && samples[after].first < samples[candidate].first + kQuietMs)
                ++after;
            if (after == samples.size()) return false;
            if (samples[after].second - samples[candidate].second <= kIdleShare * kQuietMs) return true;
        }
        return false;
    }

    // Processor milliseconds the tree has used so far: the sum over its processes that are still
    // there, each with the children it has waited for, so that one that ended counts on in its
    // parent's figures. It never goes back, although a process read just before its parent waited
    // for it and missed just after would make the sum dip for a sample.
    double treeCpuMs() {
        double sum = 0;
        for (const pid_t pid : tree_)
            sum += std::max(0.0, bench::proc::cpuSeconds(pid));
        treeCpuMs_ = std::max(treeCpuMs_, sum * 1000);
        return treeCpuMs_;
    }

    double treeRssMiB() const {
        qint64 kib = 0;
        for (const pid_t pid : tree_)
            kib += std::max<qint64>(0, bench::proc::statusKiB(pid, "VmRSS:"));
        return double(kib) / 1024;
    }

    QString program_;
    QStringList arguments_;
    QString file_;
    QProcessEnvironment env_;
    const Options& options_;
    Cores cores_;
    QElapsedTimer clock_;
    pid_t pid_ = 0;
    std::set<pid_t> tree_; // every process of the tree seen so far
    double treeCpuMs_ = 0;
};

// Tovarel's preferences file in a fresh home: everything at its default but Prioritize Speed.
void writePrioritizeSpeed(const QString& configHome) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome));
    Bundle::setExecutableName(QStringLiteral("Tovarel"));
    forPlefs::pNewDocPrioritizeReadingSpeed = true;
    forPlefs::UserDefaultsWrite();
    forPlefs::pNewDocPrioritizeReadingSpeed = false;
    qputenv("XDG_CONFIG_HOME", saved);
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

struct Summary {
    double seconds, cpuSeconds, peakMiB, shownSeconds, shownCpuSeconds;
};

// The goals, as shares of Kate's figures.
constexpr double kTimeGoal = 0.5;   // painted and idle, on the wall clock (with all cores and on two)
constexpr double kCpuGoal = 1.0;    // painted and idle, in processor time (with all cores)
constexpr double kShownGoal = 0.5;  // the file's window shown (with all cores)
constexpr double kMemoryGoal = 0.8; // peak memory (with all cores)

// "0.520 (3.101 s vs 5.960 s; goal <= 0.5: met)": ours against Kate's, and the goal when it is one.
QByteArray judged(double ours, double kate, double goal, bool isGoal, const char* unit = " s") {
    const double ratio = ours / kate;
    QByteArray text = QByteArray::number(ratio, 'f', 3) + " (" + QByteArray::number(ours, 'f', 3) + unit +
                      " vs " + QByteArray::number(kate, 'f', 3) + unit;
    if (isGoal) {
        text += "; goal <= " + QByteArray::number(goal, 'f', 1) + ": " + bench::goalWord(ratio <= goal);
    }
    return text + ')';
}

// The medians of each editor's runs, and each Tovarel's ratios to Kate: with all cores every goal is
// judged, on two cores the wall clock's painted and idle; the other ratios are printed beside them.
void report(const QList<Editor>& editors, const std::map<QString, QList<Run>>& runs, bool twoCores) {
    bench::newCase();
    std::map<QString, Summary> medians;
    for (const Editor& editor : editors) {
        QList<double> seconds, cpu, peaks, shown, shownCpu;
        QString line, failure;
        int alerts = 0;
        for (const Run& run : runs.at(editor.name)) {
            if (!run.error.isEmpty()) failure = run.error;
            alerts += run.alerts;
            seconds.append(run.seconds);
            shown.append(run.shownSeconds);
            shownCpu.append(run.shownCpuSeconds);
            cpu.append(run.cpuSeconds);
            peaks.append(run.peakMiB());
            line += QStringLiteral(" %1 s/%2 s/%3 MiB")
                        .arg(run.seconds, 0, 'f', 3)
                        .arg(run.cpuSeconds, 0, 'f', 2)
                        .arg(run.peakMiB(), 0, 'f', 0);
        }
        if (!failure.isEmpty()) {
            std::printf("  %-13s FAILED: %s\n", qPrintable(editor.name), qPrintable(failure));
            bench::succeeded(false);
            continue;
        }
        if (alerts)
            std::printf("  %-13s alerts answered with Escape: %d in %lld runs (their time counted)\n",
                        qPrintable(editor.name), alerts, qlonglong(runs.at(editor.name).size()));
        const Summary m{median(seconds), median(cpu), median(peaks), median(shown), median(shownCpu)};
        medians[editor.name] = m;
        std::printf(
            "  %-13s painted and idle: wall %6.3f s (best %6.3f), processor %6.3f s; window shown: wall "
            "%6.3f s, processor %6.3f s; peak %6.1f MiB   runs (wall/processor/peak):%s\n",
            qPrintable(editor.name), m.seconds, *std::min_element(seconds.begin(), seconds.end()),
            m.cpuSeconds, m.shownSeconds, m.shownCpuSeconds, m.peakMiB, qPrintable(line));
    }
    const auto kate = medians.find(QStringLiteral("Kate"));
    if (kate == medians.end()) return;
    const Summary& k = kate->second;
    for (const auto& [name, m] : medians) {
        if (name == QLatin1String("Kate")) continue;
        std::printf(
            "  ratio %s/Kate%s: painted and idle: wall %s, processor %s; window shown: wall %s, processor "
            "%s; peak memory %s\n",
            qPrintable(name), twoCores ? " on two cores" : "",
            judged(m.seconds, k.seconds, kTimeGoal, true).constData(),
            judged(m.cpuSeconds, k.cpuSeconds, kCpuGoal, !twoCores).constData(),
            judged(m.shownSeconds, k.shownSeconds, kShownGoal, !twoCores).constData(),
            judged(m.shownCpuSeconds, k.shownCpuSeconds, 0, false).constData(),
            judged(m.peakMiB, k.peakMiB, kMemoryGoal, !twoCores, " MiB").constData());
    }
}

// The first two cores this process may run on, for the runs held to two cores; empty when it may
// run on fewer.
Cores firstTwoCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    Cores cores;
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return cores;
    for (int core = 0; core < CPU_SETSIZE && cores.size() < 2; ++core)
        if (CPU_ISSET(core, &set)) cores.append(core);
    return cores.size() == 2 ? cores : Cores();
}

// The options; every one but --verbose takes the next argument as its value.
Options parse(const QStringList& args) {
    Options o;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--verbose")) {
            o.verbose = true;
            continue;
        }
        const QString value = args.value(++i);
        if (a == QLatin1String("--mib"))
            o.mib = std::max(1, value.toInt());
        else if (a == QLatin1String("--runs"))
            o.runs = std::max(1, value.toInt());
        else if (a == QLatin1String("--corpus"))
            o.corpus = value;
        else if (a == QLatin1String("--screenshots"))
            o.screenshots = value;
        else if (a == QLatin1String("--logs"))
            o.logs = value;
        else if (a == QLatin1String("--only"))
            o.only = value.toLower();
        else
            std::printf("unknown option %s ignored\n", qPrintable(a));
    }
    return o;
}

} // namespace

int main(int argc, char** argv) {
    // Alerts on the standard error and long work unshown, until the benchmark puts its own in place.
    App::installDefaults();
    QCoreApplication app(argc, argv);
    const Options options = parse(QCoreApplication::arguments());
    // The desktop's programs come from Debian's xvfb, openbox, xdotool, x11-utils and dbus packages;
    // the benchmark never installs anything itself.
    QStringList missing;
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "dbus-daemon", "iconv"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing.append(QLatin1String(tool));
    if (!options.screenshots.isEmpty() && QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
        missing.append(QStringLiteral("import"));
    if (!missing.isEmpty()) {
        bench::printSkipped("launch_bench",
                            qPrintable(QStringLiteral("no ") + missing.join(QStringLiteral(", no "))));
        return 0;
    }
    QTemporaryDir scratch;
    if (!scratch.isValid()) return std::printf("no temporary folder\n"), 1;
    // The generated files are kept beside the program for the next run (generating takes a while).
    const QString corpus = options.corpus.isEmpty()
                               ? QCoreApplication::applicationDirPath() + QStringLiteral("/launch-corpus")
                               : options.corpus;
    QDir().mkpath(corpus);
    QList<Sample> samples;
    QString warmUp;
    if (!makeCorpus(corpus, options.mib, &samples, &warmUp)) return std::printf("cannot make the files\n"), 1;

    QList<Editor> editors;
    const QString tovarel = QCoreApplication::applicationDirPath() + QStringLiteral("/../Tovarel");
    if (options.only != QLatin1String("kate")) {
        if (!QFileInfo(tovarel).isExecutable()) return std::printf("no Tovarel beside the bench folder\n"), 1;
        const QString program = QFileInfo(tovarel).canonicalFilePath();
        editors.append({QStringLiteral("Tovarel"), program, {}, {}, false});
        editors.append({QStringLiteral("Tovarel-speed"), program, {}, {}, true});
    }
    const QString kate = QStandardPaths::findExecutable(QStringLiteral("kate"));
    if (options.only != QLatin1String("tovarel")) {
        if (kate.isEmpty())
            bench::printSkipped("launch_bench: Kate's side and the goals against it", "no kate");
        else
            editors.append({QStringLiteral("Kate"),
                            kate,
                            {QStringLiteral("-n")},
                            {QStringLiteral("--encoding"), QStringLiteral("CP932")},
                            false});
    }

    bench::stopStartedOnInterrupt();
    bench::Desktop desktop;
    QString error;
    if (!desktop.start(scratch.filePath(QStringLiteral("wm")), &error))
        return std::printf("%s\n", qPrintable(error)), 1;
    if (!options.screenshots.isEmpty()) QDir().mkpath(options.screenshots);
    if (!options.logs.isEmpty()) QDir().mkpath(options.logs);

    int launchNumber = 0;
    auto launch = [&](const Editor& editor, const Sample& sample, const QString& screenshot,
                      const Cores& cores) {
        const QString home = scratch.filePath(QStringLiteral("home-%1").arg(++launchNumber));
        const QProcessEnvironment env = bench::freshHome(
            desktop.environment(), home, scratch.filePath(QStringLiteral("cache-") + editor.name));
        if (editor.prioritizeSpeed) writePrioritizeSpeed(home + QStringLiteral("/.config"));
        Launch one(editor.program, editor.options + (sample.cp932 ? editor.cp932Options : QStringList()),
                   sample.path, env, options, cores);
        const QString logs = options.logs.isEmpty() ? scratch.path() : options.logs;
        const Run run = one.measure(
            screenshot,
            QDir(logs).filePath(QStringLiteral("log-%1-%2.txt").arg(launchNumber).arg(editor.name)));
        QDir(home).removeRecursively();
        return run;
    };

    for (const Editor& editor : editors) {
        const Run run = launch(editor, {QStringLiteral("warm-up"), warmUp, false}, QString(), Cores());
        if (!run.error.isEmpty())
            std::printf("%s warm-up: %s\n", qPrintable(editor.name), qPrintable(run.error));
    }

    std::printf("Launch with the file on the command line until painted and idle (quiet %.0f ms), "
                "median of %d, Xvfb 1920x1080 + openbox\n",
                kQuietMs, options.runs);
    std::printf("Tovarel-speed: Tovarel with Prioritize Speed on (no background layout of every line)\n");
    std::printf("processor: user and system time of the editor's process tree by /proc/<pid>/stat (ended "
                "threads and waited-for children included)\n");
    // Other work on the machine slows both editors; the load tells how far the times can be trusted.
    std::printf("load average before: %s\n", bench::proc::readSmall("/proc/loadavg").trimmed().constData());
    // All cores first, then two.
    QList<Cores> passes{Cores()};
    const Cores two = firstTwoCores();
    if (two.isEmpty())
        bench::printSkipped("launch_bench: the runs on two cores", "fewer than two cores");
    else
        passes.append(two);
    for (const Cores& cores : passes) {
        const QString where = cores.isEmpty()
                                  ? QStringLiteral("all cores")
                                  : QStringLiteral("held to cores %1,%2").arg(cores[0]).arg(cores[1]);
        for (const Sample& sample : samples) {
            std::printf("== %s file, %.1f MiB (%s), %s\n", qPrintable(sample.label),
                        double(QFileInfo(sample.path).size()) / (1024 * 1024),
                        sample.cp932
                            ? "CRLF, no encoding attribute: Tovarel detects, Kate is told --encoding CP932"
                            : "LF",
                        qPrintable(where));
            std::fflush(stdout);
            std::map<QString, QList<Run>> runs;
            for (int i = 0; i < options.runs; ++i)
                for (const Editor& editor : editors) {
                    const QString shot = options.screenshots.isEmpty() || i > 0
                                             ? QString()
                                             : QDir(options.screenshots)
                                                   .filePath(editor.name + QLatin1Char('-') + sample.label +
                                                             (cores.isEmpty() ? "" : "-two-cores") + ".png");
                    runs[editor.name].append(launch(editor, sample, shot, cores));
                }
            report(editors, runs, !cores.isEmpty());
            std::printf("load average: %s\n", bench::proc::readSmall("/proc/loadavg").trimmed().constData());
            std::fflush(stdout);
        }
    }
    std::printf("load average after: %s\n", bench::proc::readSmall("/proc/loadavg").trimmed().constData());
    return bench::verdictExit();
}
