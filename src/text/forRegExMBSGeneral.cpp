// The general PCRE operations on one shared engine object, with the "RegEx Error: " report.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "text/forRegExMBSGeneral.h"

#include "text/GrowingText.h"
#include "text/HugePages.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"
#include "text/PieceRegex.h"
#include "text/SpareText.h"
#include "text/TextServices.h"

#include <memory>
#include <vector>

namespace forRegExMBSGeneral {
namespace {

// The module's engine object: the last compiled pattern and its last match. Each operation asks
// for a new one; the same pattern with the same options keeps the compiled code, which behaves
// the same and spares the find panel's repeated compiles.
std::unique_ptr<PcreRegex> r;

PcreRegex& makeRegExMBS(const QString& pattern, const PcreOptions& options) {
    if (!r || r->pattern() != pattern || r->options().caseless != options.caseless ||
        r->options().multiline != options.multiline)
        r = std::make_unique<PcreRegex>(pattern, options);
    return *r;
}

PcreOptions standardRegexOptions(bool caseless) {
    return PcreOptions{caseless, true};
}

// The failure of the engine as it is reported, with the prefix every regex failure carries.
QString failureText(const QString& engineMessage) {
    return regexFailureLabel() + QLatin1Char('\n') + engineMessage;
}

// Reports a pattern that does not compile to `failures`.
void reportError(TextServices& failures, const QString& engineMessage) {
    failures.reportTextError(failureText(engineMessage));
}

// Reports a search that reached a limit of the engine or spent its budget (LimitReached).
void reportLimit(TextServices& failures, const PcreRegex& re) {
    failures.reportSearchTooLong(failureText(re.errorMessage()));
}

// Compiles, or reports the engine's message and gives nullptr.
PcreRegex* compiled(const QString& pattern, const PcreOptions& options, TextServices& failures) {
    PcreRegex& re = makeRegExMBS(pattern, options);
    if (re.isValid()) return &re;
    reportError(failures, re.errorMessage());
    return nullptr;
}

// A replacement template split once into literal runs and group references.
struct TemplatePiece {
    QString literal;
    int group = -1;
};

std::vector<TemplatePiece> parseTemplate(const QString& replacement) {
    std::vector<TemplatePiece> pieces;
    QString literal;
    const qsizetype n = replacement.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = replacement.at(i);
        if (c != QLatin1Char('\\') || i + 1 == n) {
            literal += c;
            continue;
        }
        const QChar next = replacement.at(i + 1);
        if (next >= QLatin1Char('0') && next <= QLatin1Char('9')) {
            if (!literal.isEmpty()) pieces.push_back({literal, -1});
            literal.clear();
            pieces.push_back({QString(), next.unicode() - u'0'});
            ++i;
        } else if (next == QLatin1Char('\\')) {
            literal += c;
            ++i;
        } else {
            literal += c; // the backslash stays; the next character is read on its own
        }
    }
    if (!literal.isEmpty()) pieces.push_back({literal, -1});
    return pieces;
}

// A result that grows past what the memory available can take stops here, before it takes it. A
// large one grows in huge pages.
void appendExpansion(QString& out, const std::vector<TemplatePiece>& pieces, const PcreRegex& re,
                     const QString& text) {
    for (const TemplatePiece& piece : pieces) {
        if (piece.group < 0) {
            MemoryBound::checkUnits(out.size() + piece.literal.size());
            GrowingText::makeRoom(out, piece.literal.size());
            out += piece.literal;
            continue;
        }
        const qsizetype s = re.groupStart(piece.group);
        const qsizetype e = re.groupEnd(piece.group);
        if (s < 0 || e <= s) continue;
        MemoryBound::checkUnits(out.size() + (e - s));
        GrowingText::makeRoom(out, e - s);
        out += QStringView(text).mid(s, e - s);
    }
}

// Reserves room for a replace-all's result; a result of many megabytes is filled in huge pages.
void reserveOutput(QString& out, qsizetype units) {
    out = SpareText::take(units);
    Memory::adviseHugePages(out.data(), std::size_t(Memory::roomOf(out)) * sizeof(QChar));
}

} // namespace

bool RegExMBS_Match(const QString& subject, const QString& pattern, bool caseless, TextServices& failures) {
    if (subject.isEmpty() || pattern.isEmpty()) return false;
    return RegExMBS_Match(PcreSubject(subject), pattern, caseless, failures);
}

bool RegExMBS_Match(const PcreSubject& s, const QString& pattern, bool caseless, TextServices& failures) {
    if (s.size() == 0 || pattern.isEmpty()) return false;
    PcreRegex* re = compiled(pattern, standardRegexOptions(caseless), failures);
    if (!re) return false;
    PcreBudget budget(s.size());
    const PcreRegex::Result result = re->exec(s, 0, budget);
    if (result == PcreRegex::Result::LimitReached) reportLimit(failures, *re);
    return result == PcreRegex::Result::Match;
}

namespace {

// Calls onMatch() for every match of a replace-all, left to right, with the match's groups in
// `re`. False when a search reached a limit (reported).
template <class OnMatch>
bool forEachMatch(const PcreSubject& s, PcreRegex& re, TextServices& failures, OnMatch onMatch) {
    qsizetype start = 0;
    quint32 retry = 0;           // after an empty match: a non-empty match at the same place only
    PcreBudget budget(s.size()); // one for all the searches
    while (start <= s.size()) {
        const PcreRegex::Result result = re.exec(s, start, budget, retry);
        LongWork::poll();
        if (result == PcreRegex::Result::LimitReached) {
            reportLimit(failures, re);
            return false;
        }
        if (result == PcreRegex::Result::NoMatch) {
            if (!retry) break;
            start = s.nextCharacter(start, true);
            retry = 0;
            continue;
        }
        const qsizetype ms = re.groupStart(0);
        const qsizetype me = re.groupEnd(0);
        onMatch();
        retry = ms == me ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
        start = qMax(me, start);
    }
    return true;
}

// Every match replaced, with `re` compiled already; the subject itself when nothing matched or a
// search reached a limit (reported; then false).
bool replaceMatches(const PcreSubject& s, PcreRegex& re, const QString& replacement, QString& result,
                    TextServices& failures) {
    const QString& subject = s.text();
    const std::vector<TemplatePiece> pieces = parseTemplate(replacement);
    QString out;
    qsizetype copied = 0; // subject text before this is already in out
    bool any = false;
    const bool ok = forEachMatch(s, re, failures, [&] {
        const qsizetype ms = re.groupStart(0);
        if (!any) reserveOutput(out, subject.size());
        any = true;
        if (ms > copied) out += QStringView(subject).mid(copied, ms - copied);
        appendExpansion(out, pieces, re, subject);
        copied = qMax(copied, re.groupEnd(0));
    });
    if (!ok || !any) {
        result = subject;
        return ok;
    }
    out += QStringView(subject).mid(copied);
    result = std::move(out);
    return true;
}

QString replaceAllIn(const PcreSubject& s, const QString& pattern, const QString& replacement,
                     const PcreOptions& options, TextServices& failures) {
    const QString& subject = s.text();
    if (subject.isEmpty() || pattern.isEmpty()) return subject;
    PcreRegex* re = compiled(pattern, options, failures);
    if (!re) return subject;
    QString result;
    replaceMatches(s, *re, replacement, result, failures);
    return result;
}

} // namespace

QString ReplaceAllWithOptions(const QString& subject, const QString& pattern, const QString& replacement,
                              const PcreOptions& options, TextServices& failures) {
    if (subject.isEmpty() || pattern.isEmpty()) return subject;
    return replaceAllIn(PcreSubject(subject), pattern, replacement, options, failures);
}

QString RegExMBS_ReplaceAll(const PcreSubject& subject, const QString& pattern, const QString& replacement,
                            bool caseless, TextServices& failures) {
    return replaceAllIn(subject, pattern, replacement, standardRegexOptions(caseless), failures);
}

bool RegExMBS_ReplaceAllEdits(const PcreSubject& s, const QString& pattern, const QString& replacement,
                              bool caseless, TextEdits& edits, TextServices& failures) {
    edits.clear();
    if (s.size() == 0 || pattern.isEmpty()) return true;
    const PcreOptions options = standardRegexOptions(caseless);
    PcreRegex* re = compiled(pattern, options, failures);
    if (!re) return false;
    const std::vector<TemplatePiece> pieces = parseTemplate(replacement);
    const QString& subject = s.text();
    qsizetype copied = 0; // the end of the text replaced so far
    bool inOrder = true;
    const bool ok = forEachMatch(s, *re, failures, [&] {
        const qsizetype ms = re->groupStart(0);
        const qsizetype me = re->groupEnd(0);
        // A match may end before it starts (\K in a lookahead) or start inside the text replaced
        // already: the whole result then says what replacing gives.
        inOrder = inOrder && ms <= me && ms >= copied;
        if (!inOrder) return;
        QString& texts = edits.texts();
        const qsizetype before = texts.size();
        appendExpansion(texts, pieces, *re, subject);
        edits.addAppended(ms, me - ms, texts.size() - before);
        copied = me;
    });
    if (!ok) {
        edits.clear();
        return false;
    }
    if (!inOrder) {
        edits.clear();
        edits.add(0, s.size(), replaceAllIn(s, pattern, replacement, options, failures));
    }
    return true;
}

QString RegExMBS_ReplaceAll(const QString& subject, const QString& pattern, const QString& replacement,
                            bool caseless, TextServices& failures) {
    return ReplaceAllWithOptions(subject, pattern, replacement, standardRegexOptions(caseless), failures);
}

QString RegExMBS_MatchStr(const QString& subject, const QString& pattern, qint64 position, bool caseless,
                          TextServices& failures) {
    if (subject.isEmpty() || pattern.isEmpty()) return QString();
    PcreRegex* re = compiled(pattern, standardRegexOptions(caseless), failures);
    if (!re) return QString();
    const PcreSubject s(subject);
    const qsizetype start = qBound<qint64>(0, position, s.size());
    PcreBudget budget(s.size() - start);
    const PcreRegex::Result result = re->exec(s, start, budget);
    if (result == PcreRegex::Result::LimitReached) reportLimit(failures, *re);
    if (result != PcreRegex::Result::Match) return QString();
    return subject.mid(re->groupStart(0), re->groupEnd(0) - re->groupStart(0));
}

qint64 RegExMBS_MatchStartPointB(const QString& subject, const QString& pattern, qint64 start, bool caseless,
                                 TextServices& failures) {
    if (subject.isEmpty() || pattern.isEmpty()) return -2;
    PcreRegex* re = compiled(pattern, standardRegexOptions(caseless), failures);
    if (!re) return -2;
    const PcreSubject s(subject);
    PcreBudget budget(s.size() - qBound<qint64>(0, start, s.size()));
    switch (re->exec(s, start, budget)) {
    case PcreRegex::Result::Match:
        return re->groupStart(0);
    case PcreRegex::Result::NoMatch:
        return -1;
    case PcreRegex::Result::LimitReached:
        break;
    }
    reportLimit(failures, *re);
    return -2;
}

qint64 RegExMBS_MatchStrLen(const QString& subject, const QString& pattern, qint64 start, bool caseless,
                            TextServices& failures) {
    if (subject.isEmpty() || pattern.isEmpty()) return -1;
    PcreRegex* re = compiled(pattern, standardRegexOptions(caseless), failures);
    if (!re) return -2;
    const PcreSubject s(subject);
    PcreBudget budget(s.size() - qBound<qint64>(0, start, s.size()));
    switch (re->exec(s, start, budget)) {
    case PcreRegex::Result::Match:
        return re->groupEnd(0) - re->groupStart(0);
    case PcreRegex::Result::NoMatch:
        return -1;
    case PcreRegex::Result::LimitReached:
        break;
    }
    reportLimit(failures, *re);
    return -2;
}

QList<qint64> RegExMBS_LastMatchStartBLenB(const QString& subject, const QString& pattern, qint64 limit,
                                           bool caseless, TextServices& failures) {
    if (subject.isEmpty() || pattern.isEmpty()) return {};
    return RegExMBS_LastMatchStartBLenB(PcreSubject(subject), pattern, limit, caseless, failures);
}

QList<qint64> RegExMBS_LastMatchStartBLenB(const PcreSubject& s, const QString& pattern, qint64 limit,
                                           bool caseless, TextServices& failures) {
    if (s.size() == 0 || pattern.isEmpty()) return {};
    PcreRegex* re = compiled(pattern, standardRegexOptions(caseless), failures);
    if (!re) return {};
    QList<qint64> last;
    qsizetype offset = 0;
    PcreBudget budget(s.size()); // one for all the searches
    for (;;) {
        const PcreRegex::Result result = re->exec(s, offset, budget);
        if (result == PcreRegex::Result::LimitReached) {
            reportLimit(failures, *re);
            return {};
        }
        if (result == PcreRegex::Result::NoMatch) break;
        const qsizetype ms = re->groupStart(0);
        const qsizetype me = re->groupEnd(0);
        if (me > limit) break;              // a match across the limit ends the scan
        if (ms == me && me == limit) break; // an empty match at the limit is never taken
        last = {ms, me - ms};
        qsizetype next = me;
        if (ms == me) {
            if (me >= s.size()) break;
            next = s.nextCharacter(me, false);
        }
        if (next <= offset) next = s.nextCharacter(offset, false);
        if (next >= limit) break;
        offset = next;
    }
    return last;
}

namespace {

// The first match at or after `start` in a subject of `size` units, as {start, length}; `search`
// runs the compiled pattern over the subject and sets the match's bounds.
template <typename Search>
QList<qint64> firstMatchIn(qint64 size, const QString& pattern, qint64 start, bool caseless, TextServices& failures,
                           bool* failed, Search search) {
    if (failed) *failed = false;
    if (size == 0 || pattern.isEmpty()) return {};
    PcreRegex* re = compiled(pattern, standardRegexOptions(caseless), failures);
    if (!re) {
        if (failed) *failed = true;
        return {};
    }
    PcreBudget budget(size - qBound<qint64>(0, start, size));
    qsizetype matchStart = 0, matchEnd = 0;
    switch (search(*re, budget, matchStart, matchEnd)) {
    case PcreRegex::Result::Match:
        return {matchStart, matchEnd - matchStart};
    case PcreRegex::Result::NoMatch:
        return {};
    case PcreRegex::Result::LimitReached:
        break;
    }
    reportLimit(failures, *re);
    if (failed) *failed = true;
    return {};
}

} // namespace

QList<qint64> RegExMBS_FirstMatch(const PcreSubject& s, const QString& pattern, qint64 start, bool caseless,
                                  TextServices& failures, bool* failed) {
    return firstMatchIn(s.size(), pattern, start, caseless, failures, failed,
                        [&](PcreRegex& re, PcreBudget& budget, qsizetype& matchStart, qsizetype& matchEnd) {
                            const PcreRegex::Result result = re.exec(s, start, budget);
                            if (result == PcreRegex::Result::Match) {
                                matchStart = re.groupStart(0);
                                matchEnd = re.groupEnd(0);
                            }
                            return result;
                        });
}

QList<qint64> RegExMBS_FirstMatch(const PieceFind::Pieces& text, const QString& pattern, qint64 start,
                                  bool caseless, TextServices& failures, bool* failed) {
    return firstMatchIn(text.size(), pattern, start, caseless, failures, failed,
                        [&](PcreRegex& re, PcreBudget& budget, qsizetype& matchStart, qsizetype& matchEnd) {
                            return PieceRegex::first(re, text, start, budget, matchStart, matchEnd);
                        });
}

QString RegExMBS_CheckSyntax(const QString& pattern, bool caseless) {
    PcreRegex& re = makeRegExMBS(pattern, standardRegexOptions(caseless));
    if (re.isValid()) return QStringLiteral("syntax OK");
    return QStringLiteral("syntax error") + QLatin1Char('\n') + re.errorMessage();
}

bool ReplaceAllWithEngine(PcreRegex& re, const QString& subject, const QString& replacement, QString& out) {
    if (!re.isValid()) return false;
    if (subject.isEmpty()) {
        out = subject;
        return true;
    }
    QString error;
    FirstTextError failures(error); // the caller learns of a failure from false alone
    QString result;
    if (!replaceMatches(PcreSubject(subject), re, replacement, result, failures)) return false;
    out = std::move(result);
    return true;
}

QString ReplaceAllReporting(const QString& subject, const QString& pattern, const QString& replacement,
                            QString& error) {
    FirstTextError failures(error);
    return RegExMBS_ReplaceAll(subject, pattern, replacement, false, failures);
}

QString MatchStrReporting(const QString& subject, const QString& pattern, QString& error) {
    FirstTextError failures(error);
    return RegExMBS_MatchStr(subject, pattern, 0, false, failures);
}

QString PCREVersion() {
    return PcreRegex::version();
}

} // namespace forRegExMBSGeneral
