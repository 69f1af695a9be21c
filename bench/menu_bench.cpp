// Menu commands that do not change the text (Edit > Separate Undo, View > Tab Stops, View >
// Invisibles) on an opened and edited document of about 100 MiB of Japanese/English text, through
// the real document window on the offscreen platform with the default preferences, beside an arrow
// key in the same window: each is the command until the window is at rest again (painted, no
// events waiting). They take turns; the medians are compared.
//
//   menu_bench [MiB] [runs]   (100 and 5 unless given)
#include "BenchCorpus.h"
#include "BenchRuns.h"
#include "WindowBench.h"

#include <cstdlib>

int main(int argc, char** argv) {
    bench::WindowBenchStart start(argc, argv, 5);
    if (!start.started) return 1;

    QTemporaryDir dir;
    const QString docFile = dir.filePath(QStringLiteral("document.txt"));
    if (!bench::writeAll(docFile, bench::japaneseEnglishText(start.mib * bench::kMiB).toUtf8())) return 1;
    Window1* window = bench::openDocument(docFile);
    if (!window) {
        std::printf("the document did not open\n");
        return 1;
    }
    QuimbrelTextView* view = window->myTextView;
    view->setSelectedRange(0, 0);
    QTest::keyClick(view, Qt::Key_X); // the document is edited
    bench::settle();
    std::printf("document: %.1f MiB of UTF-8, %lld UTF-16 units, edited: %s\n",
                QFile(docFile).size() / double(bench::kMiB), (long long)view->model()->length(),
                window->isDocumentChanged() ? "yes" : "NO");

    // The arrow key goes right, then back left, so that every press moves the caret.
    bool right = true;
    const auto arrow = [&] {
        const Qt::Key key = right ? Qt::Key_Right : Qt::Key_Left;
        right = !right;
        return bench::seconds([&] {
            QTest::keyClick(view, key);
            bench::settle();
        });
    };
    const char* const commands[][2] = {
        {"EditSeparateUndo", "Edit > Separate Undo vs an arrow key"},
        {"ViewTabStops", "View > Tab Stops (toggled) vs an arrow key"},
        {"ViewInvisibles", "View > Invisibles (toggled) vs an arrow key"},
    };
    bool allFound = true; // a missed goal is printed; only a missing item fails the program
    for (const auto& command : commands) {
        bool found = true;
        const bench::Paired p = bench::alternate(
            start.runs,
            [&] {
                return bench::seconds([&] {
                    found = found && bench::triggerMenu(command[0]);
                    bench::settle();
                });
            },
            arrow);
        if (!found) std::printf("no menu item %s\n", command[0]);
        bench::printPaired(command[1], p, 1.5);
        allFound &= found;
    }
    bench::printLoad("at the end");
    if (start.alerts.count) std::printf("%d alerts were shown\n", start.alerts.count);
    window->closeWithoutAsking();
    return start.alerts.count == 0 && allFound ? 0 : 1;
}
