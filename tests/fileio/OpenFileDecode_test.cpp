// The plain-text road: precedence of the encoding sources, the Shift JIS question, NUL removal,
// strict validity, unreadable files and empty files.
#include "fileio/OpenFile.h"

#include "shared/EncodingTables.h"
#include "shared/Localization.h"

#include "OpenFileTestHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <utility>
#include <vector>

namespace {

using Other::AlertButton;
using E = EncodingID;

// What a row expects: the text reaches the host (Shown), one alert that the encoding cannot be
// read (NotSupported), one alert that the bytes are not valid in that encoding (NotValid), or
// nothing at all because the Shift JIS question was answered with Alternate (Declined).
enum class Outcome { Shown, NotSupported, NotValid, Declined };

// One row of the table: the bytes written to the file, what the fixed detector reports and the
// host has chosen, and the record fields and text expected once the opening is over.
struct Case {
    const char* name;
    QByteArray bytes;
    // bom, ea and guess are what FixedDetector reports for the byte-order mark, the encoding
    // attribute and the guess; chosen becomes host.chosenEncoding, and Auto there lets the guess
    // run.
    EncodingID bom, ea, guess, chosen;
    Outcome outcome;
    EncodingID id; // the record's useEncodingID afterwards
    // These mirror HasBOM, HasEA, isGuessedEncoding and useUserSpecifiedEncoding; guessRun says
    // whether the guess is called once or not at all. In the table, guessed is also true for rows
    // decided by the chosen encoding.
    bool hasBOM, hasEA, guessed, specified, guessRun;
    QString text;
    // The button the sink answers alerts with; only the Shift JIS question rows set it to anything
    // but Action.
    AlertButton sjisAnswer = AlertButton::Action;
};

TEST(OpenFileDecode, PrecedenceAndReaders) {
    const QByteArray sjis = "\x5C\x82\xA0"; // "\" and あ in CP932, ¥ and あ in MacJapanese
    // Null text for rows that show nothing; only Shown rows compare text, so its value is never
    // checked.
    const QString none;
    // clang-format off
    const Case cases[] = {
        // A byte-order mark wins over the attribute and the chosen encoding.
        {"utf8 mark over attribute", "\xEF\xBB\xBF\xE3\x81\x82", E::UTF8, E::CP932, E::NotDetermined, E::Auto,
         Outcome::Shown, E::UTF8, true, true, false, false, false, QStringLiteral("\uFEFFあ")},
        {"utf16le mark", QByteArray("\xFF\xFE" "A\0", 4), E::UTF16LE, E::NotDetermined, E::NotDetermined, E::Auto,
         Outcome::Shown, E::UTF16LE, true, false, false, false, false, QStringLiteral("A")},
        {"utf16be mark over chosen", QByteArray("\xFE\xFF\0A", 4), E::UTF16BE, E::NotDetermined, E::NotDetermined, E::CP932,
         Outcome::Shown, E::UTF16BE, true, false, false, false, false, QStringLiteral("A")},
        {"utf8 mark over chosen", "\xEF\xBB\xBFx", E::UTF8, E::NotDetermined, E::NotDetermined, E::UTF16BE,
         Outcome::Shown, E::UTF8, true, false, false, false, false, QStringLiteral("\uFEFFx")},
        {"utf32le mark", QByteArray("\xFF\xFE\0\0A\0\0\0", 8), E::UTF32LE, E::NotDetermined, E::NotDetermined, E::Auto,
         Outcome::NotSupported, E::UTF32LE, true, false, false, false, false, none},
        {"utf32be mark", QByteArray("\0\0\xFE\xFF\0\0\0A", 8), E::UTF32BE, E::NotDetermined, E::NotDetermined, E::Auto,
         Outcome::NotSupported, E::UTF32BE, true, false, false, false, false, none},
        // The attribute comes next, also over the chosen encoding.
        {"attribute macjapanese over chosen", sjis, E::NotDetermined, E::MacJapanese, E::NotDetermined, E::UTF16BE,
         Outcome::Shown, E::MacJapanese, false, true, false, false, false, QStringLiteral("¥あ")},
        {"attribute cp932", sjis, E::NotDetermined, E::CP932, E::NotDetermined, E::Auto,
         Outcome::Shown, E::CP932, false, true, false, false, false, QStringLiteral("\\あ")},
        {"attribute Shift_JIS", sjis, E::NotDetermined, E::Shift_JIS, E::NotDetermined, E::Auto,
         Outcome::Shown, E::Shift_JIS, false, true, false, false, false, QStringLiteral("¥あ")},
        {"attribute ascii", "plain", E::NotDetermined, E::ASCII, E::NotDetermined, E::Auto,
         Outcome::Shown, E::ASCII, false, true, false, false, false, QStringLiteral("plain")},
        {"attribute utf16", QByteArray("A\0", 2), E::NotDetermined, E::UTF16, E::NotDetermined, E::Auto,
         Outcome::Shown, E::UTF16, false, true, false, false, false, QStringLiteral("A")},
        {"attribute auto", "x", E::NotDetermined, E::Auto, E::NotDetermined, E::Auto,
         Outcome::NotSupported, E::Auto, false, true, false, false, false, none},
        {"attribute euc-jp", "x", E::NotDetermined, E::EUCJP, E::NotDetermined, E::Auto,
         Outcome::NotSupported, E::EUCJP, false, true, false, false, false, none},
        {"attribute iso-2022-jp", "x", E::NotDetermined, E::ISO2022JP, E::NotDetermined, E::Auto,
         Outcome::NotSupported, E::ISO2022JP, false, true, false, false, false, none},
        {"attribute utf-32", "x", E::NotDetermined, E::UTF32, E::NotDetermined, E::Auto,
         Outcome::NotSupported, E::UTF32, false, true, false, false, false, none},
        // Then the encoding chosen for opening; no guess runs.
        {"chosen utf16be", QByteArray("\0A\x30\x42", 4), E::NotDetermined, E::NotDetermined, E::UTF8, E::UTF16BE,
         Outcome::Shown, E::UTF16BE, false, false, true, true, false, QStringLiteral("Aあ")},
        {"chosen cp932", sjis, E::NotDetermined, E::NotDetermined, E::NotDetermined, E::CP932,
         Outcome::Shown, E::CP932, false, false, true, true, false, QStringLiteral("\\あ")},
        {"chosen euc-jp", "x", E::NotDetermined, E::NotDetermined, E::NotDetermined, E::EUCJP,
         Outcome::NotSupported, E::EUCJP, false, false, true, true, false, none},
        // Auto: the guess.
        {"guess utf8", "\xE3\x81\x82", E::NotDetermined, E::NotDetermined, E::UTF8, E::Auto,
         Outcome::Shown, E::UTF8, false, false, true, false, true, QStringLiteral("あ")},
        {"guess utf16 is little-endian", QByteArray("A\0B\0", 4), E::NotDetermined, E::NotDetermined, E::UTF16, E::Auto,
         Outcome::Shown, E::UTF16, false, false, true, false, true, QStringLiteral("AB")},
        {"guess macjapanese", sjis, E::NotDetermined, E::NotDetermined, E::MacJapanese, E::Auto,
         Outcome::Shown, E::MacJapanese, false, false, true, false, true, QStringLiteral("¥あ")},
        {"guess fails", "x", E::NotDetermined, E::NotDetermined, E::NotDetermined, E::Auto,
         Outcome::NotSupported, E::NotDetermined, false, false, true, false, true, none},
        {"guess euc-jp becomes -1", "x", E::NotDetermined, E::NotDetermined, E::EUCJP, E::Auto,
         Outcome::NotSupported, E::NotDetermined, false, false, true, false, true, none},
        {"guess Shift_JIS becomes -1", "x", E::NotDetermined, E::NotDetermined, E::Shift_JIS, E::Auto,
         Outcome::NotSupported, E::NotDetermined, false, false, true, false, true, none},
        {"guess auto has no reader", "x", E::NotDetermined, E::NotDetermined, E::Auto, E::Auto,
         Outcome::NotSupported, E::Auto, false, false, true, false, true, none},
        // The Shift JIS question.
        {"shift jis answered CP932", sjis, E::NotDetermined, E::NotDetermined, E::ShiftJIS, E::Auto,
         Outcome::Shown, E::CP932, false, false, true, false, true, QStringLiteral("\\あ"), AlertButton::Action},
        {"shift jis answered MacJapanese", sjis, E::NotDetermined, E::NotDetermined, E::ShiftJIS, E::Auto,
         Outcome::Shown, E::MacJapanese, false, false, true, false, true, QStringLiteral("¥あ"), AlertButton::Cancel},
        {"shift jis declined", sjis, E::NotDetermined, E::NotDetermined, E::ShiftJIS, E::Auto,
         Outcome::Declined, E::ShiftJIS, false, false, true, false, true, none, AlertButton::Alternate},
        // Strict validity: never a substitute character.
        {"invalid utf8", "ok\xC3(", E::NotDetermined, E::NotDetermined, E::UTF8, E::Auto,
         Outcome::NotValid, E::UTF8, false, false, true, false, true, none},
        {"ascii read as utf8, invalid", "\xFF", E::NotDetermined, E::ASCII, E::NotDetermined, E::Auto,
         Outcome::NotValid, E::ASCII, false, true, false, false, false, none},
        {"invalid utf16 (odd length)", QByteArray("A\0B", 3), E::UTF16LE, E::NotDetermined, E::NotDetermined, E::Auto,
         Outcome::NotValid, E::UTF16LE, true, false, false, false, false, none},
        {"unpaired surrogate", QByteArray("\x00\xD8" "A\0", 4), E::NotDetermined, E::NotDetermined, E::NotDetermined, E::UTF16LE,
         Outcome::NotValid, E::UTF16LE, false, false, true, true, false, none},
        {"invalid cp932", "abc\x82", E::NotDetermined, E::NotDetermined, E::ShiftJIS, E::Auto,
         Outcome::NotValid, E::CP932, false, false, true, false, true, none, AlertButton::Action},
        // NUL characters go.
        {"utf8 NULs removed", QByteArray("a\0b\0", 4), E::NotDetermined, E::NotDetermined, E::UTF8, E::Auto,
         Outcome::Shown, E::UTF8, false, false, true, false, true, QStringLiteral("ab")},
        {"utf16 NULs removed", QByteArray("a\0\0\0b\0", 6), E::NotDetermined, E::NotDetermined, E::UTF16LE, E::Auto,
         Outcome::Shown, E::UTF16LE, false, false, true, false, true, QStringLiteral("ab")},
        {"nothing but NULs opens empty", QByteArray("\0\0\0", 3), E::NotDetermined, E::NotDetermined, E::UTF8, E::Auto,
         Outcome::Shown, E::UTF8, false, false, true, false, true, QString()},
    };
    // clang-format on
    const QString folder = tovtest::freshFolder(QStringLiteral("decode"));
    // Each row gets a file of its own, named after the row with spaces turned into underscores
    // ("utf8 mark over chosen" becomes utf8_mark_over_chosen.txt). The title and path checks below
    // depend on this.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + u'/' + QString::fromLatin1(c.name).replace(u' ', u'_') + u".txt";
        ASSERT_TRUE(tovtest::writeFile(path, c.bytes));
        tovtest::FakeOpenFileHost host;
        // The detector is tied to the host and returns the fixed values set below instead of
        // detecting. It counts its calls per kind.
        tovtest::FixedDetector detector(host);
        detector.bom = c.bom;
        detector.ea = c.ea;
        detector.guess = c.guess;
        host.chosenEncoding = c.chosen;
        tovtest::RecordingAlertSink sink(c.sjisAnswer);
        host.open(path);

        // Asserted rather than expected, because the record is dereferenced next; every row,
        // refused ones included, must leave one.
        ASSERT_NE(host.fc, nullptr);
        const FileClass& fc = *host.fc;
        EXPECT_TRUE(fc.isPleinText);
        EXPECT_EQ(fc.useEncodingID, c.id);
        EXPECT_EQ(fc.HasBOM, c.hasBOM);
        EXPECT_EQ(fc.HasEA, c.hasEA);
        EXPECT_EQ(fc.isGuessedEncoding, c.guessed);
        EXPECT_EQ(fc.useUserSpecifiedEncoding, c.specified);
        // This road never decides the line breaks, whatever the encoding.
        EXPECT_EQ(fc.LinebreaksID, LineBreakID::NotDetermined);
        // The mark and the attribute are each looked up once even in rows where the mark alone
        // decides; only the guess is skipped.
        EXPECT_EQ(detector.bomCalls, 1);
        EXPECT_EQ(detector.eaCalls, 1);
        EXPECT_EQ(detector.guessCalls, c.guessRun ? 1 : 0);

        // The question comes only when the guess is ShiftJIS and neither mark, attribute nor
        // choice decided. Undecided means a value ordered before Auto, as NotDetermined is in
        // these rows. Trace: "invalid cp932" has ShiftJIS and no other source, so it is asked;
        // after its CP932 alert is taken off, the NotValid alert is the one left.
        const bool asked = c.guess == E::ShiftJIS && c.bom < E::Auto && c.ea < E::Auto && c.chosen == E::Auto;
        // A copy, so that taking the question off does not touch the sink's own record.
        QList<Other::AlertRequest> alerts = sink.alerts;
        if (asked) {
            ASSERT_FALSE(alerts.isEmpty());
            EXPECT_EQ(alerts.takeFirst().actionCaption, QStringLiteral("CP932"));
        }
        switch (c.outcome) {
        case Outcome::Shown:
            // Any alert left after the question means the text should not have been shown.
            EXPECT_TRUE(alerts.isEmpty());
            ASSERT_EQ(host.shown.size(), 1);
            EXPECT_EQ(host.shown[0].text, c.text);
            EXPECT_EQ(host.shown[0].fc, host.fc);
            EXPECT_FALSE(host.shown[0].indentedXml);
            // The title is the file name alone, while file holds the full path.
            EXPECT_EQ(host.shown[0].title, QFileInfo(path).fileName());
            EXPECT_EQ(host.shown[0].file, path);
            break;
        case Outcome::NotSupported:
            EXPECT_TRUE(host.shown.isEmpty());
            ASSERT_EQ(alerts.size(), 1);
            // Only the start is compared; the rest of the message depends on the encoding.
            EXPECT_TRUE(alerts[0].message.startsWith(QStringLiteral("Text encoding of document “")));
            break;
        case Outcome::NotValid:
            EXPECT_TRUE(host.shown.isEmpty());
            ASSERT_EQ(alerts.size(), 1);
            // The message names c.id, the record's encoding afterwards. In the "invalid cp932" row
            // that is CP932, the answer to the question, not ShiftJIS.
            EXPECT_EQ(alerts[0].message, QStringLiteral("The document “") + QFileInfo(path).fileName() +
                                             QStringLiteral("” is not text encoding ") +
                                             EncodingSetting::EncodingIDToName(c.id) + u'.');
            break;
        // Alternate declines the question. Its alert was already taken off above, so no alert may
        // remain, and the record keeps ShiftJIS.
        case Outcome::Declined:
            EXPECT_TRUE(host.shown.isEmpty());
            EXPECT_TRUE(alerts.isEmpty());
            break;
        }
    }
}

// A long text is looked at in parts on all cores: a NUL or a lone surrogate next to the edge of a
// part (a mebibyte of units) still decides the outcome.
TEST(OpenFileDecode, LongTextsCheckedInParts) {
    // A part is kPart UTF-16 units, so size is four whole parts plus 3 units, 8 MiB + 6 bytes on
    // disk.
    constexpr qsizetype kPart = 1024 * 1024;
    const qsizetype size = 4 * kPart + 3;
    struct LongCase {
        const char* name;
        // Positions count UTF-16 units, not bytes.
        std::vector<std::pair<qsizetype, char16_t>> units; // written over a text of 'a's
        bool shown;
    };
    // In "lone high last in a part, NUL after", the high surrogate at kPart-1 is followed by an
    // 'a' at kPart, so it stays unpaired and the NUL at kPart+1 does not rescue it. In "pair
    // across a part edge", D83D and DE00 sit on either side of the edge and must still read as one
    // pair.
    const LongCase cases[] = {
        {"NUL last in a part", {{2 * kPart - 1, 0}}, true},
        {"NULs first in a part and at the end", {{3 * kPart, 0}, {size - 1, 0}}, true},
        {"lone low first in a part", {{3 * kPart, 0xDC00}}, false},
        {"lone high last in a part, NUL after", {{kPart - 1, 0xD800}, {kPart + 1, 0}}, false},
        {"pair across a part edge, NUL before", {{5, 0}, {kPart - 1, 0xD83D}, {kPart, 0xDE00}}, true},
    };
    const QString folder = tovtest::freshFolder(QStringLiteral("decode-long"));
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString text(size, u'a');
        for (const auto& [at, unit] : c.units)
            text[at] = QChar(unit);
        // The bytes are the QString's units as held in memory; they match the UTF-16LE named by
        // the attribute only on a little-endian machine.
        QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        const QString path = folder + u'/' + QString::fromLatin1(c.name).replace(u' ', u'_') + u".txt";
        ASSERT_TRUE(tovtest::writeFile(path, bytes));
        tovtest::FakeOpenFileHost host;
        tovtest::FixedDetector detector(host);
        // The attribute decides the encoding, so the guess's value does not matter here.
        detector.ea = E::UTF16LE;
        tovtest::RecordingAlertSink sink;
        host.open(path);
        if (c.shown) {
            EXPECT_TRUE(sink.alerts.isEmpty());
            ASSERT_EQ(host.shown.size(), 1);
            // The expected text is the written one with every NUL removed, wherever the NULs sat.
            text.remove(QChar(u'\0'));
            EXPECT_EQ(host.shown[0].text, text);
        } else {
            EXPECT_TRUE(host.shown.isEmpty());
            ASSERT_EQ(sink.alerts.size(), 1);
            // Only the end is compared, because the file name differs from row to row.
            EXPECT_TRUE(sink.alerts[0].message.endsWith(QStringLiteral("” is not text encoding UTF-16LE.")));
        }
    }
}

TEST(OpenFileDecode, EmptyFileOpensAtOnceWithoutDetection) {
    const QString path = tovtest::freshFolder(QStringLiteral("empty")) + u"/empty.txt";
    ASSERT_TRUE(tovtest::writeFile(path, QByteArray()));
    tovtest::FakeOpenFileHost host;
    tovtest::FixedDetector detector(host);
    detector.ea = E::CP932;
    tovtest::RecordingAlertSink sink;
    host.open(path);
    // The attribute is set to CP932, yet an empty file reaches no detector call. Its record stays
    // NotDetermined and is marked as guessed.
    EXPECT_EQ(detector.calls(), 0);
    EXPECT_TRUE(sink.alerts.isEmpty());
    ASSERT_EQ(host.shown.size(), 1);
    EXPECT_TRUE(host.shown[0].text.isEmpty());
    const FileClass& fc = *host.fc;
    EXPECT_TRUE(fc.isPleinText);
    EXPECT_EQ(fc.useEncodingID, E::NotDetermined);
    EXPECT_FALSE(fc.HasBOM || fc.HasEA || fc.useUserSpecifiedEncoding);
    EXPECT_TRUE(fc.isGuessedEncoding);
}

TEST(OpenFileDecode, FileThatVanishesNeverOpensEmpty) {
    Localization::setInterfaceLanguage(QStringLiteral("en"));
    const QString path = tovtest::freshFolder(QStringLiteral("vanish")) + u"/notes.txt";
    ASSERT_TRUE(tovtest::writeFile(path, "text"));
    tovtest::FakeOpenFileHost host;
    tovtest::FixedDetector detector(host);
    detector.guess = E::UTF8;
    // The file exists while the opening checks it and is deleted on the first detector call, so
    // the read finds nothing. The test expects the cannot-be-opened alert rather than an empty
    // document.
    detector.onFirstCall = [path] { QFile::remove(path); };
    tovtest::RecordingAlertSink sink;
    host.open(path);
    EXPECT_TRUE(host.shown.isEmpty());
    ASSERT_EQ(sink.alerts.size(), 1);
    EXPECT_EQ(sink.alerts[0].message, QStringLiteral("The document “notes.txt” cannot be opened."));
    EXPECT_EQ(sink.alerts[0].explanation, QStringLiteral("Please check the access rights."));
    EXPECT_EQ(sink.alerts[0].actionCaption, QStringLiteral("OK"));
}

TEST(OpenFileDecode, NotReadableInJapanese) {
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    tovtest::RecordingAlertSink sink;
    // Only the file name part of the path appears in the message.
    OpenFile::ShowAlertNotReadable(tovtest::installedAlerts(), QStringLiteral("/x/メモ.txt"));
    ASSERT_EQ(sink.alerts.size(), 1);
    EXPECT_EQ(sink.alerts[0].message, QStringLiteral("書類  “メモ.txt” は開けません。"));
    EXPECT_EQ(sink.alerts[0].explanation, QStringLiteral("アクセス権を確認してください。"));
}

TEST(OpenFileDecode, FileWithoutReadPermissionOpensNothing) {
    // Root reads files whatever their permissions, so under root the test runs again as nobody
    // instead.
    if (::geteuid() == 0) return tovtest::runThisTestAsNobody(); // root reads every file
    const QString path = tovtest::freshFolder(QStringLiteral("perm")) + u"/locked.txt";
    ASSERT_TRUE(tovtest::writeFile(path, "text"));
    // Owner write only: the file has no read bit for anyone.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    tovtest::FakeOpenFileHost host;
    tovtest::FixedDetector detector(host);
    detector.guess = E::UTF8;
    tovtest::RecordingAlertSink sink;
    host.open(path);
    EXPECT_TRUE(host.shown.isEmpty());
    // The refusal comes before any detection call.
    EXPECT_EQ(detector.calls(), 0);
    ASSERT_EQ(sink.alerts.size(), 1);
    EXPECT_EQ(sink.alerts[0].message, QStringLiteral("The document “locked.txt” cannot be opened."));
}

TEST(OpenFileDecode, FileGoneBeforeDecodingStopsSilently) {
    const QString path = tovtest::freshFolder(QStringLiteral("gone")) + u"/gone.txt";
    tovtest::FakeOpenFileHost host;
    tovtest::FixedDetector detector(host);
    tovtest::RecordingAlertSink sink;
    // The file was never written. Unlike the vanished file above, this direct call to the
    // plain-text road gives no alert and shows nothing, and the record is still marked as plain
    // text.
    auto fc = std::make_shared<FileClass>();
    OpenFile::OpenFilePlainText(path, fc, host.opening());
    EXPECT_TRUE(fc->isPleinText);
    EXPECT_TRUE(host.shown.isEmpty());
    EXPECT_TRUE(sink.alerts.isEmpty());
    EXPECT_EQ(detector.calls(), 0);
}

} // namespace
