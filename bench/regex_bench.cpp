// Regular-expression Replace All over about 100 MiB of Japanese/English text, from a file to the
// saved file, beside perl -CSD -pe doing the same and syncing its output as the program's save does.
//
// Ours is the user's whole path in the real program (a child process per run, default preferences
// in a private home, the shipped checkup items): File > Open of the file in the launched program's
// window (the encoding guessed, the bytes decoded, the line breaks unified, the text composed, the
// checkup's quick check and its notice, dismissed as a user does), the find panel's Replace All
// (Use RegEx on, the whole text) pressed, Ctrl+S saving the document in place (kept as UTF-8, the
// atomic write and its sync) and the window closed. Each step is timed until the window is idle
// again, and what it left to the background (the rows measured again) is printed apart. Perl reads
// the same file, writes its output and syncs it (fsync) before it ends.
//
// The file is written in the form the program's opening gives it (line feeds, composition), so that
// the opening changes nothing and both replace in the same text. They take turns, the medians are
// compared on the wall clock and in processor time, and the saved document must equal perl's output
// byte for byte on every run: a run whose output differs meets no goal.
//
//   regex_bench [MiB] [runs]   (100 and 3 unless given)
#include "EditBenchRuns.h"

#include "app/ui/AppLinks.h"
#include "controls/ui/TextAreaFind.h"
#include "document/OpenedTextForm.h"
#include "find/ui/FindPanel.h"
#include "shared/forPlefs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const QString kPattern = QStringLiteral("([\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]) +([A-Za-z])");
const QString kReplacement = QStringLiteral("\\1\\2");
// The replacement, then the output flushed and synced to the disk before perl ends.
const QString kPerlCode = QStringLiteral("s/([\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]) +([A-Za-z])/$1$2/g; "
                                         "END { STDOUT->flush && STDOUT->sync or die \"sync: $!\" }");
constexpr double kGoal = 0.5;

const char* const kSteps[] = {"open", "replace", "save", "close"};

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Until the window is idle: its rows measured and no event waiting.
void settle(Window1* window = App::w.data()) {
    while (window && window->myTextView->isMeasuringRows())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// One step as the user sees it: `name` until the command returns and its events are handled, and
// name_left what it left to the background until the window (the current one) is idle.
template <class F> void step(const char* name, F&& command) {
    bench::timePhase(name, [&] {
        command();
        QCoreApplication::processEvents();
    });
    const bench::Timing left = bench::timed([] { settle(); });
    const QByteArray leftName = QByteArray(name) + "_left";
    bench::report(leftName.constData(), left.wall);
    bench::report(QByteArray(leftName + "_cpu").constData(), left.cpu);
}

// The child: the launched program, then File > Open of `file`, Replace All, Ctrl+S in place and the
// window closed. 0 when every step did what it must.
int child(const QString& file) {
    bench::DismissingSink alerts;
    Installed<Other::AlertSink>::install(&alerts);
    bench::FreshWindow fresh; // the private home and the build tree's resources
    App::startUp({});
    settle();
    const qint64 fileSize = QFile(file).size();
    Window1* window = nullptr;
    step("open", [&] {
        App::Event_OpenDocument({file});
        window = App::w.data();
        if (!window || window->documentFile() != file) return;
        window->show();
        window->activateWindow();
        while (window->myTextView->model()->length() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    });
    if (!window || window->documentFile() != file) {
        std::fprintf(stderr, "regex_bench: the document did not open\n");
        return 1;
    }
    settle(window);
    QuimbrelTextView* view = window->myTextView;
    const qsizetype length = view->model()->length();
    App::links().showFindPanel();
    FindPanel* panel = FindPanel::existing();
    QCoreApplication::processEvents();
    panel->findTextArea->setString(kPattern);
    panel->replaceTextArea->setString(kReplacement);
    panel->CheckRegEx->setChecked(true);
    panel->CheckIgnoreCase->setChecked(false);
    panel->CheckInSelection->setChecked(false);
    view->setSelectedRange(0, 0);
    settle(window);
    step("replace", [&] { panel->ButtonReplaceAll->click(); });
    const qsizetype replaced = view->model()->length();
    // The user goes back to the document window (the find panel was the active one).
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, 5000)) QApplication::setActiveWindow(window);
    view->setFocus();
    // The window takes the document for changed a moment after the edit (its undo check runs on a
    // timer): the user's Ctrl+S comes after that.
    QElapsedTimer pause;
    pause.start();
    while (!window->isDocumentChanged() && pause.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // File > Save (Ctrl+S), as the menu gives it: its state brought up to date as the menu opens.
    App::w = window;
    App::Event_EnableMenuItems();
    QAction* save = App::menuAction(QStringLiteral("FileSave"));
    if (!save || !save->isEnabled()) {
        std::fprintf(stderr, "regex_bench: File > Save is not there or not enabled (changed %d, active %s)\n",
                     int(window->isDocumentChanged()),
                     QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className()
                                                  : "none");
        return 1;
    }
    step("save", [&] { save->trigger(); });
    const bool saved = !window->isDocumentChanged() && QFile(file).size() != fileSize;
    step("close", [&] {
        window->closeWithoutAsking();
        window = nullptr;
    });
    if (replaced >= length || !saved) {
        std::fprintf(
            stderr,
            "regex_bench: Replace All or the save did not do its work (%lld units, %lld after Replace "
            "All; the file %lld bytes before, %lld after)\n",
            qlonglong(length), qlonglong(replaced), qlonglong(fileSize), qlonglong(QFile(file).size()));
        return 1;
    }
    return 0;
}

// perl -CSD -pe <code> <in> > <out>, synced; negative seconds when it failed.
bench::Timing runPerl(const QString& in, const QString& out) {
    return bench::programSeconds(
        QStringLiteral("perl"),
        {QStringLiteral("-CSD"), QStringLiteral("-MIO::Handle"), QStringLiteral("-pe"), kPerlCode, in}, {},
        out);
}

} // namespace

int main(int argc, char** argv) {
    // Alerts on the standard error and long work unshown, until the benchmark puts its own in place.
    App::installDefaults();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return child(QString::fromLocal8Bit(argv[2]));
    const qsizetype mib = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 100;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("text.txt"));
    const QString document = dir.filePath(QStringLiteral("document.txt"));
    const QString perlOut = dir.filePath(QStringLiteral("perl.txt"));
    qsizetype units = 0;
    {
        const QString text = OpenedTextForm::prepare(bench::japaneseEnglishText(mib * 1024 * 1024));
        units = text.size();
        if (!bench::writeAll(path, text.toUtf8())) {
            std::fprintf(stderr, "regex_bench: cannot write the input file\n");
            return 1;
        }
    }
    bench::printLoad("before");
    std::map<const char*, std::vector<bench::Timing>> steps, left;
    qsizetype fewer = 0;
    int turn = 0;
    const bench::Paired paired = bench::alternate(
        runs,
        [&] {
            // A fresh copy each run: the document is saved in place.
            QFile::remove(document);
            if (!QFile::copy(path, document)) return bench::Timing(-1.0);
            const bench::Figures f = bench::runChild({QStringLiteral("--child"), document});
            if (f.isEmpty()) return bench::Timing(-1.0);
            bench::Timing total(0, 0);
            for (const char* name : kSteps) {
                const bench::Timing t = bench::phase(f, name);
                const QByteArray leftName = QByteArray(name) + "_left";
                const bench::Timing l = bench::phase(f, leftName.constData());
                steps[name].push_back(t);
                left[name].push_back(l);
                total.add(t).add(l);
            }
            return total;
        },
        [&] {
            QFile::remove(perlOut);
            const bench::Timing t = runPerl(path, perlOut);
            // Every run's outputs are compared, outside the timed parts.
            const QByteArray ours = readAll(document), theirs = readAll(perlOut);
            const bool equal = !ours.isEmpty() && ours == theirs;
            fewer = QFile(path).size() - ours.size();
            std::printf("run %d: the saved document %s perl's output\n", ++turn,
                        equal ? "equals" : "DIFFERS FROM");
            bench::sameOutput(equal);
            return t;
        });
    std::printf("text: %lld MiB of UTF-8, %lld UTF-16 units; the result is %lld bytes shorter\n",
                qlonglong(mib), qlonglong(units), qlonglong(fewer));
    if (!bench::sameOutput(fewer > 0)) std::printf("the replacement FAILED to change the text\n");
    std::printf("ours step by step (medians; each until the window is idle, then what it left to the "
                "background):\n");
    for (const char* name : kSteps)
        std::printf("  %-8s %s; left to the background %s\n", name,
                    bench::clocks(bench::medianTiming(steps[name])).constData(),
                    bench::clocks(bench::medianTiming(left[name])).constData());
    const QByteArray what =
        "File > Open, Replace All (regex), Ctrl+S and close in the window, vs perl -CSD -pe "
        "s///g file to file with fsync, " +
        QByteArray::number(mib) + " MiB, " + QByteArray::number(runs) + " turns";
    bench::printPaired(what.constData(), paired, kGoal);
    bench::printLoad("after");
    return bench::verdictExit();
}
