// The general PCRE operations: match, replace all, match text, match positions, the backward scan
// and the syntax check, each compiling its pattern with the standard options.
#pragma once

#include "text/PcreRegex.h"
#include "text/PieceFind.h"
#include "text/TextEdits.h"
#include "text/TextServices.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// Every position and length here counts UTF-16 units of the subject, the text view's own units,
// so callers hand view positions in and take them back without converting through UTF-8 bytes or
// code points. A surrogate pair is two units.
//
// Patterns are compiled with the standard options: UTF, multiline, greedy, CR, LF and CRLF as line
// ends, caseless only when asked, no Unicode properties for \w, \d and \b. An empty subject or
// pattern is never compiled: the operation returns its neutral value at once. A pattern that does
// not compile, or a match that reaches the engine's match, depth or memory limit, is reported once
// to the caller's `failures` (an alert, for a command) as "RegEx Error: ", LF and the engine's
// message, and the operation returns its neutral value. So is an operation that outruns its budget of
// processor time (PcreBudget: all the searches of a replace-all or a scan share one), with the message "the
// search took too long". A limit or a spent budget goes to `failures` as reportSearchTooLong, so that a
// command may say in its own words that the search took too long. Within a command's memory bound (MemoryBound::Scope) a replace-all whose result or
// edits would pass it throws MemoryBound::TooLarge. Main thread only.
namespace forRegExMBSGeneral {

// True when the pattern matches anywhere in the subject.
bool RegExMBS_Match(const QString& subject, const QString& pattern, bool caseless, TextServices& failures);

// Every match, left to right without overlaps, replaced by the template: "\0" to "\9" give the
// text of that group (empty when the group took no part or does not exist); "\\" gives one
// backslash; a backslash before anything else stays as it is, and "\10" is group 1 then "0".
// After an empty match the next match may not be empty at the same place; failing that, the
// search moves on one character (a surrogate pair and CR LF count as one).
QString RegExMBS_ReplaceAll(const QString& subject, const QString& pattern, const QString& replacement,
                            bool caseless, TextServices& failures);

// The text of the first match at or after position (clamped to the subject); empty when none.
QString RegExMBS_MatchStr(const QString& subject, const QString& pattern, qint64 position, bool caseless,
                          TextServices& failures);

// Start of the first match at or after start; -1 no match, -2 no search was made.
qint64 RegExMBS_MatchStartPointB(const QString& subject, const QString& pattern, qint64 start, bool caseless,
                                 TextServices& failures);

// Length of the first match at or after start (0 for an empty match); -1 no match or empty input,
// -2 the pattern does not compile.
qint64 RegExMBS_MatchStrLen(const QString& subject, const QString& pattern, qint64 start, bool caseless,
                            TextServices& failures);

// {start, length} of the last match that ends at or before limit, found by scanning the successive
// non-overlapping matches from the start; an empty match exactly at limit is never taken. After an
// empty match the scan resumes one character further. Empty when there is none.
QList<qint64> RegExMBS_LastMatchStartBLenB(const QString& subject, const QString& pattern, qint64 limit,
                                           bool caseless, TextServices& failures);

// "syntax OK", or "syntax error", LF and the engine's message. Shows nothing.
QString RegExMBS_CheckSyntax(const QString& pattern, bool caseless);

// The PCRE library's version text, which the regular-expression controls show after "PCRE ".
QString PCREVersion();

// RegExMBS_ReplaceAll with explicit compile options (the clipboard trim turns multiline off).
QString ReplaceAllWithOptions(const QString& subject, const QString& pattern, const QString& replacement,
                              const PcreOptions& options, TextServices& failures);

// RegExMBS_ReplaceAll and RegExMBS_MatchStr (from the start, caseless off) that put their failure,
// "RegEx Error: ", LF and the engine's message, into error when it is still empty, instead of
// showing it: for callers that report once for many operations. A search that reached a limit puts
// FirstTextError::searchTooLongFailure() there.
QString ReplaceAllReporting(const QString& subject, const QString& pattern, const QString& replacement,
                            QString& error);
QString MatchStrReporting(const QString& subject, const QString& pattern, QString& error);

// A replace-all with an engine object of the caller's own, one per thread when several threads
// replace at once: it shares nothing with the operations above and shows nothing. False, with
// `out` untouched, when the pattern did not compile or a search reached a limit.
bool ReplaceAllWithEngine(PcreRegex& re, const QString& subject, const QString& replacement, QString& out);

// The same operations on a subject prepared once (the find panel keeps one per document text, so
// a search of a large document does not copy and check the whole text again).
bool RegExMBS_Match(const PcreSubject& subject, const QString& pattern, bool caseless,
                    TextServices& failures);
QString RegExMBS_ReplaceAll(const PcreSubject& subject, const QString& pattern, const QString& replacement,
                            bool caseless, TextServices& failures);
// The same replace-all as the edits that make its result, so that a large text takes only what
// changes. False, with no edits, when a search reached a limit (reported as above); an empty
// pattern or subject gives no edits.
bool RegExMBS_ReplaceAllEdits(const PcreSubject& subject, const QString& pattern, const QString& replacement,
                              bool caseless, TextEdits& edits, TextServices& failures);
QList<qint64> RegExMBS_LastMatchStartBLenB(const PcreSubject& subject, const QString& pattern, qint64 limit,
                                           bool caseless, TextServices& failures);
// {start, length} of the first match at or after start; empty when there is none. failed, when
// given, tells a pattern that does not compile or a limit reached (already reported) from no match.
QList<qint64> RegExMBS_FirstMatch(const PcreSubject& subject, const QString& pattern, qint64 start,
                                  bool caseless, TextServices& failures, bool* failed = nullptr);

// The same first match in a text held in pieces, read where it lies (PieceRegex): no copy of the
// whole text is kept.
QList<qint64> RegExMBS_FirstMatch(const PieceFind::Pieces& text, const QString& pattern, qint64 start,
                                  bool caseless, TextServices& failures, bool* failed = nullptr);

} // namespace forRegExMBSGeneral
