// CP932 decoding and encoding of about 100 MiB of Japanese/English text, beside iconv on the same bytes.
#include "BenchAlerts.h"
#include "BenchCorpus.h"
#include "BenchRuns.h"
#include "Cp932Corpus.h"

#include "app/ui/AppLinks.h"
#include "document/SaveDocument.h"
#include "fileio/Codecs.h"
#include "fileio/TextFileRead.h"
#include "shared/EncodingTables.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <type_traits>

namespace {

constexpr qsizetype kTargetBytes = 100 * 1024 * 1024;

// About kTargetBytes of CP932 text.
QString corpus() {
    const qsizetype sample = 1024 * 1024;
    const double perUtf8Byte =
        double(Codecs::encodeCP932(bench::cp932HoldableText(bench::japaneseEnglishText(sample)))->size()) /
        double(sample);
    QString text =
        bench::cp932HoldableText(bench::japaneseEnglishText(qsizetype(kTargetBytes / perUtf8Byte * 1.02)));
    const qsizetype size = Codecs::encodeCP932(text)->size();
    if (size > kTargetBytes) text.truncate(qsizetype(double(text.size()) * kTargetBytes / size));
    return text;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Wall and processor seconds iconv takes to convert one file into another; negative when it fails.
bench::Timing iconvSeconds(const QString& from, const QString& to, const QString& in, const QString& out) {
    bool failed = false;
    const bench::Timing seconds = bench::timed([&] {
        QProcess iconv;
        iconv.start(QStringLiteral("iconv"),
                    {QStringLiteral("-f"), from, QStringLiteral("-t"), to, QStringLiteral("-o"), out, in});
        failed |=
            !iconv.waitForFinished(-1) || iconv.exitStatus() != QProcess::NormalExit || iconv.exitCode() != 0;
    });
    return failed ? bench::Timing(-1.0) : seconds;
}

} // namespace

int main(int argc, char** argv) {
    // Alerts on the standard error and long work unshown, until the benchmark puts its own in place.
    App::installDefaults();
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::printf("no temporary folder\n");
        return 1;
    }
    const QString text = corpus();
    const QByteArray cp932 = *Codecs::encodeCP932(text);
    const QByteArray utf8 = text.toUtf8();
    std::printf("CP932 text: %.1f MiB (%.1f MiB as UTF-8, %lld characters)\n", cp932.size() / 1048576.0,
                utf8.size() / 1048576.0, static_cast<long long>(text.size()));

    const QString cp932File = folder.filePath(QStringLiteral("text.cp932"));
    const QString utf8File = folder.filePath(QStringLiteral("text.utf8"));
    const QString outFile = folder.filePath(QStringLiteral("out"));
    if (!bench::writeAll(cp932File, cp932) || !bench::writeAll(utf8File, utf8)) {
        std::printf("cannot write the input files\n");
        return 1;
    }

    // Ours and iconv take turns; the medians are compared.
    constexpr int kRuns = 3;
    bench::printLoad("at start");
    // Ours, keeping one result at a time, and iconv converting file to file; after each turn both
    // results are compared with the expected ones.
    const auto againstIconv = [&](auto convert, const QString& from, const QString& to, const QString& in,
                                  const auto& expected, const QByteArray& expectedFile, bool& agrees) {
        std::optional<std::decay_t<decltype(expected)>> result;
        const bench::Paired p = bench::alternate(
            kRuns,
            [&] {
                result.reset();
                return bench::timed([&] { result = convert(); });
            },
            [&] {
                const bench::Timing s = iconvSeconds(from, to, in, outFile);
                agrees = agrees && result == expected && readAll(outFile) == expectedFile;
                return s;
            });
        return p;
    };
    bool decodeAgrees = true;
    const bench::Paired decode =
        againstIconv([&] { return Codecs::decodeCP932(cp932); }, QStringLiteral("CP932"),
                     QStringLiteral("UTF-8"), cp932File, text, utf8, decodeAgrees);
    // Like with like: both read the CP932 file and convert it, neither writes a file (iconv's
    // output goes to /dev/null; ours is the opened text, read as the program reads a file).
    const QString nowhere = QStringLiteral("/dev/null");
    std::optional<QString> fromFile;
    const bench::Paired decodeFile = bench::alternate(
        kRuns,
        [&] {
            fromFile.reset();
            return bench::timed([&] { fromFile = TextFileRead::ReadCP932(cp932File).text; });
        },
        [&] {
            const bench::Timing s =
                iconvSeconds(QStringLiteral("CP932"), QStringLiteral("UTF-8"), cp932File, nowhere);
            decodeAgrees = decodeAgrees && fromFile == text;
            return s;
        });
    bool encodeAgrees = true;
    const bench::Paired encode =
        againstIconv([&] { return Codecs::encodeCP932(text); }, QStringLiteral("UTF-8"),
                     QStringLiteral("CP932"), utf8File, cp932, cp932, encodeAgrees);

    // The whole save of a text as CP932 with CR LF line breaks and the attribute (line-break
    // conversion, encoding with its loss check, atomic write), beside iconv converting the same
    // text with CR LF already in it, plus a copy of its result.
    const QString crlfUtf8File = folder.filePath(QStringLiteral("text-crlf.utf8"));
    const QString savedFile = folder.filePath(QStringLiteral("saved.txt"));
    const QString copiedFile = folder.filePath(QStringLiteral("copied"));
    if (!bench::writeAll(crlfUtf8File, SaveDocument::convertLineBreaks(text, LineBreakID::CRLF).toUtf8())) {
        std::printf("cannot write the input files\n");
        return 1;
    }
    bool saveAgrees = true;
    const bench::Paired save = bench::alternate(
        kRuns,
        [&] {
            SaveDocument::SaveResult saved;
            const bench::Timing s = bench::timed([&] {
                saved = SaveDocument::saveFile(bench::installedAlerts(), text, savedFile, nullptr,
                                               {EncodingID::CP932, LineBreakID::CRLF, true});
            });
            saveAgrees = saveAgrees && saved.status == SaveDocument::SaveStatus::Saved;
            return s;
        },
        [&] {
            bench::Timing convert =
                iconvSeconds(QStringLiteral("UTF-8"), QStringLiteral("CP932"), crlfUtf8File, outFile);
            QFile::remove(copiedFile);
            const bench::Timing copy = bench::timed([&] { QFile::copy(outFile, copiedFile); });
            saveAgrees = saveAgrees && readAll(savedFile) == readAll(outFile);
            return convert < 0 ? bench::Timing(-1.0) : convert.add(copy);
        });
    bench::printLoad("after the runs");

    // The results are compared first: a goal is met only by work that gives iconv's result.
    std::printf("results equal to iconv's: decode %s, encode %s, save %s\n", decodeAgrees ? "yes" : "NO",
                encodeAgrees ? "yes" : "NO", saveAgrees ? "yes" : "NO");
    bench::sameOutput(decodeAgrees && encodeAgrees && saveAgrees);
    // The decode's goal is judged like with like: both read the file. The in-memory figure, ours from
    // bytes already in memory against iconv converting file to file, is printed beside it.
    bench::printPaired("CP932 decode, like with like: ours reads the file into a text, iconv reads it "
                       "into /dev/null",
                       decodeFile, 0.25);
    bench::printPaired("CP932 decode in memory (bytes to text, a fresh text each run) vs iconv file to file",
                       decode, 0);
    bench::printPaired("CP932 encode (text to bytes) vs iconv", encode, 1.0);
    bench::printPaired("save as CP932 with CR LF vs iconv plus a file copy", save, 1.0);
    return bench::verdictExit();
}
