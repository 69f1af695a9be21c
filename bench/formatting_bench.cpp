// Formatting sets over about 100 MiB of Japanese/English text, run as the switch bar runs them:
// each run is a child process that opens the file as the program does at launch, into a real
// document window with the default preferences, and calls the document window's runFormattingSet
// with the set of the switch bar's list (long-work scope, kept mark and the writing of the result
// as one undoable change, the first run counted), then Undo and Redo. The sets: a ten-row set of
// the line-by-line conversions and a PCRE row, and each shipped set (Whitespace and Blank Lines,
// Japanese Tidy-Up, Short Words Full Width, CP932 Characters). Runs alternate with one perl program
// written from the set's rows (the conversions as perl tables and classes probed from ours, a set
// with a row across line ends read whole with -0777); on every run the document after the set must
// equal perl's output byte for byte. Medians of wall and processor seconds, ratios, goals (the set
// at most 0.5x perl, its Undo and Redo at most 0.5x the set, each on the wall clock and in
// processor time; peak memory at most 2x the document at rest) and the load are printed. Then the
// whitespace rows on 4 and 16 MiB of blanks ending in a letter: linear in processor time, and never
// the pattern budget's message. With --rows first, each of the ten rows alone beside its perl
// program as well; with --set NAME only that set runs (a name as below, or "ten rows").
//
//   formatting_bench [--rows] [--set NAME] [MiB] [runs]   (100 and 3 unless given)
#include "BenchRows.h"
#include "EditBenchRuns.h"

#include "app/ui/AppLinks.h"
#include "document/ui/DocumentServices.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "formatting/CharClassSet.h"
#include "formatting/CharacterClasses.h"
#include "formatting/FormattingMethods.h"
#include "formatting/FormattingRun.h"
#include "formatting/ui/FormattingLinks.h"
#include "shared/Alerts.h"
#include "shared/ResourcesFolder.h"
#include "shared/forPlefs.h"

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
using bench::row;
using bench::tenRows;
using Formatting::RowClass;

qsizetype targetBytes = 100 * kMiB;
constexpr double kGoal = 0.5;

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

// The whitespace rows on blanks ending in a letter: processor time of 16 MiB against 4 MiB, the best
// of 7 runs each, the two sizes taking turns so that both meet the same load, at most 8 times:
// about 4 when linear, 16 when quadratic. Processor time, as the wall clock of a loaded machine also
// holds the time others took.
bool whitespaceRows(bench::CountingSink& alerts) {
    std::printf("\nWhitespace rows on blanks ending in a letter (processor time, best of 7)\n");
    bool ok = true;
    const QString texts[2] = {QString(4 * kMiB, QLatin1Char(' ')) + QLatin1Char('a'),
                              QString(16 * kMiB, QLatin1Char(' ')) + QLatin1Char('a')};
    for (const char* kind : {"BOL: DelWhite", "BOL: RepWhiteWithFullOne", "EOL: DelWhite",
                             "Bracket: DelWhiteFrontAndBack", "BetweenFullAndProp: DelSpace"}) {
        double times[2] = {1e30, 1e30}, walls[2] = {1e30, 1e30};
        const int before = alerts.count;
        for (int run = 0; run < 7; ++run)
            for (int i = 0; i < 2; ++i) {
                // The application's links, as the program gives a run; these rows never call upward.
                const bench::Timing t =
                    bench::timed([&] { Formatting::runUserSet(App::links(), texts[i], {row(kind)}); });
                times[i] = std::min(times[i], t.cpu);
                walls[i] = std::min(walls[i], t.wall);
            }
        // Linear is this check's goal: a row that is not counts as a missed goal.
        const bool linear =
            bench::judge(times[1] <= 8 * std::max(times[0], 1e-4) && alerts.count == before).holds;
        ok &= linear;
        std::printf("  %-32s 4 MiB %8.2f ms  16 MiB %8.2f ms  x%.1f (wall %.2f ms, %.2f ms)  %s\n", kind,
                    times[0] * 1e3, times[1] * 1e3, times[0] > 0 ? times[1] / times[0] : 0.0, walls[0] * 1e3,
                    walls[1] * 1e3, linear ? "ok" : "NOT LINEAR or budget message");
    }
    return ok;
}

const QString kTenRows = QStringLiteral("ten rows");

// The child: the file opened at launch (its text as opened goes to `opened`, unless that is "-"),
// the set run on the window's whole text by the document window as the switch bar has it run, then
// Undo and Redo; the document's text goes to `result`.
int setChild(const QString& setName, const QString& file, const QString& opened, const QString& result) {
    bench::DismissingSink alerts;
    Installed<Other::AlertSink>::install(&alerts);
    bench::FreshWindow fresh;
    Window1* window = fresh.open(file);
    if (!window) return 1;
    const qsizetype length = window->myTextView->model()->length();
    // What the opening made of the file (it may compose it) is what the peers are given.
    if (opened != QLatin1String("-") &&
        !bench::writeAll(opened, window->myTextView->copyOfWholeText().toUtf8()))
        return 1;
    // The switch bar's list, read as its menu reads it when it opens; the ten-row set joins it.
    const QStringList names = App::links().ReadFormattingSetNames();
    qsizetype index = names.indexOf(setName);
    if (setName == kTenRows) {
        auto set = std::make_shared<Formatting::SetClass>();
        set->setname = setName;
        set->id = QStringLiteral("2000-01-01 00:00:00");
        set->arrRow = tenRows();
        Formatting::ALL.append(set);
        index = Formatting::ALL.size() - 1;
    }
    if (index < 0) {
        std::fprintf(stderr, "formatting_bench: no set \"%s\" in the list\n", qPrintable(setName));
        return 1;
    }
    QuimbrelTextView* view = window->myTextView;
    bench::report("rest_mib", bench::residentMiB());
    bench::timePhase("set", [&] {
        // What choosing the set in the switch bar calls.
        const Window1::SetEdits edits = [index](const QString& past, qsizetype offset) {
            return App::links().runUserSetEdits(index, past, offset);
        };
        Window1::runFormattingSet(
            window, setName, forPlefs::pDocumentRunSelectOnly, edits,
            [index](const QString& text) { return App::links().runUserSet(index, text); });
    });
    const qsizetype changed = view->model()->length();
    bench::timePhase("undo", [&] { view->editing().undo(); });
    const bool undone = view->model()->length() == length && !view->model()->canUndo();
    bench::timePhase("redo", [&] { view->editing().redo(); });
    const bool redone = view->model()->length() == changed && !view->model()->canRedo();
    if (!undone || !redone || !bench::writeAll(result, view->copyOfWholeText().toUtf8())) {
        std::fprintf(stderr, "formatting_bench: the set, Undo or Redo did not give the expected text\n");
        return 1;
    }
    return 0;
}

// The perl programs of the rows, one after another as one pipe from `in` to `out`; negative
// seconds when one failed.
bench::Timing pipeSeconds(const QStringList& programs, const QString& in, const QString& out) {
    std::vector<std::unique_ptr<QProcess>> stages;
    for (qsizetype i = 0; i < programs.size(); ++i)
        stages.push_back(std::make_unique<QProcess>());
    for (std::size_t i = 0; i + 1 < stages.size(); ++i)
        stages[i]->setStandardOutputProcess(stages[i + 1].get());
    stages.front()->setStandardInputFile(in);
    stages.back()->setStandardOutputFile(out);
    const bench::Timing t = bench::timed([&] {
        for (qsizetype i = 0; i < programs.size(); ++i)
            stages[std::size_t(i)]->start(QStringLiteral("perl"),
                                          {QStringLiteral("-CSD"), QStringLiteral("-pe"), programs[i]});
        for (auto& stage : stages)
            stage->waitForFinished(-1);
    });
    const bool ok = std::all_of(stages.begin(), stages.end(), [](const auto& p) {
        return p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
    });
    return ok ? t : bench::Timing(-1.0);
}

// One set beside its perl program: its name in the switch bar's list, the program, whether perl
// reads the text whole (a row crosses line ends) and a pipe of one perl per row to print beside.
struct SetCase {
    QString name;
    QString perl;
    bool whole = false;
    QStringList pipe;
};

// The runs of one set: alternating with its perl program (and pipe), outputs compared every run;
// false when a goal is missed or an output differs.
bool runSet(const SetCase& c, const QString& input, const QString& opened, QTemporaryDir& folder, int runs) {
    std::printf("\n== %s\nload average before: %s\n", qPrintable(c.name), bench::loadAverage().constData());
    bench::newCase();
    std::fflush(stdout);
    std::vector<bench::Timing> set, undo, redo, perl, pipe;
    std::vector<double> rest, setPeak, undoPeak;
    const QString ours = folder.filePath(QStringLiteral("ours.txt"));
    const QString perlOut = folder.filePath(QStringLiteral("perl.txt"));
    const QString pipeOut = folder.filePath(QStringLiteral("pipe.txt"));
    bool same = true;
    const QStringList perlArgs =
        c.whole ? QStringList{QStringLiteral("-CSD"), QStringLiteral("-0777"), QStringLiteral("-pe"), c.perl}
                : QStringList{QStringLiteral("-CSD"), QStringLiteral("-pe"), c.perl};
    for (int run = 0; run < runs; ++run) {
        QFile::remove(ours);
        QFile::remove(perlOut);
        const bool first = !QFile::exists(opened);
        const bench::Figures f = bench::runChild(
            {QStringLiteral("--child"), c.name, input, first ? opened : QStringLiteral("-"), ours});
        const bench::Timing p = bench::programSeconds(QStringLiteral("perl"), perlArgs, opened, perlOut);
        const bench::Timing q = c.pipe.isEmpty() ? bench::Timing(0, 0) : pipeSeconds(c.pipe, opened, pipeOut);
        if (!bench::succeeded(!f.isEmpty() && p >= 0 && q >= 0)) {
            std::printf("a run of ours or of perl FAILED\n");
            return false;
        }
        const QByteArray written = readAll(ours);
        const bool equal = written == readAll(perlOut) && (c.pipe.isEmpty() || written == readAll(pipeOut));
        std::printf("  run %d: the document after the set %s perl's output%s\n", run + 1,
                    equal ? "equals" : "DIFFERS FROM",
                    written == readAll(opened) ? " (and the text as opened!)" : "");
        same &= bench::sameOutput(equal);
        set.push_back(bench::phase(f, "set"));
        undo.push_back(bench::phase(f, "undo"));
        redo.push_back(bench::phase(f, "redo"));
        rest.push_back(f.value(QStringLiteral("rest_mib")));
        setPeak.push_back(f.value(QStringLiteral("set_peak_mib")));
        undoPeak.push_back(
            std::max(f.value(QStringLiteral("undo_peak_mib")), f.value(QStringLiteral("redo_peak_mib"))));
        perl.push_back(p);
        pipe.push_back(q);
    }
    bench::printRuns("set from the switch bar, s", set);
    bench::printRuns("one perl program, s", perl);
    if (!c.pipe.isEmpty()) bench::printRuns("perl pipe of one perl per row, s", pipe);
    bench::printRuns("undo, s", undo);
    bench::printRuns("redo, s", redo);
    bool met = bench::printMedianRatio(
        qPrintable(c.name + QStringLiteral(" vs one perl program with its rows")), set, perl, kGoal);
    if (!c.pipe.isEmpty())
        bench::printMedianRatio(qPrintable(c.name + QStringLiteral(" vs a pipe of one perl per row")), set,
                                pipe, 0);
    met &= bench::printMedianRatio(
        qPrintable(QStringLiteral("Undo of ") + c.name + QStringLiteral(" vs the set")), undo, set, 0.5);
    met &= bench::printMedianRatio(
        qPrintable(QStringLiteral("Redo of ") + c.name + QStringLiteral(" vs the set")), redo, set, 0.5);
    met &= bench::printMemory("the set", rest, setPeak, undoPeak);
    std::printf("load average after: %s\n", bench::loadAverage().constData());
    std::fflush(stdout);
    return met && same;
}

// Every character of the ranges that a conversion changes, for the tables; Basic Multilingual
// Plane and the compatibility ideographs of the Supplementary Ideographic Plane.
QStringList everyCharacter() {
    QStringList all = range(0x20, 0xD7FF) + range(0xE000, 0xFFFD) + range(0x2F800, 0x2FA1F);
    return all;
}

} // namespace

int main(int argc, char** argv) {
    // Alerts on the standard error and long work unshown, until the benchmark puts its own in place.
    App::installDefaults();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0) {
        QApplication app(argc, argv);
        return setChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                        QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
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
    QString only;
    if (argc > arg + 1 && std::strcmp(argv[arg], "--set") == 0) {
        only = QString::fromLocal8Bit(argv[arg + 1]);
        arg += 2;
    }
    if (argc > arg && std::atoi(argv[arg]) > 0) targetBytes = qsizetype(std::atoi(argv[arg])) * kMiB;
    const int runs = argc > arg + 1 ? std::max(1, std::atoi(argv[arg + 1])) : 3;
    Bundle::setResourcesFolder(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Resources")));
    bench::CountingSink alerts;
    Installed<Other::AlertSink>::install(&alerts);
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
    const QStringList every = everyCharacter();
    const Table katakana = probe(FormattingMethods::Katakana_RepAllWithFull, kana);
    const Table letters = probe(FormattingMethods::Alphabet_RepAllWithProp, every);
    const Table digits = probe(FormattingMethods::Digit_RepAllWithProp, every);
    const Table brackets = probe(FormattingMethods::Bracket_RepAllWithFull, every);
    const Table svs = probe([](const QString& t) { return FormattingMethods::CJK_SVS(t, true); },
                            range(0xF900, 0xFAFF) + range(0x2F800, 0x2FA1F));
    const Table vertical = probe(FormattingMethods::PunctuationVerticalToNormal, range(0xFE10, 0xFE4F));
    // The CP932 Characters set's rows, as the shipped sets file has them.
    const QList<std::pair<QString, QString>> cp932Rows = {
        {QStringLiteral("\u301C"), QStringLiteral("\uFF5E")},
        {QStringLiteral("\u2212"), QStringLiteral("\uFF0D")},
        {QStringLiteral("\u2016"), QStringLiteral("\u2225")},
        {QStringLiteral("\u2014"), QStringLiteral("\u2015")},
        {QStringLiteral("\u00A2"), QStringLiteral("\uFFE0")},
        {QStringLiteral("\u00A3"), QStringLiteral("\uFFE1")},
        {QStringLiteral("\u00AC"), QStringLiteral("\uFFE2")},
    };
    QStringList changed;
    for (const Table* table : {&katakana, &letters, &digits, &brackets, &svs, &vertical})
        for (const auto& [from, to] : *table)
            changed << from;
    for (const auto& [from, to] : cp932Rows)
        changed << from;
    // Standalone letters and digits between full-width characters and at line ends, blank lines in
    // runs (with blanks on them), blanks around brackets and between Japanese and English.
    changed << QStringLiteral("日a本 漢1字 x\n7\n日本b\n\n\n \u3000\n\t\n\n（ 括弧 ） 日本 English\n\n\n");

    const QString wa = perlClass(classes.whitespacesA), wb = perlClass(classes.whitespacesB);
    const QString lb = perlClass(classes.fullWidthLeftBrackets),
                  rb = perlClass(classes.fullWidthRightBrackets);
    const QString k = perlClass(classes.fullWidthChars);
    const QString bracketBlanks =
        QStringLiteral("s/%1+(%2)/$1/go; s/(%2)%1+/$1/go; s/%1+(%3)/$1/go; s/(%3)%1+/$1/go;").arg(wb, lb, rb);
    const QString spacing = QStringLiteral("s/(?<!%1) +(?=%1)//go; s/(?<=%1) +(?!%1)//go;").arg(k);
    const QStringList perlRows = {
        QStringLiteral("s/%1+$//;").arg(wa),
        QStringLiteral("s/^%1+/\\x{3000}/;").arg(wa),
        perlTable(katakana, QStringLiteral("kana")),
        perlTable(letters, QStringLiteral("letters")),
        perlTable(digits, QStringLiteral("digits")),
        bracketBlanks,
        spacing,
        perlTable(svs, QStringLiteral("svs")),
        perlTable(vertical, QStringLiteral("vertical")),
        QStringLiteral("s/ipsum (dolor)/$1 ipsum/g;"),
    };
    const QList<RowClass> rows = tenRows();

    // The shipped sets' rows in perl. Whitespace and Blank Lines reads the text whole: its line rows
    // take /m, its last row is its PCRE row as it is.
    const QString whitespace = QStringLiteral("s/%1+$//mg; s/^%1+/\\x{3000}/mg; ").arg(wa) + bracketBlanks +
                               QLatin1Char(' ') + spacing +
                               QStringLiteral(" s/(\\R)(?:[\\t \\x{3000}]*\\R){2,}/$1$1/g;");
    // Short Words Full Width: letters and digits half-width, then standalone single letters and
    // digits (a line end or a full-width character on both sides) full-width.
    const QString shortWords = perlTable(letters, QStringLiteral("letters")) + QLatin1Char(' ') +
                               perlTable(digits, QStringLiteral("digits")) +
                               QStringLiteral(" s/(?:^|(?<=%1))([A-Za-z])(?=%1|$)/chr(ord($1)+0xFEE0)/gme;"
                                              " s/(?:^|(?<=%1))([0-9])(?=%1|$)/chr(ord($1)+0xFEE0)/gme;")
                                   .arg(k);
    QString cp932;
    for (const auto& [from, to] : cp932Rows)
        cp932 += QStringLiteral("s/%1/%2/g; ").arg(perlText(from), perlText(to));
    const QList<SetCase> cases = {
        {kTenRows, perlRows.join(QLatin1Char(' ')), false, perlRows},
        {QStringLiteral("Whitespace and Blank Lines"), whitespace, true, {}},
        {QStringLiteral("Japanese Tidy-Up"),
         perlTable(katakana, QStringLiteral("kana")) + QLatin1Char(' ') +
             perlTable(brackets, QStringLiteral("brackets")) + QLatin1Char(' ') + shortWords +
             QLatin1Char(' ') + cp932 + whitespace,
         true,
         {}},
        {QStringLiteral("Short Words Full Width"), shortWords, false, {}},
        {QStringLiteral("CP932 Characters"), cp932, false, {}},
    };

    QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("in.txt"));
    QString text;
    {
        text = corpus(changed);
        const QByteArray utf8 = text.toUtf8();
        std::printf("Formatting sets on %.1f MiB of UTF-8 (%lld lines)\n", double(utf8.size()) / kMiB,
                    qlonglong(text.count(QLatin1Char('\n')) + 1));
        if (!bench::writeAll(input, utf8)) return 1;
    }
    // Every goal and output below goes into the verdict.
    if (eachRow) {
        // Row by row: ours in memory, each on the result of the one before; Perl from file to file.
        bench::Timing oursSum(0, 0), perlSum(0, 0);
        QString current = text;
        QString from = input;
        for (int i = 0; i < rows.size(); ++i) {
            QString result;
            const bench::Timing ours =
                bench::best([&] { result = Formatting::runUserSet(App::links(), current, {rows[i]}); });
            const QString to = folder.filePath(QStringLiteral("out%1.txt").arg(i));
            bool perlOk = true;
            const bench::Timing perl = bench::best([&] { perlOk &= runPerl(perlRows[i], from, to); });
            const bool equal = bench::sameOutput(perlOk && readAll(to) == result.toUtf8());
            oursSum.add(ours);
            perlSum.add(perl);
            bench::printRatio(qPrintable(QStringLiteral("%1 %2").arg(i + 1).arg(rows[i].kind)), ours, perl);
            if (!equal) std::printf("  OUTPUTS DIFFER\n");
            if (result == current)
                std::printf("  (the row changed nothing: the pieces lack its characters)\n");
            current = result;
            from = to;
        }
        bench::printRatio("sum of the rows, each alone", oursSum, perlSum);
    }
    text = QString();

    const QString opened = folder.filePath(QStringLiteral("opened.txt"));
    for (const SetCase& c : cases)
        if (only.isEmpty() || c.name.compare(only, Qt::CaseInsensitive) == 0)
            runSet(c, input, opened, folder, runs);

    whitespaceRows(alerts);
    if (alerts.count) std::printf("%d unexpected alerts\n", alerts.count);
    Installed<Other::AlertSink>::install(&App::defaults().alerts);
    return bench::verdictExit(alerts.count == 0);
}
