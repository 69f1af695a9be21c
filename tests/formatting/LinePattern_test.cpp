// Which PCRE patterns are taken to stay inside a line: only what is known to, and the engine agrees
// that the ones taken never match a line end.
#include "formatting/LinePattern.h"
#include "text/forRegExMBSGeneral.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using Formatting::staysInsideLines;

// Each pattern is built only from constructs known to stay within a line, and each must be taken
// with either value of the second argument.
TEST(LinePattern, KnownConstructsWithoutLineEndsStayInsideLines) {
    const char* taken[] = {
        "ipsum (dolor)", "a.b",         "[a-z]+", "[^\\n\\ra]x",  "\\d{2,}", "\\w+\\S",
        "(a|b)\\1",      "(?:ab)+c",    "x\\ty",  "\\h+z",        "\\.\\*", "[ａ-ｚ]{1,3}",
        "a+?b",          "\\N+;",       "x{2}",   "漢字",
    };
    for (const char* pattern : taken) {
        SCOPED_TRACE(pattern);
        EXPECT_TRUE(staysInsideLines(QString::fromUtf8(pattern), false));
        EXPECT_TRUE(staysInsideLines(QString::fromUtf8(pattern), true));
    }
}

// Refused patterns fall into four groups: anchors, word boundaries and lookarounds, which see past
// the match; inline options and verbs; escapes and classes that can match CR or LF, including
// "[^a]", unlike "[^\\n\\ra]"; and constructs that can match empty, along with malformed patterns.
TEST(LinePattern, AnythingThatMaySeePastItsLineOrMatchEmptyIsRefused) {
    const char* refused[] = {
        "^a",       "a$",       "\\Aa",    "a\\z",     "a\\Z",     "\\Ga",    "\\ba",     "a\\B",
        "(?=a)b",   "(?!a)b",   "(?<=a)b", "(?<!a)b",  "(?s)a.b",  "(?m)a",   "(?i)a",    "(*UTF)a",
        "a\\sb",    "a\\Rb",    "a\\vb",   "a\\Xb",    "a\\Cb",    "\\p{L}",  "\\P{L}",   "a\\Db",
        "a\\Wb",    "a\\Hb",    "a\\nb",   "a\\rb",    "a\\x0ab",  "a\\012",  "a\\0b",    "\\N{U+0A}",
        "[^a]",     "[\\s]",    "[\\n]",   "[\\x{0a}]", "a\\Kb",    "\\Qa\\E", "(a)\\12",  "a*",
        "(?:)",     "a?",       "x|",      "(",        "[a",       "a\\",     "[[:<:]]a", "\\gx",
    };
    for (const char* pattern : refused) {
        SCOPED_TRACE(pattern);
        EXPECT_FALSE(staysInsideLines(QString::fromUtf8(pattern), false));
    }
    // An empty pattern, and a pattern containing a literal LF or CR, are refused too.
    EXPECT_FALSE(staysInsideLines(QString(), false));
    EXPECT_FALSE(staysInsideLines(QStringLiteral("a\nb"), false));
    EXPECT_FALSE(staysInsideLines(QStringLiteral("a\rb"), false));
}

// The engine itself is run to confirm that each taken construct finds no match across CR or LF.
TEST(LinePattern, TheEngineMatchesNoLineEndWithTheTakenConstructs) {
    // What the reading relies on: "." and the taken classes never match CR or LF.
    tovtest::RecordingTextErrors failures;
    for (const char* pattern : {"a.b", "a\\Nb", "a\\Sb", "a\\hb", "a\\wb", "a\\db"}) {
        SCOPED_TRACE(pattern);
        for (const QString& subject : {QStringLiteral("a\nb"), QStringLiteral("a\rb")})
            EXPECT_FALSE(
                forRegExMBSGeneral::RegExMBS_Match(subject, QString::fromUtf8(pattern), false, failures));
    }
    // The error list must stay empty, so that a "no match" result cannot come from a pattern that
    // failed to compile.
    EXPECT_TRUE(failures.messages.isEmpty()) << failures.messages.join(u'\n').toStdString();
}
