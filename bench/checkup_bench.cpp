// The checkup run (the eight shipped items, composite off) over about 100 MiB of Japanese/English
// text with a character of each item about every 10 KB, beside `pcre2grep -c -u -i` run once per
// pattern; the hit counts are checked against `pcre2grep -o -u -i` on a 2 MiB slice. Then what
// opening a file pays (the quick test over 100 MiB that finds nothing), and the listing and each
// sort of a million hits in the results pane's model, whose keys repeat and differ as in a real
// list (common kanji often, some with a variation sequence). The run's goal is judged on the wall
// clock and in processor time; without pcre2grep (Debian's pcre2-utils) the rows beside it are
// skipped, and say so.
//
//   checkup_bench [MiB]   (100 unless given; a smaller text for a quick run)
#include "BenchAlerts.h"
#include "BenchCorpus.h"
#include "BenchSupport.h"

#include "app/ui/AppLinks.h"
#include "checkup/Checkup.h"
#include "checkup/CheckupRun.h"
#include "checkup/ui/ContainerResult.h"
#include "shared/Alerts.h"
#include "shared/ResourcesFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using bench::kMiB;
using Checkup::CheckupClass;
using Checkup::HitList;

qsizetype targetBytes = 100 * kMiB;
constexpr double kRunGoal = 1.0;  // times pcre2grep's summed time
constexpr double kSortGoal = 1.0; // seconds for the listing and for each sort
constexpr qsizetype kHits = 1'000'000;

// One character of each shipped item, in the items' file order.
const char32_t kSpecials[] = {0xF901, 0x2F00, 0x0301, 0x0007, 0x1F3FB, 0xE000, 0x1F1EF, 0x200B};

// The benchmark text with one special character (taking the items in turn) about every 10 KB of
// UTF-8, about targetBytes in all.
QString corpus() {
    const QString base = bench::japaneseEnglishText(targetBytes);
    QString out;
    out.reserve(base.size() + base.size() / 2048);
    qsizetype sinceLast = 0;
    size_t next = 0;
    for (qsizetype i = 0; i < base.size(); ++i) {
        out += base[i];
        sinceLast += base[i].unicode() < 0x80 ? 1 : 3;
        if (sinceLast >= 10 * 1024 && !base[i].isHighSurrogate()) {
            out += QString::fromUcs4(&kSpecials[next], 1);
            next = (next + 1) % std::size(kSpecials);
            sinceLast = 0;
        }
    }
    return out;
}

// The text without any character the shipped items find: what opening an ordinary file tests.
QString withoutHits(const QString& text, const QList<CheckupClass>& items) {
    QString out = text;
    for (const CheckupClass& item : items) {
        QString error;
        const HitList hits = Checkup::RegExMBS_Checkup(PcreSubject(out), item.RegEx, item.Name, error);
        if (hits.isEmpty()) continue;
        QString kept;
        kept.reserve(out.size());
        qsizetype from = 0;
        for (qsizetype i = 0; i < hits.size(); ++i) {
            kept += QStringView(out).mid(from, hits.startUTF16(i) - from);
            from = hits.startUTF16(i) + hits.lenUTF16(i);
        }
        kept += QStringView(out).mid(from);
        out = kept;
    }
    return out;
}

// pcre2grep with the arguments; its standard output, or nothing when it did not run. Exit code 1
// (no line matched) is a normal outcome.
bool pcre2grep(const QStringList& arguments, QByteArray* output) {
    QProcess grep;
    if (!output) grep.setStandardOutputFile(QProcess::nullDevice());
    grep.start(QStringLiteral("pcre2grep"), arguments);
    if (!grep.waitForFinished(-1) || grep.exitStatus() != QProcess::NormalExit || grep.exitCode() > 1) {
        std::printf("pcre2grep failed: %s\n", grep.readAllStandardError().constData());
        return false;
    }
    if (output) *output = grep.readAllStandardOutput();
    return true;
}

// Each enabled item's hit count on a slice of whole lines against pcre2grep's matches there.
bool sameHitCounts(const QString& text, const QList<CheckupClass>& items, const QString& path) {
    // About 2 MiB of UTF-8, cut after a line end.
    qsizetype end = 0;
    for (qsizetype bytes = 0; end < text.size() && bytes < 2 * kMiB; ++end)
        bytes += text[end].unicode() < 0x80 ? 1 : text[end].isSurrogate() ? 2 : 3;
    const QString slice = text.left(text.lastIndexOf(QLatin1Char('\n'), end) + 1);
    if (!bench::writeAll(path, slice.toUtf8())) return false;
    const QList<Checkup::ItemResult> ours = Checkup::CheckupStart(slice, items);
    bool same = true;
    std::printf("Hit counts on a %.1f MiB slice, ours and pcre2grep -o -u -i:\n",
                double(slice.toUtf8().size()) / kMiB);
    for (qsizetype i = 0; i < items.size(); ++i) {
        QByteArray matches;
        if (!pcre2grep(
                {QStringLiteral("-o"), QStringLiteral("-u"), QStringLiteral("-i"), items[i].RegEx, path},
                &matches))
            return false;
        const qsizetype theirs = matches.count('\n');
        const qsizetype mine = ours[i].hits ? ours[i].hits->size() : -1;
        same &= bench::sameOutput(mine == theirs && mine > 0);
        std::printf("  %-28s %8lld %8lld  %s\n", qPrintable(items[i].Name), qlonglong(mine),
                    qlonglong(theirs), mine == theirs ? (mine > 0 ? "same" : "SAME BUT NONE") : "DIFFERENT");
    }
    return same;
}

// A million hits as a user's item finds them in Japanese text: kanji, the common ones far more
// often than the rare, a quarter of them written with an ideographic variation sequence (which the
// item column shows as the item's name with ", VS"), among kana and ASCII. So every sort has keys
// that differ and keys that repeat, as a real list has.
HitList millionHitList() {
    QString text;
    text.reserve(kHits * 5);
    quint32 state = 7;
    for (qsizetype i = 0; i < kHits; ++i) {
        state = state * 1664525u + 1013904223u;
        // Ranks squared: low code points (the common kanji here) come up much more often.
        const quint32 rank = (state >> 8) % 1024;
        text += QChar(char16_t(0x4E00 + rank * rank / 64));
        if (((state >> 4) & 3) == 0) text += QString::fromUcs4(U"\U000E0100", 1);
        text += (state & 1) ? QStringLiteral("の") : QStringLiteral("ab");
    }
    QString error;
    return Checkup::RegExMBS_Checkup(PcreSubject(text), QStringLiteral("\\p{Han}[\\x{E0100}-\\x{E01EF}]?"),
                                     QStringLiteral("Han"), error);
}

// How many different values a sort's keys take over the hits: a sort over one key only orders
// nothing, and would measure nothing.
template <class Key> qsizetype distinctKeys(const HitList& hits, Key key) {
    std::vector<qint64> keys(size_t(hits.size()));
    for (qsizetype i = 0; i < hits.size(); ++i)
        keys[size_t(i)] = key(i);
    std::sort(keys.begin(), keys.end());
    return std::unique(keys.begin(), keys.end()) - keys.begin();
}

bool reportSort(const char* what, double seconds) {
    const bench::GoalVerdict verdict = bench::judge(seconds <= kSortGoal);
    std::printf("  %-32s %8.3f s  goal at most %.1f s: %s\n", what, seconds, kSortGoal, verdict.word);
    return verdict.holds;
}

// The listing and the three sorts of a million hits through the results pane's own model: its
// filling (with the cells of a screenful of rows made) and its sort by each column. Each timed sort
// starts from the order a user's click before it would leave.
bool millionHits() {
    const auto hits = std::make_shared<const HitList>(millionHitList());
    std::printf("\nListing and sorting %lld hits in the results pane's model\n", qlonglong(hits->size()));
    if (hits->size() != kHits) return false;
    // The keys each sort orders by, as the model takes them.
    const qsizetype offsets = distinctKeys(*hits, [&](qsizetype i) { return hits->startUTF16(i); });
    const qsizetype codePoints = distinctKeys(*hits, [&](qsizetype i) { return hits->codePointValue(i); });
    const qsizetype items = distinctKeys(*hits, [&](qsizetype i) {
        return qint64(hits->matchText(i).size() > 1); // a variation selector after the kanji
    });
    std::printf("  different keys: %lld offsets, %lld code points, %lld item texts\n", qlonglong(offsets),
                qlonglong(codePoints), qlonglong(items));
    if (offsets != kHits || codePoints < 2 || codePoints == kHits || items != 2) {
        std::printf("  the hits' keys are NOT as a real list has them\n");
        return bench::succeeded(false);
    }
    Checkup::CheckupHitsModel model;
    QString shown;
    const double listing = bench::best([&] {
        model.setHits(hits);
        for (int row = 0; row < 30; ++row)
            for (int column = 0; column < 3; ++column)
                shown = model.cellText(row, column);
    });
    const struct {
        const char* what;
        int column;
        int before; // the column sorted first, untimed
    } sorts[] = {{"by code point", 1, 0}, {"by offset", 0, 1}, {"by item (Finder order)", 2, 1}};
    double fastest[std::size(sorts)];
    for (std::size_t i = 0; i < std::size(sorts); ++i) {
        fastest[i] = 1e30;
        for (int run = 0; run < 3; ++run) {
            model.sort(sorts[i].before);
            fastest[i] = std::min(fastest[i], bench::seconds([&] { model.sort(sorts[i].column); }));
        }
    }
    // The lists are checked before their times are judged. The item sort put each item text
    // together and kept the code-point order it started from among equal ones.
    bool ordered = model.rowCount() == kHits && !shown.isEmpty();
    int itemChanges = 0;
    for (int row = 1; row < model.rowCount(); ++row) {
        if (model.cellText(row - 1, 2) != model.cellText(row, 2)) {
            ++itemChanges;
            continue;
        }
        ordered &=
            model.cellText(row - 1, 1).toUInt(nullptr, 16) <= model.cellText(row, 1).toUInt(nullptr, 16);
    }
    ordered &= itemChanges == 1;
    model.sort(1);
    for (int row = 1; row < model.rowCount(); ++row)
        ordered &=
            model.cellText(row - 1, 1).toUInt(nullptr, 16) <= model.cellText(row, 1).toUInt(nullptr, 16);
    std::printf("  the sorted lists: %s\n",
                bench::sameOutput(ordered) ? "in order" : "NOT IN ORDER (DIFFERS)");
    bool ok = reportSort("listing", listing);
    for (std::size_t i = 0; i < std::size(sorts); ++i)
        ok &= reportSort(sorts[i].what, fastest[i]);
    return ok && ordered;
}

// The hit counts against pcre2grep's on a slice, then the run of the items beside pcre2grep once
// per pattern over the whole text in `path`; false when a count differs or the goal is missed.
bool runBesideGrep(const QString& text, const QByteArray& utf8, const QList<CheckupClass>& items,
                   const QString& path) {
    bool ok = sameHitCounts(text, items, path);
    if (!bench::writeAll(path, utf8)) return false;

    qsizetype hitCount = 0;
    const bench::Timing ours = bench::best([&] {
        hitCount = 0;
        for (const Checkup::ItemResult& result : Checkup::CheckupStart(text, items))
            hitCount += result.hits ? result.hits->size() : 0;
    });
    bench::Timing theirs(0, 0);
    const PcreSubject subject(text);
    for (const CheckupClass& item : items) {
        QString error;
        const double alone =
            bench::best([&] { Checkup::RegExMBS_Checkup(subject, item.RegEx, item.Name, error); });
        bool grepOk = true;
        const bench::Timing seconds = bench::best([&] {
            grepOk &= pcre2grep(
                {QStringLiteral("-c"), QStringLiteral("-u"), QStringLiteral("-i"), item.RegEx, path},
                nullptr);
        });
        ok &= grepOk;
        theirs.add(seconds);
        std::printf("  %-28s ours %8.3f s  pcre2grep -c %8.3f s\n", qPrintable(item.Name), alone,
                    seconds.wall);
    }
    std::printf("  %lld hits in all\n", qlonglong(hitCount));
    bench::succeeded(ok);
    bench::printRatio("run of the eight items vs pcre2grep -c summed", ours, theirs);
    return bench::printGoal(ours, theirs, kRunGoal) && ok;
}

} // namespace

int main(int argc, char** argv) {
    // Alerts on the standard error and long work unshown, until the benchmark puts its own in place.
    App::installDefaults();
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::atoi(argv[1]) > 0) targetBytes = qsizetype(std::atoi(argv[1])) * kMiB;
    Bundle::setResourcesFolder(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Resources")));
    bench::CountingSink alerts;
    Installed<Other::AlertSink>::install(&alerts);

    Checkup::ReadCheckupXML(bench::installedAlerts());
    const QList<CheckupClass> items = Checkup::ALL;
    if (items.size() != qsizetype(std::size(kSpecials))) {
        std::printf("the shipped checkup items were not found\n");
        return 1;
    }

    const QString text = corpus();
    const QByteArray utf8 = text.toUtf8();
    std::printf("Checkup run of the %lld shipped items, composite off, on %.1f MiB of UTF-8 (%lld lines), "
                "best of 3\n",
                qlonglong(items.size()), double(utf8.size()) / kMiB,
                qlonglong(text.count(QLatin1Char('\n')) + 1));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("text.txt"));
    // Every goal and output below goes into the verdict.
    if (QStandardPaths::findExecutable(QStringLiteral("pcre2grep")).isEmpty())
        bench::printSkipped("checkup_bench: the hit counts and the run beside pcre2grep",
                            "no pcre2grep: Debian's pcre2-utils");
    else
        runBesideGrep(text, utf8, items, path);

    // What opening a file pays: the quick test over a text in which no item finds anything.
    const QString plain = withoutHits(text, items);
    bool found = true;
    const double common =
        bench::best([&] { found = Checkup::CheckupCommon(bench::installedAlerts(), plain); });
    std::printf("\nCheckupCommon on %.1f MiB without hits: %.3f s (%s)\n",
                double(plain.toUtf8().size()) / kMiB, common, found ? "FOUND A HIT" : "no hit, as expected");
    bench::sameOutput(!found);

    millionHits();
    if (alerts.count) std::printf("%d unexpected alerts\n", alerts.count);
    Installed<Other::AlertSink>::install(&App::defaults().alerts);
    return bench::verdictExit(alerts.count == 0);
}
