// The checkup run of many items at once: whatever core searches an item, each item's hits and
// message are those of its own search alone, in item order, and the time budget holds for each.
#include "checkup/CheckupRun.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace Checkup;

namespace {

CheckupClass item(const QString& name, const QString& regex, const char* use = "1") {
    return {QStringLiteral("0"), QLatin1String(use), name, regex};
}

// Each item searched alone, one after the other.
void expectSameAsOneByOne(const QString& text, const QList<CheckupClass>& items) {
    const QList<ItemResult> together = CheckupStart(text, items);
    ASSERT_EQ(together.size(), items.size());
    const PcreSubject subject(text);
    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].Name.toStdString());
        if (items[i].Use != QLatin1String("1")) {
            EXPECT_FALSE(together[i].hits.has_value());
            continue;
        }
        QString error;
        const HitList alone = RegExMBS_Checkup(subject, items[i].RegEx, items[i].Name, error);
        ASSERT_TRUE(together[i].hits.has_value());
        EXPECT_EQ(together[i].error, error);
        ASSERT_EQ(together[i].hits->size(), alone.size());
        for (qsizetype h = 0; h < alone.size(); ++h)
            ASSERT_EQ(together[i].hits->at(h), alone.at(h)) << h;
    }
}

QString text() {
    QString t;
    for (int i = 0; i < 2000; ++i)
        t += QStringLiteral("Abc あい\U0001F600 e\u0301 \uE000x\u200B\r\n");
    return t;
}

} // namespace

TEST(CheckupRunItems, ManyItemsSideBySideGiveWhatEachSearchAloneGives) {
    QList<CheckupClass> items;
    const char16_t* patterns[] = {
        u"a",          u"[\\x{E000}-\\x{F8FF}]", u"\\p{M}", u"^A", u"(", u"\\x{1F600}", u"x$", u"", u"(?-i)a",
        u"\\x{200B}|b"};
    for (int round = 0; round < 4; ++round)
        for (const char16_t* p : patterns)
            items << item(QStringLiteral("Item %1").arg(items.size()), QString::fromUtf16(p),
                          items.size() % 7 == 3 ? "0" : "1");
    expectSameAsOneByOne(text(), items);
}

TEST(CheckupRunItems, TheTimeBudgetHoldsForEveryItemWhereverItRuns) {
    // No time at all, not even for the length of the text: every look after an item's first run
    // is late, wherever the item runs.
    PcreBudget::setAllowance(
        {std::chrono::milliseconds(0), 1024, std::nullopt, std::chrono::milliseconds(0)});
    QList<CheckupClass> items;
    for (int i = 0; i < 12; ++i)
        items << item(QStringLiteral("Late %1").arg(i), QStringLiteral("(a|b)*(c|d)"));
    const QString late = QString(40'000, QLatin1Char('a')) + QLatin1Char('d');
    const QList<ItemResult> results = CheckupStart(late, items);
    PcreBudget::setAllowance(PcreAllowance{});
    ASSERT_EQ(results.size(), items.size());
    for (const ItemResult& result : results) {
        ASSERT_TRUE(result.hits.has_value());
        EXPECT_EQ(result.hits->size(), 0);
        EXPECT_EQ(result.error, QStringLiteral("The search took too long."));
    }
}
