// The built-in conversion rows, each reached by its kind key.
#include "formatting/BuiltInRows.h"

#include "formatting/CharacterClasses.h"
#include "formatting/FormattingMethods.h"

#include <QLatin1StringView>

#include <array>

namespace Formatting {

namespace {

namespace FM = FormattingMethods;

// A conversion with the classes in force, read when its row runs, so that an edited class takes
// effect at the next row.
using Conversion = QString (*)(const QString& text, const CharClasses& classes, QString& error);

// One entry of the kind table: runBuiltInRow compares `key` with the row's kind, ignoring letter
// case, and calls `convert` on the first entry that matches.
struct BuiltIn {
    QLatin1StringView key;
    Conversion convert;
};

// Letters half-width, then standalone runs of up to `limit` letters full-width.
template <int limit> QString alphabetUpTo(const QString& text, const CharClasses& classes, QString& error) {
    // The template argument is the run length passed on, so alphabetUpTo<3> serves "Alphabet:
    // Rep3CharWithFull"; fullWidthChars comes from the classes read for this row.
    return FM::Alphabet_RepAllWithPropPlus(text, limit, classes.fullWidthChars, error);
}

// A conversion that needs no class and cannot fail.
template <QString (*convert)(const QString&)>
QString plain(const QString& text, const CharClasses&, QString&) {
    // Fits a one-argument conversion to the Conversion signature; the classes are ignored and the
    // error string is never written.
    return convert(text);
}

// Fixes the direction at compile time, so one conversion serves two keys: true for the key that
// goes from compatibility ideographs, false for the key that goes back to them.
template <QString (*convert)(const QString&, bool), bool forward>
QString directed(const QString& text, const CharClasses&, QString&) {
    return convert(text, forward);
}

// The 28 must equal the number of entries below, since a shorter list would leave entries with no
// key and no conversion. Each capture-less lambda turns into a plain Conversion pointer.
const std::array<BuiltIn, 28> kBuiltIns = {{
    {QLatin1StringView("BOL: DelWhite"),
     [](const QString& t, const CharClasses& c, QString& e) {
         // Line-start whitespace uses whitespacesA, the class that the "EOL: DelWhite" entry also
         // uses for line ends.
         return FM::BOL_DeleteWhitespaces(t, c.whitespacesA, e);
     }},
    {QLatin1StringView("BOL: RepWhiteWithFullOne"),
     [](const QString& t, const CharClasses& c, QString& e) {
         return FM::BOL_RepWhiteWithFullOne(t, c.whitespacesA, e);
     }},
    {QLatin1StringView("EOL: DelWhite"), [](const QString& t, const CharClasses& c,
                                            QString& e) { return FM::EOL_DelWhite(t, c.whitespacesA, e); }},
    {QLatin1StringView("Katakana: RepAllWithFull"), plain<FM::Katakana_RepAllWithFull>},
    // Listed, but no conversion stands behind it: the text passes unchanged.
    {QLatin1StringView("Katakana: RepAllWithProp"),
     [](const QString& t, const CharClasses&, QString&) { return t; }},
    {QLatin1StringView("Bracket: RepAllWithFull"), plain<FM::Bracket_RepAllWithFull>},
    {QLatin1StringView("Bracket: RepAllWithProp"), plain<FM::Bracket_RepAllWithProp>},
    {QLatin1StringView("Bracket: DelWhiteFrontAndBack"),
     [](const QString& t, const CharClasses& c, QString& e) {
         // Bracket spacing takes whitespacesB together with both bracket classes, so edits to any
         // of the three take effect at the next row.
         return FM::Bracket_DelWhiteFrontAndBack(t, c.whitespacesB, c.fullWidthLeftBrackets,
                                                 c.fullWidthRightBrackets, e);
     }},
    {QLatin1StringView("Alphabet: RepAllWithProp"), plain<FM::Alphabet_RepAllWithProp>},
    {QLatin1StringView("Alphabet: RepAllWithFull"), plain<FM::Alphabet_RepAllWithFull>},
    {QLatin1StringView("Alphabet: Rep1CharWithFull"), alphabetUpTo<1>},
    {QLatin1StringView("Alphabet: Rep2CharWithFull"), alphabetUpTo<2>},
    {QLatin1StringView("Alphabet: Rep3CharWithFull"), alphabetUpTo<3>},
    {QLatin1StringView("Alphabet: Rep4CharWithFull"), alphabetUpTo<4>},
    {QLatin1StringView("Alphabet: Rep5CharWithFull"), alphabetUpTo<5>},
    {QLatin1StringView("Alphabet: Rep6CharWithFull"), alphabetUpTo<6>},
    {QLatin1StringView("Digit: RepAllWithProp"), plain<FM::Digit_RepAllWithProp>},
    {QLatin1StringView("Digit: RepAllWithFull"), plain<FM::Digit_RepAllWithFull>},
    {QLatin1StringView("Digit: RepOnlyOneWithFull"),
     [](const QString& t, const CharClasses& c, QString& e) {
         // The full-width class is passed in, so what counts as full width around a lone digit
         // follows the user's edited class.
         return FM::Digit_RepOnlyOneWithFull(t, c.fullWidthChars, e);
     }},
    {QLatin1StringView("Digit: RepOnlyTwoWithProp"),
     [](const QString& t, const CharClasses& c, QString& e) {
         return FM::Digit_RepOnlyTwoWithProp(t, c.fullWidthChars, e);
     }},
    {QLatin1StringView("MergeDuplicateRows"), plain<FM::MergeDuplicateRows>},
    {QLatin1StringView("BetweenFullAndProp: DelSpace"),
     [](const QString& t, const CharClasses& c, QString& e) {
         // Spaces are removed only where the full-width class, as now in force, tells the two
         // sides apart.
         return FM::Waoukan_DelSpace(t, c.fullWidthChars, e);
     }},
    {QLatin1StringView("ResolveCJKRadicalAndKangxiRadical"), plain<FM::CJK_RadicalToIdeograph>},
    {QLatin1StringView("CJKCompatibilityIdeographToSVSIdeograph"), directed<FM::CJK_SVS, true>},
    {QLatin1StringView("SVSIdeographToCJKCompatibilityIdeograph"), directed<FM::CJK_SVS, false>},
    {QLatin1StringView("CJKCompatibilityIdeographToAdobeIVS"), directed<FM::CJK_IVS, true>},
    {QLatin1StringView("AdobeIVSToCJKCompatibilityIdeograph"), directed<FM::CJK_IVS, false>},
    {QLatin1StringView("ResolveVerticalPunctuation"), plain<FM::PunctuationVerticalToNormal>},
}};

} // namespace

// `text` is taken by value, so that the unmatched path can hand it straight back.
QString runBuiltInRow(const RowClass& row, QString text, QString& regexError) {
    // A linear scan over the 28 keys. currentCharClasses() is read anew on each matching call, so
    // a class edited between two rows applies from the second row on.
    for (const BuiltIn& builtIn : kBuiltIns)
        if (row.kind.compare(builtIn.key, Qt::CaseInsensitive) == 0)
            return builtIn.convert(text, currentCharClasses(), regexError);
    // An unknown kind falls through here: the text comes back unchanged and `regexError` is left
    // as it was.
    return text;
}

} // namespace Formatting
