// Cancel's latency in every long work a document window runs on a large text, as the user meets it:
// the real program on the offscreen platform, its own long-work host, and an Escape typed into the
// document at a moment of the work (taken, as a real key is, at the host's next pump). Each work
// runs once whole, which gives how long it took, until when it could be cancelled and the longest
// stretch between two of its pumps while it could; then it is cancelled at several moments of that
// stretch, and the time from each Escape to the end of the command is the latency. Work that writes
// from its start (a save, an undo) has no Cancel: its time is shown beside the others.
//
// Usage: cancel_bench [MiB] [presses]; 200 MiB and 5 presses a work by default. The goal: every work
// ends within 0.5 s of its Cancel while it can be cancelled.
#include "BenchRows.h"
#include "WindowBench.h"

#include "app/ui/AppLinks.h"
#include "checkup/Checkup.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/FindBar.h"
#include "find/ui/FindPanel.h"
#include "formatting/Formatting.h"
#include "shared/forPlefs.h"
#include "shared/ui/LongWorkHost.h"
#include "text/Installed.h"
#include "text/LongWork.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double kGoalSeconds = 0.5;

// A set of ten rows of the kinds the shipped sets use, as formatting_bench runs it.
std::shared_ptr<Formatting::SetClass> tenRowSet() {
    auto set = std::make_shared<Formatting::SetClass>();
    set->setname = QStringLiteral("ten rows");
    set->id = QStringLiteral("2000-01-01 00:00:00");
    set->arrRow = bench::tenRows();
    return set;
}

// What the pumps of one run saw, in seconds from the command's start.
struct Watch {
    QElapsedTimer clock;
    double pressAt = -1; // when the Escape is typed (at the first pump from then on); <0: never
    double pressedAt = -1;
    double firstPump = -1;
    double lastCancellable = -1; // the last pump while the work could be cancelled
    double previousPump = -1;
    double longestGap = 0; // between pumps while the work could be cancelled
    double longestGapFrom = -1;
    bool late = false;       // the moment came once the work could no longer be cancelled
    double writingFrom = -1; // the first pump once work that offered Cancel could no longer be
    bool offered = false;    // a scope that offered Cancel ran
    QWidget* escapeTo = nullptr;

    double now() const { return double(clock.nsecsElapsed()) / 1e9; }
    void pumped() {
        const double t = now();
        LongWork::Scope* scope = LongWork::current();
        if (!scope) return;
        if (firstPump < 0) firstPump = t;
        offered = offered || scope->offersCancel();
        if (scope->cancellable()) {
            if (previousPump >= 0 && t - previousPump > longestGap) {
                longestGap = t - previousPump;
                longestGapFrom = previousPump;
            }
            previousPump = t;
            lastCancellable = t;
        } else {
            previousPump = -1; // a gap is measured only while the work can be cancelled
            if (scope->offersCancel() && writingFrom < 0) writingFrom = t;
        }
        if (pressAt >= 0 && pressedAt < 0 && !late && t >= pressAt && escapeTo) {
            if (!scope->cancellable()) {
                late = true;
                return;
            }
            pressedAt = t;
            QTest::keyClick(escapeTo, Qt::Key_Escape);
        }
    }
};

// One long work: how it is started (returning once it has ended), whether it ended cancelled, and
// how what it did is taken back when it was not cancelled.
struct Work {
    const char* name;
    std::function<void()> run;
    std::function<bool()> unchanged;         // the document (or what the work makes) as before it
    std::function<void()> takeBack;          // after a run that was not cancelled
    std::function<void()> prepare = nullptr; // once, before the first run
};

struct Row {
    QString name;
    double whole = 0;
    double cancellableUntil = -1;
    double longestGap = 0;
    double longestGapFrom = -1;
    std::vector<double> latencies;
    int notCancelled = 0; // pressed while it could be cancelled, and it went on
    int late = 0;         // the moment came only once it wrote
    bool offered = false;
    double writingFrom = -1;
};

// A fingerprint of the document that a tool, a set or Replace All changes: its length, its start
// and its end.
struct Fingerprint {
    qsizetype length = 0;
    QString start, end;
    bool operator==(const Fingerprint&) const = default;
};

Fingerprint fingerprintOf(const QuimbrelTextView* view) {
    const TextModel* model = view->model();
    const qsizetype n = model->length();
    const qsizetype part = std::min<qsizetype>(n, 1 << 16);
    return {n, model->text(0, part), model->text(n - part, part)};
}

Row measure(LongWorkHost& host, const Work& work, int presses, QWidget* escapeTo) {
    Row row;
    row.name = QString::fromUtf8(work.name);
    Watch watch;
    watch.escapeTo = escapeTo;
    host.setPumpHook([&watch] { watch.pumped(); });
    watch.clock.start();
    work.run();
    row.whole = watch.now();
    row.cancellableUntil = watch.lastCancellable;
    row.longestGap = watch.longestGap;
    row.longestGapFrom = watch.longestGapFrom;
    row.offered = watch.offered;
    row.writingFrom = watch.writingFrom;
    if (work.takeBack) work.takeBack();
    bench::settle();
    if (!watch.offered || watch.lastCancellable <= 0) {
        host.setPumpHook({});
        return row;
    }
    const double until = watch.lastCancellable;
    for (int i = 0; i < presses; ++i) {
        Watch pressing;
        pressing.escapeTo = escapeTo;
        // (Up to 0.8 of it: on a loaded machine a run may reach its writing sooner than the first.)
        pressing.pressAt = 0.8 * until * (double(i) + 0.5) / double(presses);
        host.setPumpHook([&pressing] { pressing.pumped(); });
        pressing.clock.start();
        work.run();
        const double ended = pressing.now();
        bench::settle();
        const bool cancelled = !work.unchanged || work.unchanged();
        if (!cancelled && work.takeBack) work.takeBack();
        bench::settle();
        if (pressing.pressedAt < 0) {
            ++row.late; // the run went faster: the moment came after its last chance
        } else if (!cancelled) {
            ++row.notCancelled;
        } else {
            row.latencies.push_back(ended - pressing.pressAt);
        }
    }
    host.setPumpHook({});
    return row;
}

void print(const Row& row, qsizetype mib) {
    std::vector<double> sorted = row.latencies;
    std::sort(sorted.begin(), sorted.end());
    const double worst = sorted.empty() ? -1 : sorted.back();
    if (!row.offered) {
        std::printf("%-34s %5lld MiB  whole %6.2f s  no Cancel (writes from its start)\n",
                    qPrintable(row.name), static_cast<long long>(mib), row.whole);
        return;
    }
    std::printf("%-34s %5lld MiB  whole %6.2f s  cancellable to %6.2f s  longest pump gap %4.0f ms (from "
                "%.2f s)  latency median %4.0f ms, worst %4.0f ms (%zu presses",
                qPrintable(row.name), static_cast<long long>(mib), row.whole, row.cancellableUntil,
                row.longestGap * 1000, row.longestGapFrom, bench::median(row.latencies) * 1000, worst * 1000,
                row.latencies.size());
    if (row.notCancelled) std::printf(", %d NOT CANCELLED", row.notCancelled);
    if (row.late) std::printf(", %d too late", row.late);
    std::printf(")");
    if (row.writingFrom >= 0)
        std::printf("  then writes %.2f s, Cancel disabled", row.whole - row.writingFrom);
    std::printf("  %s\n", bench::goalWord(worst <= kGoalSeconds && row.notCancelled == 0));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        static char defaultSize[] = "200";
        static char* arguments[] = {argv[0], defaultSize, nullptr};
        argc = 2;
        argv = arguments;
    }
    bench::WindowBenchStart start(argc, argv, 3);
    if (!start.started) return 1;
    const int presses = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    auto* host = dynamic_cast<LongWorkHost*>(&Installed<LongWork::Host>::get());
    if (!host) {
        std::printf("cancel_bench: the program shows no long work\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("large.txt"));
    const QString other = dir.filePath(QStringLiteral("other.txt")); // opened beside it
    {
        const QByteArray bytes = bench::japaneseEnglishText(start.mib * bench::kMiB).toUtf8();
        for (const QString& path : {file, other}) {
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) < 0) return 1;
        }
    }
    Window1* window = bench::openDocument(file);
    if (!window) return 1;
    QuimbrelTextView* view = window->myTextView;
    std::printf("the document: %lld units\n", static_cast<long long>(view->model()->length()));
    const Fingerprint original = fingerprintOf(view);
    const auto unchanged = [&] { return fingerprintOf(view) == original; };
    const auto undo = [&] {
        if (!unchanged()) view->editing().undo();
    };
    const auto command = [&](const char* name) {
        return [&, name] {
            view->setSelectedRange(0, view->model()->length());
            window->handleMenuCommand(QLatin1String(name));
        };
    };
    const auto closeInfo = [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->inherits("InfoSheet") && top->isVisible()) top->close();
    };

    App::links().showFindPanel();
    FindPanel* panel = FindPanel::existing();
    bench::settle();
    const auto findPanelFields = [&](const QString& find, const QString& replace, bool regEx) {
        panel->findTextArea->setString(find);
        panel->replaceTextArea->setString(replace);
        panel->CheckRegEx->setChecked(regEx);
        panel->CheckIgnoreCase->setChecked(false);
        panel->CheckInSelection->setChecked(false);
    };
    std::vector<Work> works = {
        {"Opening", [&] { App::Event_OpenDocument({other}); }, [&] { return App::w.data() == window; },
         [&] {
             if (Window1* opened = App::w.data(); opened && opened != window) opened->closeWithoutAsking();
             window->activateWindow();
             bench::settle();
         }},
        {"Sort ascending (Select All)", command("ToolSortAscending"), unchanged, undo},
        {"Sort descending (Select All)", command("ToolSortDescending"), unchanged, undo},
        {"Reverse (Select All)", command("ToolsReverseSelectedRows"), unchanged, undo},
        {"Remove Line Breaks (Select All)", command("ToolsRemoveLineBreaks"), unchanged, undo},
        {"Compose (Select All)", command("ToolsComposeCCCSelection"), unchanged, undo},
        {"Set of ten rows (switch bar)",
         [&] {
             const qsizetype index = Formatting::ALL.size() - 1;
             Window1::runFormattingSet(
                 window, QStringLiteral("ten rows"), false,
                 [index](const QString& past, qsizetype offset) {
                     return App::links().runUserSetEdits(index, past, offset);
                 },
                 [index](const QString& text) { return App::links().runUserSet(index, text); });
         },
         unchanged, undo},
        {"Checkup panel: Update", [&] { App::links().ShowCheckupPanelAndStart(); }, unchanged, undo},
        {"Info (Select All)", command("ViewInfo"), [] { return true; }, closeInfo},
        {"Find bar: Find Next, nowhere",
         [&] {
             view->setSelectedRange(0, 0);
             window->handleMenuCommand(QStringLiteral("EditFindBar"));
             window->findBar->field()->setText(QStringLiteral("nowhere in the text"));
             window->findBar->findNext();
             window->findBar->closeBar();
         },
         [] { return true; }, nullptr},
        {"Find panel: Find Next, nowhere",
         [&] {
             view->setSelectedRange(0, 0);
             findPanelFields(QStringLiteral("nowhere in the text"), QString(), false);
             panel->findNext();
         },
         [] { return true; }, nullptr},
        {"Find panel: Find Next, regex nowhere",
         [&] {
             view->setSelectedRange(0, 0);
             findPanelFields(QStringLiteral("[0-9]+qz"), QString(), true);
             panel->findNext();
         },
         [] { return true; }, nullptr},
        {"Find panel: Replace All (の to ノ)",
         [&] {
             findPanelFields(QStringLiteral("の"), QStringLiteral("ノ"), false);
             panel->ButtonReplaceAll->click();
         },
         unchanged, undo},
        {"Find panel: Replace All, regex",
         [&] {
             findPanelFields(QStringLiteral("([a-z]+) ([a-z]+)"), QStringLiteral("\\2 \\1"), true);
             panel->ButtonReplaceAll->click();
         },
         unchanged, undo},
        {"Trim Clipboard Text (own copy)",
         [&] {
             view->setSelectedRange(0, view->model()->length());
             bench::triggerMenu("EditCopy");
             bench::triggerMenu("ToolsTrimClipboardText");
         },
         [] { return true; }, nullptr},
        {"Save (after a key)",
         [&] {
             view->setSelectedRange(view->model()->length(), 0);
             view->editing().insertText(QStringLiteral("x"));
             bench::triggerMenu("FileSave");
         },
         nullptr, undo},
        {"Undo of Sort",
         [&] {
             if (view->model()->canUndo()) view->editing().undo();
         },
         nullptr, nullptr},
    };
    // Last: the same text with CR LF, for Replace All Line Breaks with LF (the opening made them LF).
    Fingerprint withCRLF;
    works.push_back({"Replace All Line Breaks with LF", command("ToolsReplaceAllLineBreaks"),
                     [&] { return fingerprintOf(view) == withCRLF; },
                     [&] {
                         if (!(fingerprintOf(view) == withCRLF)) view->editing().undo();
                     },
                     [&] {
                         QString text = view->copyOfWholeText();
                         text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
                         view->setString(text);
                         withCRLF = fingerprintOf(view);
                     }});
    for (Work& work : works)
        if (QString::fromLatin1(work.name) == QLatin1String("Checkup panel: Update"))
            work.prepare = [] { Checkup::ReadCheckupXML(bench::installedAlerts()); };
        else if (QString::fromLatin1(work.name).startsWith(QLatin1String("Trim")) ||
                 QString::fromLatin1(work.name).startsWith(QLatin1String("Save")))
            work.prepare = [&] { // the menu's commands go to the active window, not the find panel
                window->activateWindow();
                bench::settle();
            };
        else if (QString::fromLatin1(work.name) == QLatin1String("Undo of Sort"))
            work.prepare = [&] { command("ToolSortAscending")(); }; // what is undone: a whole-text sort
    Formatting::ALL.append(tenRowSet());
    forPlefs::pCheckupCompositeOnUpdate = false;
    std::printf("\nCancel by Escape at %d moments of each work that can be cancelled; latency = from the "
                "Escape to the command's end\n",
                presses);
    bool allMet = true;
    for (const Work& work : works) {
        if (work.prepare) {
            work.prepare();
            bench::settle();
        }
        const Row row = measure(*host, work, presses, view);
        print(row, start.mib);
        if (row.offered) {
            const double worst =
                row.latencies.empty() ? -1 : *std::max_element(row.latencies.begin(), row.latencies.end());
            allMet = allMet && worst <= kGoalSeconds && row.notCancelled == 0;
        }
        std::fflush(stdout);
        bench::settle();
    }
    bench::printLoad("at the end");
    std::printf("\nEvery work ended within %.1f s of Cancel: %s\n", kGoalSeconds, bench::goalWord(allMet));
    window->closeWithoutAsking();
    return 0;
}
