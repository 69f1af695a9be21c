// Running a formatting set over a text: each enabled row works on the result of the row before.
#pragma once

#include "formatting/Formatting.h"
#include "text/TextEdits.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class FormattingServices;
class TextServices;

namespace Other {
class AlertSink;
}

namespace Formatting {

// The deepest nesting of sets: a "UserSet" row whose set would be the 33rd of the chain keeps the
// text, as one whose set is already in the chain does, so that a cycle or an endless chain of
// hand-edited sets ends.
constexpr qsizetype kMaxSetNesting = 32;

// The text after every row of `rows` whose `use` is not exactly "0", in list order. An empty text
// comes back empty at once (no row runs, a checkup row shows nothing). A checkup row calls upward
// through `services`, which the caller gives, and the alerts of a row go through its alertSink().
// `chain` holds the ids of the sets being run, outermost first: a run of a set passes that set's
// id, a run of rows that belong to no set passes none. No row stops the run; a row that fails
// keeps the text it was given.
// Within a command's memory bound (MemoryBound::Scope, measured again before each row) a result
// that would pass it ends the run: MemoryBound::TooLarge is thrown. runUserSetEdits does the same
// (measured before each step); so does a Perl row's output that would make too large a text.
QString runUserSet(FormattingServices& services, const QString& text, const QList<RowClass>& rows,
                   const QStringList& chain = {});
// The rows of `set`, its id starting the chain.
QString runUserSet(FormattingServices& services, const QString& text, const SetClass& set);

// The rows' run as the edits that turn `text` into their result, their positions moved by
// `offset`, without the whole result ever being built: consecutive rows that work line by line
// (see linePassOf) give theirs part by part, a literal or PCRE row that must see the whole text
// gives its matches over the text as the rows before left it, and a nested set's rows run in its
// place (`chain` as for runUserSet). Empty edits when nothing changes. Nothing when a row gives no
// edits (Perl, checkup, composition, a class row that cannot work line by line), a search failed
// on a part, or the text is empty: runUserSet then runs the rows, showing what they show. A PCRE
// row's failure over the whole text is shown through `services`, as runUserSet shows it.
std::optional<TextEdits> runUserSetEdits(FormattingServices& services, const QString& text,
                                         const QList<RowClass>& rows, qsizetype offset = 0,
                                         const QStringList& chain = {});

// The longest a Perl row's perl may run, in milliseconds (30 000 unless changed); killed then, the
// row keeps its text.
int perlRowTimeoutMs();
void setPerlRowTimeoutMs(int ms);

} // namespace Formatting

namespace FormattingMethods {

// Literal replace-all of one row: exact when `caseless` is exactly "0", else ignoring letter case.
// The replacement goes in as it is; an empty find leaves the text as it was.
QString Replace_NonRegEx(const QString& text, const QString& find, const QString& replace,
                         const QString& caseless);

// PCRE replace-all of one row ("\1" in the replacement is the first group), ignoring letter case
// unless `caseless` is exactly "0". A pattern that does not compile, or a search that reaches a
// limit of the engine or its time budget, is reported to `failures` as "RegEx Error: " and keeps the
// text; an empty pattern keeps it silently.
QString Replace_RegEx(const QString& text, const QString& find, const QString& replace,
                      const QString& caseless, TextServices& failures);

// `perl -CIO -Mutf8 -pe <program>` with the text in UTF-8 on its standard input (no shell, nothing
// added at its end). Its standard output, exactly as written, is the result when perl ends by
// itself with code 0 within the time-out and the output is valid UTF-8; otherwise (perl missing,
// a syntax error, a time-out, a signal, bytes that are not UTF-8) the text comes back as it was and
// nothing is shown but an output too large for the memory available, through `sink`. Standard
// error is read apart and never becomes part of the text.
QString Replace_Perl(Other::AlertSink& sink, const QString& text, const QString& program);

} // namespace FormattingMethods
