// Regular-expression Replace All over about 100 MiB of Japanese/English text beside perl -CSD -pe
// doing the same. Both go from a file to a file. Ours does what the program does with a document:
// opens the file as UTF-8 into a document's text, runs the find panel's Replace All (Use RegEx on,
// the whole text) on it, and saves it with File > Save's writer (kept as UTF-8, the default save
// preferences, the atomic write and its sync); perl reads the file and writes its standard output
// into another. They take turns, the medians are compared on the wall clock and in processor time,
// and the two outputs must be equal byte for byte on every run. Each step of ours is shown with its
// own times and page faults.
//
//   regex_bench [MiB] [runs]   (100 and 3 unless given)
#include "BenchAlerts.h"
#include "BenchCorpus.h"
#include "BenchRuns.h"

#include "app/ui/AppLinks.h"
#include "document/SaveDocument.h"
#include "editor/TextModel.h"
#include "fileio/TextFileRead.h"
#include "find/FindCommands.h"
#include "find/FindSubject.h"
#include "shared/EncodingTables.h"
#include "shared/FileClass.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

namespace {

const QString kPattern = QStringLiteral("([\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]) +([A-Za-z])");
const QString kReplacement = QStringLiteral("\\1\\2");
const QString kPerlCode = QStringLiteral("s/([\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]) +([A-Za-z])/$1$2/g");
constexpr double kGoal = 0.5;

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// perl -CSD -pe <code> <in> > <out>; negative seconds when it failed.
bench::Timing runPerl(const QString& in, const QString& out) {
    bool ok = false;
    const bench::Timing t = bench::timed([&] {
        QProcess perl;
        perl.setStandardOutputFile(out);
        perl.start(QStringLiteral("perl"), {QStringLiteral("-CSD"), QStringLiteral("-pe"), kPerlCode, in});
        ok = perl.waitForFinished(-1) && perl.exitStatus() == QProcess::NormalExit && perl.exitCode() == 0;
    });
    return ok ? t : bench::Timing(-1.0);
}

// The find commands' view of one document's text, as the document window gives it, without the
// window: the prepared subject of the model, and the edits applied to it as one undo step.
class ModelTarget : public FindTarget {
public:
    explicit ModelTarget(TextModel& model) : model_(model) {}
    std::shared_ptr<const PcreSubject> subject() override { return FindSubject::of(model_); }
    TextRange selectedRange() const override { return {0, 0}; }
    void setSelectedRange(qsizetype, qsizetype) override {}
    void selectHit(qsizetype, qsizetype) override {}
    void wrappedAround() override {}
    void breakUndoCoalescing() override { model_.breakUndoCoalescing(); }
    void insertTextSelection(const QString&) override {}
    void replaceAllText(const QString&) override {}
    bool replaceAllEdits(TextEdits edits) override { return model_.applyEdits(std::move(edits)); }
    bool changes(const TextEdits& edits) const override { return model_.changes(edits); }
    qsizetype length() const override { return model_.length(); }
    void releaseSubject() override { FindSubject::release(model_); }
    void deleteSelection() override {}
    void deleteAll() override {}

private:
    TextModel& model_;
};

// The find panel's messages: any of them means the replacement did not run as it should.
class FailedMessages : public FindMessages {
public:
    void closeAttachedWindow() override {}
    void showAttachNotFound() override { failed = true; }
    void showAttachNoChange() override { failed = true; }
    void showBadFindText() override { failed = true; }
    void beep() override {}
    void reportTextError(const QString& message) override {
        std::printf("regex error: %s\n", qPrintable(message));
        failed = true;
    }
    bool failed = false;
};

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// One step of ours: its times and the page faults it took.
struct Step {
    std::vector<bench::Timing> times;
    std::vector<double> faults;

    template <class F> void measure(F&& f) {
        const long before = minorFaults();
        times.push_back(bench::timed(f));
        faults.push_back(double(minorFaults() - before));
    }
    void print(const char* name) const {
        std::printf("  %-12s %s, %.0f page faults (medians)\n", name,
                    bench::clocks(bench::medianTiming(times)).constData(), bench::median(faults));
    }
};

struct Steps {
    Step open, replace, save, close;
};

// Ours from file to file, as the program does it; false when a step failed.
bool runOurs(const QString& in, const QString& out, Steps& steps) {
    bool ok = true;
    auto model = std::make_unique<TextModel>();
    steps.open.measure([&] {
        TextFileRead::ReadResult read = TextFileRead::ReadUTF8(in);
        ok = read.ok();
        model->setText(read.text);
    });
    if (!ok) return false;
    steps.replace.measure([&] {
        ModelTarget target(*model);
        FailedMessages messages;
        FindCommands::runReplaceAll({kPattern, kReplacement, true, false, false}, &target, messages);
        ok = !messages.failed;
    });
    if (!ok) return false;
    steps.save.measure([&] {
        // File > Save of a document opened as UTF-8, with the default save preferences.
        FileClass fc;
        fc.setFile(in);
        fc.useEncodingID = EncodingID::UTF8;
        fc.LinebreaksID = LineBreakID::LF;
        fc.isPleinText = true;
        SaveDocument::SaveChoices choices;
        SaveDocument::saveFileSetting(choices);
        const SaveDocument::TextPieces text{
            model->length(),
            [&model](const std::function<bool(QStringView)>& piece) { model->forEachPiece(piece); }};
        ok = SaveDocument::saveFile(bench::installedAlerts(), text, out, &fc, choices).status ==
             SaveDocument::SaveStatus::Saved;
    });
    // The document's memory given back, as closing its window does.
    steps.close.measure([&] { model.reset(); });
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // Alerts on the standard error and long work unshown, until the benchmark puts its own in place.
    App::installDefaults();
    QCoreApplication app(argc, argv);
    const qsizetype mib = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 100;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("text.txt"));
    const QString oursOut = dir.filePath(QStringLiteral("ours.txt"));
    const QString perlOut = dir.filePath(QStringLiteral("perl.txt"));
    qsizetype units = 0;
    {
        const QString text = bench::japaneseEnglishText(mib * 1024 * 1024);
        units = text.size();
        if (!bench::writeAll(path, text.toUtf8())) {
            std::fprintf(stderr, "regex_bench: cannot write the input file\n");
            return 1;
        }
    }
    bench::printLoad("before");
    Steps steps;
    bool same = true;
    qsizetype fewer = 0;
    int turn = 0;
    const bench::Paired paired = bench::alternate(
        runs,
        [&] {
            QFile::remove(oursOut);
            bool ok = false;
            const bench::Timing t = bench::timed([&] { ok = runOurs(path, oursOut, steps); });
            return ok ? t : bench::Timing(-1.0);
        },
        [&] {
            QFile::remove(perlOut);
            const bench::Timing t = runPerl(path, perlOut);
            // Every run's outputs are compared, outside the timed parts.
            const QByteArray ours = readAll(oursOut), theirs = readAll(perlOut);
            const bool equal = !ours.isEmpty() && ours == theirs;
            fewer = QFile(path).size() - ours.size();
            std::printf("run %d: our output %s perl's\n", ++turn, equal ? "equals" : "DIFFERS FROM");
            same &= equal;
            return t;
        });
    std::printf("text: %lld MiB of UTF-8, %lld UTF-16 units; the result is %lld bytes shorter\n",
                qlonglong(mib), qlonglong(units), qlonglong(fewer));
    if (fewer <= 0) {
        std::printf("the replacement FAILED to change the text\n");
        same = false;
    }
    std::printf("ours step by step:\n");
    steps.open.print("open");
    steps.replace.print("Replace All");
    steps.save.print("save");
    steps.close.print("close");
    const QByteArray what =
        "Open, Replace All (regex) and Save, file to file, vs perl -CSD -pe s///g file to file, " +
        QByteArray::number(mib) + " MiB, " + QByteArray::number(runs) + " turns";
    const bool met = bench::printPaired(what.constData(), paired, kGoal);
    bench::printLoad("after");
    return met && same ? 0 : 1;
}
