// Typing in a large document against typing in a small one, in the program's own document window
// with the preferences a new user has (a private, empty HOME), on a freshly opened 100 MiB file and
// a 1 KiB one, typed at the start of the same line (the small text's middle line, put into the
// middle of the large one, so that only the document's size differs):
// - keys typed at once after the opening, as a person types (one every 40 ms from another thread),
//   while the window may still be measuring the rows of the large text: from the key to its repaint;
// - keystrokes once the window is idle, each with its repaint and the window's undo check, in
//   processor time (on a shared machine the clock also counts others' work) and on the clock.
// The goal: a keystroke on 100 MiB takes at most twice the one on 1 KiB, both ways. The runs
// alternate large and small, and their medians are compared; QPlainTextEdit is measured beside ours
// with the same texts and lines. For reference the keystrokes are also timed in each text's own
// middle line (lines of different lengths), then loading 100 MiB into a bare view with its first
// paint, and one keystroke at the end of a line of a million characters.
// Then a keystroke at the start, in the middle and at the end of one line of 200 MiB of random
// digits against the same text cut into lines of 80 characters, each opened in the program's
// window and typed into once it is at rest: the goal is at most twice the time, both clocks. Beside
// each, the key's own handling and a repaint of the whole view at rest, so that a ratio shows
// whether the key or the rows it repaints take the time, and for reference the keystroke in a line of
// the first 64 KiB alone, so that what the line's length costs shows apart from repainting the
// rows a keystroke moves. Last, jumps in the same two texts at once
// after their opening (Ctrl+End, Ctrl+Home, the middle), before idle measuring has split the line.
// And after edits in the same two texts at rest: Ctrl+End after a key at the start without wrapping,
// Select All and a key typed over it after keys at the end and in the middle, each at most 0.25 s;
// and the processor time the window's thread spends after keys at the start until idle measuring
// ends, which the keystrokes' own clocks stop before.
//
// Last, Select All and a key typed over it in a window just opened against one where keys were
// typed at several places, a word pasted and the paste undone: at most twice the time, at most
// 0.25 s, and no more work left after it.
//
//   textview_bench [runs] [typing|longline|jump|edits|keyover] [MiB]
//   (3 runs unless given; "typing": only the first keystrokes, "longline": only the long line's,
//   "jump": only the jumps, "edits": only the work after edits, "keyover": only the key over
//   everything, in a line of MiB, 200 unless given)
#include "BenchAlerts.h"
#include "BenchCorpus.h"
#include "BenchSupport.h"

#include "app/ui/App.h"
#include "app/ui/AppLinks.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/Alerts.h"
#include "shared/ResourcesFolder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

namespace {

using bench::kMiB;

constexpr double kGoal = 2.0;
constexpr int kKeys = 300;      // keystrokes of one run in our window
constexpr int kEditKeys = 30;   // in QPlainTextEdit with the large text (each takes long)
constexpr int kTypingKeys = 40; // typed at once after the opening
// The longest the window's thread may be held by a jump, a Select All or a key after edits.
constexpr double kLongestHold = 0.25;

// "met" or "MISSED", the goal counted for the exit status.
const char* verdict(bool met) {
    return bench::goalWord(met);
}

// Answers every alert with its cancel button (the checkup's notice after opening a text holding
// characters it lists) and counts them.
class CancellingSink : public Other::AlertSink {
public:
    Other::AlertButton showAlert(const Other::AlertRequest&) override {
        ++count;
        return Other::AlertButton::Cancel;
    }
    int count = 0;
};

QByteArray loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("unknown");
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The time of one keystroke: the key, then every event it left for the event loop (its repaint,
// the window's undo check). The processor time the process took is what the goal is judged on: on
// a machine shared with other work the time on the clock also holds the time others took.
struct Timing {
    double wall = 0.0; // seconds
    double cpu = 0.0;
};

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// `handling`, when given, takes the part before the event loop runs: the key itself, without the
// repaint and the undo check it leaves behind.
Timing keystrokes(QWidget* target, int count, Timing* handling = nullptr) {
    Timing key;
    const double cpuStart = processSeconds();
    const double wall = bench::seconds([&] {
        for (int i = 0; i < count; ++i) {
            const double cpu = processSeconds();
            key.wall += bench::seconds([&] { QTest::keyClick(target, Qt::Key_A); });
            key.cpu += processSeconds() - cpu;
            QCoreApplication::processEvents();
        }
    });
    if (handling) *handling = {key.wall / count, key.cpu / count};
    return {wall / count, (processSeconds() - cpuStart) / count};
}

// A repaint of the whole view with nothing changed: what painting every row shown costs.
Timing repaints(QWidget* view, int count) {
    const double cpuStart = processSeconds();
    const double wall = bench::seconds([&] {
        for (int i = 0; i < count; ++i)
            view->repaint();
    });
    return {wall / count, (processSeconds() - cpuStart) / count};
}

Timing median(const std::vector<Timing>& timings) {
    std::vector<double> wall, cpu;
    for (const Timing& t : timings) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    return {median(wall), median(cpu)};
}

void printPair(const char* who, Timing large, Timing small) {
    std::printf("    %-15s 100 MiB %.3f ms, 1 KiB %.3f ms, ratio %.2f (on the clock %.3f ms, %.3f ms, "
                "ratio %.2f)\n",
                who, large.cpu * 1e3, small.cpu * 1e3, large.cpu / small.cpu, large.wall * 1e3,
                small.wall * 1e3, large.wall / small.wall);
}

// Keys typed as a person types, while the window may still be busy (measuring the rows of a
// document just opened): another thread posts a key every kTypingGapMs, and each key's time runs
// from its posting until the first repaint of the view that ends after the key was handled.
class TypingClock : public QObject {
public:
    explicit TypingClock(QuimbrelTextView* view) : view_(view) {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }
    ~TypingClock() override {
        if (thread_.joinable()) thread_.join();
    }
    // Seconds each key took, in order.
    std::vector<double> type(int count) {
        posted_.assign(size_t(count), {});
        // Made here: a key event takes the keyboard device, which belongs to this thread.
        std::vector<QKeyEvent*> keys;
        for (int i = 0; i < count; ++i)
            keys.push_back(new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        thread_ = std::thread([this, keys] {
            for (size_t i = 0; i < keys.size(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kTypingGapMs));
                posted_[i] = std::chrono::steady_clock::now();
                QCoreApplication::postEvent(view_, keys[i]);
            }
        });
        while (qsizetype(times_.size()) < count)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        thread_.join();
        return times_;
    }
    int keysWhileMeasuring = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == view_ && event->type() == QEvent::KeyPress) {
            ++handled_;
            if (view_->isMeasuringRows()) ++keysWhileMeasuring;
        } else if (watched == view_->viewport() && event->type() == QEvent::Paint && !painting_) {
            // The paint is done here, so its end can be read.
            painting_ = true;
            QCoreApplication::sendEvent(watched, event);
            painting_ = false;
            const auto now = std::chrono::steady_clock::now();
            while (qsizetype(times_.size()) < handled_)
                times_.push_back(std::chrono::duration<double>(now - posted_[times_.size()]).count());
            return true;
        }
        return false;
    }

private:
    static constexpr int kTypingGapMs = 40;
    QuimbrelTextView* view_;
    std::thread thread_;
    std::vector<std::chrono::steady_clock::time_point> posted_;
    qsizetype handled_ = 0;
    bool painting_ = false;
    std::vector<double> times_;
};

struct Typed {
    double whileMeasuring = 0.0; // median seconds of a key typed right after the opening
    int keysWhileMeasuring = 0;
    Timing keystroke;     // once the window is idle
    double settled = 0.0; // from the opening until the idle measuring of rows ended
    // Typed at the start of the document's own middle line instead, which differs between the texts.
    Timing atMiddle;
    qsizetype middleLength = 0;
};

// Opens the file through the program's opening and waits for the window to show it; puts the caret
// at the start of line `line` and types at once, as a person would; then waits for the rows to be
// measured and types again.
Typed typeInOpenedFile(const QString& path, qsizetype line) {
    Typed typed;
    QElapsedTimer clock;
    clock.start();
    App::Event_OpenDocument({path});
    Window1* window = App::w.data();
    if (!window || window->documentFile() != path) {
        std::fprintf(stderr, "textview_bench: %s did not open\n", qPrintable(path));
        std::exit(1);
    }
    (void)QTest::qWaitForWindowExposed(window);
    QuimbrelTextView* view = window->myTextView;
    // The window's undo check comes within the same round of events instead of 200 ms later.
    view->undoCheckDelayMs = 0;
    const qsizetype start = view->model()->lineStart(line);
    view->setSelectedRange(start, 0);
    view->scrollRangeToVisible(start, 0);
    view->setFocus();
    {
        TypingClock typing(view);
        typed.whileMeasuring = median(typing.type(kTypingKeys));
        typed.keysWhileMeasuring = typing.keysWhileMeasuring;
    }
    while (view->isMeasuringRows())
        QCoreApplication::processEvents();
    settle();
    typed.settled = double(clock.nsecsElapsed()) / 1e9;
    view->viewport()->repaint();
    settle();
    typed.keystroke = keystrokes(view, kKeys);
    const qsizetype middle = view->model()->lineCount() / 2;
    typed.middleLength = view->model()->lineEnd(middle) - view->model()->lineStart(middle);
    view->setSelectedRange(view->model()->lineStart(middle), 0);
    view->scrollRangeToVisible(view->model()->lineStart(middle), 0);
    view->viewport()->repaint();
    settle();
    typed.atMiddle = keystrokes(view, kKeys);
    window->closeWithoutAsking();
    settle();
    return typed;
}

Timing typeInPlainTextEdit(const QString& text, qsizetype position, int keys) {
    auto* edit = new QPlainTextEdit;
    edit->resize(655, 406);
    edit->show();
    (void)QTest::qWaitForWindowExposed(edit);
    edit->setPlainText(text);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(int(position));
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
    edit->setFocus();
    edit->viewport()->repaint();
    settle();
    const Timing timing = keystrokes(edit, keys);
    delete edit;
    settle();
    return timing;
}

// The line typed into is the same in both texts, so that only the size of the document differs:
// the middle line of the small text, put in as a line of its own in the middle of the large one.
struct Target {
    QString text;
    qsizetype line = 0;
    qsizetype position = 0; // of its start in the text as written
};

Target middleLine(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    const qsizetype line = lines.size() / 2;
    qsizetype position = 0;
    for (qsizetype i = 0; i < line; ++i)
        position += lines.at(i).size() + 1;
    return {lines.at(line), line, position};
}

Target insertLine(QString& text, const QString& line) {
    qsizetype at = text.indexOf(QLatin1Char('\n'), text.size() / 2);
    at = at < 0 ? text.size() : at + 1;
    text.insert(at, line + QLatin1Char('\n'));
    return {line, QStringView(text).left(at).count(QLatin1Char('\n')), at};
}

void typing(int runs, QString large, const QString& small) {
    const Target smallTarget = middleLine(small);
    const Target largeTarget = insertLine(large, smallTarget.text);
    QTemporaryDir dir;
    const QString largePath = dir.filePath(QStringLiteral("large.txt"));
    const QString smallPath = dir.filePath(QStringLiteral("small.txt"));
    if (!bench::writeAll(largePath, large.toUtf8()) || !bench::writeAll(smallPath, small.toUtf8())) {
        std::fprintf(stderr, "textview_bench: cannot write the texts\n");
        std::exit(1);
    }
    std::printf("One keystroke and its repaint in the middle of a freshly opened document (default "
                "preferences), %d runs alternating 100 MiB and 1 KiB; typed at the start of the same line "
                "of %lld units (line %lld of %lld, line %lld of %lld)\n",
                runs, (long long)smallTarget.text.size(), (long long)largeTarget.line + 1,
                (long long)large.count(QLatin1Char('\n')) + 1, (long long)smallTarget.line + 1,
                (long long)small.count(QLatin1Char('\n')) + 1);
    std::vector<Timing> oursLarge, oursSmall, editLarge, editSmall;
    std::vector<double> whileLarge, whileSmall;
    std::vector<Timing> middleLarge, middleSmall;
    std::pair<qsizetype, qsizetype> middleLengths;
    for (int run = 0; run < runs; ++run) {
        const Typed big = typeInOpenedFile(largePath, largeTarget.line);
        const Typed little = typeInOpenedFile(smallPath, smallTarget.line);
        oursLarge.push_back(big.keystroke);
        oursSmall.push_back(little.keystroke);
        editLarge.push_back(typeInPlainTextEdit(large, largeTarget.position, kEditKeys));
        editSmall.push_back(typeInPlainTextEdit(small, smallTarget.position, kKeys));
        whileLarge.push_back(big.whileMeasuring);
        whileSmall.push_back(little.whileMeasuring);
        std::printf("  run %d (opened and measured in %.1f s):\n", run + 1, big.settled);
        std::printf("    typed at once after the opening (%d of %d keys while the rows were measured): "
                    "100 MiB %.3f ms, 1 KiB %.3f ms, ratio %.2f (median, on the clock, from the key to its "
                    "repaint)\n",
                    big.keysWhileMeasuring, kTypingKeys, big.whileMeasuring * 1e3,
                    little.whileMeasuring * 1e3, big.whileMeasuring / little.whileMeasuring);
        printPair("ours", big.keystroke, little.keystroke);
        printPair("QPlainTextEdit", editLarge.back(), editSmall.back());
        middleLarge.push_back(big.atMiddle);
        middleSmall.push_back(little.atMiddle);
        middleLengths = {big.middleLength, little.middleLength};
    }
    std::printf("  medians of %d runs:\n", runs);
    const double atOnce = median(whileLarge), atOnceBase = median(whileSmall);
    std::printf("    typed at once after the opening: 100 MiB %.3f ms, 1 KiB %.3f ms, ratio %.2f\n",
                atOnce * 1e3, atOnceBase * 1e3, atOnce / atOnceBase);
    const Timing ours = median(oursLarge), oursBase = median(oursSmall);
    printPair("ours", ours, oursBase);
    printPair("QPlainTextEdit", median(editLarge), median(editSmall));
    std::printf("    in each text's own middle line instead (%lld and %lld units long before typing):\n",
                (long long)middleLengths.first, (long long)middleLengths.second);
    printPair("ours", median(middleLarge), median(middleSmall));
    std::printf("  goal: a keystroke on 100 MiB at most %.1fx the one on 1 KiB (processor time once idle, "
                "and on the clock typed at once after the opening): %s\n",
                kGoal, verdict(ours.cpu <= kGoal * oursBase.cpu && atOnce <= kGoal * atOnceBase));
}

QuimbrelTextView* makeView(bool wrap) {
    auto* view = new QuimbrelTextView(bench::installedAlerts());
    view->basicSettings();
    view->turnOff();
    view->setLineWrap(wrap);
    view->resize(900, 700);
    view->show();
    (void)QTest::qWaitForWindowExposed(view);
    return view;
}

QPlainTextEdit* makeEdit(bool wrap) {
    auto* edit = new QPlainTextEdit;
    edit->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    edit->resize(900, 700);
    edit->show();
    (void)QTest::qWaitForWindowExposed(edit);
    return edit;
}

void load(const QString& text, qsizetype utf8Bytes) {
    std::printf("Loading %.0f MiB of UTF-8 (%lld UTF-16 units) into a bare view and painting the first "
                "screen\n",
                double(utf8Bytes) / kMiB, (long long)text.size());
    for (bool wrap : {true, false}) {
        bench::resetPeak();
        QuimbrelTextView* view = makeView(wrap);
        const double ours = bench::seconds([&] {
            view->setString(text);
            view->viewport()->repaint();
        });
        const double peak = double(bench::statusKiB("VmHWM:")) * 1024;
        delete view;
        bench::resetPeak();
        QPlainTextEdit* edit = makeEdit(wrap);
        const double baseline = bench::seconds([&] {
            edit->setPlainText(text);
            edit->viewport()->repaint();
        });
        const double basePeak = double(bench::statusKiB("VmHWM:")) * 1024;
        delete edit;
        bench::printRatio(wrap ? "load + first paint, wrap on" : "load + first paint, wrap off", ours,
                          baseline);
        std::printf("  peak resident: ours %.0f MiB = %.2f x the file; QPlainTextEdit %.0f MiB = %.2f x\n",
                    peak / kMiB, peak / double(utf8Bytes), basePeak / kMiB, basePeak / double(utf8Bytes));
    }
}

void longLine(const QString& line) {
    std::printf("One keystroke at the end of a line of %lld characters\n", (long long)line.size());
    for (bool wrap : {true, false}) {
        QuimbrelTextView* view = makeView(wrap);
        const double oursLoad = bench::seconds([&] {
            view->setString(line);
            view->setSelectedRange(line.size(), 0);
            view->scrollRangeToVisible(line.size(), 0);
            view->setFocus();
            view->viewport()->repaint();
        });
        const double ours = bench::seconds([&] {
                                for (int i = 0; i < 50; ++i) {
                                    QTest::keyClick(view, Qt::Key_A);
                                    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
                                }
                            }) /
                            50;
        delete view;
        QPlainTextEdit* edit = makeEdit(wrap);
        const double theirLoad = bench::seconds([&] {
            edit->setPlainText(line);
            edit->moveCursor(QTextCursor::End);
            edit->ensureCursorVisible();
            edit->viewport()->repaint();
        });
        const double baseline = bench::seconds([&] {
                                    for (int i = 0; i < 3; ++i) {
                                        QTest::keyClick(edit, Qt::Key_A);
                                        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
                                    }
                                }) /
                                3;
        delete edit;
        std::printf("%-48s ours %9.3f ms  baseline %9.3f ms  ratio %.3f\n",
                    wrap ? "keystroke at the end, wrap on" : "keystroke at the end, wrap off", ours * 1e3,
                    baseline * 1e3, baseline > 0 ? ours / baseline : 0.0);
        std::printf("  (loading and showing the end: ours %.3f s, QPlainTextEdit %.3f s)\n", oursLoad,
                    theirLoad);
    }
}

// The window of the opened file, shown; the benchmark ends when it does not open.
Window1* openShown(const QString& path) {
    App::Event_OpenDocument({path});
    Window1* window = App::w.data();
    if (!window || window->documentFile() != path) {
        std::fprintf(stderr, "textview_bench: %s did not open\n", qPrintable(path));
        std::exit(1);
    }
    (void)QTest::qWaitForWindowExposed(window);
    window->myTextView->undoCheckDelayMs = 0;
    window->myTextView->setFocus();
    return window;
}

void waitAtRest(QuimbrelTextView* view) {
    while (view->isMeasuringRows())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    settle();
}

// What a keystroke at one place took: the whole of it, the key's own handling, and for reference a
// repaint of the whole view there at rest.
struct PlaceTimings {
    Timing keystroke;
    Timing handling;
    Timing repaint;
};

// Keystrokes at the start, the middle and the end of the text, each once the window is at rest.
std::vector<PlaceTimings> typeAtThreePlaces(const QString& path, int keys) {
    std::vector<PlaceTimings> timings;
    Window1* window = openShown(path);
    QuimbrelTextView* view = window->myTextView;
    for (const double where : {0.0, 0.5, 1.0}) {
        waitAtRest(view);
        const qsizetype at = qsizetype(where * double(view->model()->length()));
        view->setSelectedRange(at, 0);
        view->scrollRangeToVisible(at, 0);
        view->viewport()->repaint();
        waitAtRest(view);
        PlaceTimings place;
        place.repaint = repaints(view->viewport(), keys);
        place.keystroke = keystrokes(view, keys, &place.handling);
        timings.push_back(place);
    }
    window->closeWithoutAsking();
    settle();
    return timings;
}

// One line of MiB of random digits and the same text in lines of 80 characters, in a temporary folder;
// for reference also its first 64 KiB as a line of their own: a line that fills the view as much,
// whose rows a keystroke moves the same way, but short.
struct LongLineFiles {
    QTemporaryDir dir;
    QString longPath = dir.filePath(QStringLiteral("long-line.txt"));
    QString linesPath = dir.filePath(QStringLiteral("lines.txt"));
    QString shortPath = dir.filePath(QStringLiteral("short-line.txt"));
    explicit LongLineFiles(qsizetype mib) {
        QFile whole(longPath), head(shortPath);
        if (bench::writeLongLineFiles(mib * kMiB, longPath, linesPath) && whole.open(QIODevice::ReadOnly) &&
            head.open(QIODevice::WriteOnly) && head.write(whole.read(64 * 1024)) == 64 * 1024)
            return;
        std::fprintf(stderr, "textview_bench: cannot write the texts\n");
        std::exit(1);
    }
};

void longLineTyping(int runs, qsizetype mib) {
    constexpr int kLongLineKeys = 100;
    const LongLineFiles files(mib);
    std::printf("One keystroke and its repaint in one line of %lld MiB of random digits against the same "
                "text in lines of 80 characters, once the window is at rest (default preferences), %d runs, "
                "%d keys each\n",
                (long long)mib, runs, kLongLineKeys);
    const char* places[] = {"at the start", "in the middle", "at the end"};
    std::vector<Timing> longRuns[3], linesRuns[3], shortRuns[3], longKeys[3], linesKeys[3], longPaints[3],
        linesPaints[3];
    for (int run = 0; run < runs; ++run) {
        const std::vector<PlaceTimings> inLong = typeAtThreePlaces(files.longPath, kLongLineKeys);
        const std::vector<PlaceTimings> inLines = typeAtThreePlaces(files.linesPath, kLongLineKeys);
        const std::vector<PlaceTimings> inShort = typeAtThreePlaces(files.shortPath, kLongLineKeys);
        for (size_t i = 0; i < 3; ++i) {
            longRuns[i].push_back(inLong[i].keystroke);
            linesRuns[i].push_back(inLines[i].keystroke);
            shortRuns[i].push_back(inShort[i].keystroke);
            longKeys[i].push_back(inLong[i].handling);
            linesKeys[i].push_back(inLines[i].handling);
            longPaints[i].push_back(inLong[i].repaint);
            linesPaints[i].push_back(inLines[i].repaint);
        }
    }
    const auto print = [](const char* what, Timing one, Timing cut) {
        std::printf("  %-14s one line %.3f ms, lines of 80 %.3f ms, ratio %.2f (on the clock %.3f ms, "
                    "%.3f ms, ratio %.2f)\n",
                    what, one.cpu * 1e3, cut.cpu * 1e3, one.cpu / cut.cpu, one.wall * 1e3, cut.wall * 1e3,
                    one.wall / cut.wall);
    };
    bool met = true;
    for (size_t i = 0; i < 3; ++i) {
        const Timing one = median(longRuns[i]), cut = median(linesRuns[i]);
        print(places[i], one, cut);
        print("  the key alone", median(longKeys[i]), median(linesKeys[i]));
        print("  whole repaint", median(longPaints[i]), median(linesPaints[i]));
        const Timing small = median(shortRuns[i]);
        std::printf("    against one line of 64 KiB %.3f ms, ratio %.2f (on the clock %.3f ms, ratio %.2f)\n",
                    small.cpu * 1e3, one.cpu / small.cpu, small.wall * 1e3, one.wall / small.wall);
        met &= one.cpu <= kGoal * cut.cpu && one.wall <= kGoal * cut.wall;
    }
    std::printf("  (the key alone: its handling before the event loop runs; whole repaint: the view painted "
                "at rest, nothing changed; one line of 64 KiB: the long line's first 64 KiB, where a key at "
                "its start moves every row shown as in the long line)\n");
    std::printf("  goal: a keystroke in the long line at most %.1fx the one in lines of 80 characters, "
                "in processor time and on the clock, at every place: %s\n",
                kGoal, verdict(met));
}

// Jumps in a text just opened, while idle measuring has only begun: Ctrl+End, then Ctrl+Home, then
// the caret put into the middle and shown, then the scroll bar dragged to the middle, each with its
// repaint and the events it leaves. Without wrapping (switched off right after the opening) the
// line's end is also reached with End from its start, and the horizontal scroll bar is dragged to
// its middle instead of the vertical one.
std::vector<Timing> jumpsAfterOpening(const QString& path, bool wrap) {
    Window1* window = openShown(path);
    QuimbrelTextView* view = window->myTextView;
    view->setLineWrap(wrap);
    QCoreApplication::processEvents();
    const auto timed = [](const auto& jump) {
        const double cpu = processSeconds();
        Timing t;
        t.wall = bench::seconds([&] {
            jump();
            QCoreApplication::processEvents();
        });
        t.cpu = processSeconds() - cpu;
        return t;
    };
    std::vector<Timing> timings;
    timings.push_back(timed([&] { QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier); }));
    timings.push_back(timed([&] { QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier); }));
    if (!wrap) timings.push_back(timed([&] { QTest::keyClick(view, Qt::Key_End); }));
    timings.push_back(timed([&] {
        const qsizetype middle = view->model()->length() / 2;
        view->setSelectedRange(middle, 0);
        view->scrollRangeToVisible(middle, 0);
    }));
    timings.push_back(timed([&] {
        QScrollBar* bar = wrap ? view->verticalScrollBar() : view->horizontalScrollBar();
        bar->setValue(bar->minimum() + (bar->maximum() - bar->minimum()) / 2);
    }));
    window->closeWithoutAsking();
    settle();
    return timings;
}

void longLineJumps(int runs, qsizetype mib) {
    const LongLineFiles files(mib);
    for (const bool wrap : {true, false}) {
        std::printf("Jumps with their repaint in one line of %lld MiB of random digits against the same text "
                    "in lines of 80 characters, at once after the opening (default preferences, wrapping "
                    "%s), %d runs\n",
                    (long long)mib, wrap ? "on" : "off", runs);
        const std::vector<const char*> jumps =
            wrap ? std::vector<const char*>{"Ctrl+End", "then Ctrl+Home", "then the middle",
                                            "scroll bar middle"}
                 : std::vector<const char*>{"Ctrl+End", "then Ctrl+Home", "then End", "then the middle",
                                            "across bar middle"};
        std::vector<std::vector<Timing>> longRuns(jumps.size()), linesRuns(jumps.size());
        for (int run = 0; run < runs; ++run) {
            const std::vector<Timing> inLong = jumpsAfterOpening(files.longPath, wrap);
            const std::vector<Timing> inLines = jumpsAfterOpening(files.linesPath, wrap);
            for (size_t i = 0; i < jumps.size(); ++i) {
                longRuns[i].push_back(inLong[i]);
                linesRuns[i].push_back(inLines[i]);
            }
        }
        bool met = true;
        for (size_t i = 0; i < jumps.size(); ++i) {
            const Timing one = median(longRuns[i]), cut = median(linesRuns[i]);
            std::printf("  %-18s one line %.3f ms, lines of 80 %.3f ms, ratio %.2f (on the clock %.3f ms, "
                        "%.3f ms, ratio %.2f)\n",
                        jumps[i], one.cpu * 1e3, cut.cpu * 1e3, one.cpu / cut.cpu, one.wall * 1e3,
                        cut.wall * 1e3, one.wall / cut.wall);
            met &= one.cpu <= kGoal * cut.cpu && one.wall <= kGoal * cut.wall;
        }
        std::printf("  goal: a jump in the long line at most %.1fx the one in lines of 80 characters, in "
                    "processor time and on the clock: %s\n",
                    kGoal, verdict(met));
    }
}

// Processor time of this thread alone: the window's, where idle measuring runs.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

Timing timedStep(const std::function<void()>& step) {
    const double cpu = processSeconds();
    Timing t;
    t.wall = bench::seconds([&] {
        step();
        QCoreApplication::processEvents();
    });
    t.cpu = processSeconds() - cpu;
    return t;
}

// What follows keys typed once the window is at rest: the processor time of the window's thread
// from the first key until idle measuring has ended (the keys' own handling included), and the
// time on the clock until then.
Timing backgroundAfterKeys(QuimbrelTextView* view, int keys) {
    const double cpu = threadSeconds();
    Timing t;
    t.wall = bench::seconds([&] {
        for (int i = 0; i < keys; ++i) {
            QTest::keyClick(view, Qt::Key_5);
            QCoreApplication::processEvents();
        }
        waitAtRest(view);
    });
    t.cpu = threadSeconds() - cpu;
    return t;
}

// After edits, in a text at rest: Ctrl+End after a key at the start without wrapping; Select All and
// a key typed over it after keys at the end and in the middle; and, wrapped, the work a key at the
// start and 40 keys there leave to idle measuring.
struct AfterEdits {
    Timing jump, selectAll, typedOver, afterKey, afterKeys;
};

AfterEdits editsThenWork(const QString& path) {
    AfterEdits timings;
    Window1* window = openShown(path);
    QuimbrelTextView* view = window->myTextView;
    waitAtRest(view);
    const auto placeCaret = [&](qsizetype at) {
        view->setSelectedRange(at, 0);
        view->scrollRangeToVisible(at, 0);
        QCoreApplication::processEvents();
    };
    placeCaret(0);
    timings.afterKey = backgroundAfterKeys(view, 1);
    timings.afterKeys = backgroundAfterKeys(view, 40);
    view->setLineWrap(false);
    waitAtRest(view);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_5);
    waitAtRest(view);
    timings.jump = timedStep([&] { QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier); });
    view->setLineWrap(true);
    placeCaret(view->model()->length());
    QTest::keyClick(view, Qt::Key_5);
    placeCaret(view->model()->length() / 2);
    QTest::keyClick(view, Qt::Key_5);
    waitAtRest(view);
    timings.selectAll = timedStep([&] { QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier); });
    timings.typedOver = timedStep([&] { QTest::keyClick(view, Qt::Key_5); });
    window->closeWithoutAsking();
    settle();
    return timings;
}

void longLineAfterEdits(int runs, qsizetype mib) {
    const LongLineFiles files(mib);
    std::printf("After edits, in one line of %lld MiB of random digits and in the same text in lines of 80 "
                "characters, each at rest (default preferences), %d runs\n",
                (long long)mib, runs);
    std::vector<AfterEdits> inLong, inLines;
    for (int run = 0; run < runs; ++run) {
        inLong.push_back(editsThenWork(files.longPath));
        inLines.push_back(editsThenWork(files.linesPath));
    }
    const auto pick = [](const std::vector<AfterEdits>& all, Timing AfterEdits::*what) {
        std::vector<Timing> timings;
        for (const AfterEdits& one : all)
            timings.push_back(one.*what);
        return median(timings);
    };
    struct Row {
        const char* what;
        Timing AfterEdits::*field;
        bool held; // judged against kLongestHold, else only printed
    };
    const Row rows[] = {
        {"Ctrl+End after a key at the start, wrapping off", &AfterEdits::jump, true},
        {"Select All after keys at the end and the middle", &AfterEdits::selectAll, true},
        {"then a key typed over the whole text", &AfterEdits::typedOver, true},
        {"a key at the start, until measuring ends", &AfterEdits::afterKey, false},
        {"40 keys at the start, until measuring ends", &AfterEdits::afterKeys, false},
    };
    bool held = true;
    for (const Row& row : rows) {
        const Timing one = pick(inLong, row.field), cut = pick(inLines, row.field);
        std::printf("  %-50s one line %.3f s processor, %.3f s on the clock; lines of 80 %.3f s, %.3f s\n",
                    row.what, one.cpu, one.wall, cut.cpu, cut.wall);
        if (row.held) held &= one.cpu <= kLongestHold && one.wall <= kLongestHold;
    }
    std::printf("  (processor time: of every thread for the first three, of the window's thread alone "
                "for the work after keys)\n");
    std::printf("  goal: the jump, Select All and the key over it at most %.2f s each in the long line, in "
                "processor time and on the clock: %s\n",
                kLongestHold, verdict(held));
    const Timing afterKey = pick(inLong, &AfterEdits::afterKey), base = pick(inLines, &AfterEdits::afterKey);
    std::printf("  goal: the window's thread busy after a key in the long line at most %.1fx as long as in "
                "lines of 80 (processor time), and at most %.2f s: %s\n",
                kGoal, kLongestHold,
                verdict(afterKey.cpu <= kGoal * std::max(base.cpu, 0.01) && afterKey.cpu <= kLongestHold));
}

// Select All and a key typed over the whole text, in a window at rest just opened and in one where
// a few edits were made first at several places: keys typed at the start, the middle and the end, a
// word copied and pasted, and the paste undone. Both keys, with the events they leave, in processor
// time of every thread and on the clock; then the window's thread until idle measuring has ended,
// which must leave nothing for later.
struct KeyOver {
    Timing fresh, afterEdits;
    Timing freshAfter, afterEditsAfter; // until at rest after the key
};

Timing keyOverAll(Window1* window, Timing* untilAtRest) {
    QuimbrelTextView* view = window->myTextView;
    waitAtRest(view);
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::processEvents();
    const Timing key = timedStep([&] { QTest::keyClick(view, Qt::Key_5); });
    const double cpu = threadSeconds();
    untilAtRest->wall = bench::seconds([&] { waitAtRest(view); });
    untilAtRest->cpu = threadSeconds() - cpu;
    return key;
}

KeyOver keyOverThen(const QString& path) {
    KeyOver timings;
    Window1* window = openShown(path);
    timings.fresh = keyOverAll(window, &timings.freshAfter);
    window->closeWithoutAsking();
    settle();

    window = openShown(path);
    QuimbrelTextView* view = window->myTextView;
    waitAtRest(view);
    const auto placeCaret = [&](qsizetype at) {
        view->setSelectedRange(at, 0);
        view->scrollRangeToVisible(at, 0);
        QCoreApplication::processEvents();
    };
    for (const double where : {0.0, 0.5, 1.0}) {
        placeCaret(qsizetype(where * double(view->model()->length())));
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(view, Qt::Key_5);
            QCoreApplication::processEvents();
        }
    }
    view->setSelectedRange(view->model()->length() / 4, 5);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    placeCaret(view->model()->length() / 3);
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    timings.afterEdits = keyOverAll(window, &timings.afterEditsAfter);
    window->closeWithoutAsking();
    settle();
    return timings;
}

void keyOverAfterEdits(int runs, qsizetype mib) {
    const LongLineFiles files(mib);
    std::printf(
        "Select All and a key typed over it in %lld MiB of random digits in lines of 80 characters and "
        "in one line, at rest: in a window just opened, and after keys at three places, a paste and "
        "its undo (default preferences), %d runs\n",
        (long long)mib, runs);
    bool met = true;
    for (const auto& [name, path] :
         {std::pair{"lines of 80", files.linesPath}, std::pair{"one line", files.longPath}}) {
        std::vector<KeyOver> all;
        for (int run = 0; run < runs; ++run)
            all.push_back(keyOverThen(path));
        const auto pick = [&](Timing KeyOver::*what) {
            std::vector<Timing> timings;
            for (const KeyOver& one : all)
                timings.push_back(one.*what);
            return median(timings);
        };
        const Timing fresh = pick(&KeyOver::fresh), edited = pick(&KeyOver::afterEdits);
        const Timing freshAfter = pick(&KeyOver::freshAfter), editedAfter = pick(&KeyOver::afterEditsAfter);
        std::printf("  %-12s the key: just opened %.3f s processor, %.3f s on the clock; after edits %.3f s, "
                    "%.3f s\n",
                    name, fresh.cpu, fresh.wall, edited.cpu, edited.wall);
        std::printf("  %-12s then until at rest (window's thread): just opened %.3f s, %.3f s; after edits "
                    "%.3f s, %.3f s\n",
                    "", freshAfter.cpu, freshAfter.wall, editedAfter.cpu, editedAfter.wall);
        met &= edited.cpu <= std::max(kGoal * fresh.cpu, 0.05) && edited.cpu <= kLongestHold &&
               edited.wall <= kLongestHold && editedAfter.cpu <= std::max(kGoal * freshAfter.cpu, 0.05);
    }
    std::printf("  goal: the key over everything after edits at most %.1fx the one in a window just opened "
                "(or 0.05 s) and at most %.2f s, in processor time and on the clock, and leaving no more "
                "work after it: %s\n",
                kGoal, kLongestHold, verdict(met));
}

// A private HOME with its XDG folders, so the program starts with a new user's preferences.
QString privateHome() {
    char pattern[] = "/tmp/textview-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return {};
    const QString home = QString::fromLocal8Bit(made);
    for (const char* sub : {"/.local/share", "/.config", "/.cache", "/run"})
        QDir().mkpath(home + QLatin1String(sub));
    QFile::setPermissions(home + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home + QStringLiteral("/run")));
    return home;
}

// The windows and panels of the launch go with the process.
[[noreturn]] void finish(const QString& home, int alerts) {
    std::printf("load average after: %s (alerts answered: %d)\n", loadAverage().constData(), alerts);
    std::fflush(stdout);
    QDir(home).removeRecursively();
    std::_Exit(bench::verdictExit());
}

} // namespace

int main(int argc, char** argv) {
    // Alerts on the standard error and long work unshown, until the benchmark puts its own in place.
    App::installDefaults();
    const QString home = privateHome();
    if (home.isEmpty()) return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 3);
    const QByteArrayView part = argc > 2 ? QByteArrayView(argv[2]) : QByteArrayView();
    const qsizetype longLineMiB = std::max<qsizetype>(1, argc > 3 ? std::atoll(argv[3]) : 200);
    // The build folder's resources (the benchmark lies in build/bench).
    const QString resources = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources");
    if (QDir(resources).exists()) Bundle::setResourcesFolder(QDir(resources).canonicalPath());
    CancellingSink alerts;
    Installed<Other::AlertSink>::install(&alerts);
    std::printf("load average before: %s\n", loadAverage().constData());

    App::startUp({});
    // A window holding a little text stays open throughout, so closing a measured window never
    // leaves the program without one, and the next file opens in a window of its own.
    Window1* spare = App::w.data();
    if (spare) spare->myTextView->setString(QStringLiteral("spare"));
    if (part == "longline") {
        longLineTyping(runs, longLineMiB);
        finish(home, alerts.count);
    }
    if (part == "jump") {
        longLineJumps(runs, longLineMiB);
        finish(home, alerts.count);
    }
    if (part == "edits") {
        longLineAfterEdits(runs, longLineMiB);
        finish(home, alerts.count);
    }
    if (part == "keyover") {
        keyOverAfterEdits(runs, longLineMiB);
        finish(home, alerts.count);
    }

    const qsizetype bytes = 100 * kMiB;
    const QString large = bench::japaneseEnglishText(bytes);
    const QString small = bench::japaneseEnglishText(1024);
    typing(runs, large, small);
    if (part == "typing") finish(home, alerts.count);

    QString line = bench::japaneseEnglishText(4 * kMiB, 99);
    line.remove(QLatin1Char('\n'));
    line.truncate(1000000);
    load(large, bytes);
    longLine(line);
    longLineTyping(runs, longLineMiB);
    longLineJumps(runs, longLineMiB);
    longLineAfterEdits(runs, longLineMiB);
    keyOverAfterEdits(runs, longLineMiB);
    finish(home, alerts.count);
}
