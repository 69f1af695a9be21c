// A ten-row formatting set over about 100 MiB of Japanese/English text, run through runUserSet and
// written into an offscreen document window, beside ten `perl -CSD -pe` programs doing the same row
// by row from file to file (their tables and classes written from ours). Every Perl output must equal
// ours byte for byte. Then the whitespace rows on 1 and 10 MiB of blanks ending in a letter: linear
// time, and never the pattern budget's message.
//
//   formatting_bench [MiB]   (100 unless given; a smaller text for a quick run)
#include "BenchAlerts.h"
#include "BenchCorpus.h"
#include "BenchSupport.h"

#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "formatting/CharClassSet.h"
#include "formatting/CharacterClasses.h"
#include "formatting/FormattingMethods.h"
#include "formatting/FormattingRun.h"
#include "formatting/ui/FormattingLinks.h"
#include "shared/Alerts.h"
#include "shared/ResourcesFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

namespace {

using bench::kMiB;
using Formatting::RowClass;

qsizetype targetBytes = 100 * kMiB;
constexpr double kGoal = 0.5;

RowClass row(const char* kind, const QString& find = {}, const QString& replace = {}) {
    RowClass r;
    r.kind = QString::fromLatin1(kind);
    r.find = find;
    r.replace = replace;
    r.use = QStringLiteral("1");
    r.caseless = QStringLiteral("0");
    return r;
}

// Perl's spelling of a text: "\x{…}" for every character outside printable ASCII and for every
// character that means something inside a double-quoted string or a class.
QString perlText(const QString& text) {
    QString out;
    for (const char32_t c : text.toUcs4()) {
        if (c >= 0x20 && c < 0x7F && QChar(c).isLetterOrNumber())
            out += QChar(c);
        else
            out += QStringLiteral("\\x{%1}").arg(uint(c), 0, 16);
    }
    return out;
}

// One class as Perl ranges, from the members our conversions find in it.
QString perlClass(const QString& charClass) {
    const Formatting::CharClassSet set(charClass);
    QString out = QStringLiteral("[");
    for (char32_t c = 0; c < 0x110000; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) || !set.contains(c)) continue;
        char32_t last = c;
        while (last + 1 < 0x110000 && !(last + 1 >= 0xD800 && last + 1 <= 0xDFFF) && set.contains(last + 1))
            ++last;
        out += QStringLiteral("\\x{%1}").arg(uint(c), 0, 16);
        if (last > c) out += QStringLiteral("-\\x{%1}").arg(uint(last), 0, 16);
        c = last;
    }
    return out + QLatin1Char(']');
}

using Table = std::map<QString, QString>;

// What a table conversion of ours does to each candidate: the pairs it changes.
Table probe(const std::function<QString(const QString&)>& convert, const QStringList& candidates) {
    Table table;
    for (const QString& c : candidates) {
        const QString to = convert(c);
        if (to != c) table[c] = to;
    }
    return table;
}

QStringList range(char32_t from, char32_t to) {
    QStringList out;
    for (char32_t c = from; c <= to; ++c)
        out << QString::fromUcs4(&c, 1);
    return out;
}

// A Perl program replacing every key of the table, longest first, by its value.
QString perlTable(const Table& table) {
    QStringList keys;
    for (const auto& [from, to] : table)
        keys << from;
    std::stable_sort(keys.begin(), keys.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QString hash;
    QStringList alternatives;
    for (const QString& key : keys) {
        hash += QStringLiteral("\"%1\"=>\"%2\",").arg(perlText(key), perlText(table.at(key)));
        alternatives << perlText(key);
    }
    return QStringLiteral("BEGIN{%t=(%1)} s/(%2)/$t{$1}/go;").arg(hash, alternatives.join(QLatin1Char('|')));
}

struct Step {
    RowClass row;
    QString perl; // the program for `perl -CSD -pe`
};

// `perl -CSD -pe program` from one file to another; false when perl failed.
bool runPerl(const QString& program, const QString& in, const QString& out) {
    QProcess perl;
    perl.setStandardInputFile(in);
    perl.setStandardOutputFile(out);
    perl.start(QStringLiteral("perl"), {QStringLiteral("-CSD"), QStringLiteral("-pe"), program});
    if (!perl.waitForFinished(-1)) return false;
    if (perl.exitStatus() != QProcess::NormalExit || perl.exitCode() != 0) {
        std::printf("perl failed: %s\n", perl.readAllStandardError().constData());
        return false;
    }
    return true;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The benchmark text with a line of every character the rows change after every 64th line, about
// targetBytes of UTF-8 in all.
QString corpus(const QStringList& changed) {
    const QString pieces = QStringLiteral("  \u3000 lead ") + changed.join(QString()) +
                           QStringLiteral(" （ 括弧 ）「 鉤 」 和 English 日本 2024 年 ｗｏｒｄ１２ \u3000 ");
    const auto make = [&](qsizetype bytes) {
        const QStringList lines = bench::japaneseEnglishText(bytes).split(QLatin1Char('\n'));
        QString out;
        out.reserve(bytes);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i) out += QLatin1Char('\n');
            out += lines[i];
            if (i % 64 == 63) out += QLatin1Char('\n') + pieces;
        }
        return out;
    };
    const QString first = make(targetBytes);
    const qsizetype size = first.toUtf8().size();
    return size <= targetBytes ? first : make(qsizetype(double(targetBytes) * targetBytes / size));
}

// The whitespace rows on blanks ending in a letter: time of 10 MiB against 1 MiB, the best of 5 runs
// each, as the 1 MiB runs take about a millisecond.
bool whitespaceRows(bench::CountingSink& alerts) {
    std::printf("\nWhitespace rows on blanks ending in a letter\n");
    bool ok = true;
    for (const char* kind : {"BOL: DelWhite", "BOL: RepWhiteWithFullOne", "EOL: DelWhite",
                             "Bracket: DelWhiteFrontAndBack", "BetweenFullAndProp: DelSpace"}) {
        double times[2] = {};
        const int before = alerts.count;
        for (int i = 0; i < 2; ++i) {
            const qsizetype n = (i ? 10 : 1) * kMiB;
            const QString blanks = QString(n, QLatin1Char(' ')) + QLatin1Char('a');
            times[i] = bench::best([&] { Formatting::runUserSet(blanks, {row(kind)}); }, 5);
        }
        const bool linear = times[1] <= 12 * times[0] && alerts.count == before;
        ok &= linear;
        std::printf("  %-32s 1 MiB %8.2f ms  10 MiB %8.2f ms  x%.1f  %s\n", kind, times[0] * 1e3,
                    times[1] * 1e3, times[0] > 0 ? times[1] / times[0] : 0.0,
                    linear ? "ok" : "NOT LINEAR or budget message");
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // The document window writes preferences: keep them out of the user's own.
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && std::atoi(argv[1]) > 0) targetBytes = qsizetype(std::atoi(argv[1])) * kMiB;
    Bundle::setResourcesFolder(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Resources")));
    bench::CountingSink alerts;
    Other::setAlertSink(&alerts);
    const Formatting::CharClasses& classes = Formatting::builtInCharClasses();
    Formatting::setCurrentCharClasses(classes);

    // The tables, as our conversions do them.
    QStringList kana = range(0xFF61, 0xFF9F);
    for (const QString& base : range(0xFF61, 0xFF9D) + range(0x3041, 0x30FF))
        for (const char16_t mark : {u'\uFF9E', u'\uFF9F'})
            if (FormattingMethods::Katakana_RepAllWithFull(base + QChar(mark)) !=
                FormattingMethods::Katakana_RepAllWithFull(base) +
                    FormattingMethods::Katakana_RepAllWithFull(QChar(mark)))
                kana << base + QChar(mark);
    const Table katakana = probe(FormattingMethods::Katakana_RepAllWithFull, kana);
    const Table letters = probe(FormattingMethods::Alphabet_RepAllWithProp, range(0xFF01, 0xFF5E));
    const Table digits = probe(FormattingMethods::Digit_RepAllWithProp, range(0xFF01, 0xFF5E));
    const Table svs = probe([](const QString& t) { return FormattingMethods::CJK_SVS(t, true); },
                            range(0xF900, 0xFAFF) + range(0x2F800, 0x2FA1F));
    const Table vertical = probe(FormattingMethods::PunctuationVerticalToNormal, range(0xFE10, 0xFE4F));
    QStringList changed;
    for (const Table* table : {&katakana, &letters, &digits, &svs, &vertical})
        for (const auto& [from, to] : *table)
            changed << from;

    const QString wa = perlClass(classes.whitespacesA), wb = perlClass(classes.whitespacesB);
    const QString lb = perlClass(classes.fullWidthLeftBrackets),
                  rb = perlClass(classes.fullWidthRightBrackets);
    const QString k = perlClass(classes.fullWidthChars);
    const QList<Step> steps = {
        {row("EOL: DelWhite"), QStringLiteral("s/%1+$//;").arg(wa)},
        {row("BOL: RepWhiteWithFullOne"), QStringLiteral("s/^%1+/\\x{3000}/;").arg(wa)},
        {row("Katakana: RepAllWithFull"), perlTable(katakana)},
        {row("Alphabet: RepAllWithProp"), perlTable(letters)},
        {row("Digit: RepAllWithProp"), perlTable(digits)},
        {row("Bracket: DelWhiteFrontAndBack"),
         QStringLiteral("s/%1+(%2)/$1/go; s/(%2)%1+/$1/go; s/%1+(%3)/$1/go; s/(%3)%1+/$1/go;")
             .arg(wb, lb, rb)},
        {row("BetweenFullAndProp: DelSpace"),
         QStringLiteral("s/(?<!%1) +(?=%1)//go; s/(?<=%1) +(?!%1)//go;").arg(k)},
        {row("CJKCompatibilityIdeographToSVSIdeograph"), perlTable(svs)},
        {row("ResolveVerticalPunctuation"), perlTable(vertical)},
        {row("RegEx: PCRE", QStringLiteral("ipsum (dolor)"), QStringLiteral("\\1 ipsum")),
         QStringLiteral("s/ipsum (dolor)/$1 ipsum/g;")},
    };
    QList<RowClass> rows;
    for (const Step& s : steps)
        rows << s.row;

    const QString text = corpus(changed);
    const QByteArray utf8 = text.toUtf8();
    std::printf("Formatting set of %lld rows on %.1f MiB of UTF-8 (%lld lines), best of 3\n",
                qlonglong(rows.size()), double(utf8.size()) / kMiB,
                qlonglong(text.count(QLatin1Char('\n')) + 1));

    QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("in.txt"));
    if (!bench::writeAll(input, utf8)) return 1;

    // Row by row: ours in memory, each on the result of the one before; Perl from file to file.
    bool ok = true;
    double oursSum = 0, perlSum = 0;
    QString current = text;
    QString from = input;
    for (int i = 0; i < steps.size(); ++i) {
        QString result;
        const double ours = bench::best([&] { result = Formatting::runUserSet(current, {steps[i].row}); });
        const QString to = folder.filePath(QStringLiteral("out%1.txt").arg(i));
        bool perlOk = true;
        const double perl = bench::best([&] { perlOk &= runPerl(steps[i].perl, from, to); });
        const bool equal = perlOk && readAll(to) == result.toUtf8();
        ok &= equal;
        oursSum += ours;
        perlSum += perl;
        bench::printRatio(qPrintable(QStringLiteral("%1 %2").arg(i + 1).arg(steps[i].row.kind)), ours, perl);
        if (!equal) std::printf("  OUTPUTS DIFFER\n");
        if (result == current) std::printf("  (the row changed nothing: the pieces lack its characters)\n");
        current = result;
        from = to;
    }
    bench::printRatio("sum of the rows, each alone", oursSum, perlSum);

    // The whole set as the switch bar runs it: the text of an offscreen window through runUserSet and
    // back into the window as one undoable change.
    auto* window = new Window1;
    window->show();
    QCoreApplication::processEvents();
    QString written;
    double whole = 1e30;
    for (int i = 0; i < 3; ++i) {
        window->myTextView->setString(text);
        window->CheckUndo();
        whole = std::min(whole, bench::seconds([&] {
                             const QString result =
                                 Formatting::runUserSet(window->myTextView->string(), rows);
                             Formatting::SetTextToDocument(window, result, false);
                         }));
        written = window->myTextView->string();
    }
    const bool sameText = written == current;
    ok &= sameText;
    std::printf("\nwhole set through runUserSet and SetTextToDocument: %.3f s (%s)\n", whole,
                sameText ? "document text equals the rows' result" : "DOCUMENT TEXT DIFFERS");
    bench::printRatio("whole set vs ten perl programs summed", whole, perlSum);
    bench::printGoal(whole, perlSum, kGoal);
    window->closeWithoutAsking();
    delete window;

    ok &= whitespaceRows(alerts);
    if (alerts.count) std::printf("%d unexpected alerts\n", alerts.count);
    Other::setAlertSink(nullptr);
    return ok && alerts.count == 0 ? 0 : 1;
}
