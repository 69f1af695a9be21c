// Which rows work line by line, and their conversions of one part.
//
// Every part but the last ends with a line feed and every part starts just after one, so a row
// gives the same on the parts as on the whole text when (1) nothing it matches or changes holds a
// line end, so no match crosses from one part into the next and each part still ends with its line
// feed for the rows after it, and (2) what it looks at around a match is a line boundary at a
// part's edge either way: the line-start and line-end rows see a line start after the line feed or
// at the part's start alike, and the rows that look at a neighbouring character find the line feed
// or nothing there, a member of their class neither time when the class holds no line end.
#include "formatting/LinePasses.h"

#include "formatting/CharClassSet.h"
#include "formatting/FormattingMethods.h"
#include "formatting/FormattingRun.h"
#include "formatting/FormattingScans.h"
#include "formatting/LinePattern.h"
#include "text/ParallelParts.h"
#include "text/PcreRegex.h"
#include "text/forRegExMBSGeneral.h"

#include <QLatin1StringView>

#include <memory>
#include <vector>

namespace Formatting {

namespace {

namespace FM = FormattingMethods;

bool isKind(const RowClass& row, const char* key) {
    return row.kind.compare(QLatin1StringView(key), Qt::CaseInsensitive) == 0;
}

bool holdsLineEnd(const CharClassSet& set) {
    return set.containsAnyOf(QStringLiteral("\r\n"));
}

// A conversion that cannot fail.
LinePass always(std::function<QString(const QString&)> convert) {
    return [convert = std::move(convert)](const QString& part, std::size_t, QString& out) {
        out = convert(part);
        return true;
    };
}

LinePass unchanged() {
    return always([](const QString& part) { return part; });
}

// A table conversion: characters and short sequences, never a line end.
LinePass tableConversion(const RowClass& row) {
    struct Table {
        const char* key;
        QString (*convert)(const QString&);
    };
    static const Table tables[] = {
        {"Katakana: RepAllWithFull", FM::Katakana_RepAllWithFull},
        {"Bracket: RepAllWithFull", FM::Bracket_RepAllWithFull},
        {"Bracket: RepAllWithProp", FM::Bracket_RepAllWithProp},
        {"Alphabet: RepAllWithProp", FM::Alphabet_RepAllWithProp},
        {"Alphabet: RepAllWithFull", FM::Alphabet_RepAllWithFull},
        {"Digit: RepAllWithProp", FM::Digit_RepAllWithProp},
        {"Digit: RepAllWithFull", FM::Digit_RepAllWithFull},
        {"ResolveCJKRadicalAndKangxiRadical", FM::CJK_RadicalToIdeograph},
        {"ResolveVerticalPunctuation", FM::PunctuationVerticalToNormal},
        {"CJKCompatibilityIdeographToSVSIdeograph", [](const QString& t) { return FM::CJK_SVS(t, true); }},
        {"SVSIdeographToCJKCompatibilityIdeograph", [](const QString& t) { return FM::CJK_SVS(t, false); }},
        {"CJKCompatibilityIdeographToAdobeIVS", [](const QString& t) { return FM::CJK_IVS(t, true); }},
        {"AdobeIVSToCJKCompatibilityIdeograph", [](const QString& t) { return FM::CJK_IVS(t, false); }},
    };
    for (const Table& table : tables)
        if (isKind(row, table.key)) return always(table.convert);
    return {};
}

// A row whose class decides where it works; empty when the class does not fit the one-scan form
// or could match a line end.
LinePass classConversion(const RowClass& row, const CharClasses& classes) {
    const bool lineStart = isKind(row, "BOL: DelWhite");
    if (lineStart || isKind(row, "BOL: RepWhiteWithFullOne") || isKind(row, "EOL: DelWhite")) {
        const CharClassSet wa(classes.whitespacesA);
        if (!FM::fitsLineScan(wa)) return {};
        if (isKind(row, "EOL: DelWhite")) return always([wa](const QString& t) { return FM::lineEndsScan(t, wa); });
        const QString replacement = lineStart ? QString() : QStringLiteral("\u3000");
        return always([wa, replacement](const QString& t) { return FM::lineStartsScan(t, wa, replacement); });
    }
    if (isKind(row, "Bracket: DelWhiteFrontAndBack")) {
        const CharClassSet white(classes.whitespacesB), opening(classes.fullWidthLeftBrackets),
            closing(classes.fullWidthRightBrackets);
        if (!FM::fitsBracketScan(white, opening, closing) || holdsLineEnd(white) || holdsLineEnd(opening) ||
            holdsLineEnd(closing))
            return {};
        return always([=](const QString& t) { return FM::bracketScan(t, white, opening, closing); });
    }
    const CharClassSet fullWidth(classes.fullWidthChars);
    if (isKind(row, "BetweenFullAndProp: DelSpace")) {
        if (!FM::fitsSpacingScan(fullWidth) || holdsLineEnd(fullWidth)) return {};
        return always([fullWidth](const QString& t) { return FM::spacingScan(t, fullWidth); });
    }
    // A run's side is a line boundary or a class member: a line feed counts as a boundary either way.
    if (!FM::fitsRunScan(fullWidth)) return {};
    for (int limit = 1; limit <= 6; ++limit)
        if (isKind(row, qPrintable(QStringLiteral("Alphabet: Rep%1CharWithFull").arg(limit))))
            return always([fullWidth, limit](const QString& t) { return FM::lettersUpToScan(t, limit, fullWidth); });
    if (isKind(row, "Digit: RepOnlyOneWithFull"))
        return always([fullWidth](const QString& t) { return FM::singleDigitsScan(t, fullWidth); });
    if (isKind(row, "Digit: RepOnlyTwoWithProp"))
        return always([fullWidth](const QString& t) { return FM::digitsNotTwoScan(t, fullWidth); });
    return {};
}

bool holdsLineEnd(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// A PCRE row with an engine object of its own for each thread.
LinePass patternPass(const RowClass& row) {
    const bool caseless = row.caseless != QLatin1String("0");
    if (!staysInsideLines(row.find, caseless)) return {};
    auto engines = std::make_shared<std::vector<std::unique_ptr<PcreRegex>>>();
    for (std::size_t i = Parallel::workerCount(std::size_t(-1)); i > 0; --i)
        engines->push_back(std::make_unique<PcreRegex>(row.find, PcreOptions{caseless, true}));
    return [engines, replacement = row.replace](const QString& part, std::size_t worker, QString& out) {
        return forRegExMBSGeneral::ReplaceAllWithEngine(*(*engines)[worker], part, replacement, out);
    };
}

} // namespace

LinePass linePassOf(const RowClass& row, const CharClasses& classes) {
    if (isKind(row, "Katakana: RepAllWithProp")) return unchanged();
    if (isKind(row, "non-RegEx")) {
        if (row.find.isEmpty()) return unchanged();
        if (holdsLineEnd(row.find)) return {};
        return always([row](const QString& t) {
            return FM::Replace_NonRegEx(t, row.find, row.replace, row.caseless);
        });
    }
    if (isKind(row, "RegEx: PCRE")) return row.find.isEmpty() ? unchanged() : patternPass(row);
    if (LinePass table = tableConversion(row)) return table;
    return classConversion(row, classes);
}

} // namespace Formatting
