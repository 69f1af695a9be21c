// The find panel on about 100 MiB of Japanese/English text. Replace All with a PCRE pattern and
// template beside `perl -CSD -pe` on the same file: each run is a child process that opens the file
// as the program does at launch, into a real document window with the default preferences, and
// presses Replace All once (the first press is the one counted), then Undo, Redo, and, after one
// more Undo, Replace All again, which must cost what the first press does (at most 1.2x on both
// clocks); between the phases the window comes to rest, and what each left to the background
// is printed; runs alternate with perl, and the medians are compared. The memory of
// the document at rest and the peak of each phase come from the child's /proc status. Perl replaces in
// the text as the window opened it and writes its output to a file, and every run the document after
// Replace All must equal it byte for byte. Then
// Next and Previous to one marker at the far end of the text (a pattern, and plain text ignoring
// case) beside `pcre2grep -c -u` counting the same in the file: the goal is judged on the first
// press on a text (which also prepares it for matching) against grep's median of three; the best of
// three later presses is printed beside it. Without pcre2grep (Debian's pcre2-utils)
// the search rows are skipped, and say so. Next with the pattern round the end after one key (the
// text in blocks of storage, read where it lies) against the same press on the text as opened, the
// medians of the runs, at most 2x, and the memory each press left resident after it: the one after
// the key at most 5% of the text's size. Every goal is judged on the wall clock and in processor time.
//
//   find_bench [MiB] [runs]   (100 and 3 unless given)
#include "EditBenchRuns.h"

#include "app/ui/AppLinks.h"
#include "controls/ui/TextAreaFind.h"
#include "find/ui/FindLinks.h"
#include "find/ui/FindPanel.h"
#include "shared/Alerts.h"
#include "shared/forPlefs.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// The application's links with the beep of a search that finds nothing left unheard.
struct SilentBeep : AppLinks {
    SilentBeep() { App::installLinks(*this); }
    ~SilentBeep() override { App::installLinks(App::links()); }
    void beep() override {}
};

using bench::kMiB;

const QString kPattern = QStringLiteral("([\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]) +([A-Za-z])");
const QString kTemplate = QStringLiteral("\\1\\2");
const QString kPerlCode = QStringLiteral("s/([\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]) +([A-Za-z])/$1$2/g");
const QString kMarker = QStringLiteral("QZXJ-2024");

// A command-line program's wall and processor seconds, the median of three; negative when it fails.
bench::Timing medianProgramSeconds(const QString& program, const QStringList& args, QByteArray* output) {
    bool ok = true;
    std::vector<bench::Timing> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(bench::timed([&] {
            QProcess p;
            p.start(program, args);
            ok = ok && p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit;
            *output = p.readAllStandardOutput();
        }));
    return ok ? bench::medianTiming(runs) : bench::Timing(-1.0);
}

struct Search {
    const char* what;
    bool previous;
    bool regEx;
    bool ignoreCase;
    QString find;
    QStringList grepArgs;
};

// The time on `clock` at which the first paint of a widget begins once armed.
class PaintClock : public QObject {
public:
    PaintClock(QWidget* widget, const QElapsedTimer& clock) : widget_(widget), clock_(clock) {
        widget_->installEventFilter(this);
    }
    ~PaintClock() override { widget_->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && armed && firstStart < 0) firstStart = clock_.nsecsElapsed();
        return false;
    }
    bool armed = false;
    qint64 firstStart = -1;

private:
    QWidget* widget_;
    const QElapsedTimer& clock_;
};

// Brings the window to rest after a timed phase (its rows of every line measured again), and
// reports what was left to the background: the wall and processor seconds until then.
void settleAfter(QuimbrelTextView* view, const char* phase) {
    const bench::Timing left = bench::timed([&] {
        while (view->isMeasuringRows())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    });
    const QByteArray name = QByteArray(phase) + "_left";
    bench::report(name.constData(), left.wall);
    bench::report(QByteArray(name + "_cpu").constData(), left.cpu);
}

void setFields(FindPanel* panel, const QString& find, const QString& replace, bool regEx, bool ignoreCase) {
    panel->findTextArea->setString(find);
    panel->replaceTextArea->setString(replace);
    panel->CheckRegEx->setChecked(regEx);
    panel->CheckIgnoreCase->setChecked(ignoreCase);
    panel->CheckInSelection->setChecked(false);
}

// The child: the file opened at launch (its text as opened, which the opening may compose, goes to
// `opened` unless that is "-"), then Replace All, Undo, Redo, Undo and Replace All again; the
// document's text goes to `result`.
int replaceAllChild(const QString& file, const QString& opened, const QString& result) {
    bench::DismissingSink alerts;
    Installed<Other::AlertSink>::install(&alerts);
    bench::FreshWindow fresh;
    Window1* window = fresh.open(file);
    if (!window) return 1;
    SilentBeep silent; // after the launch, which installs the application's links
    const qsizetype length = window->myTextView->model()->length();
    QuimbrelTextView* view = window->myTextView;
    if (opened != QLatin1String("-") && !bench::writeAll(opened, view->copyOfWholeText().toUtf8())) return 1;
    bench::report("rest_mib", bench::residentMiB());
    App::links().showFindPanel();
    FindPanel* panel = FindPanel::existing();
    QCoreApplication::processEvents();
    setFields(panel, kPattern, kTemplate, true, false);
    view->setSelectedRange(0, 0);
    auto press = [&] { panel->ButtonReplaceAll->click(); };
    const auto settle = [&](const char* phase) { settleAfter(view, phase); };
    // Where the first press's time goes: the click itself (the search and the writing of the
    // changes), then the events it left until the view's first paint after the click begins, then
    // the rest until the window is idle.
    QElapsedTimer clock;
    PaintClock paints(view->viewport(), clock);
    clock.start();
    bench::timePhase("press", [&] {
        press();
        bench::report("press_click", double(clock.nsecsElapsed()) / 1e9);
        paints.armed = true;
    });
    bench::report("press_paint_start", paints.firstStart < 0 ? -1.0 : double(paints.firstStart) / 1e9);
    const qsizetype replaced = view->model()->length();
    bench::report("units_fewer", double(length - replaced));
    settle("press");
    bench::timePhase("undo", [&] { view->editing().undo(); });
    const bool undone = view->model()->length() == length && !view->model()->canUndo();
    settle("undo");
    bench::timePhase("redo", [&] { view->editing().redo(); });
    const bool redone = view->model()->length() == replaced;
    settle("redo");
    view->editing().undo();
    settle("second_undo");
    // The press after an Undo, as a user who replaces, undoes, changes the pattern and presses
    // again: from the same rest as the first press, so that the two cost alike.
    bench::timePhase("again_press", press);
    settle("again_press");
    if (replaced == length || !undone || !redone || view->model()->length() != replaced ||
        !bench::writeAll(result, view->copyOfWholeText().toUtf8())) {
        std::fprintf(stderr, "find_bench: Replace All, Undo or Redo did not give the expected text\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Alerts on the standard error and long work unshown, until the benchmark puts its own in place.
    App::installDefaults();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return replaceAllChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                               QString::fromLocal8Bit(argv[4]));
    const qsizetype mib = argc > 1 ? std::atoll(argv[1]) : 100;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    bench::CountingSink alerts;
    Installed<Other::AlertSink>::install(&alerts);
    forPlefs::pFindWrapAround = false;

    QTemporaryDir dir;
    QString atEnd, atStart;
    {
        const QString body = bench::japaneseEnglishText(mib * kMiB);
        atEnd = body + kMarker;
        atStart = kMarker + body;
    }
    const QString endPath = dir.filePath(QStringLiteral("end.txt"));
    const QString startPath = dir.filePath(QStringLiteral("start.txt"));
    if (!bench::writeAll(endPath, atEnd.toUtf8()) || !bench::writeAll(startPath, atStart.toUtf8())) return 1;
    std::printf("text: %lld MiB of UTF-8, %lld UTF-16 units\n", (long long)mib, (long long)atEnd.size());
    std::printf("load average before: %s\n", bench::loadAverage().constData());

    // Replace All as the user does it, alternating with perl.
    std::vector<bench::Timing> press, again, undo, redo, perl, pressLeft, againLeft, undoLeft, redoLeft;
    std::vector<double> rest, pressPeak, undoPeak, click, paintStart;
    double fewer = 0;
    const QString oursOut = dir.filePath(QStringLiteral("ours.txt"));
    const QString perlOut = dir.filePath(QStringLiteral("perl.txt"));
    // Perl is given the text as the window opened it, so that both replace in the same text.
    const QString opened = dir.filePath(QStringLiteral("opened.txt"));
    for (int run = 0; run < runs; ++run) {
        QFile::remove(oursOut);
        QFile::remove(perlOut);
        const bench::Figures f = bench::runChild(
            {QStringLiteral("--child"), endPath, run == 0 ? opened : QStringLiteral("-"), oursOut});
        const bench::Timing p = bench::programSeconds(
            QStringLiteral("perl"), {QStringLiteral("-CSD"), QStringLiteral("-pe"), kPerlCode, opened}, {},
            perlOut);
        if (f.isEmpty() || p < 0) {
            std::fprintf(stderr, "find_bench: a run of ours or of perl failed\n");
            return 1;
        }
        {
            QFile a(oursOut), b(perlOut);
            const bool equal =
                a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
            std::printf("run %d: the document after Replace All %s perl's output\n", run + 1,
                        equal ? "equals" : "DIFFERS FROM");
            bench::sameOutput(equal);
        }
        press.push_back(bench::phase(f, "press"));
        click.push_back(f.value(QStringLiteral("press_click")));
        paintStart.push_back(f.value(QStringLiteral("press_paint_start")));
        again.push_back(bench::phase(f, "again_press"));
        pressLeft.push_back(bench::phase(f, "press_left"));
        againLeft.push_back(bench::phase(f, "again_press_left"));
        undoLeft.push_back(bench::phase(f, "undo_left"));
        redoLeft.push_back(bench::phase(f, "redo_left"));
        undo.push_back(bench::phase(f, "undo"));
        redo.push_back(bench::phase(f, "redo"));
        rest.push_back(f.value(QStringLiteral("rest_mib")));
        pressPeak.push_back(f.value(QStringLiteral("press_peak_mib")));
        undoPeak.push_back(
            std::max(f.value(QStringLiteral("undo_peak_mib")), f.value(QStringLiteral("redo_peak_mib"))));
        fewer = f.value(QStringLiteral("units_fewer"));
        perl.push_back(p);
    }
    std::printf("Replace All: %lld UTF-16 units fewer\n", (long long)fewer);
    bench::printRuns("first press, s", press);
    std::printf(
        "  of the first press: the click returned after %.3f s, the view's first paint after it began at "
        "%.3f s (medians; -1: none before idle)\n",
        bench::median(click), bench::median(paintStart));
    bench::printRuns("perl, s", perl);
    bench::printRuns("press after its Undo, s", again);
    bench::printRuns("undo, s", undo);
    bench::printRuns("redo, s", redo);
    bench::printMedianRatio("Replace All first press vs perl -CSD -pe s///g", press, perl, 0.5);
    bench::printMedianRatio("Replace All press after its Undo vs perl -CSD -pe s///g", again, perl, 0);
    // The press after an Undo costs what the first press does, on both clocks.
    bench::printMedianRatio("Replace All press after its Undo vs its first press", again, press, 1.2);
    // What each phase left to the background (the rows measured again), until the window rested.
    const auto left = [](const char* what, const std::vector<bench::Timing>& runs) {
        std::printf("  left to the background after %s: %s (median)\n", what,
                    bench::clocks(bench::medianTiming(runs)).constData());
    };
    left("the first press", pressLeft);
    left("the Undo", undoLeft);
    left("the Redo", redoLeft);
    left("the press after Undo", againLeft);
    bench::printMedianRatio("Undo of Replace All vs its first press", undo, press, 0.5);
    bench::printMedianRatio("Redo of Replace All vs its first press", redo, press, 0.5);
    bench::printMemory("the press", rest, pressPeak, undoPeak);
    std::printf("load average after: %s\n", bench::loadAverage().constData());

    // The searches, in this process, in an offscreen document window.
    App::installShell();
    SilentBeep silent;
    Window1* window = App::createNewWindow();
    QuimbrelTextView* view = window->myTextView;
    App::links().showFindPanel();
    FindPanel* panel = FindPanel::existing();
    QCoreApplication::processEvents();
    bool allFound = true;
    // A regular expression's Next after one key, beside the same press before the key, both round the
    // end of the text: from the caret after the last match (the marker at the far end), where nothing
    // follows, round to the start and on to the marker, so that the whole text is read. The key leaves
    // the text in blocks of storage, which the search reads where they lie as it read the text as
    // opened. What each press left resident after it (the memory after it less the memory before)
    // is the memory the search kept.
    {
        const QString pattern = QStringLiteral("QZXJ-\\d+");
        forPlefs::pFindWrapAround = true;
        std::vector<bench::Timing> before, after;
        std::vector<double> keptBefore, keptAfter;
        bool found = true;
        for (int run = 0; run < runs; ++run) {
            view->setString(atEnd);
            const qsizetype end = view->model()->length();
            setFields(panel, pattern, QString(), true, false);
            const auto press = [&](qsizetype length, std::vector<double>& kept) {
                view->setSelectedRange(length, 0);
                const double resident = bench::residentMiB();
                const bench::Timing t = bench::timed([&] { panel->ButtonNext->click(); });
                kept.push_back(bench::residentMiB() - resident);
                found = found && view->selectedRange() == TextRange{length - kMarker.size(), kMarker.size()};
                return t;
            };
            // Each press from a window at rest, as a user presses it a moment after the text came
            // or the key was typed: the rows the text or the key left to measure are measured first.
            const auto rest = [&] {
                while (view->isMeasuringRows())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                for (int i = 0; i < 20; ++i)
                    QCoreApplication::processEvents();
            };
            rest();
            before.push_back(press(end, keptBefore));
            view->setSelectedRange(0, 0);
            QTest::keyClick(view, Qt::Key_X);
            rest();
            after.push_back(press(end + 1, keptAfter));
        }
        forPlefs::pFindWrapAround = false;
        if (!bench::sameOutput(found))
            std::printf("  a search round the end DIFFERS: the marker was not selected\n");
        allFound = allFound && found;
        bench::printRuns("Next QZXJ-\\d+ round the end before the key, s", before);
        bench::printRuns("Next QZXJ-\\d+ round the end after one key, s", after);
        std::printf("  load average: %s\n", bench::loadAverage().constData());
        bench::printMedianRatio("Next QZXJ-\\d+ round the end after one key vs before it", after, before,
                                2.0);
        const double textMiB = double(atEnd.size()) * 2 / kMiB;
        std::printf("  memory kept after the search (resident after it less before it, medians): before the "
                    "key %.1f MiB, after the key %.1f MiB; the text is %.0f MiB of UTF-16\n",
                    bench::median(keptBefore), bench::median(keptAfter), textMiB);
        const bench::GoalVerdict verdict = bench::judge(bench::median(keptAfter) <= textMiB / 20);
        std::printf("  goal: the search after the key keeps at most 5%% of the text's size: %s\n",
                    verdict.word);
    }
    const QString grep = QStandardPaths::findExecutable(QStringLiteral("pcre2grep"));
    if (grep.isEmpty()) {
        bench::printSkipped("find_bench: Next and Previous", "no pcre2grep: Debian's pcre2-utils");
        return bench::verdictExit(alerts.count == 0 && allFound);
    }
    const Search searches[] = {
        {"Next QZXJ-\\d+ vs pcre2grep -c -u",
         false,
         true,
         false,
         QStringLiteral("QZXJ-\\d+"),
         {QStringLiteral("-c"), QStringLiteral("-u"), QStringLiteral("QZXJ-\\d+"), endPath}},
        {"Next qzxj-2024 ignoring case vs pcre2grep -c -u -i",
         false,
         false,
         true,
         QStringLiteral("qzxj-2024"),
         {QStringLiteral("-c"), QStringLiteral("-u"), QStringLiteral("-i"), QStringLiteral("qzxj-2024"),
          endPath}},
        {"Previous QZXJ-\\d+ vs pcre2grep -c -u",
         true,
         true,
         false,
         QStringLiteral("QZXJ-\\d+"),
         {QStringLiteral("-c"), QStringLiteral("-u"), QStringLiteral("QZXJ-\\d+"), startPath}},
        {"Previous qzxj-2024 ignoring case vs pcre2grep -c -u -i",
         true,
         false,
         true,
         QStringLiteral("qzxj-2024"),
         {QStringLiteral("-c"), QStringLiteral("-u"), QStringLiteral("-i"), QStringLiteral("qzxj-2024"),
          startPath}},
    };
    for (const Search& s : searches) {
        view->setString(s.previous ? atStart : atEnd);
        const qsizetype end = view->model()->length();
        const TextRange expected =
            s.previous ? TextRange{0, kMarker.size()} : TextRange{end - kMarker.size(), kMarker.size()};
        setFields(panel, s.find, QString(), s.regEx, s.ignoreCase);
        QPushButton* button = s.previous ? panel->ButtonPrevious : panel->ButtonNext;
        auto press = [&] {
            view->setSelectedRange(s.previous ? end : 0, 0);
            return bench::timed([&] { button->click(); });
        };
        const bench::Timing first = press();
        bool found = view->selectedRange() == expected;
        bench::Timing best(1e30);
        for (int run = 0; run < 3; ++run) {
            const bench::Timing t = press();
            if (t.wall < best.wall) best = t;
        }
        found = found && view->selectedRange() == expected;
        QByteArray count;
        const bench::Timing grepSeconds = medianProgramSeconds(grep, s.grepArgs, &count);
        // Both must find the one marker, or the times compare different work.
        const bool grepFound = count.trimmed() == "1";
        if (!bench::sameOutput(found && grepFound))
            std::printf("  the search DIFFERS: ours %s the marker, pcre2grep counted %s\n",
                        found ? "selected" : "did not select", count.trimmed().constData());
        allFound = allFound && found && grepFound;
        std::printf("  later presses, best of three: %s\n", bench::clocks(best).constData());
        bench::printRatio(s.what, first, grepSeconds);
        bench::printGoal(first, grepSeconds, 1.0);
    }
    if (!allFound) std::printf("find_bench: a search did not select the marker\n");
    return bench::verdictExit(alerts.count == 0);
}
