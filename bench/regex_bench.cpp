// Regular-expression replace-all over 100 MiB of Japanese/English text, beside perl -pe doing the same.
#include "BenchCorpus.h"

#include "text/forRegExMBSGeneral.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QString kPattern = QStringLiteral("([\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]) +([A-Za-z])");
const QString kPerlCode = QStringLiteral("s/([\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]) +([A-Za-z])/$1$2/g");

bool writeUtf8(const QString& path, const QString& text) {
    QFile file(path);
    const QByteArray bytes = text.toUtf8();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// perl -CSD -pe <code> <file>; stdout to /dev/null unless captured.
bool runPerl(const QString& path, QByteArray* output) {
    QProcess perl;
    if (!output) perl.setStandardOutputFile(QProcess::nullDevice());
    perl.start(QStringLiteral("perl"), {QStringLiteral("-CSD"), QStringLiteral("-pe"), kPerlCode, path});
    if (!perl.waitForFinished(-1) || perl.exitStatus() != QProcess::NormalExit || perl.exitCode() != 0)
        return false;
    if (output) *output = perl.readAllStandardOutput();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("text.txt"));
    const QString text = bench::japaneseEnglishText(qsizetype(100) * 1024 * 1024);

    // The same result as perl, checked once on a slice of whole lines.
    const QString slice = text.left(text.lastIndexOf(QLatin1Char('\n'), 2 * 1024 * 1024) + 1);
    QByteArray perlSlice;
    if (!writeUtf8(path, slice) || !runPerl(path, &perlSlice)) {
        std::fprintf(stderr, "regex_bench: perl could not be run\n");
        return 1;
    }
    const QString oursSlice =
        forRegExMBSGeneral::RegExMBS_ReplaceAll(slice, kPattern, QStringLiteral("\\1\\2"), false);
    if (oursSlice.toUtf8() != perlSlice || oursSlice == slice) {
        std::fprintf(stderr, "regex_bench: the result differs from perl's\n");
        return 1;
    }

    if (!writeUtf8(path, text)) return 1;
    bool perlOk = true;
    const bench::Timing perlSeconds = bench::timed([&] { perlOk = runPerl(path, nullptr); });
    QString result;
    const bench::Timing ourSeconds = bench::timed([&] {
        result = forRegExMBSGeneral::RegExMBS_ReplaceAll(text, kPattern, QStringLiteral("\\1\\2"), false);
    });
    if (!perlOk) return 1;
    std::printf("text: %lld UTF-16 units, %lld fewer after the replacement\n", (long long)text.size(),
                (long long)(text.size() - result.size()));
    bench::printRatio("RegExMBS_ReplaceAll vs perl -CSD -pe s///g, 100 MiB", ourSeconds, perlSeconds);
    return bench::printGoal(ourSeconds, perlSeconds, 0.5) ? 0 : 1;
}
