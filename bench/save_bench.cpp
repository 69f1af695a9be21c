// File > Save (Ctrl+S) of an opened and edited document of about 100 MiB of Japanese/English text,
// through the real document window on the offscreen platform with the default preferences: kept
// as UTF-8, then saved as CP932 (CR LF by the default preference). The peer is what a shell user
// would run, as separate processes, and writes the same bytes: for UTF-8, which the save writes
// as the text already is, `cp` of a file holding them and `sync FILE` putting the copy on the disk,
// as the save syncs its file (goal: at most 1.5x); for CP932, the line breaks turned to CR LF by
// perl, iconv converting file to file, then cp and sync the same way (goal: at most 1.0x). Ours and
// the peer take turns, and the medians are compared on the wall clock, from Ctrl+S to the file safe
// on disk, and in processor time, the user and system (kernel) time of every thread of ours beside
// those of the peer's processes, all runs added up, against the same goal: a busy machine pays for
// both, and a save that now and then pays the kernel for fresh memory costs that, where a median
// would hide it. The user and system seconds are printed, the system seconds of each run too. The
// peak memory of the saves is printed beside the memory at rest, and how much of the saved file the
// page cache holds right after each save is judged (goal: at least 95 % after every save).
// Last, the file just saved is read again as an opening reads it, beside the same reading of a file
// known to be in the page cache, each right after a Ctrl+S (goal: at most 1.15x): a save that left
// the cache makes the next reader wait for the disk. What that read found in the cache is judged
// too, as the wall clock of a busy machine may hide a read from the disk or show one that is not
// there: the bytes the read had fetched from storage (read_bytes of /proc/self/io) beside the
// file's size (goal: at least 95 % read from the cache after every save).
//
// With --after-replace-all first, the find panel's Replace All (a regular expression that joins
// about a million Japanese characters to the Latin letter after their spaces) runs on the opened
// document before all of that, in this launch: the saves then read a text its writing left in
// pieces of its own, as a user's save right after it does.
//
//   save_bench [--after-replace-all] [MiB] [runs]   (100 and 5 unless given)
#include "BenchCorpus.h"
#include "BenchRuns.h"
#include "Cp932Corpus.h"
#include "WindowBench.h"

#include "app/ui/AppLinks.h"
#include "controls/ui/TextAreaFind.h"
#include "document/SaveDocument.h"
#include "editor/TextModel.h"
#include "fileio/TextFileRead.h"
#include "find/ui/FindPanel.h"
#include "shared/Alerts.h"
#include "shared/EncodingTables.h"
#include "shared/forPlefs.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One command of the peer: the program, its arguments, and its standard input and output files
// when given.
struct Step {
    QString program;
    QStringList args;
    QString in, out;
};

// Whether the program ran to a successful end.
bool runStep(const Step& step) {
    QProcess p;
    if (!step.in.isEmpty()) p.setStandardInputFile(step.in);
    if (!step.out.isEmpty()) p.setStandardOutputFile(step.out);
    p.start(step.program, step.args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The share of the file's pages in the page cache (as fincore counts them), or -1.
double cachedShare(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    void* map = ::fstat(fd, &st) == 0 && st.st_size > 0
                    ? ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0)
                    : MAP_FAILED;
    ::close(fd);
    if (map == MAP_FAILED) return -1;
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((std::size_t(st.st_size) + page - 1) / page);
    double share = -1;
    if (::mincore(map, std::size_t(st.st_size), resident.data()) == 0)
        share =
            double(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; })) /
            double(resident.size());
    ::munmap(map, std::size_t(st.st_size));
    return share;
}

// User and system seconds used so far by this process's threads and by the child processes it has
// waited for.
struct Use {
    double user = 0;
    double system = 0;
};

Use usedSoFar() {
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    const auto seconds = [](const timeval& a, const timeval& b) {
        return double(a.tv_sec + b.tv_sec) + double(a.tv_usec + b.tv_usec) / 1e6;
    };
    return {seconds(self.ru_utime, children.ru_utime), seconds(self.ru_stime, children.ru_stime)};
}

// f()'s Timing, with its user and system seconds added to `uses`.
template <class F> bench::Timing timedUse(std::vector<Use>& uses, F&& f) {
    const Use before = usedSoFar();
    const bench::Timing t = bench::timed(f);
    const Use after = usedSoFar();
    uses.push_back({after.user - before.user, after.system - before.system});
    return t;
}

// The user and system seconds of all runs together, and the system seconds of each run.
struct UseTotal {
    Use all;
    QByteArray eachSystem;
};

UseTotal total(const std::vector<Use>& uses) {
    UseTotal t;
    for (const Use& u : uses) {
        t.all.user += u.user;
        t.all.system += u.system;
        t.eachSystem += ' ' + QByteArray::number(u.system, 'f', 3);
    }
    return t;
}

// The bytes this process has had fetched from storage so far (read_bytes of /proc/self/io: what its
// reads, their read-ahead included, did not find in the page cache), or -1 where the kernel does not
// count them.
qint64 bytesFromStorage() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("read_bytes:")) {
            bool ok = false;
            const qint64 bytes = line.mid(11).trimmed().toLongLong(&ok);
            return ok ? bytes : -1;
        }
    return -1;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct SaveCase {
    const char* what;
    EncodingID saveEncodingID; // the save preference (Auto: the file's own)
    std::vector<Step> peer;    // one after another; the last writes the file compared with ours
    double goal;
    EncodingID encodingID; // what the save writes
    LineBreakID lineBreaksID;
};

} // namespace

// Replace All from the find panel on the window's whole text, as find_bench presses it; false when
// it changed nothing.
bool replaceAll(Window1* window) {
    QuimbrelTextView* view = window->myTextView;
    App::links().showFindPanel();
    FindPanel* panel = FindPanel::existing();
    if (!panel) return false;
    QCoreApplication::processEvents();
    panel->findTextArea->setString(QStringLiteral("([\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]) +([A-Za-z])"));
    panel->replaceTextArea->setString(QStringLiteral("\\1\\2"));
    panel->CheckRegEx->setChecked(true);
    panel->CheckIgnoreCase->setChecked(false);
    panel->CheckInSelection->setChecked(false);
    view->setSelectedRange(0, 0);
    const qsizetype before = view->model()->length();
    panel->ButtonReplaceAll->click();
    bench::settle();
    // What it left to the background (the rows of the lines it changed) ends before the saves.
    while (view->isMeasuringRows())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    window->activateWindow();
    bench::settle();
    const qsizetype fewer = before - view->model()->length();
    std::printf("Replace All first: %lld UTF-16 units fewer\n", (long long)fewer);
    return fewer > 0;
}

int main(int argc, char** argv) {
    const bool afterReplaceAll = argc > 1 && std::strcmp(argv[1], "--after-replace-all") == 0;
    if (afterReplaceAll) {
        for (int i = 1; i + 1 < argc; ++i)
            argv[i] = argv[i + 1];
        --argc;
    }
    // Alerts on the standard error and long work unshown, until the benchmark puts its own in place.
    App::installDefaults();
    bench::WindowBenchStart start(argc, argv, 5);
    if (!start.started) return 1;

    QTemporaryDir dir;
    const QString docFile = dir.filePath(QStringLiteral("document.txt"));
    {
        // Text CP932 can hold, so that the same document can be saved both ways.
        const QString text =
            bench::cp932HoldableText(bench::japaneseEnglishText(start.mib * bench::kMiB * 21 / 20));
        // On the disk, as a user's file is long before it is opened again.
        if (!bench::writeAll(docFile, text.toUtf8()) || !runStep({QStringLiteral("sync"), {docFile}, {}, {}}))
            return 1;
    }
    Window1* window = bench::openDocument(docFile);
    if (!window) {
        std::printf("the document did not open\n");
        return 1;
    }
    QuimbrelTextView* view = window->myTextView;
    std::printf("opened: \"%s\", %s, shown as %s\n", qPrintable(window->windowTitle()),
                qPrintable(window->EncodingInfoLabel->text()), qPrintable(window->representedFile()));
    // An edit that leaves the text as it was: typed, then taken back with Backspace.
    const auto edit = [&] {
        view->setSelectedRange(0, 0);
        QTest::keyClick(view, Qt::Key_X);
        QTest::keyClick(view, Qt::Key_Backspace);
        bench::settle();
    };
    if (afterReplaceAll && !bench::succeeded(replaceAll(window))) {
        std::printf("Replace All changed nothing\n");
        return bench::verdictExit(false);
    }
    edit();
    // The window's text as UTF-8 with LF line breaks, the peer's input.
    const QString peerInput = dir.filePath(QStringLiteral("peer-lf.utf8"));
    const QString peerOut = dir.filePath(QStringLiteral("peer.out"));
    const QString peerCopy = dir.filePath(QStringLiteral("peer.copy"));
    const QString peerCrLf = dir.filePath(QStringLiteral("peer-crlf.utf8"));
    const Step copy{QStringLiteral("cp"), {peerOut, peerCopy}, {}, {}};
    const Step sync{QStringLiteral("sync"), {peerCopy}, {}, {}};
    const SaveCase cases[] = {
        {"Ctrl+S kept as UTF-8 (LF) vs cp of the same bytes plus sync",
         EncodingID::Auto,
         {{QStringLiteral("cp"), {peerInput, peerCopy}, {}, {}}, sync},
         1.5,
         EncodingID::UTF8,
         LineBreakID::LF},
        {"Ctrl+S as CP932 with CR LF vs perl for CR LF, iconv UTF-8 to CP932, cp and sync",
         EncodingID::CP932,
         {{QStringLiteral("perl"),
           {QStringLiteral("-pe"), QStringLiteral("s/\\n/\\r\\n/")},
           peerInput,
           peerCrLf},
          {QStringLiteral("iconv"),
           {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QStringLiteral("CP932"),
            QStringLiteral("-o"), peerOut, peerCrLf},
           {},
           {}},
          copy,
          sync},
         1.0,
         EncodingID::CP932,
         LineBreakID::CRLF},
    };
    {
        const QString shown = view->copyOfWholeText();
        if (!bench::writeAll(peerInput, shown.toUtf8())) return 1;
        std::printf("document: %.1f MiB of UTF-8, %lld UTF-16 units, %lld lines\n",
                    QFile(docFile).size() / double(bench::kMiB), (long long)shown.size(),
                    (long long)view->model()->lineCount());
    }
    bench::settle();
    const double rest = bench::residentMiB();
    std::printf("memory at rest, the document open and edited: %.0f MiB\n", rest);

    for (const SaveCase& c : cases) {
        bench::newCase();
        forPlefs::pSaveEncodingID = EncodingSetting::storedEncoding(c.saveEncodingID);
        double peak = 0;
        double leastCached = 1;
        bool saved = true;
        std::vector<Use> ourUse, peerUse;
        const bench::Paired p = bench::alternate(
            start.runs,
            [&] {
                edit();
                bench::resetPeak();
                const bench::Timing s = timedUse(ourUse, [&] {
                    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
                    bench::settle();
                });
                peak = std::max(peak, bench::peakMiB());
                saved = saved && !window->isDocumentChanged();
                leastCached = std::min(leastCached, cachedShare(docFile));
                return s;
            },
            [&] {
                QFile::remove(peerOut);
                QFile::remove(peerCopy);
                QFile::remove(peerCrLf);
                bool ok = true;
                const bench::Timing t = timedUse(peerUse, [&] {
                    for (const Step& step : c.peer)
                        ok = ok && runStep(step);
                });
                return ok ? t : bench::Timing(-1.0);
            });
        bench::printLoad("after the runs");
        const bool same = bench::sameOutput(saved && readAll(docFile) == readAll(peerCopy));
        std::printf("  saved bytes equal to the peer's: %s\n", same ? "yes" : "NO");
        std::printf("  the saved file in the page cache right after each save: at least %.1f %%; goal: at "
                    "least 95 %%: %s\n",
                    100 * leastCached, bench::goalWord(leastCached >= 0.95));
        bench::printPaired(c.what, p, 0);
        const UseTotal ours = total(ourUse), peer = total(peerUse);
        std::printf(
            "  processor, all runs together: ours user %.3f s + system %.3f s (system of each run:%s)\n"
            "    peer user %.3f s + system %.3f s (system of each run:%s)\n",
            ours.all.user, ours.all.system, ours.eachSystem.constData(), peer.all.user, peer.all.system,
            peer.eachSystem.constData());
        const double oursProcessor = ours.all.user + ours.all.system;
        const double peerProcessor = peer.all.user + peer.all.system;
        const bench::Ratios r{bench::ratios(bench::medianTiming(p.ours), bench::medianTiming(p.peer)).wall,
                              peerProcessor > 0 && !ourUse.empty() ? oursProcessor / peerProcessor : -1};
        const bool wallMet = r.wall >= 0 && r.wall <= c.goal;
        const bool processorMet = r.cpu >= 0 && r.cpu <= c.goal;
        const auto part = [](double ratio, bool met) {
            return ratio < 0 ? QByteArray("not measured")
                             : QByteArray::number(ratio, 'f', 3) + (met ? " within" : " over");
        };
        std::printf(
            "  goal: at most %.2fx the peer on the wall clock (medians) and in processor time (all runs): "
            "%s (wall %s, processor %s)\n",
            c.goal, bench::goalWord(wallMet && processorMet), part(r.wall, wallMet).constData(),
            part(r.cpu, processorMet).constData());
        // Where our time goes: the check of the whole text, then its encoding for the file; the
        // rest is the file's write and sync.
        const TextModel* model = view->model();
        const SaveDocument::TextPieces pieces{
            model->length(),
            [model](const std::function<bool(QStringView)>& piece) { model->forEachPiece(piece); }};
        const double check = bench::seconds([&] { SaveDocument::canHold(pieces, c.encodingID); });
        const double encode = bench::seconds([&] {
            SaveDocument::encodePieces(
                pieces, c.lineBreaksID, c.encodingID, [](const char*, qint64) { return 0; }, true);
        });
        std::printf("  parts of ours: the check %.3f s, the encoding %.3f s, the rest writing and syncing\n",
                    check, encode);
        std::printf(
            "  memory: at rest %.0f MiB, peak during the saves %.0f MiB (%.2fx); goal: at most 2x: %s\n",
            rest, peak, peak / rest, bench::goalWord(peak <= 2 * rest));
    }
    {
        // The file read again right after Ctrl+S, as an opening reads it (the encoding the last case
        // saved it in), beside the same reading of a copy read once before, so in the cache.
        bench::newCase();
        const SaveCase& last = cases[std::size(cases) - 1];
        const auto read = [&last](const QString& file) {
            return last.encodingID == EncodingID::CP932 ? TextFileRead::ReadCP932(file).text.size()
                                                        : TextFileRead::ReadUTF8(file).text.size();
        };
        const QString cachedCopy = dir.filePath(QStringLiteral("cached.copy"));
        qsizetype afterSave = 0, cached = 0;
        // The share of the saved file the re-open read from the page cache, the least of all runs:
        // the bytes the read had fetched from storage beside the file's size, or where the kernel
        // does not count them, the file's pages in the cache right before the read.
        double leastFromCache = 1;
        bool countedReads = true;
        const auto fromCache = [&](const QString& file, const auto& readIt) {
            const double inCache = cachedShare(file);
            const qint64 before = bytesFromStorage();
            const bench::Timing t = bench::timed(readIt);
            const qint64 after = bytesFromStorage();
            const qint64 size = QFileInfo(file).size();
            double share = inCache;
            if (before >= 0 && after >= 0 && size > 0)
                share = std::clamp(1.0 - double(after - before) / double(size), 0.0, 1.0);
            else
                countedReads = false;
            std::printf("  (in the cache before the read: %.1f %%; read from the cache: %.1f %%)\n",
                        100 * inCache, 100 * share);
            return std::pair{t, share};
        };
        // Both reads come right after a Ctrl+S of the document: the save gives its buffers back to
        // the system, so the next read of either file makes its memory afresh, and only where the
        // file's bytes come from differs.
        const auto save = [&] {
            edit();
            // The rows of the edited line measured again on their threads first, so that only
            // what the save left behind stands beside the read.
            while (view->isMeasuringRows())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
            // What the save left to the background (the rows measured again) ends before the read,
            // and is printed.
            const bench::Timing left = bench::timed([&] {
                bench::settle();
                while (view->isMeasuringRows())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            });
            std::printf("  (left to the background by the save: wall %.3f s, processor %.3f s)\n", left.wall,
                        left.cpu);
        };
        const bench::Paired p = bench::alternate(
            start.runs,
            [&] {
                save();
                const auto [t, share] = fromCache(docFile, [&] { afterSave = read(docFile); });
                leastFromCache = std::min(leastFromCache, share);
                const bench::Timing again = bench::timed([&] { read(docFile); });
                std::printf("  (the same file read once more: %.3f s)\n", again.wall);
                return t;
            },
            [&] {
                QFile::remove(cachedCopy);
                if (!QFile::copy(docFile, cachedCopy) || readAll(cachedCopy).isEmpty())
                    return bench::Timing(-1.0);
                save();
                return bench::timed([&] { cached = read(cachedCopy); });
            });
        bench::sameOutput(afterSave > 0 && afterSave == cached);
        bench::printPaired(
            "The file read again right after Ctrl+S vs the same read of a file in the page cache", p, 1.15,
            bench::Clocks::Wall);
        std::printf(
            "  the saved file read from the page cache by each read right after a save (%s): at least "
            "%.1f %%; goal: at least 95 %%: %s\n",
            countedReads ? "the bytes the read fetched from storage" : "its pages in the cache before",
            100 * leastFromCache, bench::goalWord(leastFromCache >= 0.95));
    }
    if (start.alerts.count) std::printf("%d alerts were shown\n", start.alerts.count);
    window->closeWithoutAsking();
    return bench::verdictExit(start.alerts.count == 0);
}
