// The syntax check of a Perl one-liner by the perl interpreter, and the cleaning of its verdict.
#pragma once

#include <QString>

namespace Other {

// Runs `perl -CIO -Mutf8 -ce <code>` (no shell; the code is one argument, quotes and all), stdout
// and stderr merged, for at most perlCheckTimeoutMs, and returns the cleaned verdict. perl -c still runs
// BEGIN blocks and `use` statements of the code: this compiles the code, it does not sandbox it.
// Whatever comes back (a failure to run perl or a time-out included) is cleaned and returned.
QString CheckRegExPerl(const QString& code);

// The longest the check may run, in milliseconds (30 000 unless changed); perl is then ended.
int perlCheckTimeoutMs();
void setPerlCheckTimeoutMs(int ms);

// The cleaning of perl's output: " at -e …" to each line's end removed, the rest of each line
// beginning with "-e had" removed, every "-e " (any letter case) removed, then blanks, tabs and
// line breaks trimmed from both ends.
QString CleanPerlVerdict(const QString& output);

} // namespace Other
