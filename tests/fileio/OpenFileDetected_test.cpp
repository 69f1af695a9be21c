// Opening real files with the real detection (byte-order marks, the encoding attribute, the Perl
// guess scripts): the text and the record the document window is handed.
#include "fileio/OpenFile.h"
#include "shared/EncodingTables.h"
#include "shared/ExtendedAttributes.h"

#include "OpenFileTestHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    QByteArray bytes;
    const char* attribute; // value of the encoding attribute, or null for none
    QString text;
    EncodingID id;
    bool hasBOM;
    bool hasEA;
    bool shiftJisQuestion = false; // both Japanese encodings read it: the user is asked
};

TEST(OpenFileDetected, EveryRoadOfDetectionGivesTheText) {
    const QString cp932Text = QStringLiteral("日本語\r\nテキスト\r\n");
    const QByteArray cp932 = "\x93\xfa\x96\x7b\x8c\xea\r\n\x83\x65\x83\x4c\x83\x58\x83\x67\r\n";
    const Case cases[] = {
        {"utf8.txt", QStringLiteral("日本語 text\n").toUtf8(), nullptr, QStringLiteral("日本語 text\n"),
         EncodingID::UTF8, false, false},
        {"utf8bom.txt", QByteArray("\xEF\xBB\xBF") + QStringLiteral("あ").toUtf8(), nullptr,
         QStringLiteral("\uFEFFあ"), EncodingID::UTF8, true, false},
        {"utf16.txt", QByteArray("\xFF\xFE\x42\x30\x0A\x00", 6), nullptr, QStringLiteral("あ\n"),
         EncodingID::UTF16LE, true, false},
        {"cp932-attr.txt", cp932, "cp932;1056", cp932Text, EncodingID::CP932, false, true},
        {"cp932-guess.txt", cp932, nullptr, cp932Text, EncodingID::CP932, false, false, true},
        // A bare attribute value (no ";") counts as no attribute: the guess reads the file.
        {"cp932-bare-attr.txt", cp932, "utf-8", cp932Text, EncodingID::CP932, false, false, true},
        // One stray control character does not make a text file unreadable.
        {"ascii-bell.txt", "ding\x07 dong\n", nullptr, QStringLiteral("ding\u0007 dong\n"), EncodingID::ASCII,
         false, false},
        {"utf8-soh.txt", "\x01\xE6\x97\xA5\xE6\x9C\xAC\n", nullptr, QStringLiteral("\u0001日本\n"),
         EncodingID::UTF8, false, false},
        {"cp932-esc-bell.txt", "\x07" + cp932, nullptr, QChar(7) + cp932Text, EncodingID::CP932, false, false,
         true},
    };
    const QString dir = tovtest::freshFolder(QStringLiteral("open-detected"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + QLatin1Char('/') + QString::fromLatin1(c.name);
        ASSERT_TRUE(tovtest::writeFile(path, c.bytes));
        if (c.attribute && XAttr::set(path, "user.com.apple.TextEncoding", c.attribute) != 0) {
            GTEST_SKIP() << "this file system keeps no user extended attributes";
        }
        tovtest::FakeOpenFileHost host;
        tovtest::RecordingAlertSink alerts; // answers the question with its first button, "CP932"
        host.open(path);
        ASSERT_EQ(alerts.alerts.size(), c.shiftJisQuestion ? 1 : 0);
        if (c.shiftJisQuestion) {
            EXPECT_EQ(alerts.alerts.first().actionCaption, QStringLiteral("CP932"));
        }
        ASSERT_EQ(host.shown.size(), 1);
        const OpenedText& opened = host.shown.first();
        EXPECT_EQ(opened.text, c.text);
        ASSERT_TRUE(opened.fc);
        EXPECT_EQ(opened.fc->useEncodingID, c.id);
        EXPECT_EQ(opened.fc->HasBOM, c.hasBOM);
        EXPECT_EQ(opened.fc->HasEA, c.hasEA);
        EXPECT_EQ(opened.fc->File(), path);
    }
}

} // namespace
