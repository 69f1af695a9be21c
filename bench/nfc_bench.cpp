// Protected NFC over 100 MiB of Japanese/English text beside `uconv -x any-nfc`, and the ASCII fast path
// beside a plain copy.
#include "BenchCorpus.h"

#include "app/ui/AppLinks.h"
#include "text/UnicodeNormalization.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr qsizetype kBytes = qsizetype(100) << 20;

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// uconv end to end: start, read the UTF-8 file, compose, write the result.
bool runUconv(const QString& in, const QString& out) {
    QProcess p;
    p.start(QStringLiteral("uconv"),
            {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QStringLiteral("UTF-8"),
             QStringLiteral("-x"), QStringLiteral("any-nfc"), QStringLiteral("-o"), out, in});
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The best of three runs: the first pass over fresh memory is slowed by page faults.
template <class F> bench::Timing best(F&& f) {
    return bench::best(f, 3);
}

bool isProtected(char32_t c) {
    for (const UnicodeNormalization::CodePointRange& r : UnicodeNormalization::protectedRangesSafety())
        if (c >= r.first && c <= r.last) return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // Alerts on the standard error and long work unshown, until the benchmark puts its own in place.
    App::installDefaults();
    QCoreApplication app(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("uconv")).isEmpty()) {
        bench::printSkipped("nfc_bench", "no uconv: Debian's icu-devtools");
        return 0;
    }
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.txt"));

    // Japanese and English, with compatibility ideographs and combining marks.
    const QString text = bench::japaneseEnglishText(kBytes);
    if (!writeFile(in, text.toUtf8())) {
        std::printf("cannot write %s\n", qPrintable(in));
        return 1;
    }
    QString composed;
    const bench::Timing ours = best([&] { composed = UnicodeNormalization::NFC_Safety(text); });
    bool uconvOk = false;
    const bench::Timing uconv = best([&] { uconvOk = runUconv(in, QStringLiteral("/dev/null")); });
    if (!uconvOk) std::printf("uconv failed (is icu-devtools installed?)\n");
    std::printf("text: %lld UTF-16 units, composed to %lld\n", qlonglong(text.size()),
                qlonglong(composed.size()));
    bench::printRatio("NFC_Safety vs uconv -x any-nfc, 100 MiB ja/en", ours, uconv);

    // Plain ASCII: no work at all, the same text comes back.
    const QString ascii = bench::asciiText(kBytes);
    const double asciiBytes = double(ascii.size()) * 2;
    QString same;
    const double firstScan = bench::seconds([&] { same = UnicodeNormalization::NFC_Safety(ascii); });
    const double scan = best([&] { same = UnicodeNormalization::NFC_Safety(ascii); });
    std::vector<char> target(static_cast<size_t>(asciiBytes));
    std::memset(target.data(), 1, target.size()); // touch the pages first: memcpy alone is timed
    const double copy = best([&] { std::memcpy(target.data(), ascii.constData(), target.size()); });
    const double qcopy = best([&] { QString deep(ascii.constData(), ascii.size()); });
    std::printf("ASCII first pass over the fresh text: %.4f s\n", firstScan);
    std::printf("ASCII: %.0f MB in %.4f s = %.1f GB/s (shared, not copied: %s); memcpy %.1f GB/s, QString "
                "copy %.1f GB/s\n",
                asciiBytes / 1e6, scan, asciiBytes / scan / 1e9,
                same.constData() == ascii.constData() ? "yes" : "NO", asciiBytes / copy / 1e9,
                asciiBytes / qcopy / 1e9);
    bench::printRatio("NFC_Safety on ASCII vs memcpy, 100 MiB", scan, copy);
    bench::printRatio("NFC_Safety on ASCII vs QString copy, 100 MiB", scan, qcopy);

    // Our composition equals uconv's on a slice without protected characters.
    QList<uint> kept = text.left(4 << 20).toUcs4();
    kept.removeIf([](uint c) { return isProtected(c); });
    const QString slice = QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
    const QString sliceIn = dir.filePath(QStringLiteral("slice.txt")),
                  sliceOut = dir.filePath(QStringLiteral("out.txt"));
    QFile result(sliceOut);
    const bool ran =
        writeFile(sliceIn, slice.toUtf8()) && runUconv(sliceIn, sliceOut) && result.open(QIODevice::ReadOnly);
    const bool equal = ran && result.readAll() == UnicodeNormalization::NFC_Safety(slice).toUtf8();
    std::printf("slice of %lld units without protected characters: %s\n", qlonglong(slice.size()),
                !ran    ? "uconv did not run"
                : equal ? "equal to uconv"
                        : "DIFFERENT from uconv");
    bench::sameOutput(equal);
    return bench::verdictExit(uconvOk);
}
