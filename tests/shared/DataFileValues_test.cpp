// Values of the data files that once did not come back as they were written: each found by
// fuzzing the readers (tests/fuzz, target data_files), each input also kept in its corpus.
#include "TestSupport.h"
#include "find/Stock.h"
#include "shared/XmlDocument.h"

#include <gtest/gtest.h>

// U+FEFF at the start of a value is a character of the value, not a byte order mark: a row that
// deletes it is written with find="\uFEFF".
TEST(DataFileValues, LeadingZeroWidthNoBreakSpaceIsKept) {
    const QString feff(QChar(0xFEFF));
    const XmlDocument doc = XmlDocument::parse(QByteArray(
        "<\xEF\xBB\xBFr "
        "a=\"\xEF\xBB\xBF\"><\xEF\xBB\xBFn>\xEF\xBB\xBF\xEF\xBB\xBFx</\xEF\xBB\xBFn></\xEF\xBB\xBFr>"));
    ASSERT_FALSE(doc.isNull());
    EXPECT_EQ(doc.rootElementName(), feff + QStringLiteral("r"));
    const XmlElement root = doc.documentElement();
    EXPECT_EQ(root.attribute(QStringLiteral("a")), feff);
    ASSERT_EQ(root.children.size(), 1);
    EXPECT_EQ(root.children[0].name, feff + QStringLiteral("n"));
    EXPECT_EQ(root.children[0].value, feff + feff + QStringLiteral("x"));

    ASSERT_TRUE(tovtest::writeFile(
        Stock::getStocktFile(), "<stock><Row kind=\"non-RegEx\" find=\"\xEF\xBB\xBF\" use=\"1\"/></stock>"));
    Stock::ReadStockFile();
    ASSERT_EQ(Stock::ALL.size(), 1);
    EXPECT_EQ(Stock::ALL[0].find, feff);
    ASSERT_TRUE(Stock::saveStockList({Stock::cellsOfItem(Stock::ALL[0])}));
    Stock::ReadStockFile();
    ASSERT_EQ(Stock::ALL.size(), 1);
    EXPECT_EQ(Stock::ALL[0].find, feff);
}
