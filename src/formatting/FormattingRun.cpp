// The set runner: dispatch of each row on its kind, nested sets, and the literal, PCRE and Perl rows.
#include "formatting/FormattingRun.h"

#include "fileio/Codecs.h"
#include "fileio/TextFileRead.h"
#include "formatting/BuiltInRows.h"
#include "formatting/CharacterClasses.h"
#include "formatting/LinePasses.h"
#include "formatting/PartRun.h"
#include "shared/Alerts.h"
#include "shared/Localization.h"
#include "text/LongWork.h"
#include "text/PerlProcess.h"
#include "text/SpareText.h"
#include "text/UnicodeNormalization.h"
#include "text/forRegExMBSGeneral.h"
#include "text/forText.h"

#include <QLatin1StringView>

#include <optional>
#include <vector>

namespace Formatting {

std::function<bool(const QString&)> CheckupCommon;
std::function<void()> ShowCheckupPanel;

namespace {

int g_perlRowTimeoutMs = 30000;

bool isKind(const QString& kind, QLatin1StringView key) {
    return kind.compare(key, Qt::CaseInsensitive) == 0;
}

// A "UserSet" row: the set that `note` names runs here, unless it is already running further out
// or the chain is as deep as a chain may be.
QString runNestedSet(const QString& text, const QString& id, const QStringList& chain) {
    const SetPtr set = getSetClassFromID(id);
    if (!set) return text;
    if (chain.size() >= kMaxSetNesting || chain.contains(set->id, Qt::CaseInsensitive)) return text;
    QStringList deeper = chain;
    deeper.append(set->id);
    // `set` holds its record, so the rows stay whole should the list of sets be read anew meanwhile.
    return runUserSet(text, set->arrRow, deeper);
}

void runCheckup(const QString& text) {
    if (CheckupCommon && CheckupCommon(text) && ShowCheckupPanel) ShowCheckupPanel();
}

// The enabled rows from `from` on that work line by line, up to the first one that does not, whose
// place goes into `end` (the count when there is none).
std::vector<LinePass> linePasses(const QList<RowClass>& rows, qsizetype from, qsizetype& end) {
    std::vector<LinePass> passes;
    for (end = from; end < rows.size(); ++end) {
        if (rows[end].use == QLatin1String("0")) continue;
        LinePass pass = linePassOf(rows[end], currentCharClasses());
        if (!pass) break;
        passes.push_back(std::move(pass));
    }
    return passes;
}

QString runRow(const RowClass& row, const QString& text, const QStringList& chain) {
    const QString& kind = row.kind;
    if (isKind(kind, QLatin1StringView("non-RegEx")))
        return FormattingMethods::Replace_NonRegEx(text, row.find, row.replace, row.caseless);
    if (isKind(kind, QLatin1StringView("RegEx: PCRE")))
        return FormattingMethods::Replace_RegEx(text, row.find, row.replace, row.caseless);
    if (isKind(kind, QLatin1StringView("RegEx: Perl")))
        return FormattingMethods::Replace_Perl(text, row.find);
    if (isKind(kind, QLatin1StringView("CheckupWarningChar"))) {
        runCheckup(text);
        return text;
    }
    if (isKind(kind, QLatin1StringView("Compose: CombiningCharacterSequence"))) {
        // A normaliser that gives nothing for something never erases the text.
        const QString composed = UnicodeNormalization::NFC_Safety(text);
        return composed.isEmpty() ? text : composed;
    }
    if (isKind(kind, QLatin1StringView("UserSet"))) return runNestedSet(text, row.note, chain);
    QString regexError;
    QString converted = runBuiltInRow(row, text, regexError);
    if (!regexError.isEmpty()) Other::ShowModalOK(regexError, QString());
    return converted;
}

} // namespace

QString runUserSet(const QString& text, const QList<RowClass>& rows, const QStringList& chain) {
    if (text.isEmpty()) return QString();
    // The chain holds the text it was given, the current result and the next one; a result done
    // with is given back, for a later row to build its result in.
    static thread_local int depth = 0;
    // Also when a cancel ends the run between rows.
    struct Depth {
        Depth() { ++depth; }
        ~Depth() {
            if (--depth == 0) SpareText::clear();
        }
    } level;
    QString current = text;
    const auto handOn = [&](QString&& next) {
        if (!current.isSharedWith(text) && !current.isSharedWith(next)) SpareText::giveBack(std::move(current));
        current = std::move(next);
        LongWork::poll();
    };
    const qsizetype count = rows.size();
    for (qsizetype i = 0; i < count;) {
        // Consecutive rows that work line by line go over the text together, part by part.
        qsizetype end = i;
        const std::vector<LinePass> passes = linePasses(rows, i, end);
        if (!passes.empty()) {
            if (std::optional<QString> next = runByParts(current, passes)) {
                handOn(*std::move(next));
                i = end;
                continue;
            }
        } else {
            end = i + 1;
        }
        // A row that must see the whole text, or rows whose search failed on a part: one by one on
        // the whole text, which reports as each row does.
        for (; i < end; ++i)
            if (rows[i].use != QLatin1String("0")) handOn(runRow(rows[i], current, chain));
    }
    return current;
}

QString runUserSet(const QString& text, const SetClass& set) {
    return runUserSet(text, set.arrRow, QStringList{set.id});
}

std::optional<TextEdits> runUserSetEdits(const QString& text, const QList<RowClass>& rows, qsizetype offset) {
    if (text.isEmpty()) return std::nullopt;
    qsizetype end = 0;
    const std::vector<LinePass> passes = linePasses(rows, 0, end);
    if (end < rows.size()) return std::nullopt;
    return editsByParts(text, passes, offset);
}

int perlRowTimeoutMs() {
    return g_perlRowTimeoutMs;
}

void setPerlRowTimeoutMs(int ms) {
    g_perlRowTimeoutMs = ms;
}

} // namespace Formatting

namespace FormattingMethods {

namespace {

void showOutputTooLarge(qint64 limit) {
    const QString bytes = QString::number(limit);
    if (Localization::isJapanese())
        Other::ShowModalOK(
            QStringLiteral("Perl の出力が大きすぎます。"),
            QStringLiteral("出力が %1 バイトを超えたため、Perl を止めました。テキストは変更されていません。")
                .arg(bytes));
    else
        Other::ShowModalOK(
            QStringLiteral("The output of Perl is too large."),
            QStringLiteral("Perl was stopped when its output passed %1 bytes, more than the memory "
                           "available can take. The text was not changed.")
                .arg(bytes));
}

} // namespace

QString Replace_NonRegEx(const QString& text, const QString& find, const QString& replace,
                         const QString& caseless) {
    if (text.isEmpty()) return QString();
    if (caseless == QLatin1String("0")) return forText::ReplaceFastAllB(text, find, replace);
    return forText::ReplaceFastAll(text, find, replace);
}

QString Replace_RegEx(const QString& text, const QString& find, const QString& replace,
                      const QString& caseless) {
    if (text.isEmpty()) return QString();
    return forRegExMBSGeneral::RegExMBS_ReplaceAll(text, find, replace, caseless != QLatin1String("0"));
}

QString Replace_Perl(const QString& text, const QString& program) {
    PerlProcess::Request request;
    // The program is one argument and the text goes in on stdin: no shell rewrites either, and a
    // text of any length fits.
    request.arguments = {QStringLiteral("-CIO"), QStringLiteral("-Mutf8"), QStringLiteral("-pe"), program};
    request.input = text.toUtf8();
    request.timeoutMs = Formatting::perlRowTimeoutMs();
    // Under long work, the program stays painted while perl works and Cancel ends perl.
    request.monitor = LongWork::perlMonitor();
    // The output is held only while it fits the memory that opening a file of its size would take,
    // so a row printing without end fails instead of taking the program and its documents down.
    request.outputLimit = TextFileRead::largestOpenableSize();
    const PerlProcess::Result result = PerlProcess::run(request);
    if (result.outputTooLarge) showOutputTooLarge(request.outputLimit);
    if (!result.succeeded()) return text;
    std::optional<QString> output = Codecs::decodeUTF8(result.output);
    return output ? *std::move(output) : text;
}

} // namespace FormattingMethods
