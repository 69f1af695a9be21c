// The code-point panel's reading of code points: the token test, the token a selection stands for,
// the copy notations and the input field's preview.
#include "checkup/CodepointInput.h"

#include <gtest/gtest.h>

using namespace CodepointInput;

// The cases fix the token rule: exactly four or five hex digits in upper case, with no prefix and
// no blanks. Surrogates such as D800 still count as tokens, while three digits or six digits such
// as 10FFFD do not.
TEST(CodepointInput, TokensAreFourOrFiveUppercaseHexDigits) {
    const struct {
        const char* text;
        bool token;
    } cases[] = {
        {"3042", true}, {"1F600", true},   {"FFFF", true},   {"0000", true},    {"D800", true},
        {"304", false}, {"10FFFD", false}, {"ff5e", false},  {"U+3042", false}, {"0X3042", false},
        {"", false},    {"30 42", false},  {" 3042", false}, {"GHIJ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isCodepointToken(QString::fromLatin1(c.text)), c.token) << c.text;
}

TEST(CodepointInput, OnlyAWholePieceThatIsATokenIsSelected) {
    // The pieces start at offsets 0, 5, 10 and 16. 10FFFD is a whole piece, but with six digits it
    // is not a token.
    const QString points = QStringLiteral("0061 3042 1F600 10FFFD");
    const struct {
        const char* selected;
        const char* token;
    } cases[] = {
        {"3042", "3042"}, {"1F600", "1F600"}, {"304", ""},   {"3042 1F600", ""},
        {"10FFFD", ""},   {"", ""},           {"0061 ", ""},
    };
    // A selection gives a token only when it is exactly one whole blank-separated piece. Part of a
    // piece, two pieces or a piece with its trailing blank all give an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(selectedToken(points, QString::fromLatin1(c.selected)), QString::fromLatin1(c.token))
            << c.selected;
    // An empty points string gives nothing, even for a selection that would be a token.
    EXPECT_EQ(selectedToken(QString(), QStringLiteral("3042")), QString());
}

TEST(CodepointInput, CopyTextsAndTheDecimalValue) {
    // The notations come in this order: bare hex, then U+ prefixed, then \x{...}.
    EXPECT_EQ(copyTexts(QStringLiteral("3042")), (QStringList{"3042", "U+3042", "\\x{3042}"}));
    // The token is read as hexadecimal: 0x3042 = 3*4096 + 4*16 + 2 = 12354.
    EXPECT_EQ(decimalOf(QStringLiteral("3042")), QStringLiteral("12354"));
    EXPECT_EQ(decimalOf(QStringLiteral("1F600")), QStringLiteral("128512"));
}

TEST(CodepointInput, PreviewOfTheInputField) {
    const struct {
        const char16_t* field;
        const char16_t* characters;
        // A 0000 or 00000 token refuses the whole field, so characters collected from tokens
        // before it are dropped.
        bool refused;
    } cases[] = {
        {u"", u"", false},
        {u"3042 3044", u"あい", false},
        {u"3042  ff5e", u"あ～", false}, // a doubled blank and lower case
        {u"3042 0000", u"", true},       // refused: nothing collected before stays
        {u"00000 3042", u"", true},
        {u"000000", u"", false}, // six digits: no token, passed over
        {u"U+3042", u"", false},
        {u"0x3042 3044", u"い", false},
        {u"1f600", u"\U0001F600", false},
        {u"D800 DFFF 3042", u"あ", false}, // surrogate code points give nothing
        {u"3042 0000 3044", u"", true},
    };
    for (const auto& c : cases) {
        // The preview reads tokens in either case. Non-tokens such as 0x3042 or 000000 and
        // surrogate code points add nothing and do not refuse the field.
        const Preview p = preview(QString::fromUtf16(c.field));
        EXPECT_EQ(p.characters, QString::fromUtf16(c.characters))
            << QString::fromUtf16(c.field).toStdString();
        EXPECT_EQ(p.refused, c.refused) << QString::fromUtf16(c.field).toStdString();
    }
}
