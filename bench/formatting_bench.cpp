// A ten-row formatting set over about 100 MiB of Japanese/English text, run as the switch bar runs
// it: each run is a child process that opens the file as the program does at launch, into a real
// document window with the default preferences, runs the set on the window's text and writes the
// result back as one undoable change (the first run counted), then Undo and Redo. Runs alternate
// with one `perl -CSD -pe` program holding the ten substitutions (their tables and classes written
// from ours; its output must equal our document byte for byte) and with the ten-stage pipe of one
// perl per row; medians, ratios, goals, the memory of each phase and the load are printed. Then the
// whitespace rows on 1 and 10 MiB of blanks ending in a letter: linear time, and never the pattern
// budget's message. With --rows first, each row alone beside its perl program as well.
//
//   formatting_bench [--rows] [MiB] [runs]   (100 and 3 unless given)
#include "EditBenchRuns.h"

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
#include <cstring>
#include <functional>
#include <map>
#include <memory>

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

// A Perl program replacing every key of the table, longest first, by its value; the table is the
// hash of that name.
QString perlTable(const Table& table, const QString& name) {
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
    return QStringLiteral("BEGIN{%%1=(%2)} s/(%3)/$%1{$1}/go;")
        .arg(name, hash, alternatives.join(QLatin1Char('|')));
}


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

// The ten rows, as kinds; their Perl programs come with the tables in main.
QList<RowClass> tenRows() {
    return {row("EOL: DelWhite"),
            row("BOL: RepWhiteWithFullOne"),
            row("Katakana: RepAllWithFull"),
            row("Alphabet: RepAllWithProp"),
            row("Digit: RepAllWithProp"),
            row("Bracket: DelWhiteFrontAndBack"),
            row("BetweenFullAndProp: DelSpace"),
            row("CJKCompatibilityIdeographToSVSIdeograph"),
            row("ResolveVerticalPunctuation"),
            row("RegEx: PCRE", QStringLiteral("ipsum (dolor)"), QStringLiteral("\\1 ipsum"))};
}

// The child: the file opened at launch (its text as opened goes to `opened`), the set run on the
// window's whole text and written back as the switch bar does, then Undo and Redo; the document's
// text goes to `result`.
int setChild(const QString& file, const QString& opened, const QString& result) {
    bench::DismissingSink alerts;
    Other::setAlertSink(&alerts);
    bench::FreshWindow fresh;
    Window1* window = fresh.open(file);
    if (!window) return 1;
    const qsizetype length = window->myTextView->model()->length();
    // What the opening made of the file (it may compose it) is what the peers are given.
    if (!bench::writeAll(opened, window->myTextView->string().toUtf8())) return 1;
    Formatting::SetClass set;
    set.id = QStringLiteral("bench");
    set.arrRow = tenRows();
    QuimbrelTextView* view = window->myTextView;
    bench::report("rest_mib", bench::residentMiB());
    bench::timePhase("set", [&] { // as the switch bar runs a set
        QString text = view->string();
        if (std::optional<TextEdits> edits = Formatting::runUserSetEdits(text, set.arrRow)) {
            text = QString();
            window->setEditsToDocument(*std::move(edits));
            return;
        }
        const QString result = Formatting::runUserSet(text, set);
        text = QString();
        Formatting::SetTextToDocument(window, result, false);
    });
    const qsizetype changed = view->model()->length();
    bench::timePhase("undo", [&] { view->undo(); });
    const bool undone = view->model()->length() == length && !view->model()->canUndo();
    bench::timePhase("redo", [&] { view->redo(); });
    const bool redone = view->model()->length() == changed && !view->model()->canRedo();
    if (!undone || !redone || !bench::writeAll(result, view->string().toUtf8())) {
        std::fprintf(stderr, "formatting_bench: the set, Undo or Redo did not give the expected text\n");
        return 1;
    }
    return 0;
}

// The perl programs of the rows, one after another as one pipe from `in` to `out`; seconds, or
// negative when one failed.
double pipeSeconds(const QStringList& programs, const QString& in, const QString& out) {
    std::vector<std::unique_ptr<QProcess>> stages;
    for (qsizetype i = 0; i < programs.size(); ++i)
        stages.push_back(std::make_unique<QProcess>());
    for (std::size_t i = 0; i + 1 < stages.size(); ++i)
        stages[i]->setStandardOutputProcess(stages[i + 1].get());
    stages.front()->setStandardInputFile(in);
    stages.back()->setStandardOutputFile(out);
    return bench::seconds([&] {
               for (qsizetype i = 0; i < programs.size(); ++i)
                   stages[std::size_t(i)]->start(QStringLiteral("perl"),
                                                 {QStringLiteral("-CSD"), QStringLiteral("-pe"), programs[i]});
               for (auto& stage : stages)
                   stage->waitForFinished(-1);
           }) *
           (std::all_of(stages.begin(), stages.end(),
                        [](const auto& p) { return p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0; })
                ? 1.0
                : -1.0);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) {
        QApplication app(argc, argv);
        return setChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                        QString::fromLocal8Bit(argv[4]));
    }
    // The document window writes preferences: keep them out of the user's own.
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    QApplication app(argc, argv);
    int arg = 1;
    const bool eachRow = argc > arg && std::strcmp(argv[arg], "--rows") == 0;
    if (eachRow) ++arg;
    if (argc > arg && std::atoi(argv[arg]) > 0) targetBytes = qsizetype(std::atoi(argv[arg])) * kMiB;
    const int runs = argc > arg + 1 ? std::max(1, std::atoi(argv[arg + 1])) : 3;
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
    const QStringList perlRows = {
        QStringLiteral("s/%1+$//;").arg(wa),
        QStringLiteral("s/^%1+/\\x{3000}/;").arg(wa),
        perlTable(katakana, QStringLiteral("kana")),
        perlTable(letters, QStringLiteral("letters")),
        perlTable(digits, QStringLiteral("digits")),
        QStringLiteral("s/%1+(%2)/$1/go; s/(%2)%1+/$1/go; s/%1+(%3)/$1/go; s/(%3)%1+/$1/go;").arg(wb, lb, rb),
        QStringLiteral("s/(?<!%1) +(?=%1)//go; s/(?<=%1) +(?!%1)//go;").arg(k),
        perlTable(svs, QStringLiteral("svs")),
        perlTable(vertical, QStringLiteral("vertical")),
        QStringLiteral("s/ipsum (dolor)/$1 ipsum/g;"),
    };
    const QList<RowClass> rows = tenRows();
    const QString onePerl = perlRows.join(QLatin1Char(' '));

    QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("in.txt"));
    QString text;
    {
        text = corpus(changed);
        const QByteArray utf8 = text.toUtf8();
        std::printf("Formatting set of %lld rows on %.1f MiB of UTF-8 (%lld lines)\n", qlonglong(rows.size()),
                    double(utf8.size()) / kMiB, qlonglong(text.count(QLatin1Char('\n')) + 1));
        if (!bench::writeAll(input, utf8)) return 1;
    }
    bool ok = true;

    if (eachRow) {
        // Row by row: ours in memory, each on the result of the one before; Perl from file to file.
        double oursSum = 0, perlSum = 0;
        QString current = text;
        QString from = input;
        for (int i = 0; i < rows.size(); ++i) {
            QString result;
            const double ours = bench::best([&] { result = Formatting::runUserSet(current, {rows[i]}); });
            const QString to = folder.filePath(QStringLiteral("out%1.txt").arg(i));
            bool perlOk = true;
            const double perl = bench::best([&] { perlOk &= runPerl(perlRows[i], from, to); });
            const bool equal = perlOk && readAll(to) == result.toUtf8();
            ok &= equal;
            oursSum += ours;
            perlSum += perl;
            bench::printRatio(qPrintable(QStringLiteral("%1 %2").arg(i + 1).arg(rows[i].kind)), ours, perl);
            if (!equal) std::printf("  OUTPUTS DIFFER\n");
            if (result == current) std::printf("  (the row changed nothing: the pieces lack its characters)\n");
            current = result;
            from = to;
        }
        bench::printRatio("sum of the rows, each alone", oursSum, perlSum);
    }
    text = QString();

    // The whole set as the switch bar runs it, alternating with one perl program and the pipe.
    std::printf("\nload average before: %s\n", bench::loadAverage().constData());
    std::vector<double> set, undo, redo, perl, pipe, rest, setPeak, undoPeak;
    const QString ours = folder.filePath(QStringLiteral("ours.txt"));
    const QString opened = folder.filePath(QStringLiteral("opened.txt"));
    const QString perlOut = folder.filePath(QStringLiteral("perl.txt"));
    const QString pipeOut = folder.filePath(QStringLiteral("pipe.txt"));
    for (int run = 0; run < runs; ++run) {
        const bench::Figures f =
            bench::runChild({QStringLiteral("--child"), input, opened, ours});
        const double p = bench::programSeconds(QStringLiteral("perl"), {QStringLiteral("-CSD"), QStringLiteral("-pe"), onePerl},
                                               opened, perlOut);
        const double q = pipeSeconds(perlRows, opened, pipeOut);
        if (f.isEmpty() || p < 0 || q < 0) {
            std::fprintf(stderr, "formatting_bench: a run of ours or of perl failed\n");
            return 1;
        }
        if (run == 0) {
            const QByteArray written = readAll(ours);
            const bool same = written == readAll(perlOut) && written == readAll(pipeOut);
            std::printf("the document after the set %s perl's output\n", same ? "equals" : "DIFFERS FROM");
            ok &= same;
        }
        set.push_back(f.value(QStringLiteral("set")));
        undo.push_back(f.value(QStringLiteral("undo")));
        redo.push_back(f.value(QStringLiteral("redo")));
        rest.push_back(f.value(QStringLiteral("rest_mib")));
        setPeak.push_back(f.value(QStringLiteral("set_peak_mib")));
        undoPeak.push_back(std::max(f.value(QStringLiteral("undo_peak_mib")), f.value(QStringLiteral("redo_peak_mib"))));
        perl.push_back(p);
        pipe.push_back(q);
    }
    bench::printRuns("set from the switch bar, s", set);
    bench::printRuns("one perl program, s", perl);
    bench::printRuns("ten-stage perl pipe, s", pipe);
    bench::printRuns("undo, s", undo);
    bench::printRuns("redo, s", redo);
    bench::printMedianRatio("ten-row set vs one perl program with the ten rows", set, perl, kGoal);
    bench::printMedianRatio("ten-row set vs the ten-stage perl pipe", set, pipe, 0);
    bench::printMedianRatio("Undo of the set vs the set", undo, set, 0.5);
    bench::printMedianRatio("Redo of the set vs the set", redo, set, 0.5);
    bench::printMemory("the set", rest, setPeak, undoPeak);
    std::printf("load average after: %s\n", bench::loadAverage().constData());

    ok &= whitespaceRows(alerts);
    if (alerts.count) std::printf("%d unexpected alerts\n", alerts.count);
    Other::setAlertSink(nullptr);
    return ok && alerts.count == 0 ? 0 : 1;
}
