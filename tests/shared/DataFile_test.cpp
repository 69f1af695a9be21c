// The data-file read and write: messages, the note of an unreadable file and its setting aside.
#include "TestSupport.h"
#include "shared/DataFile.h"
#include "shared/UnreadableFile.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

TEST(DataFile, ReadGivesTheDocumentOrAMessage) {
    const QString dir = tovtest::freshFolder(QStringLiteral("datafile-read"));
    const QString good = dir + QStringLiteral("/Good.xml");
    ASSERT_TRUE(tovtest::writeFile(good, "<?xml version=\"1.0\"?><r><a>1</a></r>"));
    ASSERT_TRUE(tovtest::writeFile(dir + QStringLiteral("/Broken.xml"), "<r><a></r>"));
    // An empty file is expected to fail like a broken one, with the same kind of message.
    ASSERT_TRUE(tovtest::writeFile(dir + QStringLiteral("/Empty.xml"), ""));
    {
        tovtest::RecordingAlertSink alerts;
        const XmlDocument doc = DataFile::read(tovtest::installedAlerts(), good, DataFile::Source::OwnData);
        ASSERT_FALSE(doc.isNull());
        EXPECT_EQ(doc.documentElement().children.size(), 1);
        EXPECT_TRUE(alerts.alerts.isEmpty());
        // A file that reads is never noted as unreadable.
        EXPECT_FALSE(Other::isNotedUnreadable(good));
    }
    // Three failing files, each read as both sources: six reads, each with its own sink, so the
    // single alert checked belongs to that one read.
    for (const char* name : {"Broken.xml", "Empty.xml", "Missing.xml"}) {
        for (const DataFile::Source source : {DataFile::Source::Other, DataFile::Source::OwnData}) {
            const QString path = dir + QLatin1Char('/') + QLatin1String(name);
            tovtest::RecordingAlertSink alerts;
            EXPECT_TRUE(DataFile::read(tovtest::installedAlerts(), path, source).isNull()) << name;
            ASSERT_EQ(alerts.alerts.size(), 1) << name;
            EXPECT_TRUE(alerts.alerts[0].message.startsWith(QStringLiteral("XML error: "))) << name;
            // 11 is the length of "XML error: ", so a longer message carries a reason.
            EXPECT_GT(alerts.alerts[0].message.size(), 11) << name; // the reason follows
            EXPECT_EQ(alerts.alerts[0].explanation, path) << name;  // which file failed
            EXPECT_EQ(alerts.alerts[0].icon, Other::AlertIcon::None);
            // Only the program's own files are kept from being overwritten.
            EXPECT_EQ(Other::isNotedUnreadable(path), source == DataFile::Source::OwnData) << name;
        }
    }
}

TEST(DataFile, WriteSetsAnUnreadableFileAsideFirst) {
    const QString dir = tovtest::freshFolder(QStringLiteral("datafile-write"));
    const QString path = dir + QStringLiteral("/Data.xml");
    ASSERT_TRUE(tovtest::writeFile(path, "<broken"));
    {
        tovtest::RecordingAlertSink alerts;
        // The failed read of the program's own file notes it as unreadable; that note is what
        // makes the next write move the file aside instead of overwriting it.
        ASSERT_TRUE(DataFile::read(tovtest::installedAlerts(), path, DataFile::Source::OwnData).isNull());
    }
    EXPECT_EQ(DataFile::write(path, "<r/>"), 0);
    EXPECT_EQ(tovtest::readFile(path), QByteArray("<r/>"));
    // The copy set aside is named "Data.xml.unreadable-" plus a suffix; exactly one must exist and
    // hold the old bytes.
    const QStringList aside = QDir(dir).entryList({QStringLiteral("Data.xml.unreadable-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(tovtest::readFile(dir + QLatin1Char('/') + aside[0]), QByteArray("<broken"));

    // A file that read is simply replaced.
    EXPECT_EQ(DataFile::write(path, "<s/>"), 0);
    EXPECT_EQ(tovtest::readFile(path), QByteArray("<s/>"));
    // Two files: the new Data.xml and the one copy set aside earlier; a file that read makes no
    // further copy.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 2);

    // An empty path gives ENOENT; a path in a missing folder gives some other nonzero error and
    // leaves no file behind.
    EXPECT_EQ(DataFile::write(QString(), "<r/>"), ENOENT);
    const QString nowhere = dir + QStringLiteral("/missing/Data.xml");
    EXPECT_NE(DataFile::write(nowhere, "<r/>"), 0);
    EXPECT_FALSE(QFile::exists(nowhere));
}

TEST(DataFile, MessagesNameTheFileAndTheSystemsReason) {
    tovtest::RecordingAlertSink alerts;
    DataFile::reportSaveError(tovtest::installedAlerts(), ENOSPC, QStringLiteral("/home/u/Data.xml"));
    DataFile::reportXmlError(tovtest::installedAlerts(), QStringLiteral("why"),
                             QStringLiteral("/home/u/Data.xml"));
    DataFile::reportSaveError(tovtest::installedAlerts(), ENOSPC);
    DataFile::reportXmlError(tovtest::installedAlerts(), QStringLiteral("why"));
    ASSERT_EQ(alerts.alerts.size(), 4);
    // The message carries the error number; the explanation is the path, a newline, then the
    // system's text for that number.
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Save error: %1").arg(ENOSPC));
    EXPECT_EQ(alerts.alerts[0].explanation,
              QStringLiteral("/home/u/Data.xml\n") + QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(alerts.alerts[1].message, QStringLiteral("XML error: why"));
    EXPECT_EQ(alerts.alerts[1].explanation, QStringLiteral("/home/u/Data.xml"));
    // Without a path, the save error's explanation is only the system's text and the XML error's
    // is empty.
    EXPECT_EQ(alerts.alerts[2].explanation, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(alerts.alerts[3].explanation, QString());
}

// libxml2's hint for programmers is no part of the message; the limit it names is.
TEST(DataFile, DeepNestingSaysSoWithoutTheLibrarysHint) {
    const QString path = tovtest::freshFolder(QStringLiteral("datafile-deep")) + QStringLiteral("/Deep.xml");
    // 300 unclosed elements go past the 256-deep limit, so the read fails on depth before it
    // reaches the missing end tags.
    ASSERT_TRUE(tovtest::writeFile(path, QByteArray("<r>") + QByteArray("<a>").repeated(300)));
    tovtest::RecordingAlertSink alerts;
    EXPECT_TRUE(DataFile::read(tovtest::installedAlerts(), path, DataFile::Source::Other).isNull());
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(
        alerts.alerts[0].message.startsWith(QStringLiteral("XML error: Excessive depth in document: 256")))
        << alerts.alerts[0].message.toStdString();
    EXPECT_FALSE(alerts.alerts[0].message.contains(QStringLiteral("XML_PARSE_HUGE")));
    EXPECT_EQ(alerts.alerts[0].explanation, path);
}
