// The shipped DefaultStock.xml: it reads without a message, is in the writer's own layout, and
// each of its items does what its name says when its find and replace texts run over a small text
// the way the find panel's Replace All runs them.
#include "TestSupport.h"
#include "find/Stock.h"
#include "shared/ResourcesFolder.h"
#include "text/forRegExMBSGeneral.h"
#include "text/forText.h"

#include <QFile>
#include <gtest/gtest.h>

using Formatting::RowClass;

namespace {

// An item run over a text: a literal item ignores letter case only when caseless is "1".
QString runItem(const RowClass& item, const QString& text) {
    // The caseless field is text, and only the exact string "1" counts as caseless; "0", an empty
    // string or any other value runs the item with letter case respected.
    const bool caseless = item.caseless == QLatin1String("1");
    // Kinds are compared as exact strings. Only "RegEx: PCRE" and "non-RegEx" are run, and a kind
    // in other letter case falls through to the failure below.
    if (item.kind == QLatin1String("RegEx: PCRE"))
        return forRegExMBSGeneral::RegExMBS_ReplaceAll(text, item.find, item.replace, caseless,
                                                       ownPatternFailures());
    // For literal items the caseless flag picks between the two replace-all functions:
    // ReplaceFastAll when caseless, ReplaceFastAllB otherwise.
    if (item.kind == QLatin1String("non-RegEx"))
        return caseless ? forText::ReplaceFastAll(text, item.find, item.replace)
                        : forText::ReplaceFastAllB(text, item.find, item.replace);
    // ADD_FAILURE marks the test failed but lets it go on. The text comes back unchanged, so the
    // comparison that follows also names the item.
    ADD_FAILURE() << "a shipped item of another kind: " << item.kind.toStdString();
    return text;
}

class DefaultStock : public ::testing::Test {
protected:
    // The test resources hold the shipped DefaultStock.xml. Removing the user's file first makes
    // ReadStockFile take the default, because a user file wins whenever it exists.
    void SetUp() override {
        Bundle::setResourcesFolder(QStringLiteral(TOVAREL_TEST_RESOURCES));
        QFile::remove(Stock::getStocktFile());
        Stock::ReadStockFile(tovtest::installedAlerts());
    }
    // Removes the file that the layout test writes and empties the global stock, so the next test
    // starts with ALL empty.
    void TearDown() override {
        QFile::remove(Stock::getStocktFile());
        Stock::ALL.clear();
    }
    tovtest::RecordingAlertSink alerts;
};

} // namespace

TEST_F(DefaultStock, ItIsReadWithoutAMessageAndIsInTheWritersLayout) {
    EXPECT_TRUE(alerts.alerts.isEmpty());
    // Six must match the cases table in the next test, which pairs each item with its case by
    // position.
    ASSERT_EQ(Stock::ALL.size(), 6);
    QList<QStringList> rows;
    for (const RowClass& item : std::as_const(Stock::ALL)) {
        EXPECT_FALSE(item.name.isEmpty());
        EXPECT_EQ(item.use, QStringLiteral("1"));
        rows.append(Stock::cellsOfItem(item));
    }
    // Saving the items' own cells writes the user's file in the writer's layout. Byte equality
    // with the shipped file shows that the shipped file is exactly what the writer produces for
    // these items.
    ASSERT_TRUE(Stock::saveStockList(tovtest::installedAlerts(), rows));
    EXPECT_EQ(tovtest::readFile(Stock::getStocktFile()), tovtest::readFile(Stock::getDefaultStocktFile()));
}

TEST_F(DefaultStock, EachItemDoesWhatItsNameSays) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"Ideographic space to space", "\u3000\u5148\u982D\u3000\u3000a", " \u5148\u982D  a"},
        {"... to \u2026", "Wait... and.... done.", "Wait\u2026 and\u2026. done."},
        {"\u301C to \uFF5E", "1\u301C2 \uFF5E 3\u301C", "1\uFF5E2 \uFF5E 3\uFF5E"},
        {"Delete blanks at line ends", "a \t\nb\u3000\r\nc  \rd e", "a\nb\r\nc\rd e"},
        {"Delete spaces between Japanese and Latin text",
         "\u65E5\u672C Japan \u3067\u3059 2024 \u5E74\u30FC ok, a b \u3042\u3000\u3044",
         "\u65E5\u672CJapan\u3067\u30592024\u5E74\u30FCok, a b\u3042\u3000\u3044"},
        {"Three or more line breaks to one empty line", "a\n\n\nb\r\n\r\n\r\n\r\nc\n\nd\r\r\r\U0001F600",
         "a\n\nb\r\n\r\nc\n\nd\r\r\U0001F600"},
    };
    // Items and cases are paired by index, so this stops the loop before it can index past the end
    // of either one.
    ASSERT_EQ(Stock::ALL.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < Stock::ALL.size(); ++i) {
        const RowClass& item = Stock::ALL[i];
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(item.name, QString::fromUtf8(c.name));
        EXPECT_EQ(runItem(item, QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
    }
    // No alert was raised while the six items ran.
    EXPECT_TRUE(alerts.alerts.isEmpty());
}
