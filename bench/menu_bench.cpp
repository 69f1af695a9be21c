// Menu commands that do not change the text (Edit > Separate Undo, View > Tab Stops, View >
// Invisibles) on an opened and edited document of about 100 MiB of Japanese/English text, through
// the real document window on the offscreen platform with the default preferences, beside an arrow
// key in the same window: each is the command until the window is at rest again (painted, no events
// waiting). They take turns; the medians are compared on both clocks. The two View commands change
// what every visible row shows, so each draws the whole window again, which an arrow key does not:
// for them the goal is to cost no more on the large document than on a 1 KiB one in a window of the
// same size, beside it in the same run, and the arrow key's ratio is printed as well.
//
//   menu_bench [MiB] [runs]   (100 and 5 unless given)
#include "BenchCorpus.h"
#include "BenchRuns.h"
#include "WindowBench.h"
#include "app/ui/AppLinks.h"

#include <cstdlib>

int main(int argc, char** argv) {
    // Alerts on the standard error and long work unshown, until the benchmark puts its own in place.
    App::installDefaults();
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
        return bench::timed([&] {
            QTest::keyClick(view, key);
            bench::settle();
        });
    };
    // The same window on a small document, for the commands that draw the whole window again.
    const QString smallFile = dir.filePath(QStringLiteral("small.txt"));
    if (!bench::writeAll(smallFile, bench::japaneseEnglishText(1024).toUtf8())) return 1;
    Window1* small = bench::openDocument(smallFile);
    if (!small) {
        std::printf("the small document did not open\n");
        return 1;
    }
    small->setGeometry(window->geometry());
    bench::settle();

    // A command chosen from the menu while `target` is the current window.
    const auto command = [&](Window1* target, const char* name, bool& found) {
        App::w = target;
        return bench::timed([&] {
            found = found && bench::triggerMenu(name);
            bench::settle();
        });
    };
    const auto arrowIn = [&] {
        App::w = window;
        return arrow();
    };
    bool allFound = true;
    {
        bool found = true;
        const bench::Paired p = bench::alternate(
            start.runs, [&] { return command(window, "EditSeparateUndo", found); }, arrowIn);
        // A command that was not there timed nothing: its goal is not judged.
        if (!bench::succeeded(found)) std::printf("no menu item EditSeparateUndo: NOT FOUND\n");
        bench::printPaired("Edit > Separate Undo vs an arrow key", p, 1.5);
        allFound &= found;
    }
    const char* const redrawing[][3] = {
        {"ViewTabStops", "View > Tab Stops (toggled) vs an arrow key",
         "View > Tab Stops (toggled) on the large document vs on 1 KiB"},
        {"ViewInvisibles", "View > Invisibles (toggled) vs an arrow key",
         "View > Invisibles (toggled) on the large document vs on 1 KiB"},
    };
    for (const auto& item : redrawing) {
        bool found = true;
        const bench::Paired vsArrow = bench::alternate(
            start.runs, [&] { return command(window, item[0], found); }, arrowIn);
        const bench::Paired vsSmall = bench::alternate(
            start.runs, [&] { return command(window, item[0], found); },
            [&] { return command(small, item[0], found); });
        if (!bench::succeeded(found)) std::printf("no menu item %s: NOT FOUND\n", item[0]);
        bench::printPaired(item[1], vsArrow, 0);
        bench::printPaired(item[2], vsSmall, 1.5);
        allFound &= found;
    }
    bench::printLoad("at the end");
    if (start.alerts.count) std::printf("%d alerts were shown\n", start.alerts.count);
    small->closeWithoutAsking();
    window->closeWithoutAsking();
    return bench::verdictExit(start.alerts.count == 0 && allFound);
}
