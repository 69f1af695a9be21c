// The character class sheet's cleaning and checks.
#include "formatsheets/CharClassRules.h"

#include "formatting/CharClassSet.h"
#include "shared/Localized.h"
#include "text/PcreRegex.h"

namespace CharClassRules {

namespace {

using Formatting::CharClasses;

// One member pointer per class in the sheet's order, so that toArray, fromArray and builtInValue
// all map index i to the same class; the table must keep exactly kClassCount entries.
constexpr QString CharClasses::*kMembers[kClassCount] = {
    &CharClasses::whitespacesA, &CharClasses::whitespacesB, &CharClasses::fullWidthLeftBrackets,
    &CharClasses::fullWidthRightBrackets, &CharClasses::fullWidthChars};

// The engine's compile message, or the empty text when the pattern compiles with the options the
// conversions use.
QString compileError(const QString& pattern) {
    const PcreRegex re(pattern, PcreOptions{}, false);
    return re.isValid() ? QString() : re.errorMessage();
}

} // namespace

std::array<QString, kClassCount> toArray(const CharClasses& classes) {
    std::array<QString, kClassCount> values;
    for (int i = 0; i < kClassCount; ++i)
        values[size_t(i)] = classes.*kMembers[i];
    return values;
}

CharClasses fromArray(const std::array<QString, kClassCount>& values) {
    CharClasses classes;
    for (int i = 0; i < kClassCount; ++i)
        classes.*kMembers[i] = values[size_t(i)];
    return classes;
}

QString builtInValue(int index) {
    // An out-of-range index gives the empty text rather than reading past kMembers.
    if (index < 0 || index >= kClassCount) return {};
    return Formatting::builtInCharClasses().*kMembers[index];
}

QString storedValue(int index, const QString& fieldText) {
    QString value = fieldText;
    // Every one of the four line breaks is removed wherever it stands, so a class pasted as
    // "[ab]\n" is stored as "[ab]".
    value.removeIf([](QChar c) { return c == u'\r' || c == u'\n' || c == u'\u2028' || c == u'\u2029'; });
    // Emptiness is tested after the removal, so a field holding only line breaks also takes the
    // built-in value.
    return value.isEmpty() ? builtInValue(index) : value;
}

QString refusal(const QString& charClass) {
    QString error = compileError(charClass);
    // A class that compiles alone can still fail inside a look-behind, so both forms are tried;
    // the second is tried only when the first passed, so only one engine message is shown.
    if (error.isEmpty()) error = compileError(QStringLiteral("(?<=") + charClass + QStringLiteral(")"));
    if (!error.isEmpty()) return Localized::kRegExError() + QLatin1Char('\n') + error;
    // The bracket-expression test runs only for a class that compiled both ways.
    if (!Formatting::CharClassSet::isOneBracketExpression(charClass))
        return Localized::kCharClassNotOneBracketExpression();
    return {};
}

} // namespace CharClassRules
