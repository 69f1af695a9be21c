// The longest stretch without painting during each long command on about 400 MiB of
// Japanese/English text, on a real X display: the benchmark starts a private desktop (Xvfb, openbox
// and a session bus) and runs itself again there on the xcb platform, the real program with the
// default preferences (the checkup's items included): File > Open of the file until its text is
// painted, the Japanese Tidy-Up set as the switch bar runs it, Undo and Redo of it (Ctrl+Z,
// Ctrl+Shift+Z), Replace All from the find panel (about a million matches written), its Save,
// Replace All of a plain text that is nowhere in the text, Find Next and Find Previous of it from
// the middle of the text, wrapping round, and the undo (Ctrl+Z) of a key typed over the whole text.
//
// A paint is a paint event of the document window, or of the work's progress window while the
// document's paints are held (its text may be half written then). Both are asked to repaint at
// every turn of the event loop, as a window moved over them would ask, so a gap between two paints
// is a stretch in which the program could not paint. Goals, for each command: no gap
// longer than 0.25 s, and the busy cursor already shown when any gap longer than 0.25 s began.
// The longest stretch between two turns of the event loop is printed beside them, with wall and
// processor seconds and the load.
//
//   paint_bench [MiB]   (400 unless given)
//
// With PAINT_BENCH_STACKS set, the main thread's stack is taken every 20 ms of a stretch past
// 0.1 s, and those of stretches past 0.15 s (or past the seconds PAINT_BENCH_STACKS_FROM gives)
// are printed (through addr2line) after each command, to show what holds the loop. Without Xvfb,
// openbox, dbus-daemon or xprop it says so and skips itself.
#include "LaunchDesktop.h"
#include "WindowBench.h"

#include "app/ui/AppLinks.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/DocumentServices.h"
#include "find/ui/FindLinks.h"
#include "find/ui/FindPanel.h"
#include "shared/forPlefs.h"
#include "shared/ui/LongWorkHost.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

#include <QProcess>
#include <QStandardPaths>

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>

namespace {

constexpr double kGoalSeconds = 0.25;

// The application's links with the beep of a search that finds nothing left unheard.
struct SilentBeep : AppLinks {
    SilentBeep() { App::installLinks(*this); }
    ~SilentBeep() override { App::installLinks(App::links()); }
    void beep() override {}
};

// Stacks of the main thread taken while a stretch runs long: a helper thread signals the main
// thread, whose handler records its stack; they are printed once the command has ended.
namespace stacks {

constexpr int kSlots = 4096;
constexpr int kDepth = 40;
struct Sample {
    void* frames[kDepth];
    int depth;
    long long stretchStartNs;
    long long atNs;
};
Sample g_samples[kSlots];
std::atomic<int> g_count{0};
std::atomic<long long> g_lastTurnNs{0};
std::atomic<bool> g_running{false};
std::atomic<long long> g_signalledAtNs{0};
pthread_t g_main;

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void onSignal(int) {
    const int slot = g_count.load();
    if (slot >= kSlots) return;
    Sample& s = g_samples[slot];
    s.depth = backtrace(s.frames, kDepth);
    s.stretchStartNs = g_lastTurnNs.load();
    s.atNs = g_signalledAtNs.load();
    g_count.store(slot + 1);
}

bool enabled() {
    return qEnvironmentVariableIsSet("PAINT_BENCH_STACKS");
}

// The stretches whose stacks are printed: longer than the seconds PAINT_BENCH_STACKS_FROM gives,
// else than 0.15 s.
double printedFrom() {
    bool ok = false;
    const double seconds = qEnvironmentVariable("PAINT_BENCH_STACKS_FROM").toDouble(&ok);
    return ok && seconds > 0 ? seconds : 0.15;
}

void start() {
    g_main = pthread_self();
    void* warm[4];
    backtrace(warm, 4); // loads what backtrace needs before a signal may come
    struct sigaction action = {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR2, &action, nullptr);
    std::thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!g_running.load()) continue;
            const long long now = nowNs();
            if (now - g_lastTurnNs.load() < 100'000'000) continue;
            g_signalledAtNs.store(now);
            pthread_kill(g_main, SIGUSR2);
        }
    }).detach();
}

// Each frame as addr2line names it (the function and its line), for the stretches longer than
// `minSeconds`; one addr2line run per module.
void print(double minSeconds) {
    const int count = g_count.exchange(0);
    std::map<long long, std::vector<int>> byStretch;
    for (int i = 0; i < count; ++i)
        byStretch[g_samples[i].stretchStartNs].push_back(i);
    std::map<void*, QString> names;
    std::map<QString, std::vector<std::pair<void*, quintptr>>> byModule;
    for (const auto& [startNs, samples] : byStretch) {
        if (double(g_samples[samples.back()].atNs - startNs) / 1e9 < minSeconds) continue;
        for (int i : samples)
            for (int f = 2; f < g_samples[i].depth; ++f) {
                void* frame = g_samples[i].frames[f];
                Dl_info info = {};
                if (names.count(frame) || !dladdr(frame, &info) || !info.dli_fname) continue;
                names[frame] = QString();
                byModule[QString::fromLocal8Bit(info.dli_fname)].emplace_back(
                    frame, quintptr(frame) - quintptr(info.dli_fbase) - 1);
            }
    }
    for (const auto& [module, frames] : byModule) {
        QStringList arguments{QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-s"),
                              QStringLiteral("-e"), module};
        for (const auto& frame : frames)
            arguments << QStringLiteral("0x") + QString::number(frame.second, 16);
        QProcess a2l;
        a2l.start(QStringLiteral("addr2line"), arguments);
        a2l.waitForFinished(-1);
        const QStringList lines = QString::fromLocal8Bit(a2l.readAllStandardOutput()).split(u'\n');
        for (std::size_t k = 0; k < frames.size(); ++k)
            names[frames[k].first] = lines.value(qsizetype(2 * k)).left(110) + QStringLiteral("  ") +
                                     lines.value(qsizetype(2 * k + 1));
    }
    for (const auto& [startNs, samples] : byStretch) {
        const double length = double(g_samples[samples.back()].atNs - startNs) / 1e9;
        if (length < minSeconds) continue;
        std::printf("  stacks of a stretch of at least %.3f s:\n", length);
        for (int i : samples) {
            const Sample& s = g_samples[i];
            std::printf("   at %.3f s:\n", double(s.atNs - startNs) / 1e9);
            for (int f = 2; f < s.depth; ++f) {
                const QString& name = names[s.frames[f]];
                if (name.isEmpty()) continue;
                std::printf("     %s\n", qPrintable(name));
                if (name.startsWith(QLatin1String("main "))) break;
            }
        }
    }
    std::fflush(stdout);
}

} // namespace stacks

// The stretches between turns of the event loop while a command runs, and the progress windows'
// paints.
class Stretches : public QObject {
public:
    Stretches() {
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, this,
                [this] { turn(); });
        qApp->installEventFilter(this);
    }
    void start() {
        clock_.start();
        last_ = 0;
        stacks::g_lastTurnNs.store(stacks::nowNs());
        stacks::g_running.store(stacks::enabled());
        longest = 0;
        longestAt = 0;
        turns = 0;
        windowPaints = 0;
        longestGap = 0;
        longestGapAt = 0;
        paints = 0;
        gapsWithoutCursor = 0;
        lastPaint_ = 0;
        // The command starts from a window just painted, before the busy cursor is asked for.
        cursorAtLastPaint_ = busyCursorShown();
        running_ = true;
    }
    void stop() {
        turn();
        closeGap(clock_.nsecsElapsed());
        running_ = false;
        stacks::g_running.store(false);
    }
    // The document window whose paints are counted, and asked for at every turn.
    void watch(QWidget* document) { document_ = document; }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (running_ && event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            QWidget* progress = LongWorkHost::progressWindow();
            const QWidget* top = widget ? widget->window() : nullptr;
            if (progress && top == progress) ++windowPaints;
            if (top && (top == progress || top == document_.data())) painted();
        }
        return false;
    }
    double longest = 0;   // seconds
    double longestAt = 0; // seconds from the start to the stretch's start
    int turns = 0;
    int windowPaints = 0;
    double longestGap = 0;   // seconds between two paints
    double longestGapAt = 0; // seconds from the start to the gap's start
    int paints = 0;
    // Gaps longer than the goal that began without the busy cursor.
    int gapsWithoutCursor = 0;

private:
    static bool busyCursorShown() {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor && cursor->shape() == Qt::WaitCursor;
    }
    void painted() {
        const qint64 now = clock_.nsecsElapsed();
        // Paints of one pass come together: the gap is between passes.
        if (now - lastPaint_ < 1'000'000) {
            lastPaint_ = now;
            return;
        }
        closeGap(now);
        ++paints;
    }
    void closeGap(qint64 now) {
        const double gap = double(now - lastPaint_) / 1e9;
        if (gap > longestGap) {
            longestGap = gap;
            longestGapAt = double(lastPaint_) / 1e9;
        }
        if (gap > kGoalSeconds && !cursorAtLastPaint_) ++gapsWithoutCursor;
        lastPaint_ = now;
        cursorAtLastPaint_ = busyCursorShown();
    }
    void turn() {
        if (!running_) return;
        // As a window moved over the document would: the document repaints when the work lets it.
        if (document_) document_->update();
        if (QWidget* progress = LongWorkHost::progressWindow()) progress->update();
        const qint64 now = clock_.nsecsElapsed();
        const double stretch = double(now - last_) / 1e9;
        if (stretch > longest) {
            longest = stretch;
            longestAt = double(last_) / 1e9;
        }
        last_ = now;
        stacks::g_lastTurnNs.store(stacks::nowNs());
        ++turns;
    }
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 lastPaint_ = 0;
    bool cursorAtLastPaint_ = false;
    bool running_ = false;
    QPointer<QWidget> document_;
};

// Turns the event loop until `widget` has painted: the first paint of an opened document is part
// of its opening. False when it did not paint within a minute.
bool waitForPaint(QWidget* widget) {
    struct Watch : QObject {
        bool painted = false;
        bool eventFilter(QObject*, QEvent* event) override {
            painted |= event->type() == QEvent::Paint;
            return false;
        }
    } watch;
    widget->installEventFilter(&watch);
    QElapsedTimer clock;
    clock.start();
    while (!watch.painted && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    widget->removeEventFilter(&watch);
    return watch.painted;
}

// One command measured: its figures printed; false when the goal is missed. `check`, called after
// the command and before the goal is judged, says what the command failed to do (empty when it did
// what it must): a command that did not do its work meets no goal.
template <class F, class C> bool measure(Stretches& stretches, const char* what, F&& command, C&& check) {
    std::printf("%s (load average %s)\n", what, bench::loadAverage().constData());
    std::fflush(stdout);
    bench::Timing t;
    t = bench::timed([&] {
        stretches.start();
        command();
        stretches.stop();
    });
    const QByteArray failure = check();
    if (!failure.isEmpty()) std::printf("  the command FAILED: %s\n", failure.constData());
    bench::newCase();
    bench::sameOutput(failure.isEmpty());
    const bench::GoalVerdict gapMet = bench::judge(stretches.longestGap <= kGoalSeconds);
    const bench::GoalVerdict cursorMet = bench::judge(stretches.gapsWithoutCursor == 0);
    std::printf("  %s; %d turns of the event loop, %d passes of paint (%d of the progress window)\n"
                "  longest stretch between two turns of the event loop %.3f s (from %.3f s)\n"
                "  longest gap between two paints %.3f s (from %.3f s): %s\n"
                "  gaps over %.2f s that began without the busy cursor: %d: %s\n",
                bench::clocks(t).constData(), stretches.turns, stretches.paints, stretches.windowPaints,
                stretches.longest, stretches.longestAt, stretches.longestGap, stretches.longestGapAt,
                gapMet.word, kGoalSeconds, stretches.gapsWithoutCursor, cursorMet.word);
    const bool met = gapMet.holds && cursorMet.holds;
    std::fflush(stdout);
    if (stacks::enabled()) stacks::print(stacks::printedFrom());
    return met;
}

template <class F> bool measure(Stretches& stretches, const char* what, F&& command) {
    return measure(stretches, what, command, [] { return QByteArray(); });
}

// Set in the run on the private desktop.
constexpr const char* kOnDesktop = "PAINT_BENCH_ON_DESKTOP";

// Starts the private desktop and runs this benchmark again there; its exit code, or 0 when a tool
// is missing (the benchmark is skipped).
int runOnDesktop(int argc, char** argv) {
    QCoreApplication core(argc, argv);
    for (const char* tool : {"Xvfb", "openbox", "dbus-daemon", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("SKIPPED: paint_bench (no %s)\n", tool);
            return 0;
        }
    bench::stopStartedOnInterrupt();
    QTemporaryDir folder;
    bench::Desktop desktop;
    QString error;
    if (!desktop.start(folder.filePath(QStringLiteral("desktop")), &error)) {
        std::printf("the desktop did not start: %s\n", qPrintable(error));
        return 1;
    }
    QProcessEnvironment env = desktop.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(kOnDesktop), QStringLiteral("1"));
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    std::fflush(stdout);
    run.start(QCoreApplication::applicationFilePath(), arguments);
    bench::remember(pid_t(run.processId()));
    run.waitForFinished(-1);
    bench::forget(pid_t(run.processId()));
    return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Alerts on the standard error and long work unshown, until the benchmark puts its own in place.
    App::installDefaults();
    if (!qEnvironmentVariableIsSet(kOnDesktop)) return runOnDesktop(argc, argv);
    QTemporaryDir home;
    bench::useFreshHome(home);
    QApplication app(argc, argv);
    const qsizetype mib = argc > 1 ? std::max(1LL, std::atoll(argv[1])) : 400;
    bench::CountingSink alerts;
    Installed<Other::AlertSink>::install(&alerts);
    if (!bench::startProgram()) return 1;
    forPlefs::pFindWrapAround = false;
    bench::printLoad("at start");

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("document.txt"));
    if (!bench::writeAll(file, bench::japaneseEnglishText(mib * bench::kMiB).toUtf8())) return 1;
    std::printf("text: %lld MiB of UTF-8; goal: no stretch without painting longer than %.2f s\n",
                (long long)mib, kGoalSeconds);

    if (stacks::enabled()) stacks::start();
    Stretches stretches;
    // The untitled window of the launch is painted before anything is timed.
    bench::settle();
    Window1* window = nullptr;
    bool painted = false;
    // The launch's untitled window, which the opening reuses.
    stretches.watch(App::w.data());
    measure(
        stretches, "File > Open, with the checkup, until the text is painted",
        [&] {
            App::Event_OpenDocument({file});
            window = App::w.data();
            if (!window || window->documentFile() != file) return;
            window->show();
            window->activateWindow();
            painted = waitForPaint(window->myTextView->viewport());
        },
        [&] {
            return !window || window->documentFile() != file ? QByteArray("the document did not open")
                   : !painted                                ? QByteArray("the text was not painted")
                                                             : QByteArray();
        });
    if (!window || window->documentFile() != file) return bench::verdictExit(false);
    stretches.watch(window);
    QuimbrelTextView* view = window->myTextView;
    QElapsedTimer rest;
    rest.start();
    while (view->isMeasuringRows() && rest.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    bench::settle();
    SilentBeep silent;

    const QString setName = QStringLiteral("Japanese Tidy-Up");
    const qsizetype index = App::links().ReadFormattingSetNames().indexOf(setName);
    if (index < 0) {
        std::printf("no set \"%s\"\n", qPrintable(setName));
        return bench::verdictExit(false);
    }
    measure(stretches, "Japanese Tidy-Up from the switch bar", [&] {
        Window1::runFormattingSet(
            window, setName, forPlefs::pDocumentRunSelectOnly,
            [index](const QString& past, qsizetype offset) {
                return App::links().runUserSetEdits(index, past, offset);
            },
            [index](const QString& text) { return App::links().runUserSet(index, text); });
    });
    bench::settle();
    measure(stretches, "Undo of the set (Ctrl+Z)",
            [&] { QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier); });
    bench::settle();
    measure(stretches, "Redo of the set (Ctrl+Shift+Z)",
            [&] { QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); });
    bench::settle();

    App::links().showFindPanel();
    FindPanel* panel = FindPanel::existing();
    bench::settle();
    // English words, which the set leaves as they are: the replacement writes about a million
    // matches, and its end (the writing, the undo step, the row index) is measured too.
    panel->findTextArea->setString(QStringLiteral("(Lorem) (ipsum)"));
    panel->replaceTextArea->setString(QStringLiteral("\\2 \\1"));
    panel->CheckRegEx->setChecked(true);
    panel->CheckIgnoreCase->setChecked(false);
    panel->CheckInSelection->setChecked(false);
    view->setSelectedRange(0, 0);
    const bool matches = view->model()->text().contains(QStringLiteral("Lorem ipsum"));
    measure(
        stretches, "Replace All", [&] { panel->ButtonReplaceAll->click(); },
        [&] {
            return !matches || view->model()->text().contains(QStringLiteral("Lorem ipsum"))
                       ? QByteArray("Replace All did not write its matches")
                       : QByteArray();
        });
    bench::settle();
    bool saved = false;
    measure(
        stretches, "Save", [&] { saved = window->saveFile(file, false); },
        [&] {
            return !saved || window->isDocumentChanged() ? QByteArray("the document was not saved")
                                                         : QByteArray();
        });
    bench::settle();
    // A plain text, ignoring case, that is nowhere in the text: Replace All's first look for a hit
    // reads all of it before it can tell so.
    panel->findTextArea->setString(QStringLiteral("qx"));
    panel->CheckRegEx->setChecked(false);
    panel->CheckIgnoreCase->setChecked(true);
    const qsizetype length = view->model()->length();
    measure(
        stretches, "Replace All of a plain text that is nowhere", [&] { panel->ButtonReplaceAll->click(); },
        [&] {
            return view->model()->length() != length || window->isDocumentChanged()
                       ? QByteArray("Replace All changed a text it should have found nothing in")
                       : QByteArray();
        });
    bench::settle();
    // Find Next and Find Previous of the same text from the middle, wrapping round: each reads all
    // of the text, to its end and round again (or to its start and round again), before it can
    // tell that the text is nowhere.
    forPlefs::pFindWrapAround = true;
    const qsizetype middle = length / 2;
    view->setSelectedRange(middle, 0);
    const auto selectionKept = [&] {
        return view->selectedRange() != TextRange{middle, 0}
                   ? QByteArray("the selection moved though nothing was found")
                   : QByteArray();
    };
    measure(
        stretches, "Find Next of a plain text that is nowhere, wrapping round", [&] { panel->findNext(); },
        selectionKept);
    bench::settle();
    measure(
        stretches, "Find Previous of a plain text that is nowhere, wrapping round",
        [&] { panel->findPrevious(); }, selectionKept);
    forPlefs::pFindWrapAround = false;
    bench::settle();
    // A key typed over the whole text leaves one character; its undo puts all of the text back.
    window->activateWindow();
    view->setFocus();
    view->setSelectedRange(0, length);
    QTest::keyClick(view, Qt::Key_X);
    bench::settle();
    const bool typedOver = view->model()->length() == 1;
    measure(
        stretches, "Undo of a key typed over the whole text (Ctrl+Z)",
        [&] { QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier); },
        [&] {
            return !typedOver ? QByteArray("the key did not replace the whole text")
                   : view->model()->length() != length
                       ? QByteArray("the undo did not put the whole text back")
                       : QByteArray();
        });
    bench::settle();
    bench::printLoad("at the end");
    if (alerts.count > 0) std::printf("(%d alerts answered)\n", alerts.count);
    return bench::verdictExit();
}
