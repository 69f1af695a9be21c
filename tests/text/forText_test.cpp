// One-pass replace-all, with and without letter case, and text widths.
#include "text/NSFont.h"
#include "text/forText.h"

#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

QString u(const char32_t* text) {
    return QString::fromUcs4(text);
}

struct ReplaceCase {
    const char* what;
    QString source, find, replacement;
    QString caseless; // ReplaceFastAll
    QString exact;    // ReplaceFastAllB
};

} // namespace

TEST(forText, ReplaceAllTable) {
    const QString smile = u(U"\U0001F600");
    const ReplaceCase cases[] = {
        {"letter case", u(U"Apple apple APPLE"), u(U"apple"), u(U"pear"), u(U"pear pear pear"),
         u(U"Apple pear APPLE")},
        {"overlapping finds", u(U"aaa"), u(U"aa"), u(U"b"), u(U"ba"), u(U"ba")},
        {"at start and end", u(U",a,"), u(U","), u(U";"), u(U";a;"), u(U";a;")},
        {"whole text", u(U"abc"), u(U"ABC"), u(U"x"), u(U"x"), u(U"abc")},
        {"no occurrence", u(U"abc"), u(U"d"), u(U"x"), u(U"abc"), u(U"abc")},
        {"find longer than source", u(U"ab"), u(U"abc"), u(U"x"), u(U"ab"), u(U"ab")},
        {"empty replacement removes", u(U"a-b-c"), u(U"-"), QString(), u(U"abc"), u(U"abc")},
        {"replacement holds the find", u(U"aXa"), u(U"a"), u(U"aa"), u(U"aaXaa"), u(U"aaXaa")},
        {"replacement never case-adjusted", u(U"ABC"), u(U"b"), u(U"xY"), u(U"AxYC"), u(U"ABC")},
        {"empty source", QString(), u(U"a"), u(U"b"), QString(), QString()},
        {"empty source and find", QString(), QString(), u(U"b"), QString(), QString()},
        {"empty find keeps text", u(U"abc"), QString(), u(U"x"), u(U"abc"), u(U"abc")},
        {"non-ASCII case", u(U"Äpfel äpfel"), u(U"ÄPFEL"), u(U"x"), u(U"x x"), u(U"Äpfel äpfel")},
        {"Japanese", u(U"日本語と日本"), u(U"日本"), u(U"にほん"), u(U"にほん語とにほん"),
         u(U"にほん語とにほん")},
        {"astral find", u(U"a\U0001F600b\U0001F600"), smile, u(U"!"), u(U"a!b!"), u(U"a!b!")},
        {"astral replacement", u(U"a-b"), u(U"-"), smile, u(U"a\U0001F600b"), u(U"a\U0001F600b")},
        {"text around astral", u(U"\U0001F600a\U0001F600"), u(U"a"), u(U"b"), u(U"\U0001F600b\U0001F600"),
         u(U"\U0001F600b\U0001F600")},
        {"no normalization", u(U"e\u0301 \u00E9"), u(U"\u00E9"), u(U"E"), u(U"e\u0301 E"), u(U"e\u0301 E")},
        {"CR LF", u(U"a\r\nb\r\n"), u(U"\r\n"), u(U"\n"), u(U"a\nb\n"), u(U"a\nb\n")},
        // The second half of a pair found alone, ignoring case as exactly (U+10400 has a case).
        {"find opens with a low surrogate", u(U"a\U00010400x\U00010400x"), QString(QChar(0xDC00)) + u(U"x"),
         QString(QChar(0xDC00)) + u(U"Z"), u(U"a\U00010400Z\U00010400Z"), u(U"a\U00010400Z\U00010400Z")},
        {"low surrogate then letter case", u(U"\U00010400X \U00010428x"), QString(QChar(0xDC00)) + u(U"x"),
         u(U"-"), QString(QChar(0xD801)) + u(U"- \U00010428x"), u(U"\U00010400X \U00010428x")},
        {"NUL removed", QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(0), QString(QChar(0)),
         QString(), u(U"ab"), u(U"ab")},
    };
    for (const ReplaceCase& c : cases) {
        EXPECT_EQ(forText::ReplaceFastAll(c.source, c.find, c.replacement), c.caseless) << c.what;
        EXPECT_EQ(forText::ReplaceFastAllB(c.source, c.find, c.replacement), c.exact) << c.what;
    }
}

// A find text of one unit, found exactly, at the edges of the runs of units that are compared at
// once: side by side, far apart, first and last, and half of a pair.
TEST(forText, ReplaceAllOfOneUnitFoundExactly) {
    const QString run(37, QLatin1Char('x'));
    const struct {
        const char* what;
        QString source, find, replacement, exact;
    } cases[] = {
        {"side by side", u(U"--a---"), u(U"-"), u(U"+"), u(U"++a+++")},
        {"far apart", u(U"\u301C") + run + u(U"\u301C") + run + run + u(U"\u301C"), u(U"\u301C"),
         u(U"\uFF5E"), u(U"\uFF5E") + run + u(U"\uFF5E") + run + run + u(U"\uFF5E")},
        {"letter case kept", u(U"aAaA"), u(U"a"), u(U"b"), u(U"bAbA")},
        {"the unit alone", u(U"\u2212"), u(U"\u2212"), u(U"\uFF0D"), u(U"\uFF0D")},
        {"half of a pair", u(U"a\U0001F600b"), QString(QChar(0xD83D)), u(U"x"),
         u(U"ax") + QChar(0xDE00) + u(U"b")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(forText::ReplaceFastAllB(c.source, c.find, c.replacement), c.exact) << c.what;
}

TEST(forText, ReplaceAllHandlesLargeTextsWithManyOccurrences) {
    // 10 MiB of UTF-16 with an occurrence every six units: one pass keeps this quick.
    const qsizetype units = 10 * 1024 * 1024 / 2;
    QString source;
    source.reserve(units);
    while (source.size() + 6 <= units)
        source.append(QStringLiteral("Apple "));
    const qsizetype count = source.size() / 6;

    const QString caseless = forText::ReplaceFastAll(source, QStringLiteral("APPLE"), QStringLiteral("pear"));
    EXPECT_EQ(caseless.size(), count * 5);
    EXPECT_TRUE(caseless.startsWith(QStringLiteral("pear pear ")));
    EXPECT_EQ(caseless.count(QStringLiteral("pear")), count);

    const QString exact = forText::ReplaceFastAllB(source, QStringLiteral(" "), QString());
    EXPECT_EQ(exact.size(), count * 5);
    EXPECT_EQ(forText::ReplaceFastAllB(source, QStringLiteral("APPLE"), QStringLiteral("x")), source);
}

// A long text is searched a stretch at a time: an occurrence is found wherever it lies against
// the stretches' ends (the matcher's, ignoring case, and the one of a find text that opens with
// half a pair), exactly where the search of the whole text in one piece finds it.
TEST(forText, AnOccurrenceIsFoundWhereverItLiesInALongText) {
    const qsizetype units = 3 * 1024 * 1024;
    const QString pair = u(U"\U00010428"); // DESERET SMALL LETTER LONG I, upper case U+10400
    const struct {
        const char* what;
        QString find, placed;
        Qt::CaseSensitivity cs;
    } cases[] = {
        {"exact", u(U"needle"), u(U"needle"), Qt::CaseSensitive},
        {"one unit", u(U"\u301C"), u(U"\u301C"), Qt::CaseSensitive},
        {"ignoring case", u(U"NeEdLe"), u(U"needle"), Qt::CaseInsensitive},
        {"a pair ignoring case", u(U"x\U00010400y"), u(U"X") + pair + u(U"Y"), Qt::CaseInsensitive},
        {"opening with half a pair", QString(pair.at(1)) + u(U"Ab"), pair + u(U"ab"), Qt::CaseInsensitive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const forText::FindMatcher matcher(c.find, c.cs);
        const qsizetype into = c.placed.size() - c.find.size(); // where the find text starts in it
        ASSERT_EQ(matcher.indexIn(c.placed, 0), into);
        QString text(units, QLatin1Char('a'));
        const QString filler(c.placed.size(), QLatin1Char('a'));
        // The places around each power of two from 64 Ki units on: any stretch of such a size ends
        // at one of them.
        for (qsizetype power = 64 * 1024; power < units; power *= 2) {
            for (qsizetype at = power - qsizetype(c.placed.size()); at <= power + 1; ++at) {
                text.replace(at, c.placed.size(), c.placed);
                const qsizetype where = at + into;
                EXPECT_EQ(matcher.indexIn(text, 0), where) << "at " << at;
                EXPECT_EQ(matcher.indexIn(text, where), where) << "at " << at;
                EXPECT_EQ(matcher.indexIn(text, where + 1), -1) << "at " << at;
                text.replace(at, c.placed.size(), filler);
            }
        }
    }
}

// Searched backwards a stretch at a time, an occurrence is found wherever it lies against the
// stretches' ends, exactly where the search of the whole text in one piece finds it: the last that
// ends at or before the limit, surrogate pairs and a find text opening with half a pair included.
TEST(forText, TheLastOccurrenceIsFoundWhereverItLiesInALongText) {
    const qsizetype units = 1024 * 1024;
    const QString pair = u(U"\U00010428"); // DESERET SMALL LETTER LONG I, upper case U+10400
    const struct {
        const char* what;
        QString find, placed;
        Qt::CaseSensitivity cs;
    } cases[] = {
        {"exact", u(U"needle"), u(U"needle"), Qt::CaseSensitive},
        {"one unit", u(U"\u301C"), u(U"\u301C"), Qt::CaseSensitive},
        {"ignoring case", u(U"NeEdLe"), u(U"needle"), Qt::CaseInsensitive},
        {"a pair ignoring case", u(U"x\U00010400y"), u(U"X") + pair + u(U"Y"), Qt::CaseInsensitive},
        {"opening with half a pair", QString(pair.at(1)) + u(U"Ab"), pair + u(U"ab"), Qt::CaseInsensitive},
        {"ending with half a pair", u(U"Ab") + QString(pair.at(0)), u(U"ab") + pair, Qt::CaseInsensitive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const forText::FindMatcher matcher(c.find, c.cs);
        const qsizetype n = c.find.size();
        const qsizetype into = c.placed.size() - n - (c.find.back().isHighSurrogate() ? 1 : 0);
        ASSERT_EQ(matcher.lastIndexIn(c.placed, c.placed.size()), into);
        QString text(units, QLatin1Char('a'));
        const QString filler(c.placed.size(), QLatin1Char('a'));
        // The places around each power of two from 64 Ki units on, counted from the limit (the
        // text's end) as a backward search counts its stretches, and from the start: any stretch
        // of such a size ends at one of them.
        for (qsizetype power = 64 * 1024; power < units; power *= 2) {
            for (const qsizetype cut : {units - power, power}) {
                for (qsizetype at = cut - 2 * qsizetype(c.placed.size()) - 1; at <= cut + 1; ++at) {
                    text.replace(at, c.placed.size(), c.placed);
                    const qsizetype where = at + into;
                    EXPECT_EQ(matcher.lastIndexIn(text, units), where) << "at " << at;
                    EXPECT_EQ(matcher.lastIndexIn(text, where + n), where) << "at " << at;
                    EXPECT_EQ(matcher.lastIndexIn(text, where + n - 1), -1) << "at " << at;
                    text.replace(at, c.placed.size(), filler);
                }
            }
        }
    }
}

TEST(forText, TextWidthMeasuresInTheFontAndItsJapaneseFallback) {
    const QFont japanese = NSFont::getNSFont(QStringLiteral("NotoSansCJKjp-Regular"), 12);
    const double em = QFontInfo(japanese).pixelSize();
    EXPECT_EQ(forText::textWidth(QString(), japanese), 0.0);
    // Ideographs are one em wide.
    EXPECT_NEAR(forText::textWidth(QStringLiteral("日本語"), japanese), 3 * em, 0.5);
    // A Latin font draws kanji from the Japanese fallback, at the same size.
    const QFont latin = NSFont::getNSFont(QStringLiteral("DejaVuSans"), 12);
    EXPECT_NEAR(forText::textWidth(QStringLiteral("日本"), latin), 2 * em, 0.5);
    // Widths follow the size and the length of the text.
    const double small = forText::textWidth(QStringLiteral("abcabc"), latin);
    EXPECT_GT(small, 0.0);
    EXPECT_NEAR(forText::textWidth(QStringLiteral("abcabcabcabc"), latin), 2 * small, 1.0);
    EXPECT_NEAR(
        forText::textWidth(QStringLiteral("abcabc"), NSFont::getNSFont(QStringLiteral("DejaVuSans"), 24)),
        2 * small, 1.5);
}
