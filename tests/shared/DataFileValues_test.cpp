// Values of the data files that once did not come back as they were written: each found by
// fuzzing the readers (tests/fuzz, target data_files), each input also kept in its corpus.
#include "TestSupport.h"
#include "find/Stock.h"
#include "shared/DataFile.h"
#include "shared/XmlDocument.h"

#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

// What `run` writes to the standard error stream.
QByteArray standardErrorOf(const std::function<void()>& run) {
    QTemporaryFile sink;
    if (!sink.open()) return "(no temporary file)";
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(sink.handle(), STDERR_FILENO);
    run();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    sink.seek(0);
    return sink.readAll();
}

} // namespace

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
    Stock::ReadStockFile(tovtest::installedAlerts());
    ASSERT_EQ(Stock::ALL.size(), 1);
    EXPECT_EQ(Stock::ALL[0].find, feff);
    ASSERT_TRUE(Stock::saveStockList(tovtest::installedAlerts(), {Stock::cellsOfItem(Stock::ALL[0])}));
    Stock::ReadStockFile(tovtest::installedAlerts());
    ASSERT_EQ(Stock::ALL.size(), 1);
    EXPECT_EQ(Stock::ALL[0].find, feff);
}

// Entities that double at every level ("a billion laughs"): a data file never expands them into
// memory, neither in a value nor in an attribute that the readers resolve.
TEST(DataFileValues, NestedEntitiesAreNeverExpanded) {
    QByteArray dtd = "<!DOCTYPE r [<!ENTITY e0 \"laugh\">";
    for (int level = 1; level <= 30; ++level)
        dtd += QStringLiteral("<!ENTITY e%1 \"&e%2;&e%2;\">").arg(level).arg(level - 1).toUtf8();
    dtd += "]>";
    for (const QByteArray& body : {QByteArray("<r a=\"&e30;\"/>"), QByteArray("<r><a>&e30;</a></r>")}) {
        SCOPED_TRACE(body.constData());
        const XmlDocument doc = XmlDocument::parse(dtd + body);
        if (doc.isNull()) continue; // refused: as good as never expanded
        const XmlElement root = doc.documentElement();
        EXPECT_LT(root.attribute(QStringLiteral("a")).size(), 1 << 20);
        for (const XmlElement& child : root.children)
            EXPECT_LT(child.value.size(), 1 << 20);
    }
}

// Bytes that the encoding a file declares cannot convert: the file does not read, and the reason
// is the message, not a line on the standard error stream.
TEST(DataFileValues, AFailedEncodingConversionIsTheMessageOnly) {
    const QString path = tovtest::freshFolder(QStringLiteral("conversion")) + QStringLiteral("/Stock.xml");
    ASSERT_TRUE(
        tovtest::writeFile(path, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><stock>\x81</stock>"));
    tovtest::RecordingAlertSink alerts;
    EXPECT_EQ(standardErrorOf([&] {
                  EXPECT_TRUE(
                      DataFile::read(tovtest::installedAlerts(), path, DataFile::Source::Other).isNull());
              }),
              QByteArray());
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(alerts.alerts[0].message.startsWith(QStringLiteral("XML error: ")))
        << qPrintable(alerts.alerts[0].message);
    EXPECT_GT(alerts.alerts[0].message.size(), 11);
}
