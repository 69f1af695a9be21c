// The colour text form: written as "&h00RRGGBB", read back from that and two shorter forms.
#include "text/forNSColor.h"

#include <gtest/gtest.h>

// The top byte is always written as "00", and each component is zero-padded to two digits, so (1,
// 2, 3) becomes "010203".
TEST(forNSColor, WritesAmpersandHWithPaddedUppercaseHex) {
    EXPECT_EQ(forNSColor::ColorToString(Color(0x000000)), QStringLiteral("&h00000000"));
    EXPECT_EQ(forNSColor::ColorToString(Color(0xFFFFFF)), QStringLiteral("&h00FFFFFF"));
    EXPECT_EQ(forNSColor::ColorToString(Color(0x3366CC)), QStringLiteral("&h003366CC"));
    EXPECT_EQ(forNSColor::ColorToString(Color::fromRgb(1, 2, 3)), QStringLiteral("&h00010203"));
}

TEST(forNSColor, ReadsEveryAcceptedForm) {
    struct Case {
        const char* text;
        quint32 value;
    };
    // The accepted forms are "&h" or "&H" with eight or six hex digits, and "#" with six. Digits
    // may be in either case, and surrounding spaces are ignored.
    const Case cases[] = {
        {"&h003366CC", 0x3366CC}, {"&h3366CC", 0x3366CC}, {"#3366CC", 0x3366CC}, {"#3366cc", 0x3366CC},
        {"&H00FFFFFF", 0xFFFFFF}, {" &h00000000 ", 0x000000}, {"&h00010203", 0x010203},
    };
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(forNSColor::StringToColor(QString::fromLatin1(c.text), &ok), Color(c.value)) << c.text;
        EXPECT_TRUE(ok) << c.text;
    }
}

TEST(forNSColor, RejectsTextThatIsNoColour) {
    // Rejected cases include text with no prefix, five or seven digits, a nonzero top byte,
    // non-hex digits, an embedded "0x" and a sign.
    for (const char* text : {"", "black", "&h", "&h12345", "#12345", "#1234567", "&hFF3366CC", "&h00GG0000",
                             "3366CC", "&h0x3366CC", "#+12345"}) {
        // The flag starts true so that the test sees StringToColor clear it. Each failure also
        // returns Color().
        bool ok = true;
        EXPECT_EQ(forNSColor::StringToColor(QString::fromLatin1(text), &ok), Color()) << text;
        EXPECT_FALSE(ok) << text;
    }
}

TEST(forNSColor, RoundTripsEveryComponentValue) {
    for (int v = 0; v < 256; ++v) {
        // The three components vary independently: v = 40 gives 40, 215 and 24 (280 & 255).
        const Color c = Color::fromRgb(v, 255 - v, (v * 7) & 255);
        bool ok = false;
        EXPECT_EQ(forNSColor::StringToColor(forNSColor::ColorToString(c), &ok), c);
        EXPECT_TRUE(ok);
    }
}
