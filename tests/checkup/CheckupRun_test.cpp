// The checkup run over real texts: hit positions in UTF-16 units, caseless and multiline matching,
// empty matches, the shipped items, items that are off or fail, the engine's limits, many hits,
// and the composite pass.
#include "PaintCounter.h"
#include "TestSupport.h"
#include "checkup/CheckupRun.h"
#include "shared/ResourcesFolder.h"
#include "text/LongWork.h"

#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace Checkup;

namespace {

// Unit by unit: Qt's converter from UTF-16 would drop a leading U+FEFF as a byte-order mark.
QString u(const char16_t* text) {
    return QStringView(text).toString();
}

struct Hit {
    qint64 start;
    qint64 length;
    const char* codePoint;
};

HitList run(const QString& text, const QString& pattern, QString* error = nullptr) {
    QString message;
    HitList hits = RegExMBS_Checkup(PcreSubject(text), pattern, QStringLiteral("Item"), message);
    if (error)
        *error = message;
    else
        EXPECT_TRUE(message.isEmpty()) << qPrintable(message);
    return hits;
}

CheckupClass item(const char* name, const QString& regex, const char* use = "1") {
    return {QStringLiteral("0"), QLatin1String(use), QString::fromUtf8(name), regex};
}

struct AllowanceScope {
    explicit AllowanceScope(const PcreAllowance& allowance) { PcreBudget::setAllowance(allowance); }
    ~AllowanceScope() { PcreBudget::setAllowance(PcreAllowance{}); }
};

} // namespace

TEST(CheckupRun, HitsAreUtf16PositionsWithTheFirstCodePointAndTheMatchedText) {
    struct Case {
        QString text;
        QString pattern;
        std::vector<Hit> hits;
        QStringList texts;
    };
    const Case cases[] = {
        // A character beyond the BMP before a hit counts two; one as the hit is two units long.
        {u(u"\U0002000Ba"), "a", {{2, 1, "0061"}}, {"a"}},
        {u(u"\U0002000Ba"), "\\x{2000B}", {{0, 2, "2000B"}}, {u(u"\U0002000B")}},
        {u(u"x\U0010FFFD"), "\\x{10FFFD}", {{1, 2, "10FFFD"}}, {u(u"\U0010FFFD")}},
        // A hit of two characters: the code point is the first one's.
        {u(u"e\u0301"), "e\\x{301}", {{0, 2, "0065"}}, {u(u"e\u0301")}},
        // Always caseless.
        {"ABC abc", "b", {{1, 1, "0042"}, {5, 1, "0062"}}, {"B", "b"}},
        // Empty matches: one code point further on each time, the end included once.
        {"ab", "x*", {{0, 0, ""}, {1, 0, ""}, {2, 0, ""}}, {"", "", ""}},
        {u(u"\U0001F600x"), "y*", {{0, 0, ""}, {2, 0, ""}, {3, 0, ""}}, {"", "", ""}},
        {"aab", "a*", {{0, 2, "0061"}, {2, 0, ""}, {3, 0, ""}}, {"aa", "", ""}},
        // Multiline, with CR, LF and CR LF as line ends.
        {"a\r\nb\rc\nd",
         "^.",
         {{0, 1, "0061"}, {3, 1, "0062"}, {5, 1, "0063"}, {7, 1, "0064"}},
         {"a", "b", "c", "d"}},
        {"a\r\nb", "\\w$", {{0, 1, "0061"}, {3, 1, "0062"}}, {"a", "b"}},
        // Each search begins where the previous hit ended, and sees the text before it.
        {"aaaa", "aa", {{0, 2, "0061"}, {2, 2, "0061"}}, {"aa", "aa"}},
        {"ab ab", "(?<=a)b", {{1, 1, "0062"}, {4, 1, "0062"}}, {"b", "b"}},
        // No text or no pattern: no hits.
        {"", "a", {}, {}},
        {"a", "", {}, {}},
    };
    for (const Case& c : cases) {
        const HitList hits = run(c.text, c.pattern);
        const QString where = c.pattern + QStringLiteral(" in ") + c.text.toUtf8().toPercentEncoding();
        ASSERT_EQ(hits.size(), qsizetype(c.hits.size())) << qPrintable(where);
        for (qsizetype i = 0; i < hits.size(); ++i) {
            const MatchClass hit = hits.at(i);
            EXPECT_EQ(hit.StartUTF16, c.hits[size_t(i)].start) << qPrintable(where);
            EXPECT_EQ(hit.LenUTF16, c.hits[size_t(i)].length) << qPrintable(where);
            EXPECT_EQ(hit.CodePoint, QLatin1String(c.hits[size_t(i)].codePoint)) << qPrintable(where);
            EXPECT_EQ(hit.MatchText, c.texts.at(i)) << qPrintable(where);
            EXPECT_EQ(hit.CheckupName, QStringLiteral("Item"));
            EXPECT_EQ(hit.CodePoint.isEmpty() ? -1 : hit.CodePoint.toInt(nullptr, 16),
                      hits.codePointValue(i));
        }
    }
}

TEST(CheckupRun, ShippedItemsEachFindTheirCharacterAndSpareTheByteOrderMarkAtTheStart) {
    QFile::remove(getCheckupFile());
    Bundle::setResourcesFolder(QStringLiteral(TOVAREL_TEST_RESOURCES));
    ASSERT_FALSE(ReadCheckupXML(tovtest::installedAlerts()));
    const QList<CheckupClass> shipped = ALL;
    ALL.clear();
    ASSERT_EQ(shipped.size(), 8);

    // One character of each item, with tab and line ends (never controls here) between them.
    const QString text =
        u(u"\uFEFFa\u2E80\tb\u0301\r\n\u0001c\U0001F3FB\n\uE000\rd\U0001F1E6e\u200B\uFEFFf\uF900");
    struct Expected {
        const char* name;
        std::vector<qint64> starts;
        const char* codePoint;
    };
    const Expected expected[] = {
        {"CJKCompatibilityIdeograph", {22}, "F900"}, {"CJKRadicalAndKangxiRadical", {2}, "2E80"},
        {"CombiningCharacters", {5}, "0301"},        {"ControlCharacters", {8}, "0001"},
        {"EmojiModifiers", {10}, "1F3FB"},           {"PUA", {13}, "E000"},
        {"RegionalIndicatorSymbol", {16}, "1F1E6"},  {"ZeroWidthCharacters", {19, 20}, nullptr},
    };
    const QList<ItemResult> results = CheckupStart(text, shipped);
    ASSERT_EQ(results.size(), shipped.size());
    for (qsizetype i = 0; i < shipped.size(); ++i) {
        const QString name = shipped.at(i).Name;
        const auto* e = std::find_if(std::begin(expected), std::end(expected),
                                     [&](const Expected& x) { return name == QLatin1String(x.name); });
        ASSERT_NE(e, std::end(expected)) << qPrintable(name);
        EXPECT_TRUE(results.at(i).error.isEmpty()) << qPrintable(results.at(i).error);
        ASSERT_TRUE(results.at(i).hits.has_value()) << qPrintable(name);
        const HitList& hits = *results.at(i).hits;
        EXPECT_EQ(hits.name(), name);
        std::vector<qint64> starts;
        for (qsizetype h = 0; h < hits.size(); ++h) {
            starts.push_back(hits.startUTF16(h));
            EXPECT_GT(hits.lenUTF16(h), 0);
            if (e->codePoint) {
                EXPECT_EQ(hits.codePoint(h), QLatin1String(e->codePoint)) << qPrintable(name);
            }
        }
        EXPECT_EQ(starts, e->starts) << qPrintable(name);
    }
    const HitList& zeroWidth = *results.at(7).hits;
    ASSERT_EQ(zeroWidth.name(), QStringLiteral("ZeroWidthCharacters"));
    EXPECT_EQ(zeroWidth.codePoint(0), QStringLiteral("200B"));
    EXPECT_EQ(zeroWidth.codePoint(1), QStringLiteral("FEFF"));
}

// Whatever an item's pattern, the byte-order mark first in the text is no hit; every other U+FEFF
// is, and look-behind still sees the mark.
TEST(CheckupRun, NoItemTakesTheByteOrderMarkFirstInTheText) {
    const QString text = u(u"\uFEFFa\u200B\uFEFF");
    const HitList marks = run(text, QStringLiteral("[\\x{200B}\\x{FEFF}]"));
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks.startUTF16(0), 2);
    EXPECT_EQ(marks.startUTF16(1), 3);
    EXPECT_EQ(run(u(u"\uFEFF"), QStringLiteral("\\x{FEFF}")).size(), 0);
    const HitList after = run(text, QStringLiteral("(?<=\\x{FEFF})a"));
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.startUTF16(0), 1);
    // Without a mark first, a U+FEFF at the start is a hit like any other.
    EXPECT_EQ(run(u(u"a\uFEFF"), QStringLiteral("\\x{FEFF}")).size(), 1);
}

TEST(CheckupRun, ItemsThatAreOffDoNotRunAndAFailingItemReportsAndTheRunGoesOn) {
    const QList<CheckupClass> items = {
        item("Off", "a", "0"), item("Blank", "a", ""), item("None", "z"),         item("Broken", "("),
        item("First", "a"),    item("Again", "[A]"),   item("Empty pattern", ""),
    };
    const QList<ItemResult> results = CheckupStart(QStringLiteral("xax"), items);
    ASSERT_EQ(results.size(), items.size());
    EXPECT_FALSE(results.at(0).hits.has_value());
    EXPECT_FALSE(results.at(1).hits.has_value());
    ASSERT_TRUE(results.at(2).hits.has_value());
    EXPECT_EQ(results.at(2).hits->size(), 0);
    ASSERT_TRUE(results.at(3).hits.has_value());
    EXPECT_EQ(results.at(3).hits->size(), 0);
    EXPECT_TRUE(results.at(3).error.startsWith(QStringLiteral("RegEx Error: \n")));
    EXPECT_GT(results.at(3).error.size(), 15);
    // Two items that find the same character each keep a hit with their own name.
    ASSERT_EQ(results.at(4).hits->size(), 1);
    ASSERT_EQ(results.at(5).hits->size(), 1);
    EXPECT_EQ(results.at(4).hits->at(0).CheckupName, QStringLiteral("First"));
    EXPECT_EQ(results.at(5).hits->at(0).CheckupName, QStringLiteral("Again"));
    EXPECT_EQ(results.at(5).hits->at(0).StartUTF16, 1);
    ASSERT_TRUE(results.at(6).hits.has_value());
    EXPECT_EQ(results.at(6).hits->size(), 0);
    for (qsizetype i : {0, 1, 2, 4, 5, 6})
        EXPECT_TRUE(results.at(i).error.isEmpty()) << i;
}

TEST(CheckupRun, ReachingTheEnginesLimitsOrTheTimeBudgetGivesNoHitsAndTheMessage) {
    // Exponential backtracking at every start position: the engine's match limit ends it.
    QString error;
    const QString text = QString(30, QLatin1Char('a')) + QLatin1Char('!');
    const HitList limited = run(text, QStringLiteral("(a+)+$"), &error);
    EXPECT_EQ(limited.size(), 0);
    EXPECT_EQ(error, QStringLiteral("The search took too long."));

    // A search over a long text that the budget cuts short keeps none of the hits found so far.
    const AllowanceScope spent({std::chrono::milliseconds(0), 1024});
    error.clear();
    const QString longText = QLatin1Char('d') + QString(40'000, QLatin1Char('a'));
    const HitList cut = run(longText, QStringLiteral("(a|b)*(c|d)"), &error);
    EXPECT_EQ(cut.size(), 0);
    EXPECT_EQ(error, QStringLiteral("The search took too long."));
}

// Each item's budget grows with the text it scans: with no base time at all, the shipped items
// scan megabytes of ASCII to the end and find what is there, where a budget of the base time alone
// stops the same scan; a runaway over a short text still ends.
TEST(CheckupRun, TheShippedItemsScanALongTextPastTheBaseTime) {
    QFile::remove(getCheckupFile());
    Bundle::setResourcesFolder(QStringLiteral(TOVAREL_TEST_RESOURCES));
    ASSERT_FALSE(ReadCheckupXML(tovtest::installedAlerts()));
    const QList<CheckupClass> shipped = ALL;
    ALL.clear();
    ASSERT_EQ(shipped.size(), 8);
    const AllowanceScope noBase({std::chrono::milliseconds(0), 1024, std::chrono::minutes(10)});
    const QString body = QStringLiteral("abcdefghijklmnopqrstuvwxyz 0123456789\n").repeated(110'000);
    // One character of each item at the very end.
    const QString text = body + u(u"\u2E80b\u0301\u0001\U0001F3FB\uE000\U0001F1E6\u200B\uF900");
    {
        // The premise: the base time alone does not cover one item's scan.
        PcreRegex re(shipped.at(0).RegEx, PcreOptions{true, true});
        const PcreSubject subject(text);
        PcreBudget baseOnly;
        EXPECT_EQ(re.exec(subject, 0, baseOnly), PcreRegex::Result::LimitReached);
    }
    const QList<ItemResult> results = CheckupStart(text, shipped);
    ASSERT_EQ(results.size(), shipped.size());
    for (qsizetype i = 0; i < shipped.size(); ++i) {
        SCOPED_TRACE(qPrintable(shipped.at(i).Name));
        EXPECT_TRUE(results.at(i).error.isEmpty()) << qPrintable(results.at(i).error);
        ASSERT_TRUE(results.at(i).hits.has_value());
        ASSERT_EQ(results.at(i).hits->size(), 1);
        EXPECT_GE(results.at(i).hits->startUTF16(0), body.size());
    }

    QString error;
    const HitList runaway =
        run(QLatin1Char('d') + QString(40'000, QLatin1Char('a')), QStringLiteral("(a|b)*(c|d)"), &error);
    EXPECT_EQ(runaway.size(), 0);
    EXPECT_EQ(error, QStringLiteral("The search took too long."));
}

// The flag a cancelled scan raises stops an item's search at its next run of the engine, even its
// first, on whichever thread it runs.
TEST(CheckupRun, ARaisedStopFlagEndsTheSearchWithNoHits) {
    const QString text = QStringLiteral("a-b-c-d");
    for (const bool raised : {false, true}) {
        SCOPED_TRACE(raised);
        const std::atomic<bool> stop{raised};
        QString error;
        const HitList hits =
            RegExMBS_Checkup(PcreSubject(text), QStringLiteral("-"), QStringLiteral("Item"), error, &stop);
        EXPECT_EQ(hits.size(), raised ? 0 : 3);
        EXPECT_EQ(error.isEmpty(), !raised);
    }
}

TEST(CheckupRun, AMillionHitsAreKeptCompactlyInTextOrder) {
    const AllowanceScope patient(tovtest::kPatientSearch);
    const qsizetype count = 1'000'000;
    QString text;
    text.reserve(count * 3);
    for (qsizetype i = 0; i < count; ++i)
        text += i % 2 ? u(u"\U000F0000") : u(u"\uE000");
    const QList<ItemResult> results = CheckupStart(text, {item("PUA", "[\\x{E000}\\x{F0000}]")});
    ASSERT_TRUE(results.at(0).hits.has_value());
    const HitList& hits = *results.at(0).hits;
    ASSERT_EQ(hits.size(), count);
    EXPECT_EQ(hits.at(count - 1), (MatchClass{3 * (count / 2) - 2, 2, "F0000", u(u"\U000F0000"), "PUA"}));
    EXPECT_EQ(hits.at(2), (MatchClass{3, 1, "E000", u(u"\uE000"), "PUA"}));
    EXPECT_EQ(hits.codePointValue(1), 0xF0000);
}

TEST(CheckupRun, CompositePassGivesTheComposedTextOrNothing) {
    EXPECT_EQ(ConpositeALL(u(u"e\u0301x")), std::optional<QString>(u(u"\u00E9x")));
    // Compatibility ideographs stay; a text already composed, and an empty one, are left alone.
    EXPECT_EQ(ConpositeALL(u(u"\uF900e\u0301")), std::optional<QString>(u(u"\uF900\u00E9")));
    EXPECT_EQ(ConpositeALL(u(u"\uF900")), std::nullopt);
    EXPECT_EQ(ConpositeALL(u(u"\u00E9")), std::nullopt);
    EXPECT_EQ(ConpositeALL(QString()), std::nullopt);
}

// A long text that composing leaves as long as it was is compared with what it was on the way, and
// inside long work that compare gives the work's own window chances to paint: once when composing
// gives the text back as it was, once when only its end was reordered.
TEST(CheckupRun, TheCompositePassComparesALongTextWithChancesToPaint) {
    const QString body = u(u"x\u0301") + QStringLiteral("日本語の text ").repeated(400000);
    struct Case {
        QString text;
        std::optional<QString> composed;
    };
    const Case cases[] = {
        {body, std::nullopt},
        {body + u(u"x\u0300\u0316"), body + u(u"x\u0316\u0300")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.composed ? "reordered at the end" : "as it was");
        std::optional<QString> composed;
        tovtest::PaintCounter counter;
        LongWork::run(counter, QStringLiteral("Checkup"), true, [&] { composed = ConpositeALL(c.text); });
        EXPECT_EQ(composed, c.composed);
        EXPECT_GE(counter.paints, 10);
    }
}
