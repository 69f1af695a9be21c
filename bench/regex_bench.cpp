// Regular-expression replace-all over about 100 MiB of Japanese/English text beside perl -CSD -pe
// doing the same. Both go from a file to a file: ours reads and decodes the file as the program
// opens UTF-8, replaces in memory, encodes as the program's save does and writes the result; perl
// reads the file and writes its standard output into another. They take turns, the medians are
// compared on the wall clock and in processor time, and the two outputs must be equal byte for
// byte on every run.
//
//   regex_bench [MiB] [runs]   (100 and 3 unless given)
#include "BenchCorpus.h"
#include "BenchRuns.h"

#include "app/ui/AppLinks.h"
#include "fileio/Codecs.h"
#include "fileio/TextFileRead.h"
#include "text/forRegExMBSGeneral.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

const QString kPattern = QStringLiteral("([\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]) +([A-Za-z])");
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

// Ours from file to file: the program's UTF-8 reading, the replacement, UTF-8 written out. The
// in-memory replacement's own seconds go to `replaceOnly`.
bench::Timing runOurs(const QString& in, const QString& out, bench::Timing& replaceOnly) {
    bool ok = false;
    const bench::Timing t = bench::timed([&] {
        TextFileRead::ReadResult read = TextFileRead::ReadUTF8(in);
        if (!read.ok()) return;
        QString result;
        StandardErrorTextServices failures;
        replaceOnly = bench::timed([&] {
            result = forRegExMBSGeneral::RegExMBS_ReplaceAll(read.text, kPattern, QStringLiteral("\\1\\2"),
                                                             false, failures);
        });
        read.text = QString();
        // Written as the program's save encodes UTF-8.
        QByteArray bytes(3 * result.size(), Qt::Uninitialized);
        const uchar* end = Codecs::writeUtf8(result, reinterpret_cast<uchar*>(bytes.data()));
        bytes.truncate(end - reinterpret_cast<const uchar*>(bytes.constData()));
        ok = bench::writeAll(out, bytes);
    });
    return ok ? t : bench::Timing(-1.0);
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
    std::vector<bench::Timing> replaceOnly;
    bool same = true;
    qsizetype fewer = 0;
    const bench::Paired paired = bench::alternate(
        runs,
        [&] {
            QFile::remove(oursOut);
            bench::Timing replaced;
            const bench::Timing t = runOurs(path, oursOut, replaced);
            replaceOnly.push_back(replaced);
            return t;
        },
        [&] {
            QFile::remove(perlOut);
            const bench::Timing t = runPerl(path, perlOut);
            // Every run's outputs are compared, outside the timed parts.
            const QByteArray ours = readAll(oursOut), theirs = readAll(perlOut);
            const bool equal = !ours.isEmpty() && ours == theirs;
            fewer = QFile(path).size() - ours.size();
            std::printf("run %zu: our output %s perl's\n", replaceOnly.size(),
                        equal ? "equals" : "DIFFERS FROM");
            same &= equal;
            return t;
        });
    std::printf("text: %lld MiB of UTF-8, %lld UTF-16 units; the result is %lld bytes shorter\n",
                qlonglong(mib), qlonglong(units), qlonglong(fewer));
    if (fewer <= 0) {
        std::printf("the replacement FAILED to change the text\n");
        same = false;
    }
    const bench::Timing inMemory = bench::medianTiming(replaceOnly);
    std::printf("of ours, the replacement in memory alone: %s (median)\n",
                bench::clocks(inMemory).constData());
    const QByteArray what = "RegExMBS_ReplaceAll file to file vs perl -CSD -pe s///g file to file, " +
                            QByteArray::number(mib) + " MiB, " + QByteArray::number(runs) + " turns";
    const bool met = bench::printPaired(what.constData(), paired, kGoal);
    bench::printLoad("after");
    return met && same ? 0 : 1;
}
