// The rows of formatting sets that the benchmarks run: one row of a kind, and the ten rows of the
// kinds the shipped sets use.
#pragma once

#include "formatting/Formatting.h"

#include <QList>
#include <QString>

namespace bench {

// A row in use, case-sensitive.
inline Formatting::RowClass row(const char* kind, const QString& find = {}, const QString& replace = {}) {
    Formatting::RowClass r;
    r.kind = QString::fromLatin1(kind);
    r.find = find;
    r.replace = replace;
    r.use = QStringLiteral("1");
    r.caseless = QStringLiteral("0");
    return r;
}

// The ten rows, as kinds (formatting_bench adds their Perl programs).
inline QList<Formatting::RowClass> tenRows() {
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

} // namespace bench
