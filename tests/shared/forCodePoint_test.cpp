// Code-point conversions: the edge cases, six-digit and refused input, and the full round trip.
#include "shared/forCodePoint.h"

#include <gtest/gtest.h>

namespace {
// Built by hand: QString::fromUcs4 drops a leading U+FEFF as a byte order mark.
QString ofCodePoint(char32_t code) {
    // Code points up to U+FFFF fit in one UTF-16 unit; above that they become a surrogate pair,
    // e.g. U+10000 gives D800 followed by DC00, so the string has size 2.
    if (!QChar::requiresSurrogates(code)) return QString(QChar(char16_t(code)));
    const QChar pair[2] = {QChar(QChar::highSurrogate(code)), QChar(QChar::lowSurrogate(code))};
    return QString(pair, 2);
}
} // namespace

// Only the first code point of the text is reported, in upper-case hex padded to at least four
// digits. Combining marks and later characters are ignored, an empty text gives an empty result,
// and a lone surrogate unit is reported as its own value.
TEST(forCodePoint, CharacterToCodepoint) {
    const QChar loneHigh(char16_t(0xD83D)), loneLow(char16_t(0xDC00));
    const struct {
        QString text;
        const char* expected;
    } cases[] = {
        {QString(), ""},
        {QStringLiteral("A"), "0041"},
        {QStringLiteral("Text"), "0054"},
        {QString(QChar(u'\0')), "0000"},
        {QStringLiteral("\u3000"), "3000"},
        {QString(QChar(char16_t(0xFFFF))), "FFFF"},
        {ofCodePoint(0x10000), "10000"},
        {ofCodePoint(0x2F800) + QStringLiteral("x"), "2F800"},
        {ofCodePoint(0xFFFFF), "FFFFF"},
        {ofCodePoint(0x100000), "100000"},
        {ofCodePoint(0x10FFFD), "10FFFD"},
        {QStringLiteral("A\u0301"), "0041"},
        {QStringLiteral("\u00e9t\u00e9"), "00E9"},
        {QString(loneHigh), "D83D"},
        {QString(loneHigh) + QStringLiteral("A"), "D83D"},
        {QString(loneLow) + QStringLiteral("A"), "DC00"},
    };
    // The expected hex is streamed on failure, so the failing case can be told apart from the
    // others.
    for (const auto& c : cases)
        EXPECT_EQ(forCodePoint::CharacterToCodepoint(c.text), QString::fromLatin1(c.expected)) << c.expected;
}

// Input is bare hex in either case, one to five digits, with leading zeros allowed ("00041").
// Surrogate values, six digits (even "10FFFD"), an empty text, a "U+" prefix, blanks, signs and
// non-hex letters all give an empty result.
TEST(forCodePoint, CodepointToCharacter) {
    const struct {
        const char* hex;
        QString expected;
    } cases[] = {
        {"0041", QStringLiteral("A")},
        {"41", QStringLiteral("A")},
        {"00041", QStringLiteral("A")},
        {"3000", QStringLiteral("\u3000")},
        {"2F800", ofCodePoint(0x2F800)},
        {"FFFFF", ofCodePoint(0xFFFFF)},
        {"0000", QString(QChar(u'\0'))},
        {"0", QString(QChar(u'\0'))},
        {"ff", QString(QChar(char16_t(0xFF)))},
        {"2f800", ofCodePoint(0x2F800)},
        {"000041", QString()},
        {"10FFFD", QString()},
        {"", QString()},
        {"D800", QString()},
        {"DFFF", QString()},
        {"dbff", QString()},
        {"U+41", QString()},
        {"4 1", QString()},
        {"G1", QString()},
        {"-41", QString()},
    };
    for (const auto& c : cases) {
        const QString got = forCodePoint::CodepointToCharacter(QString::fromLatin1(c.hex));
        EXPECT_EQ(got, c.expected) << c.hex;
        // A separate size check makes a length mismatch, such as NUL against empty or one unit
        // against a surrogate pair, show as its own failure.
        EXPECT_EQ(got.size(), c.expected.size()) << c.hex;
    }
    // Full-width digits are not hex digits.
    EXPECT_TRUE(forCodePoint::CodepointToCharacter(QStringLiteral("\uFF14\uFF11")).isEmpty());
}

// The characters come out as valid UTF-8: three bytes for U+3000, four for the supplementary ones,
// and one zero byte for U+0000.
TEST(forCodePoint, Utf8OfConvertedCharacters) {
    EXPECT_EQ(forCodePoint::CodepointToCharacter(QStringLiteral("3000")).toUtf8(),
              QByteArray("\xE3\x80\x80"));
    EXPECT_EQ(forCodePoint::CodepointToCharacter(QStringLiteral("2F800")).toUtf8(),
              QByteArray("\xF0\xAF\xA0\x80"));
    EXPECT_EQ(forCodePoint::CodepointToCharacter(QStringLiteral("FFFFF")).toUtf8(),
              QByteArray("\xF3\xBF\xBF\xBF"));
    EXPECT_EQ(forCodePoint::CodepointToCharacter(QStringLiteral("0000")).toUtf8(), QByteArray("\0", 1));
}

// Every scalar value up to U+FFFFF is checked, five digits being the longest input accepted.
// Surrogates are skipped because they are not characters on their own.
TEST(forCodePoint, RoundTripOfEveryCharacterUpToFFFFF) {
    int failures = 0;
    // The loop stops after five failures so that one systematic fault does not print a million
    // messages.
    for (char32_t code = 0; code <= 0xFFFFF && failures < 5; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) continue;
        const QString character = ofCodePoint(code);
        const QString hex = forCodePoint::CharacterToCodepoint(character);
        const QString back = forCodePoint::CodepointToCharacter(hex);
        // The hex must round-trip and be upper case, with four digits in the BMP and five above
        // it. For example, U+41 gives "0041" and U+10000 gives "10000".
        if (back != character || hex.size() != (code > 0xFFFF ? 5 : 4) || hex != hex.toUpper()) {
            ADD_FAILURE() << "U+" << std::hex << uint(code) << " gave " << qPrintable(hex);
            ++failures;
        }
    }
}
