// The shipped DefaultCheckup.xml: one enabled built-in item per key, and each pattern run over
// every Unicode scalar value finds the same characters with and without caseless matching, never
// an empty match, and exactly the characters its item names.
#include "TestSupport.h"
#include "checkup/Checkup.h"
#include "shared/ResourcesFolder.h"
#include "shared/XmlDocument.h"
#include "text/PcreRegex.h"

#include <QFile>
#include <gtest/gtest.h>

#include <vector>

using namespace Checkup;

namespace {

QList<CheckupClass> shippedItems() {
    QFile::remove(getCheckupFile());
    Bundle::setResourcesFolder(QStringLiteral(TOVAREL_TEST_RESOURCES));
    EXPECT_FALSE(ReadCheckupXML(tovtest::installedAlerts()));
    const QList<CheckupClass> items = ALL;
    ALL.clear();
    return items;
}

// Every scalar value once, in order (U+0000 first, so that U+FEFF stands nowhere near the start).
// Built unit by unit: Qt's converters from UTF-16 and UCS-4 would drop a U+FEFF as a byte-order mark.
const QString& everyScalarValue() {
    static const QString text = [] {
        QString s;
        s.reserve(0x110000 * 2);
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            if (QChar::requiresSurrogates(c)) {
                s += QChar(QChar::highSurrogate(c));
                s += QChar(QChar::lowSurrogate(c));
            } else {
                s += QChar(char16_t(c));
            }
        }
        return s;
    }();
    return text;
}

// The code points at which the pattern's matches start; every match must hold one whole character.
std::vector<bool> hits(const QString& pattern, bool caseless) {
    std::vector<bool> found(0x110000, false);
    PcreRegex regex(pattern, PcreOptions{caseless, true});
    EXPECT_TRUE(regex.isValid()) << qPrintable(pattern) << qPrintable(regex.errorMessage());
    if (!regex.isValid()) return found;
    const PcreSubject subject(everyScalarValue());
    PcreBudget budget;
    qsizetype pos = 0;
    while (regex.exec(subject, pos, budget) == PcreRegex::Result::Match) {
        const qsizetype start = regex.groupStart(0), end = regex.groupEnd(0);
        EXPECT_GT(end, start) << "an empty match of " << qPrintable(pattern);
        if (end <= start) break;
        const char32_t c = subject.text().mid(start, end - start).toUcs4().value(0);
        EXPECT_EQ(QChar::requiresSurrogates(c) ? 2 : 1, end - start) << "one character per match";
        found[c] = true;
        pos = end;
    }
    return found;
}

std::vector<bool> ranges(std::initializer_list<std::pair<char32_t, char32_t>> list) {
    std::vector<bool> set(0x110000, false);
    for (const auto& [first, last] : list)
        for (char32_t c = first; c <= last; ++c)
            set[c] = true;
    return set;
}

// The first few differences between two sets, for the failure message.
std::string differences(const std::vector<bool>& a, const std::vector<bool>& b) {
    std::string out;
    int shown = 0;
    for (char32_t c = 0; c < 0x110000 && shown < 8; ++c)
        if (a[c] != b[c]) {
            out += QString::number(c, 16).toStdString() + (a[c] ? "+ " : "- ");
            ++shown;
        }
    return out;
}

} // namespace

TEST(DefaultCheckup, EveryBuiltInKeyOnceEnabledAndPatternsFindExactlyTheirCharacters) {
    const QList<CheckupClass> items = shippedItems();
    std::vector<bool> compatibility = ranges({{0xF900, 0xFAFF}, {0x2F800, 0x2FFFF}});
    for (char32_t unified :
         {0xFA0E, 0xFA0F, 0xFA11, 0xFA13, 0xFA14, 0xFA1F, 0xFA21, 0xFA23, 0xFA24, 0xFA27, 0xFA28, 0xFA29})
        compatibility[unified] = false;
    const struct {
        const char* key;
        std::vector<bool> expected; // empty: checked by samples below
    } keys[] = {
        {"CJKCompatibilityIdeograph", compatibility},
        {"CJKRadicalAndKangxiRadical", ranges({{0x2E80, 0x2EFF}, {0x2F00, 0x2FDF}})},
        {"CombiningCharacters", {}},
        {"ControlCharacters", ranges({{0x00, 0x08}, {0x0B, 0x0C}, {0x0E, 0x1F}, {0x7F, 0x9F}})},
        {"EmojiModifiers", ranges({{0x1F3FB, 0x1F3FF}})},
        {"PUA", ranges({{0xE000, 0xF8FF}, {0xF0000, 0xFFFFD}, {0x100000, 0x10FFFD}})},
        {"RegionalIndicatorSymbol", ranges({{0x1F1E6, 0x1F1FF}})},
        {"ZeroWidthCharacters", ranges({{0x200B, 0x200D}, {0x2060, 0x2060}, {0xFEFF, 0xFEFF}})},
    };
    ASSERT_EQ(items.size(), std::size(keys));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const CheckupClass& item = items[i];
        const auto& key = keys[i];
        SCOPED_TRACE(key.key);
        EXPECT_EQ(item.Name, QLatin1String(key.key));
        EXPECT_EQ(item.Default, QStringLiteral("1"));
        EXPECT_EQ(item.Use, QStringLiteral("1"));
        if (i == 0)
            EXPECT_EQ(item.RegEx, compatibilityIdeographPattern());
        else
            EXPECT_TRUE(item.RegEx.startsWith(QStringLiteral("(?-i)"))) << qPrintable(item.RegEx);

        const std::vector<bool> plain = hits(item.RegEx, false);
        const std::vector<bool> caseless = hits(item.RegEx, true);
        EXPECT_TRUE(plain == caseless) << differences(plain, caseless);
        if (!key.expected.empty()) {
            EXPECT_TRUE(plain == key.expected) << differences(plain, key.expected);
        }
    }
    // The combining marks, by samples: Unicode versions differ between libraries.
    const std::vector<bool> marks = hits(items[2].RegEx, false);
    for (char32_t mark : {0x0300, 0x036F, 0x0345, 0x3099, 0x309A, 0xFE00, 0xFE0F, 0x20DD, 0xE0100, 0x093F})
        EXPECT_TRUE(marks[mark]) << std::hex << unsigned(mark);
    for (char32_t other : {0x41, 0x61, 0x3B9, 0x3042, 0x309B, 0xFF9E, 0x1F3FB, 0x200D})
        EXPECT_FALSE(marks[other]) << std::hex << unsigned(other);
}

// The quick test over the shipped items: each kind of character warns, plain text does not, and
// the byte-order mark kept at the start of a text is no zero-width character.
TEST(DefaultCheckup, QuickTestWarnsOfEachKindButNotOfTheKeptByteOrderMark) {
    tovtest::RecordingAlertSink alerts;
    ALL = shippedItems();
    const struct {
        const char16_t* text;
        bool hit;
    } cases[] = {
        {u"\uFEFFplain 日本語 text\r\n\ttabbed", false},
        {u"", false},
        {u"x\uFEFF", true},
        {u"\uFEFF\uFEFF", true},
        {u"\uF929", true},
        {u"\u2F00", true},
        {u"e\u0301", true},
        {u"\x1B", true},
        {u"\U0001F44D\U0001F3FD", true},
        {u"\uE000", true},
        {u"\U0001F1EF\U0001F1F5", true},
        {u"a\u200Bb", true},
    };
    for (const auto& c : cases) {
        const QString text = QStringView(c.text).toString(); // keeps a leading U+FEFF
        EXPECT_EQ(CheckupCommon(tovtest::installedAlerts(), text), c.hit) << text.toStdString();
    }
    EXPECT_TRUE(alerts.alerts.isEmpty());
    ALL.clear();
}
