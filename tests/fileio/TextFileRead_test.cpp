// Reading whole files in one encoding: real files in a temporary folder.
#include "fileio/TextFileRead.h"

#include "fileio/Codecs.h"

#include "AddressSpaceLimit.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <optional>

namespace {

using TextFileRead::ReadResult;
using TextFileRead::ReadStatus;
using Reader = ReadResult (*)(const QString&);

struct Case {
    const char* name;
    Reader read;
    QByteArray bytes;
    ReadStatus status;
    QString text;
};

TEST(TextFileRead, ReadsEachEncoding) {
    const Case cases[] = {
        {"utf8", TextFileRead::ReadUTF8, "A\xE3\x81\x82\n", ReadStatus::OK, QStringLiteral("Aあ\n")},
        {"utf8 mark kept", TextFileRead::ReadUTF8, "\xEF\xBB\xBFx", ReadStatus::OK,
         QStringLiteral("\uFEFFx")},
        {"utf8 with NUL", TextFileRead::ReadUTF8, QByteArray("a\0b", 3), ReadStatus::OK,
         QStringLiteral("a\u0000b")},
        {"utf8 invalid", TextFileRead::ReadUTF8, "ok\xC3(", ReadStatus::NotValid, QString()},
        {"utf8 empty", TextFileRead::ReadUTF8, "", ReadStatus::OK, QString()},
        {"utf16le", TextFileRead::ReadUTF16LE, QByteArray("A\0B\0", 4), ReadStatus::OK, QStringLiteral("AB")},
        {"utf16le mark dropped", TextFileRead::ReadUTF16LE,
         QByteArray("\xFF\xFE"
                    "A\0",
                    4),
         ReadStatus::OK, QStringLiteral("A")},
        {"utf16le unpaired", TextFileRead::ReadUTF16LE, QByteArray("A\0\x00\xD8", 4), ReadStatus::NotValid,
         QString()},
        {"utf16be", TextFileRead::ReadUTF16BE, QByteArray("\xFE\xFF\0A\x30\x42", 6), ReadStatus::OK,
         QStringLiteral("Aあ")},
        {"utf16be odd", TextFileRead::ReadUTF16BE, QByteArray("\0A\0", 3), ReadStatus::NotValid, QString()},
        {"macjapanese", TextFileRead::ReadMacJapanese, "\x82\xA0\x5C\x80\xFF", ReadStatus::OK,
         QStringLiteral("あ\u00A5\\\u2026\uF87F")},
        {"macjapanese invalid", TextFileRead::ReadMacJapanese, "a\x7F", ReadStatus::NotValid, QString()},
        {"cp932", TextFileRead::ReadCP932, "\x82\xA0\x5C\x87\x40\xF0\x40", ReadStatus::OK,
         QStringLiteral("あ\\\u2460\uE000")},
        {"cp932 lone lead", TextFileRead::ReadCP932, "abc\x82", ReadStatus::NotValid, QString()},
    };
    const QString folder = tovtest::freshFolder(QStringLiteral("read"));
    for (const Case& c : cases) {
        const QString path = folder + u'/' + QString::fromLatin1(c.name) + u".txt";
        ASSERT_TRUE(tovtest::writeFile(path, c.bytes));
        const ReadResult result = c.read(path);
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.text, c.text) << c.name;
        EXPECT_EQ(result.ok(), c.status == ReadStatus::OK) << c.name;
    }
}

TEST(TextFileRead, ReadsLargeFilesWhole) {
    // Past the size from which the bytes and the text go into huge pages.
    QString text;
    while (text.size() < (5 << 20))
        text += QStringLiteral("日本語の文章 and English\r\n");
    const QString folder = tovtest::freshFolder(QStringLiteral("large"));
    const QString utf8 = folder + u"/utf8.txt", cp932 = folder + u"/cp932.txt";
    ASSERT_TRUE(tovtest::writeFile(utf8, text.toUtf8()));
    ASSERT_TRUE(tovtest::writeFile(cp932, *Codecs::encodeCP932(text)));
    for (const auto& [path, read] : {std::pair<QString, Reader>{utf8, TextFileRead::ReadUTF8},
                                     std::pair<QString, Reader>{cp932, TextFileRead::ReadCP932}}) {
        const ReadResult result = read(path);
        EXPECT_EQ(result.status, ReadStatus::OK) << path.toStdString();
        EXPECT_TRUE(result.text == text) << path.toStdString();
    }
}

// A large UTF-8 file is read in parts on all cores, or in blocks of a few MiB when that cannot be
// done: either way characters and marks cut by a part's or a block's end, a malformed byte or a cut
// sequence near one, and line breaks split between them give what one decoding of the whole file
// gives. The block size is a multiple of the part size, so every block edge is a part edge too.
class LargeUtf8 : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { TextFileRead::setReadInParallelForTesting(GetParam()); }
    void TearDown() override { TextFileRead::setReadInParallelForTesting(true); }
};

INSTANTIATE_TEST_SUITE_P(TextFileRead, LargeUtf8, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "InParts" : "InBlocks";
                         });

TEST_P(LargeUtf8, ReadsAcrossEdgesAsAWhole) {
    constexpr qsizetype kBlock = 4 * 1024 * 1024;
    const QByteArray three = QStringLiteral(u"あ").toUtf8(), four = QStringLiteral(u"𠀋").toUtf8();
    const QByteArray mark = "\xEF\xBB\xBF";
    const QByteArray filler(kBlock - 2, 'a');
    const struct {
        const char* name;
        QByteArray bytes;
        ReadStatus status;
    } cases[] = {
        {"three bytes over the edge", mark + filler + three + filler + four + filler + "\n", ReadStatus::OK},
        {"four bytes over the edge", filler + "a" + four + filler + mark + filler + three, ReadStatus::OK},
        {"leads on and after the edge", filler + "aa" + four + filler + "aaa" + three + filler + "a" + three,
         ReadStatus::OK},
        {"a last part of continuation bytes only", QByteArray(2 * kBlock - 1, 'a') + three, ReadStatus::OK},
        {"CR LF over the edge", filler + "a\r\n" + filler + filler + "\r", ReadStatus::OK},
        {"malformed at the edge", filler + "a\xE3\x81" + "b" + filler + filler, ReadStatus::NotValid},
        {"stray continuation after the edge", filler + "aa\x81" + filler + filler, ReadStatus::NotValid},
        {"cut at the end", filler + filler + filler + "\xF0\xA0\x80", ReadStatus::NotValid},
        // Counted as two units each, more than the bytes: no room is made for them.
        {"leads of four bytes only", QByteArray(3 * kBlock, '\xF0'), ReadStatus::NotValid},
    };
    const QString folder = tovtest::freshFolder(QStringLiteral("blocks"));
    for (const auto& c : cases) {
        const QString path = folder + u"/f.txt";
        ASSERT_TRUE(tovtest::writeFile(path, c.bytes));
        const ReadResult result = TextFileRead::ReadUTF8(path);
        EXPECT_EQ(result.status, c.status) << c.name;
        if (c.status == ReadStatus::OK) {
            const std::optional<QString> whole = Codecs::decodeUTF8(c.bytes);
            ASSERT_TRUE(whole.has_value()) << c.name;
            EXPECT_TRUE(result.text == *whole) << c.name;
        } else {
            EXPECT_TRUE(result.text.isEmpty()) << c.name;
        }
    }
    // The memory check counts a CR LF split between two blocks once.
    const QByteArray split = QByteArray(kBlock - 1, 'a') + "\r\n" + QByteArray(kBlock + 10, 'b');
    const QString path = folder + u"/split.txt";
    ASSERT_TRUE(tovtest::writeFile(path, split));
    const qint64 needed = TextFileRead::memoryToOpen(split.size(), 1);
    TextFileRead::setAvailableMemoryForTesting(needed);
    EXPECT_EQ(TextFileRead::ReadUTF8(path).status, ReadStatus::OK);
    TextFileRead::setAvailableMemoryForTesting(needed - 1);
    const ReadResult refused = TextFileRead::ReadUTF8(path);
    EXPECT_EQ(refused.status, ReadStatus::TooLarge);
    EXPECT_EQ(refused.memoryNeeded, needed);
    TextFileRead::setAvailableMemoryForTesting(-1);
}

// A large file in another encoding is read in parts of a MiB on all cores, its line breaks counted
// part by part, or in order when that cannot be done: either way a character or a CR LF split by a
// part's edge gives the text one decoding of the whole gives, and the memory check counts the lines
// a count of the whole counts.
class LargeBytes : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { TextFileRead::setReadInParallelForTesting(GetParam()); }
    void TearDown() override {
        TextFileRead::setReadInParallelForTesting(true);
        TextFileRead::setAvailableMemoryForTesting(-1);
    }
};

INSTANTIATE_TEST_SUITE_P(TextFileRead, LargeBytes, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "InParts" : "InOrder";
                         });

// LF, CR LF and a lone CR, as the reader counts them.
qint64 lineBreaks(const QByteArray& bytes) {
    qint64 lines = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        lines += bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
    return lines;
}

// 192 bytes with a LF at each place given.
QByteArray lineFeedsAt(std::initializer_list<int> places) {
    QByteArray bytes(192, 'x');
    for (const int at : places)
        bytes[at] = '\n';
    return bytes;
}

// 192 bytes with the byte given at each place.
QByteArray breaksAt(std::initializer_list<std::pair<int, char>> places) {
    QByteArray bytes(192, 'x');
    for (const auto& [at, byte] : places)
        bytes[at] = byte;
    return bytes;
}

TEST_P(LargeBytes, ReadsAcrossPartEdgesAsAWhole) {
    constexpr qsizetype kPart = 1024 * 1024;
    const QByteArray a = "\x82\xA0"; // あ in CP932
    const auto filler = [](qsizetype n) { return QByteArray(n, 'x'); };
    struct Cp932Case {
        const char* name;
        QByteArray bytes;
    };
    const Cp932Case cases[] = {
        {"a character over an edge", filler(kPart - 1) + a + filler(8 * kPart)},
        {"characters before and after edges", filler(3 * kPart - 2) + a + a + filler(6 * kPart - 2) + a},
        {"CR LF over edges", filler(kPart - 1) + "\r\n" + filler(4 * kPart - 2) + "\r\n" + filler(4 * kPart)},
        {"lone CR and LF at edges",
         filler(kPart - 1) + "\r" + "x" + filler(kPart - 2) + "\n" + filler(7 * kPart) + "\r"},
        {"CR last in a part, CR first in the next", filler(2 * kPart - 1) + "\r\r" + filler(7 * kPart)},
        // Line feeds are counted 64 bytes at a time: around those blocks, and last in a short one.
        {"LFs around blocks of 64",
         lineFeedsAt({0, 62, 63, 64, 65, 127, 128, 191}) + filler(9 * kPart) + "\n"},
        // And CRs: a CR LF split between two blocks, a lone CR last in a block.
        {"CRs around blocks of 64",
         breaksAt({{62, '\r'}, {63, '\r'}, {64, '\n'}, {127, '\r'}, {191, '\r'}}) + "\n" + filler(9 * kPart)},
    };
    const QString folder = tovtest::freshFolder(QStringLiteral("large-bytes"));
    const QString path = folder + u"/f.txt";
    for (const Cp932Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tovtest::writeFile(path, c.bytes));
        const qint64 needed = TextFileRead::memoryToOpen(c.bytes.size(), lineBreaks(c.bytes));
        TextFileRead::setAvailableMemoryForTesting(needed);
        const ReadResult result = TextFileRead::ReadCP932(path);
        ASSERT_EQ(result.status, ReadStatus::OK);
        EXPECT_TRUE(result.text == *Codecs::decodeCP932(c.bytes));
        TextFileRead::setAvailableMemoryForTesting(needed - 1);
        const ReadResult refused = TextFileRead::ReadCP932(path);
        EXPECT_EQ(refused.status, ReadStatus::TooLarge);
        EXPECT_EQ(refused.memoryNeeded, needed);
        TextFileRead::setAvailableMemoryForTesting(-1);
    }
    // Lines past the memory available from the first parts on: the whole is still counted for the
    // memory it would need.
    const QByteArray breaks = QByteArray(9 * kPart, '\n');
    ASSERT_TRUE(tovtest::writeFile(path, breaks));
    TextFileRead::setAvailableMemoryForTesting(TextFileRead::memoryToOpen(breaks.size(), breaks.size() / 9));
    for (const auto read : {TextFileRead::ReadCP932, TextFileRead::ReadUTF8}) {
        const ReadResult refused = read(path);
        EXPECT_EQ(refused.status, ReadStatus::TooLarge);
        EXPECT_EQ(refused.memoryNeeded, TextFileRead::memoryToOpen(breaks.size(), breaks.size()));
    }
    TextFileRead::setAvailableMemoryForTesting(-1);
    // UTF-16: a unit and a CR LF split between parts, and the same with an odd last byte.
    QByteArray utf16 = filler(kPart - 1) + QByteArray("\x42\x30\r\0\n\0", 6) + filler(8 * kPart - 7);
    ASSERT_TRUE(tovtest::writeFile(path, utf16));
    const ReadResult wide = TextFileRead::ReadUTF16LE(path);
    ASSERT_EQ(wide.status, ReadStatus::OK);
    EXPECT_TRUE(wide.text == *Codecs::decodeUTF16(utf16, false));
    utf16.chop(1);
    ASSERT_TRUE(tovtest::writeFile(path, utf16));
    EXPECT_EQ(TextFileRead::ReadUTF16LE(path).status, ReadStatus::NotValid);
}

// A large CP932 file is read in parts that begin after a byte no code has as its lead or trail
// byte, looked for near each MiB: a character over such an edge, trail bytes that could lead, a
// stretch with no such byte (read whole instead), and bytes that are not valid near an edge or at
// the end give what decoding the whole gives.
TEST_P(LargeBytes, ReadsCp932CutWhereCharactersBegin) {
    constexpr qsizetype kPart = 1024 * 1024;
    const auto japanese = [](qsizetype pairs) { return QByteArray("\x82\xA0").repeated(pairs); };
    // Lines of Japanese, ASCII and half-width katakana up to `size` bytes.
    const auto lines = [](qsizetype size) {
        QByteArray bytes;
        while (bytes.size() < size)
            bytes += "\x93\xFA\x96\x7B\x8C\xEA text \xB1\xB2\r\n";
        bytes.truncate(size);
        return bytes;
    };
    const struct {
        const char* name;
        QByteArray bytes;
        ReadStatus status;
    } cases[] = {
        {"a blank right before an edge",
         japanese(kPart / 2 - 1) + "a " + japanese(kPart / 2) + lines(8 * kPart), ReadStatus::OK},
        {"a character over an edge after a blank",
         japanese(kPart / 2 - 1) + " \x82\xA0" + lines(8 * kPart - 1) + "\x82\xA0", ReadStatus::OK},
        {"trail bytes that could lead, over an edge",
         lines(kPart - 101) + QByteArray("\x81\x81").repeated(100) + "\n" + lines(8 * kPart), ReadStatus::OK},
        {"a stretch with no blank or line break over an edge",
         lines(kPart - 10) + japanese(kPart) + lines(8 * kPart), ReadStatus::OK},
        {"half-width katakana on both sides of an edge",
         lines(kPart - 3) + "\n\xB1\xB2\xB3" + lines(8 * kPart), ReadStatus::OK},
        {"a lead byte before a line break near an edge", lines(kPart - 2) + "\x82\n" + lines(8 * kPart),
         ReadStatus::NotValid},
        {"a lead byte at the end", lines(9 * kPart) + "\n\x82", ReadStatus::NotValid},
        {"a byte no code has after an edge", lines(3 * kPart) + "\n\x85" + lines(6 * kPart),
         ReadStatus::NotValid},
    };
    const QString path = tovtest::freshFolder(QStringLiteral("large-cp932")) + u"/f.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tovtest::writeFile(path, c.bytes));
        const ReadResult result = TextFileRead::ReadCP932(path);
        const std::optional<QString> whole = Codecs::decodeCP932(c.bytes);
        ASSERT_EQ(whole.has_value(), c.status == ReadStatus::OK);
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(result.text == whole.value_or(QString()));
    }
}

TEST(TextFileRead, MissingOrUnreadableFilesGiveNoText) {
    const QString folder = tovtest::freshFolder(QStringLiteral("missing"));
    const QString locked = folder + u"/locked.txt";
    ASSERT_TRUE(tovtest::writeFile(locked, "text"));
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    const bool lockedIsUnreadable = !QFile(locked).open(QIODevice::ReadOnly); // root reads anything
    const Reader readers[] = {TextFileRead::ReadUTF8, TextFileRead::ReadUTF16LE, TextFileRead::ReadUTF16BE,
                              TextFileRead::ReadMacJapanese, TextFileRead::ReadCP932};
    for (const Reader read : readers) {
        QStringList paths = {QString(), folder + u"/gone.txt", folder};
        if (lockedIsUnreadable) paths << locked;
        for (const QString& path : paths) {
            const ReadResult result = read(path);
            EXPECT_EQ(result.status, ReadStatus::Unreadable) << path.toStdString();
            EXPECT_TRUE(result.text.isEmpty());
        }
    }
}

} // namespace

// With much memory available the largest openable file is large, yet reading a file of a few
// bytes takes no more than those bytes: checked in a copy of this process whose address space may
// grow by 64 MiB only, where asking for the largest size would fail.
TEST(TextFileRead, ASmallFileTakesNoMemoryForWhatMightFollowIt) {
    TOVTEST_SKIP_WITH_ADDRESS_SANITIZER();
    const QString file = tovtest::freshFolder(QStringLiteral("small")) + u"/four.txt";
    ASSERT_TRUE(tovtest::writeFile(file, "abcd"));
    const QByteArray report = tovtest::runUnderAddressSpaceLimit(64L << 20, [&]() -> QByteArray {
        TextFileRead::setAvailableMemoryForTesting(qint64(48) << 30);
        const ReadResult result = TextFileRead::ReadUTF8(file);
        return (result.status == ReadStatus::OK ? "OK " : "not OK ") + result.text.toUtf8();
    });
    EXPECT_EQ(report, QByteArray("OK abcd"));
}
