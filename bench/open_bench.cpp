// Opening about 100 MiB of Japanese text in UTF-8 and in CP932 through the program's own opening
// pipeline (detection, strict decoding, LF, NFC_Safety), beside `uconv -x nfc` on the same files:
// ICU's normaliser, faster here than its any-nfc transliterator and than Python's
// unicodedata.normalize. Its output must equal the transliterator's, checked on each file, and the
// text the window gets must equal ICU's (the transliterator with NFC_Safety's protected characters
// filtered out, LF line breaks). The goal is judged on the wall clock and in processor time.
// Then, in a copy of itself started with "window", a file of one line of 200 MiB of random digits
// opened in the program's window against the same text in lines of 80 characters: from the request
// until the window has painted the text and answers the next event, at most twice the time; then
// the work the window leaves to the background until it is idle (every row measured), on the wall
// clock and in processor time, at most twice that of the lines of 80.
//
//   open_bench [MiB]            (about 100 MiB unless given)
//   open_bench window [MiB] [runs]   (the long line alone: 200 MiB, 3 runs unless given)
#include "BenchCorpus.h"
#include "Cp932Corpus.h"
#include "WindowBench.h"

#include "app/ui/AppLinks.h"
#include "document/LineTools.h"
#include "document/OpenedTextForm.h"
#include "fileio/Codecs.h"
#include "fileio/OpenFile.h"
#include "fileio/TextFileRead.h"
#include "fileio/TextGuess.h"
#include "shared/Alerts.h"
#include "shared/EncodingTables.h"
#include "shared/ResourcesFolder.h"
#include "shared/forPlefs.h"
#include "text/UnicodeNormalization.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// About 100 MiB of UTF-8, or the MiB given as the first argument (smaller files for profiling).
qsizetype targetBytes = 100 * 1024 * 1024;
constexpr int kRuns = 3;
constexpr double kGoal = 0.5;
// The background's work after a long line is shown, at most this many times that of the same text in
// lines of 80.
constexpr double kBackgroundGoal = 2.0;

// The benchmark text with CR LF line breaks, cut to about targetBytes of UTF-8.
QString crlfText() {
    QString text = bench::japaneseEnglishText(targetBytes);
    text.replace(u'\n', QStringLiteral("\r\n"));
    const qsizetype size = text.toUtf8().size();
    if (size > targetBytes) text.truncate(qsizetype(double(text.size()) * targetBytes / size));
    return text;
}

// Answers the Shift JIS question with CP932 and counts every other alert, which would mean the
// opening did not go the way the benchmark expects.
class AnswerCP932 : public Other::AlertSink {
public:
    Other::AlertButton showAlert(const Other::AlertRequest& request) override {
        if (request.actionCaption == QLatin1String("CP932")) return Other::AlertButton::Action;
        ++unexpected;
        std::printf("unexpected alert: %s\n", qPrintable(request.message));
        return Other::AlertButton::None;
    }
    int unexpected = 0;
};

// The program's side of opening without a window: takes the record and prepares the text the way
// the document window does before it shows it.
class PreparingHost : public OpenFileHost {
public:
    bool IsOpendThisFile(const QString&) override { return false; }
    bool isOptionKeyDown() override { return false; }
    void OpenFileEnd(OpenedText opened) override { text = OpenedTextForm::prepare(std::move(opened.text)); }
    LongWork::Host& longWorkHost() override { return Installed<LongWork::Host>::get(); }
    Other::AlertSink& alertSink() override { return Installed<Other::AlertSink>::get(); }
    std::shared_ptr<FileClass> fc;
    QString text;
};

// uconv end to end: start, read the file in `from`, compose to NFC by the `transform` ("nfc" or
// "any-nfc"), write UTF-8 into `out`.
bool runUconv(const QString& from, const QString& in, const QString& out,
              const QString& transform = QStringLiteral("nfc")) {
    QProcess uconv;
    uconv.start(QStringLiteral("uconv"),
                {QStringLiteral("-f"), from, QStringLiteral("-t"), QStringLiteral("utf-8"),
                 QStringLiteral("-x"), transform, QStringLiteral("-o"), out, in});
    return uconv.waitForFinished(-1) && uconv.exitStatus() == QProcess::NormalExit && uconv.exitCode() == 0;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Case {
    const char* name;
    QString file;
    QString uconvFrom;
};

// ICU's transliterator that composes as NFC_Safety does: the protected characters filtered out,
// the runs between them composed separately.
QString safetyTransform() {
    return QStringLiteral("[^") + UnicodeNormalization::kProtectedClassSafety().mid(1) +
           QStringLiteral(" any-nfc");
}

// The peer's text as the window would get it: uconv's output with LF line breaks.
QString peerText(const QString& path) {
    return QString::fromUtf8(readAll(path)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// One file opened through OpenFileStart beside uconv; prints the stages, the times and the ratio.
// False when the opening or uconv failed or the opened text is not the peer's.
bool runCase(const Case& c, PreparingHost& host, AnswerCP932& alerts, const QString& outFile) {
    bench::newCase();
    const int before = alerts.unexpected;
    const bench::Timing ours = bench::best([&] {
        host.text.clear();
        // Detection decides, as for a file opened from the file manager.
        host.fc = OpenFile::OpenFileStart(c.file, {host, OpenFile::defaultDetector(), EncodingID::Auto});
    });
    const bool opened = alerts.unexpected == before && host.fc && !host.text.isEmpty();
    bool uconvOk = true;
    const bench::Timing uconv = bench::best([&] { uconvOk &= runUconv(c.uconvFrom, c.file, outFile); });
    // The peer composes as the transliterator does.
    const QString transliterated = outFile + QStringLiteral(".any-nfc");
    const bool samePeer = uconvOk &&
                          runUconv(c.uconvFrom, c.file, transliterated, QStringLiteral("any-nfc")) &&
                          readAll(outFile) == readAll(transliterated);
    // Our text against the peer's, decoded and composed by ICU with the same characters kept.
    const bool sameText = runUconv(c.uconvFrom, c.file, transliterated, safetyTransform()) && opened &&
                          host.text == peerText(transliterated);
    QFile::remove(transliterated);
    // The stages alone, for seeing where the time goes.
    const EncodingID code = host.fc ? host.fc->useEncodingID : EncodingID::NotDetermined;
    const double guess = bench::best([&] { TextGuess::GuessEncoding(c.file); });
    TextFileRead::ReadResult read;
    const double decode = bench::best([&] {
        read = code == EncodingID::CP932 ? TextFileRead::ReadCP932(c.file) : TextFileRead::ReadUTF8(c.file);
    });
    // LF on a text of its own, as the window gets it: rewritten in its buffer.
    QString lf;
    double toLF = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        QString own(read.text.constData(), read.text.size());
        toLF = std::min(toLF, bench::seconds([&] { lf = LineTools::toLF(std::move(own)); }));
    }
    const double nfc = bench::best([&] { UnicodeNormalization::NFC_Safety(lf); });

    std::printf("%s: %.1f MiB, opened as %s (%s)\n", c.name, QFile(c.file).size() / 1048576.0,
                qPrintable(EncodingSetting::EncodingIDToName(code)), opened ? "opened" : "FAILED");
    std::printf("  the opened text %s uconv's (decoded, LF, composed with NFC_Safety's characters kept)\n",
                sameText ? "equals" : "DIFFERS FROM");
    std::printf("  stages: guess %.3f s, read and decode %.3f s, LF %.3f s, NFC_Safety %.3f s\n", guess,
                decode, toLF, nfc);
    if (!uconvOk) std::printf("  uconv FAILED\n");
    std::printf("  uconv -x nfc's output %s uconv -x any-nfc's\n", samePeer ? "equals" : "DIFFERS FROM");
    bench::succeeded(opened && uconvOk);
    bench::sameOutput(sameText && samePeer);
    const QString what = QStringLiteral("open %1 vs uconv -x nfc").arg(QLatin1String(c.name));
    bench::printRatio(qPrintable(what), ours, uconv);
    return bench::printGoal(ours, uconvOk ? uconv : bench::Timing(-1.0), kGoal);
}

// Sees the first paint of a text view holding a large text.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted) {
            const auto* view = qobject_cast<QuimbrelTextView*>(watched->parent());
            // The event posted once this is seen comes after the paint.
            if (view && view->viewport() == watched && view->model()->length() > 1024 * 1024) painted = true;
        }
        return false;
    }
};

// From the request to open the file until its window has painted the text and handled an event
// posted after that paint; then, into `background`, what the window still did after that until it
// was idle (the rows of every line measured, no event waiting): no busy cursor shows for it, but it
// takes a processor from the user all the same. The window is closed afterwards.
bench::Timing openUntilAnswering(const QString& path, bench::Timing& background) {
    background = bench::Timing(-1.0);
    PaintWatch watch;
    QCoreApplication::instance()->installEventFilter(&watch);
    Window1* window = nullptr;
    const bench::Timing timing = bench::timed([&] {
        App::Event_OpenDocument({path});
        window = App::w.data();
        if (!window || window->documentFile() != path) return;
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        bool answered = false;
        QMetaObject::invokeMethod(
            window, [&] { answered = true; }, Qt::QueuedConnection);
        while (!answered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
    QCoreApplication::instance()->removeEventFilter(&watch);
    if (!window || window->documentFile() != path) return bench::Timing(-1.0);
    background = bench::timed([&] {
        QElapsedTimer patience;
        patience.start();
        while (window->myTextView->isMeasuringRows() && patience.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        bench::settle();
    });
    if (window->myTextView->isMeasuringRows()) background = bench::Timing(-1.0);
    window->closeWithoutAsking();
    bench::settle();
    return timing;
}

int windowMain(int argc, char** argv) {
    QTemporaryDir home;
    bench::useFreshHome(home);
    QApplication app(argc, argv);
    bench::CountingSink alerts;
    Installed<Other::AlertSink>::install(&alerts);
    if (!bench::startProgram()) return 1;
    Checkup::ALL.clear(); // its notice after opening is not what is measured
    bench::printLoad("at start");
    const qsizetype mib = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 200;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : kRuns;
    QTemporaryDir folder;
    const QString longPath = folder.filePath(QStringLiteral("long-line.txt"));
    const QString linesPath = folder.filePath(QStringLiteral("lines.txt"));
    if (!bench::writeLongLineFiles(mib * 1024 * 1024, longPath, linesPath)) {
        std::printf("cannot write the input files\n");
        return 1;
    }
    // A window holding a little text stays open, so the files open in windows of their own.
    if (Window1* spare = App::w.data()) spare->myTextView->setString(QStringLiteral("spare"));
    bench::Paired background;
    const bench::Paired paired = bench::alternate(
        runs,
        [&] {
            background.ours.emplace_back();
            return openUntilAnswering(longPath, background.ours.back());
        },
        [&] {
            background.peer.emplace_back();
            return openUntilAnswering(linesPath, background.peer.back());
        });
    const QByteArray what = "open one line of " + QByteArray::number(mib) +
                            " MiB of digits until painted and answering, vs the same text in lines of 80";
    bench::printPaired(what.constData(), paired, 2.0);
    // What the window left to the background: the rows of the long line are measured piece by piece
    // on the window's thread, those of the short lines on all cores.
    const QByteArray after = "then until idle (the background's work: every row measured), one line of " +
                             QByteArray::number(mib) + " MiB vs lines of 80";
    bench::printPaired(after.constData(), background, kBackgroundGoal);
    bench::printLoad("after");
    Installed<Other::AlertSink>::install(&App::defaults().alerts);
    const int status = bench::verdictExit(alerts.count == 0);
    // The windows and panels of the launch go with the process.
    std::_Exit(status);
}

} // namespace

int main(int argc, char** argv) {
    // Alerts on the standard error and long work unshown, until the benchmark puts its own in place.
    App::installDefaults();
    if (argc > 1 && QByteArrayView(argv[1]) == "window") return windowMain(argc, argv);
    QCoreApplication app(argc, argv);
    bool windowOk = true;
    {
        // The window's part in a process of its own: it needs the whole program and its windows.
        QProcess window;
        window.setProcessChannelMode(QProcess::ForwardedChannels);
        window.start(QCoreApplication::applicationFilePath(), {QStringLiteral("window")});
        std::fflush(stdout);
        windowOk = window.waitForFinished(-1) && window.exitStatus() == QProcess::NormalExit &&
                   window.exitCode() == 0;
        if (!windowOk) std::printf("the window's part FAILED or missed its goal\n");
    }
    if (QStandardPaths::findExecutable(QStringLiteral("uconv")).isEmpty()) {
        bench::printSkipped("open_bench", "no uconv: Debian's icu-devtools");
        return bench::verdictExit(windowOk);
    }
    if (argc > 1 && std::atoi(argv[1]) > 0) targetBytes = qsizetype(std::atoi(argv[1])) * 1024 * 1024;
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::printf("no temporary folder\n");
        return 1;
    }
    // The guess scripts of the build tree's Resources folder, beside bench/.
    Bundle::setResourcesFolder(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Resources")));
    if (!QFile::exists(Bundle::resourcePath(QStringLiteral("Perl/Guess0.pl")))) {
        std::printf("no guess scripts in %s\n", qPrintable(Bundle::resourcesFolder()));
        return 1;
    }

    const QString text = crlfText();
    const QString holdable = bench::cp932HoldableText(text);
    const QString utf8File = folder.filePath(QStringLiteral("text-utf8.txt"));
    const QString cp932File = folder.filePath(QStringLiteral("text-cp932.txt"));
    if (!bench::writeAll(utf8File, text.toUtf8()) ||
        !bench::writeAll(cp932File, *Codecs::encodeCP932(holdable))) {
        std::printf("cannot write the input files\n");
        return 1;
    }
    std::printf("%lld CR LF line breaks; the CP932 file holds the %.1f%% of the characters that CP932 can\n",
                qlonglong(text.count(QStringLiteral("\r\n"))), 100.0 * holdable.size() / text.size());

    AnswerCP932 alerts;
    Installed<Other::AlertSink>::install(&alerts);
    PreparingHost host;
    const QString outFile = folder.filePath(QStringLiteral("uconv-out.txt"));
    runCase({"UTF-8", utf8File, QStringLiteral("utf-8")}, host, alerts, outFile);
    runCase({"CP932", cp932File, QStringLiteral("cp932")}, host, alerts, outFile);
    Installed<Other::AlertSink>::install(&App::defaults().alerts);
    return bench::verdictExit(windowOk);
}
