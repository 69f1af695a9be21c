// Launch with a 100 MiB Japanese file on the command line until the text is painted and the
// program is idle, and its peak memory: Tovarel beside Kate, the same files, method and desktop.
//
// Each run starts the editor with a fresh HOME and XDG folders (the cache folder is kept per editor
// and warmed by one unmeasured launch), then samples the CPU time of the process tree every few
// milliseconds. Once a visible window of the process is titled with the file's name, the time is
// the first sample (not before that window could have appeared) that begins kQuietMs in which the
// tree used at most kIdleShare of one core: a blinking caret does not count as work. Peak memory
// is the larger of the main process's VmHWM and the largest sampled sum of the resident sizes of
// the whole tree. The CP932 file has no encoding attribute, so Tovarel runs its detection; Kate
// does not detect CP932 (it shows the file as ISO-8859-15), so it is told the encoding with
// --encoding. Tovarel runs twice: with its defaults, which lay out every line in the background
// after the text is shown, and as "Tovarel-speed" with Prioritize Speed on, which does not. An
// alert a program shows beside the file's window (Tovarel's notice of characters the checkup
// lists) is answered with Escape as soon as it shows, as a user who wants to read the text does,
// and the time runs on until the program is idle after the answer.
//
// Options: --mib N (100), --runs N (3), --corpus FOLDER (where the generated files are kept;
// launch-corpus beside this program by default), --screenshots FOLDER, --logs FOLDER (keep each
// launch's output), --only tovarel|kate, --verbose (CPU timeline on standard error).
#include "BenchCorpus.h"
#include "LaunchDesktop.h"
#include "LaunchProbe.h"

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
#include <vector>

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
    double seconds = 0, cpuSeconds = 0; // wall time, and CPU time of the tree, until idle
    double shownSeconds = 0;            // wall time until the file's window was seen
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
    QList<QByteArray> ids = bench::toolOutput(QStringLiteral("xdotool"),
                                              {QStringLiteral("search"), QStringLiteral("--all"),
                                               QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                               QString::number(pid), QStringLiteral("--name"), pattern},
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
        bench::toolOutput(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::fromLatin1(id)},
                          env);
        bench::toolOutput(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}, env);
        return true;
    }
    return false;
}

class Launch {
public:
    Launch(const QString& program, const QStringList& arguments, const QString& file,
           const QProcessEnvironment& env, const Options& options)
        : program_(program), arguments_(arguments), file_(file), env_(env), options_(options) {}

    Run measure(const QString& screenshot, const QString& logFile) {
        Run run;
        QProcess program;
        program.setProcessEnvironment(env_);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setStandardOutputFile(logFile);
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
        tree_ = {{pid_, 0}};
        const QString fileName = QFileInfo(file_).fileName();
        // (time, CPU used so far) of every sample; the idle moment is looked for among them.
        std::vector<std::pair<double, double>> samples{{0.0, 0.0}};
        size_t candidate = 0, after = 0;
        bool windowSeen = false;
        double lastMissedCheck = 0, nextTreeScan = 0, nextWindowCheck = 0, nextAlertCheck = 0, cpu = 0;
        for (;;) {
            const double now = ms();
            if (!bench::proc::alive(pid_)) {
                run.error = QStringLiteral("exited before it was idle");
                break;
            }
            if (now >= nextTreeScan) {
                for (const pid_t child : bench::proc::descendants(pid_))
                    tree_.try_emplace(child, 0);
                nextTreeScan = now + 50;
            }
            const double used = sampleCpu() / 1e6;
            cpu += used;
            samples.emplace_back(now, cpu);
            if (options_.verbose && used > 0)
                std::fprintf(stderr, "  %8.1f ms  cpu %6.2f ms%s\n", now, used, windowSeen ? "  window" : "");
            run.treePeakMiB = std::max(run.treePeakMiB, treeRssMiB());
            if (!windowSeen && now >= nextWindowCheck) {
                const double checkStart = ms();
                windowSeen = fileWindowShown(pid_, fileName, env_);
                if (windowSeen) run.shownSeconds = ms() / 1000;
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
            const double from = ms();
            double later = 0;
            while (ms() - from < 2000) {
                QThread::usleep(2000);
                later += sampleCpu();
            }
            std::fprintf(stderr, "  idle at %.1f ms; %.1f ms of CPU in the 2 s after\n", run.seconds * 1000,
                         later / 1e6);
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

    // CPU nanoseconds the tree used since the last sample; a newcomer counts with all it used.
    double sampleCpu() {
        double used = 0;
        for (auto& [pid, before] : tree_) {
            const qint64 now = bench::proc::cpuNs(pid);
            if (now < 0) continue;
            used += double(now - before);
            before = now;
        }
        return used;
    }

    double treeRssMiB() const {
        qint64 kib = 0;
        for (const auto& [pid, cpu] : tree_)
            kib += std::max<qint64>(0, bench::proc::statusKiB(pid, "VmRSS:"));
        return double(kib) / 1024;
    }

    QString program_;
    QStringList arguments_;
    QString file_;
    QProcessEnvironment env_;
    const Options& options_;
    QElapsedTimer clock_;
    pid_t pid_ = 0;
    std::map<pid_t, qint64> tree_;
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
    double seconds, cpuSeconds, peakMiB, shownSeconds;
};

// The goals, as shares of Kate's figures.
constexpr double kTimeGoal = 0.5;   // painted and idle
constexpr double kShownGoal = 0.5;  // the file's window shown
constexpr double kMemoryGoal = 0.8; // peak memory

bool allMet = true;

const char* met(double ratio, double goal) {
    allMet &= ratio <= goal;
    return ratio <= goal ? "met" : "MISSED";
}

// The medians of each editor's runs, and each Tovarel's ratios to Kate.
void report(const QList<Editor>& editors, const std::map<QString, QList<Run>>& runs) {
    std::map<QString, Summary> medians;
    for (const Editor& editor : editors) {
        QList<double> seconds, cpu, peaks, shown;
        QString line, failure;
        int alerts = 0;
        for (const Run& run : runs.at(editor.name)) {
            if (!run.error.isEmpty()) failure = run.error;
            alerts += run.alerts;
            seconds.append(run.seconds);
            shown.append(run.shownSeconds);
            cpu.append(run.cpuSeconds);
            peaks.append(run.peakMiB());
            line += QStringLiteral(" %1 s/%2 MiB").arg(run.seconds, 0, 'f', 3).arg(run.peakMiB(), 0, 'f', 0);
        }
        if (!failure.isEmpty()) {
            std::printf("  %-13s FAILED: %s\n", qPrintable(editor.name), qPrintable(failure));
            allMet = false;
            continue;
        }
        if (alerts) std::printf("  %-13s alerts answered with Escape: %d in %lld runs (their time counted)\n",
                                qPrintable(editor.name), alerts, qlonglong(runs.at(editor.name).size()));
        const Summary m{median(seconds), median(cpu), median(peaks), median(shown)};
        medians[editor.name] = m;
        std::printf("  %-13s time %6.3f s (best %6.3f, CPU %6.3f s, window shown %6.3f s)  peak %6.1f MiB   "
                    "runs:%s\n",
                    qPrintable(editor.name), m.seconds, *std::min_element(seconds.begin(), seconds.end()),
                    m.cpuSeconds, m.shownSeconds, m.peakMiB, qPrintable(line));
    }
    const auto kate = medians.find(QStringLiteral("Kate"));
    if (kate == medians.end()) return;
    for (const auto& [name, m] : medians) {
        if (name == QLatin1String("Kate")) continue;
        const Summary& k = kate->second;
        const double time = m.seconds / k.seconds, shown = m.shownSeconds / k.shownSeconds;
        const double memory = m.peakMiB / k.peakMiB;
        std::printf(
            "  ratio %s/Kate: painted and idle %.3f (wall %.3f s vs %.3f s, processor %.3f s vs %.3f s, "
            "processor ratio %.3f; goal <= %.1f: %s), window shown %.3f (goal <= %.1f: %s), peak memory %.3f "
            "(goal <= %.1f: %s)\n",
            qPrintable(name), time, m.seconds, k.seconds, m.cpuSeconds, k.cpuSeconds, m.cpuSeconds / k.cpuSeconds,
            kTimeGoal, met(time, kTimeGoal), shown, kShownGoal, met(shown, kShownGoal), memory, kMemoryGoal,
            met(memory, kMemoryGoal));
    }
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
        std::printf("launch benchmark skipped: %s not installed\n",
                    qPrintable(missing.join(QStringLiteral(", "))));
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
            std::printf("kate is not installed (apt-get install kate): Kate's side is skipped\n");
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
    auto launch = [&](const Editor& editor, const Sample& sample, const QString& screenshot) {
        const QString home = scratch.filePath(QStringLiteral("home-%1").arg(++launchNumber));
        const QProcessEnvironment env =
            bench::freshHome(desktop.environment(), home, scratch.filePath(QStringLiteral("cache-") + editor.name));
        if (editor.prioritizeSpeed) writePrioritizeSpeed(home + QStringLiteral("/.config"));
        Launch one(editor.program, editor.options + (sample.cp932 ? editor.cp932Options : QStringList()),
                   sample.path, env, options);
        const QString logs = options.logs.isEmpty() ? scratch.path() : options.logs;
        const Run run = one.measure(
            screenshot,
            QDir(logs).filePath(QStringLiteral("log-%1-%2.txt").arg(launchNumber).arg(editor.name)));
        QDir(home).removeRecursively();
        return run;
    };

    for (const Editor& editor : editors) {
        const Run run = launch(editor, {QStringLiteral("warm-up"), warmUp, false}, QString());
        if (!run.error.isEmpty())
            std::printf("%s warm-up: %s\n", qPrintable(editor.name), qPrintable(run.error));
    }

    std::printf("Launch with the file on the command line until painted and idle (quiet %.0f ms), "
                "median of %d, Xvfb 1920x1080 + openbox\n",
                kQuietMs, options.runs);
    std::printf("Tovarel-speed: Tovarel with Prioritize Speed on (no background layout of every line)\n");
    // Other work on the machine slows both editors; the load tells how far the times can be trusted.
    std::printf("load average before: %s\n", bench::proc::readSmall("/proc/loadavg").trimmed().constData());
    for (const Sample& sample : samples) {
        std::printf("== %s file, %.1f MiB (%s)\n", qPrintable(sample.label),
                    double(QFileInfo(sample.path).size()) / (1024 * 1024),
                    sample.cp932
                        ? "CRLF, no encoding attribute: Tovarel detects, Kate is told --encoding CP932"
                        : "LF");
        std::fflush(stdout);
        std::map<QString, QList<Run>> runs;
        for (int i = 0; i < options.runs; ++i)
            for (const Editor& editor : editors) {
                const QString shot =
                    options.screenshots.isEmpty() || i > 0
                        ? QString()
                        : QDir(options.screenshots)
                              .filePath(editor.name + QLatin1Char('-') + sample.label + ".png");
                runs[editor.name].append(launch(editor, sample, shot));
            }
        report(editors, runs);
        std::fflush(stdout);
    }
    std::printf("load average after: %s\n", bench::proc::readSmall("/proc/loadavg").trimmed().constData());
    return allMet ? 0 : 1;
}
