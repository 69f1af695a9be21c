// The longest stretch without painting during each long command on about 400 MiB of
// Japanese/English text: the real program on the offscreen platform with the default preferences
// (the checkup's items included), File > Open of the file, the Japanese Tidy-Up set as the switch
// bar runs it, Undo and Redo of it (Ctrl+Z, Ctrl+Shift+Z), Replace All from the find panel and
// its Save. A stretch runs from one turn of the event loop, where the windows paint what is due, to
// the next (the event dispatcher's "awake"); the command's start and end close the first and the
// last. Goal: no stretch longer than 0.25 s. Wall and processor seconds of each command and the
// load are printed beside it.
//
//   paint_bench [MiB]   (400 unless given)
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
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kGoalSeconds = 0.25;

// The application's links with the beep of a search that finds nothing left unheard.
struct SilentBeep : AppLinks {
    SilentBeep() { App::installLinks(*this); }
    ~SilentBeep() override { App::installLinks(App::links()); }
    void beep() override {}
};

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
        longest = 0;
        longestAt = 0;
        turns = 0;
        windowPaints = 0;
        running_ = true;
    }
    void stop() {
        turn();
        running_ = false;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (running_ && event->type() == QEvent::Paint) {
            QWidget* window = LongWorkHost::progressWindow();
            if (window && watched == window) ++windowPaints;
        }
        return false;
    }
    double longest = 0;   // seconds
    double longestAt = 0; // seconds from the start to the stretch's start
    int turns = 0;
    int windowPaints = 0;

private:
    void turn() {
        if (!running_) return;
        const qint64 now = clock_.nsecsElapsed();
        const double stretch = double(now - last_) / 1e9;
        if (stretch > longest) {
            longest = stretch;
            longestAt = double(last_) / 1e9;
        }
        last_ = now;
        ++turns;
    }
    QElapsedTimer clock_;
    qint64 last_ = 0;
    bool running_ = false;
};

// One command measured: its figures printed; false when the goal is missed.
template <class F> bool measure(Stretches& stretches, const char* what, F&& command) {
    std::printf("%s (load average %s)\n", what, bench::loadAverage().constData());
    std::fflush(stdout);
    bench::Timing t;
    t = bench::timed([&] {
        stretches.start();
        command();
        stretches.stop();
    });
    const bool met = stretches.longest <= kGoalSeconds;
    std::printf("  %s; %d turns of the event loop, %d paints of the progress window\n"
                "  longest stretch without painting %.3f s (from %.3f s): %s\n",
                bench::clocks(t).constData(), stretches.turns, stretches.windowPaints, stretches.longest,
                stretches.longestAt, met ? "met" : "MISSED");
    std::fflush(stdout);
    return met;
}

} // namespace

int main(int argc, char** argv) {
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

    Stretches stretches;
    bool met = true;
    Window1* window = nullptr;
    met &= measure(stretches, "File > Open, with the checkup", [&] {
        App::Event_OpenDocument({file});
        window = App::w.data();
    });
    if (!window || window->documentFile() != file) {
        std::printf("the document did not open\n");
        return 1;
    }
    window->show();
    window->activateWindow();
    QuimbrelTextView* view = window->myTextView;
    QElapsedTimer rest;
    rest.start();
    while (view->isMeasuringRows() && rest.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    bench::settle();
    SilentBeep silent;

    const QString setName = QStringLiteral("Japanese Tidy-Up");
    const qsizetype index = documentServices().ReadFormattingSetNames().indexOf(setName);
    if (index < 0) {
        std::printf("no set \"%s\"\n", qPrintable(setName));
        return 1;
    }
    met &= measure(stretches, "Japanese Tidy-Up from the switch bar", [&] {
        Window1::runFormattingSet(
            window, setName, forPlefs::pDocumentRunSelectOnly,
            [index](const QString& past, qsizetype offset) {
                return documentServices().runUserSetEdits(index, past, offset);
            },
            [index](const QString& text) { return documentServices().runUserSet(index, text); });
    });
    bench::settle();
    met &= measure(stretches, "Undo of the set (Ctrl+Z)",
                   [&] { QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier); });
    bench::settle();
    met &= measure(stretches, "Redo of the set (Ctrl+Shift+Z)",
                   [&] { QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); });
    bench::settle();

    panelServices().showFindPanel();
    FindPanel* panel = FindPanel::existing();
    bench::settle();
    panel->findTextArea->setString(QStringLiteral("([\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]) +([A-Za-z])"));
    panel->replaceTextArea->setString(QStringLiteral("\\1\\2"));
    panel->CheckRegEx->setChecked(true);
    panel->CheckIgnoreCase->setChecked(false);
    panel->CheckInSelection->setChecked(false);
    view->setSelectedRange(0, 0);
    met &= measure(stretches, "Replace All", [&] { panel->ButtonReplaceAll->click(); });
    bench::settle();
    bool saved = false;
    met &= measure(stretches, "Save", [&] { saved = window->saveFile(file, false); });
    if (!saved || window->isDocumentChanged()) {
        std::printf("the document was not saved\n");
        met = false;
    }
    bench::settle();
    bench::printLoad("at the end");
    if (alerts.count > 0) std::printf("(%d alerts answered)\n", alerts.count);
    std::printf(met ? "Every goal met.\n" : "A goal was MISSED.\n");
    return met ? 0 : 1;
}
