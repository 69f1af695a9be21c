// Sort the Selected Rows (ascending), Reverse the Selected Rows and Remove Line Breaks in Selection
// over Select All of a generated document, run as their menu items run them in the real document
// window on the offscreen platform (its long-work host, the memory check, the replacement of the
// selection as one undoable step), beside `sort` (LC_ALL=C), `tac` and `tr -d '\n'` reading the
// same text as a UTF-8 file and writing theirs to a file. The text is lines of lower-case words and
// blanks (a few empty, some repeated): there the Finder's order of the tool and the byte order of
// `sort` agree, so every output is compared with the peer's, byte for byte (the tools' last row, the
// empty one after the final LF, comes first: ours is LF and the peer's output without its last LF).
//
// Each command is timed from the menu item chosen until the window is at rest again, its steps
// apart: finding the rows ("lines": reading the selection, from the command's start), "sort",
// building the text that replaces the selection ("build"; for Remove Line Breaks, reading the
// selection and making the edits that remove its breaks) and the replacement with its undo record
// ("replace", to the command's end; for Remove Line Breaks, writing the edits into the text's own
// storage). For each step: wall and processor seconds, and the memory it added at its peak over the
// resident size before the command (VmHWM, reset at each step's start; the largest of the runs for
// the command as a whole).
// Then the command is undone and its undo history forgotten, and the window brought to rest.
//
// Goals: the processor time and the wall clock (medians) at most 2.0x the peer's for Sort and 1.75x
// for Reverse and Remove Line Breaks (the text is twice the peer's bytes, and the replacement indexes
// its lines for the window and the undo record). Memory: Sort and Reverse make their result as a text
// of its own, written while the old text is read, and the old text stays whole for Undo, so neither
// can add less than the result: the peak added is at most the result's own size and a share of the
// document's size (its UTF-16 text) beside it, 0.45 for Sort (its index of the rows, 24 bytes a row,
// is 0.31 here: its floor is the result and that index, about 1.3x the document) and 0.15 for
// Reverse (the text model's index of the new text's lines and chunks, and of the old one's kept for
// Undo, about 0.1). Remove Line Breaks makes no second text: the chunks are rewritten where they lie
// and the undo record holds only the breaks, so its peak added is at most 0.25 of the document (the
// edits, about 3 bytes a break, the breaks the undo record keeps, and the new line index: about 0.1
// here). The line that says whether the peak stayed under the document's size is a figure.
//
//   linetools_bench [MiB] [runs]   (MiB of the document's UTF-16 text, 100; runs 3)
#include "WindowBench.h"

#include "document/LineTools.h"
#include "editor/TextModel.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>

#include <malloc.h>
#include <map>
#include <string>
#include <vector>

namespace {

using bench::kMiB;
using bench::Timing;

// Lines of lower-case words and blanks, about `units` of them: a word list made from a seed, lines
// of 0 to 12 words, one in 64 empty, one in 16 a repeat of an earlier one. Ends with LF.
QByteArray wordLines(qsizetype units) {
    quint32 state = 2463534242u;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    std::vector<QByteArray> words;
    for (int i = 0; i < 4096; ++i) {
        QByteArray word;
        const int length = 1 + int(next() % 9);
        for (int k = 0; k < length; ++k)
            word += char('a' + next() % 26);
        words.push_back(word);
    }
    QByteArray out;
    out.reserve(units + 256);
    std::vector<QByteArray> recent;
    while (out.size() < units) {
        QByteArray line;
        const quint32 kind = next();
        if (kind % 64 == 0) {
            // an empty line
        } else if (kind % 16 == 1 && !recent.empty()) {
            line = recent[next() % recent.size()];
        } else {
            const int count = 1 + int(next() % 12);
            for (int k = 0; k < count; ++k) {
                if (k > 0) line += ' ';
                line += words[next() % words.size()];
            }
            if (recent.size() < 256)
                recent.push_back(line);
            else
                recent[next() % recent.size()] = line;
        }
        out += line;
        out += '\n';
    }
    return out;
}

// The steps of one command and their figures.
const char* const kSteps[] = {"lines", "sort", "build", "replace"};
constexpr int kStepCount = 4;

struct StepFigures {
    Timing time;
    double peakMiB = 0; // added over the resident size before the command
};

struct RunFigures {
    StepFigures steps[kStepCount];
    Timing whole;
    double peakMiB = 0;
};

// What the tool's steps report, as they come.
struct Watch {
    QElapsedTimer clock;
    double cpuFrom = 0;
    double wallFrom = 0;
    qsizetype restKiB = 0;
    RunFigures* run = nullptr;

    void startCommand(RunFigures* figures) {
        run = figures;
        restKiB = bench::statusKiB("VmRSS:");
        bench::resetPeak();
        clock.start();
        wallFrom = 0;
        cpuFrom = bench::processorSeconds();
    }
    // The step `ended` ends now: what went since the step before ended is its own.
    void endStep(int ended) {
        const double wall = double(clock.nsecsElapsed()) / 1e9, cpu = bench::processorSeconds();
        const double peak = double(bench::statusKiB("VmHWM:") - restKiB) / 1024;
        StepFigures& s = run->steps[ended];
        s.time.wall += wall - wallFrom;
        s.time.cpu = std::max(0.0, s.time.cpu) + cpu - cpuFrom;
        s.peakMiB = std::max(s.peakMiB, peak);
        run->peakMiB = std::max(run->peakMiB, peak);
        wallFrom = wall;
        cpuFrom = cpu;
        bench::resetPeak();
    }
};

Watch watch;

void stepDone(const char* name) {
    if (!watch.run) return;
    const std::string step(name);
    if (step == "lines")
        watch.endStep(0);
    else if (step == "sorted")
        watch.endStep(1);
    else if (step == "built")
        watch.endStep(2);
}

// One run of a command over Select All, from the menu, until the window is at rest; false when
// the command was not there or did not change the text.
bool runCommand(Window1* window, const char* item, RunFigures& figures) {
    QuimbrelTextView* view = window->myTextView;
    view->setSelectedRange(0, view->model()->length());
    bench::settle();
    const bool canUndo = view->model()->canUndo();
    watch.startCommand(&figures);
    // As the menu item calls it, with the items' states brought up to date as the menu opens.
    App::Event_EnableMenuItems();
    const bool ok = window->handleMenuCommand(QLatin1String(item));
    QCoreApplication::processEvents();
    watch.endStep(3);
    figures.whole = {};
    for (const StepFigures& s : figures.steps) {
        figures.whole.wall += s.time.wall;
        figures.whole.cpu = std::max(0.0, figures.whole.cpu) + std::max(0.0, s.time.cpu);
    }
    watch.run = nullptr;
    return ok && view->model()->canUndo() != canUndo;
}

// Undoes the command (as Edit > Undo does) and forgets the history, then waits for the window to be
// at rest. What was freed goes back to the system, so that the next run's memory is counted as it
// is taken rather than hidden in the allocator's free blocks.
void takeBack(Window1* window) {
    window->myTextView->editing().undo();
    window->myTextView->model()->clearUndo();
    QElapsedTimer clock;
    clock.start();
    while (window->myTextView->isMeasuringRows() && clock.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    bench::settle();
    malloc_trim(0);
}

// Wall and processor seconds of the peer reading `in` and writing `out`; negative when it failed.
Timing peerRun(const QString& program, const QStringList& arguments, const QString& in, const QString& out) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.setStandardInputFile(in);
    p.setStandardOutputFile(out);
    bool ok = false;
    const Timing t = bench::timed([&] {
        p.start(program, arguments);
        ok = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    });
    return ok ? t : Timing(-1.0);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Command {
    const char* name;
    const char* item;
    QString program;
    QStringList arguments;
    bool rowsFirst; // ours is LF and the peer's output without its last LF
    double goal;    // ours at most this many times the peer, on both clocks
    bool ownResult; // the result is a text of its own, beside the old one
    double beside;  // the memory added beyond the result (if it is its own) at most this share of
                    // the document
};

} // namespace

int main(int argc, char** argv) {
    App::installDefaults();
    bench::WindowBenchStart start(argc, argv, 3);
    if (!start.started) return 1;
    LineTools::setStepWatch(stepDone);

    QTemporaryDir dir;
    const QString docFile = dir.filePath(QStringLiteral("document.txt"));
    const QString peerFile = dir.filePath(QStringLiteral("peer.txt"));
    {
        const QByteArray text = wordLines(start.mib * kMiB / 2);
        if (!bench::writeAll(docFile, text)) return 1;
    }
    Window1* window = bench::openDocument(docFile);
    if (!window) {
        std::printf("the document did not open\n");
        return 1;
    }
    TextModel& model = *window->myTextView->model();
    const double documentMiB = double(model.length()) * 2 / kMiB;
    std::printf("document: %.1f MiB of UTF-16 text (%lld units), %lld lines, resident %.0f MiB\n",
                documentMiB, (long long)model.length(), (long long)model.lineCount(), bench::residentMiB());

    // clang-format off
    const Command commands[] = {
        {"Sort the Selected Rows (ascending)", "ToolSortAscending", QStringLiteral("sort"), {}, true, 2.0, true, 0.45},
        {"Reverse the Selected Rows", "ToolsReverseSelectedRows", QStringLiteral("tac"), {}, true, 1.75, true, 0.15},
        {"Remove Line Breaks in Selection", "ToolsRemoveLineBreaks", QStringLiteral("tr"),
         {QStringLiteral("-d"), QStringLiteral("\\n")}, false, 1.75, false, 0.25},
    };
    // clang-format on
    for (const Command& c : commands) {
        bench::newCase();
        std::vector<RunFigures> ours;
        std::vector<Timing> peer;
        qsizetype resultUnits = 0;
        for (int run = 0; run < start.runs; ++run) {
            RunFigures figures;
            const bool ran = bench::succeeded(runCommand(window, c.item, figures));
            ours.push_back(figures);
            resultUnits = model.length();
            const Timing p = peerRun(c.program, c.arguments, docFile, peerFile);
            bench::succeeded(p.wall >= 0);
            peer.push_back(p);
            if (run == 0 && ran) {
                // Both outputs, compared byte for byte (the text is ASCII: its UTF-16 units are its bytes).
                QByteArray expected = readAll(peerFile);
                if (c.rowsFirst && expected.endsWith('\n')) expected = '\n' + expected.chopped(1);
                const QByteArray got = model.text().toLatin1();
                if (!bench::sameOutput(got == expected))
                    std::printf(
                        "  %s: the document after it DIFFERS from the peer's output (%lld and %lld bytes)\n",
                        c.name, (long long)got.size(), (long long)expected.size());
            }
            takeBack(window);
        }
        std::vector<Timing> whole;
        for (const RunFigures& r : ours)
            whole.push_back(r.whole);
        const Timing a = bench::medianTiming(whole), b = bench::medianTiming(peer);
        std::printf("%s (median of %zu)\n  ours %s; peer %s; %s\n", c.name, whole.size(),
                    bench::clocks(a).constData(), bench::clocks(b).constData(),
                    bench::ratioText(bench::ratios(a, b)).constData());
        // The steps, medians of the runs.
        for (int s = 0; s < kStepCount; ++s) {
            std::vector<Timing> times;
            std::vector<double> peaks;
            for (const RunFigures& r : ours) {
                times.push_back(r.steps[s].time);
                peaks.push_back(r.steps[s].peakMiB);
            }
            const Timing t = bench::medianTiming(times);
            std::printf("    %-8s wall %7.3f s, processor %7.3f s, peak added %7.1f MiB\n", kSteps[s], t.wall,
                        std::max(0.0, t.cpu), bench::median(peaks));
        }
        // The memory of the run that took the most: a run may find memory freed before it.
        double peak = 0;
        for (const RunFigures& r : ours)
            peak = std::max(peak, r.peakMiB);
        const double resultMiB = double(resultUnits) * 2 / kMiB;
        std::printf("  memory: peak added %.1f MiB (%.2fx the document of %.1f MiB; the result is %.1f MiB, "
                    "%.1f MiB beside it: %.2fx the document); under the document's size: %s (a figure)\n",
                    peak, peak / documentMiB, documentMiB, resultMiB, peak - resultMiB,
                    (peak - resultMiB) / documentMiB, peak < documentMiB ? "yes" : "no");
        bench::judgeGoal(bench::ratios(a, b), c.goal);
        const double own = c.ownResult ? resultMiB : 0.0;
        const bench::GoalVerdict memory = bench::judge(peak - own <= c.beside * documentMiB);
        if (c.ownResult)
            std::printf("  goal: peak memory added at most the result and %.2fx the document beside it: %s\n",
                        c.beside, memory.word);
        else
            std::printf("  goal: peak memory added at most %.2fx the document (no second text): %s\n",
                        c.beside, memory.word);
        bench::printLoad("after it");
        std::fflush(stdout);
    }
    LineTools::setStepWatch(nullptr);
    return bench::verdictExit(start.alerts.count == 0);
}
