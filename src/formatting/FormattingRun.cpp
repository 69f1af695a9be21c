// The set runner: dispatch of each row on its kind, nested sets, and the literal, PCRE and Perl rows.
#include "formatting/FormattingRun.h"

#include "fileio/Codecs.h"
#include "fileio/TextFileRead.h"
#include "formatting/BuiltInRows.h"
#include "formatting/CharacterClasses.h"
#include "formatting/EditChain.h"
#include "formatting/FormattingServices.h"
#include "formatting/LinePasses.h"
#include "formatting/PartRun.h"
#include "shared/AlertedTextErrors.h"
#include "shared/Alerts.h"
#include "shared/Localization.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"
#include "text/PerlProcess.h"
#include "text/SpareText.h"
#include "text/UnicodeNormalization.h"
#include "text/forRegExMBSGeneral.h"
#include "text/forText.h"

#include <QLatin1StringView>

#include <algorithm>
#include <optional>
#include <vector>

namespace Formatting {

namespace {

int g_perlRowTimeoutMs = 30000;

bool isKind(const QString& kind, QLatin1StringView key) {
    return kind.compare(key, Qt::CaseInsensitive) == 0;
}

// A "UserSet" row: the set that `note` names runs here, unless it is already running further out
// or the chain is as deep as a chain may be.
QString runNestedSet(FormattingServices& services, const QString& text, const QString& id,
                     const QStringList& chain) {
    const SetPtr set = getSetClassFromID(id);
    if (!set) return text;
    if (chain.size() >= kMaxSetNesting || chain.contains(set->id, Qt::CaseInsensitive)) return text;
    QStringList deeper = chain;
    deeper.append(set->id);
    // `set` holds its record, so the rows stay whole should the list of sets be read anew meanwhile.
    return runUserSet(services, text, set->arrRow, deeper);
}

void runCheckup(FormattingServices& services, const QString& text) {
    if (services.CheckupCommon(text)) services.ShowCheckupPanel();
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

QString runRow(FormattingServices& services, const RowClass& row, const QString& text,
               const QStringList& chain) {
    const QString& kind = row.kind;
    if (isKind(kind, QLatin1StringView("non-RegEx")))
        return FormattingMethods::Replace_NonRegEx(text, row.find, row.replace, row.caseless);
    if (isKind(kind, QLatin1StringView("RegEx: PCRE"))) {
        Other::AlertedTextErrors failures(services.alertSink());
        return FormattingMethods::Replace_RegEx(text, row.find, row.replace, row.caseless, failures);
    }
    if (isKind(kind, QLatin1StringView("RegEx: Perl")))
        return FormattingMethods::Replace_Perl(services.alertSink(), text, row.find);
    if (isKind(kind, QLatin1StringView("CheckupWarningChar"))) {
        runCheckup(services, text);
        return text;
    }
    if (isKind(kind, QLatin1StringView("Compose: CombiningCharacterSequence"))) {
        // A normaliser that gives nothing for something never erases the text.
        const QString composed = UnicodeNormalization::NFC_Safety(text);
        return composed.isEmpty() ? text : composed;
    }
    if (isKind(kind, QLatin1StringView("UserSet"))) return runNestedSet(services, text, row.note, chain);
    QString regexError;
    QString converted = runBuiltInRow(row, text, regexError);
    if (!regexError.isEmpty()) {
        // Shown as every row's failure is: a search that took too long says so in the interface's
        // language.
        Other::AlertedTextErrors failures(services.alertSink());
        if (regexError == FirstTextError::searchTooLongFailure())
            failures.reportSearchTooLong(regexError);
        else
            failures.reportTextError(regexError);
    }
    return converted;
}

} // namespace

QString runUserSet(FormattingServices& services, const QString& text, const QList<RowClass>& rows,
                   const QStringList& chain) {
    if (text.isEmpty()) return QString();
    MemoryBound::measure();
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
        // The next row's result is bounded by what the texts held so far leave.
        MemoryBound::measure();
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
            if (rows[i].use != QLatin1String("0")) handOn(runRow(services, rows[i], current, chain));
    }
    return current;
}

QString runUserSet(FormattingServices& services, const QString& text, const SetClass& set) {
    return runUserSet(services, text, set.arrRow, QStringList{set.id});
}

namespace {

// One step of a run as edits: consecutive rows that work line by line, or one literal or PCRE row
// that must see the whole text.
struct EditStep {
    std::vector<LinePass> passes;
    const RowClass* whole = nullptr;
};

// The enabled rows in run order with the rows of nested sets in their place, as steps; false when
// a row gives no edits (Perl, checkup, composition, a class row that cannot work line by line...).
// A nested set that is missing, already in the chain or one too deep keeps the text, as it does
// when the rows run one by one. The rows stay owned by `held`.
bool editSteps(const QList<RowClass>& rows, const QStringList& chain, std::vector<EditStep>& steps,
               std::vector<SetPtr>& held) {
    for (const RowClass& row : rows) {
        if (row.use == QLatin1String("0")) continue;
        if (LinePass pass = linePassOf(row, currentCharClasses())) {
            if (steps.empty() || steps.back().whole) steps.emplace_back();
            steps.back().passes.push_back(std::move(pass));
            continue;
        }
        if (isKind(row.kind, QLatin1StringView("UserSet"))) {
            const SetPtr set = getSetClassFromID(row.note);
            if (!set || chain.size() >= kMaxSetNesting || chain.contains(set->id, Qt::CaseInsensitive)) continue;
            held.push_back(set);
            QStringList deeper = chain;
            deeper.append(set->id);
            if (!editSteps(set->arrRow, deeper, steps, held)) return false;
            continue;
        }
        const bool literal = isKind(row.kind, QLatin1StringView("non-RegEx"));
        if (!literal && !isKind(row.kind, QLatin1StringView("RegEx: PCRE"))) return false;
        steps.push_back({{}, &row});
    }
    return true;
}

// The edits one row that sees the whole text makes of it, as runRow would change it: a search
// that fails (shown as the row shows it) keeps the text.
TextEdits wholeRowEdits(FormattingServices& services, const RowClass& row, const QString& text) {
    TextEdits edits;
    if (isKind(row.kind, QLatin1StringView("non-RegEx"))) {
        forText::ReplaceAllEdits(text, row.find, row.replace,
                                 row.caseless == QLatin1String("0") ? Qt::CaseSensitive : Qt::CaseInsensitive, edits);
        return edits;
    }
    Other::AlertedTextErrors failures(services.alertSink());
    if (!forRegExMBSGeneral::RegExMBS_ReplaceAllEdits(PcreSubject(text), row.find, row.replace,
                                                      row.caseless != QLatin1String("0"), edits, failures))
        edits.clear();
    return edits;
}

} // namespace

std::optional<TextEdits> runUserSetEdits(FormattingServices& services, const QString& text,
                                         const QList<RowClass>& rows, qsizetype offset,
                                         const QStringList& chain) {
    if (text.isEmpty()) return std::nullopt;
    std::vector<EditStep> steps;
    std::vector<SetPtr> held; // the nested sets' records, whole while their rows run
    if (!editSteps(rows, chain, steps, held)) return std::nullopt;
    // Each step gives the edits of the text as the steps before left it; they join the edits of
    // the original text made so far. That text is built only when a step follows that must read it.
    // A text given back for the next step to build in is let go however the run ends.
    struct Spare {
        ~Spare() { SpareText::clear(); }
    } spare;
    TextEdits total;
    QString current = text;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Each step's edits are bounded by what the lists and the text held so far leave.
        MemoryBound::measure();
        TextEdits edits;
        if (steps[i].whole) {
            edits = wholeRowEdits(services, *steps[i].whole, current);
        } else {
            std::optional<TextEdits> made = editsByParts(current, steps[i].passes, 0);
            if (!made) return std::nullopt;
            edits = *std::move(made);
        }
        LongWork::poll();
        // The text the last step read is let go before the lists are joined.
        if (i + 1 == steps.size()) current = QString();
        if (edits.isEmpty()) continue;
        if (i + 1 < steps.size()) {
            QString next = appliedEdits(current, edits);
            if (!current.isSharedWith(text)) SpareText::giveBack(std::move(current));
            current = std::move(next);
        }
        total = total.isEmpty() ? std::move(edits) : composeEdits(text, total, edits);
        LongWork::poll();
    }
    return movedEdits(std::move(total), offset);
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

void showOutputTooLarge(Other::AlertSink& sink, qint64 limit) {
    const QString bytes = QString::number(limit);
    if (Localization::isJapanese())
        Other::ShowModalOK(
            sink, QStringLiteral("Perl の出力が大きすぎます。"),
            QStringLiteral("出力が %1 バイトを超えたため、Perl を止めました。テキストは変更されていません。")
                .arg(bytes));
    else
        Other::ShowModalOK(
            sink, QStringLiteral("The output of Perl is too large."),
            QStringLiteral("Perl was stopped when its output passed %1 bytes, more than the memory "
                           "available can take. The text was not changed.")
                .arg(bytes));
}

// Perl was stopped at the row's time-out: the program ended it, so the row's failure is said,
// as it is for output past the bound (a program that fails by itself keeps the text silently).
void showTimedOut(Other::AlertSink& sink, int timeoutMs) {
    const int seconds = std::max(1, (timeoutMs + 999) / 1000);
    if (Localization::isJapanese())
        Other::ShowModalOK(
            sink, QStringLiteral("Perl が時間内に終わりませんでした。"),
            QStringLiteral(
                "%1 秒たっても終わらなかったため、Perl を止めました。テキストは変更されていません。")
                .arg(seconds));
    else
        Other::ShowModalOK(
            sink, QStringLiteral("Perl did not finish in time."),
            (seconds == 1 ? QStringLiteral("Perl was stopped when it had run for 1 second.")
                          : QStringLiteral("Perl was stopped when it had run for %1 seconds.").arg(seconds)) +
                QStringLiteral(" The text was not changed."));
}

} // namespace

QString Replace_NonRegEx(const QString& text, const QString& find, const QString& replace,
                         const QString& caseless) {
    if (text.isEmpty()) return QString();
    if (caseless == QLatin1String("0")) return forText::ReplaceFastAllB(text, find, replace);
    return forText::ReplaceFastAll(text, find, replace);
}

QString Replace_RegEx(const QString& text, const QString& find, const QString& replace,
                      const QString& caseless, TextServices& failures) {
    if (text.isEmpty()) return QString();
    return forRegExMBSGeneral::RegExMBS_ReplaceAll(text, find, replace, caseless != QLatin1String("0"),
                                                   failures);
}

QString Replace_Perl(Other::AlertSink& sink, const QString& text, const QString& program) {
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
    if (result.outputTooLarge) showOutputTooLarge(sink, request.outputLimit);
    if (result.timedOut) showTimedOut(sink, request.timeoutMs);
    if (!result.succeeded()) return text;
    // Within a command, output that fits the bound may still make a text too large for what is
    // left: it is given at most one unit a byte.
    MemoryBound::measure();
    MemoryBound::checkUnits(result.output.size());
    std::optional<QString> output = Codecs::decodeUTF8(result.output);
    return output ? *std::move(output) : text;
}

} // namespace FormattingMethods
