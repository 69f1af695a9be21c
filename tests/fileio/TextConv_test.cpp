// The converters of the save: bytes of each target, the byte-order mark, and the loss path.
#include "fileio/TextConv.h"
#include "fileio/piconvUse.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

using Converter = std::optional<QByteArray> (*)(const QString&);

// A converter, its input and the exact bytes expected from it.
struct Case {
    const char* name;
    Converter convert;
    QString text;
    std::optional<QByteArray> bytes; // nullopt: the text does not survive, nothing to write
};

TEST(TextConv, ConvertsToEachTarget) {
    // The byte-order mark as a character, so cases can put it in front of text.
    const QString bom = QStringLiteral("\uFEFF");
    // The UTF-16 writer puts exactly one mark in front, even when the text already starts with
    // one, and writes nothing for empty text. The LE writer adds no mark of its own but drops one
    // leading mark, so of two marks the second survives as text. The BE writer and the other
    // writers drop a leading mark. An unpaired surrogate, or a character the target lacks, gives
    // nullopt.
    const Case cases[] = {
        {"utf16", TextConv::convToUTF16, QStringLiteral("A"),
         QByteArray("\xFF\xFE"
                    "A\0",
                    4)},
        {"utf16 one mark", TextConv::convToUTF16, bom + u"A",
         QByteArray("\xFF\xFE"
                    "A\0",
                    4)},
        {"utf16 mark only", TextConv::convToUTF16, bom, QByteArray("\xFF\xFE", 2)},
        {"utf16 empty", TextConv::convToUTF16, QString(), QByteArray()},
        {"utf16le", TextConv::convToUTF16LE, QStringLiteral("A"), QByteArray("A\0", 2)},
        {"utf16le one mark dropped", TextConv::convToUTF16LE, bom + bom + u"A",
         QByteArray("\xFF\xFE"
                    "A\0",
                    4)},
        {"utf16le empty", TextConv::convToUTF16LE, QString(), QByteArray()},
        {"utf16le unpaired", TextConv::convToUTF16LE, QString(QChar(0xD800)), std::nullopt},
        {"utf16be", TextConv::convToUTF16BE, QStringLiteral("A"), QByteArray("\0A", 2)},
        {"utf16be mark dropped", TextConv::convToUTF16BE, bom + u"A", QByteArray("\0A", 2)},
        {"utf16be empty", TextConv::convToUTF16BE, QString(), QByteArray()},
        {"ascii", TextConv::convToASCII, QStringLiteral("plain\r\n"), QByteArray("plain\r\n")},
        {"ascii mark dropped", TextConv::convToASCII, bom + u"a", QByteArray("a")},
        {"ascii loss", TextConv::convToASCII, QStringLiteral("caf\u00E9"), std::nullopt},
        {"ascii empty", TextConv::convToASCII, QString(), QByteArray()},
        {"macjapanese", TextConv::convToMacJapanese, QStringLiteral("あ\u00A5\\"),
         QByteArray("\x82\xA0\x5C\x80")},
        {"macjapanese mark dropped", TextConv::convToMacJapanese, bom + u"a", QByteArray("a")},
        {"macjapanese loss", TextConv::convToMacJapanese, QStringLiteral("a\U0001F600"), std::nullopt},
        {"macjapanese empty", TextConv::convToMacJapanese, QString(), QByteArray()},
        {"cp932", piconvUse::piconvUTF8toCP932, QStringLiteral("あ\\①"), QByteArray("\x82\xA0\x5C\x87\x40")},
        {"cp932 mark dropped", piconvUse::piconvUTF8toCP932, bom + u"a", QByteArray("a")},
        {"cp932 loss", piconvUse::piconvUTF8toCP932, QStringLiteral("x\uF900"), std::nullopt},
        {"cp932 empty", piconvUse::piconvUTF8toCP932, QString(), QByteArray()},
    };
    // Each case's name goes into the failure message, since there is no SCOPED_TRACE here.
    for (const Case& c : cases)
        EXPECT_EQ(c.convert(c.text), c.bytes) << c.name;
}

// The save's loss check: the bytes read back equal the text, its leading mark aside.
bool survives(const QString& text, const std::optional<QByteArray>& bytes,
              std::optional<QString> (*back)(const QByteArray&)) {
    // No bytes means the writer already refused the text.
    if (!bytes) return false;
    const std::optional<QString> read = back(*bytes);
    // The writers these checks use drop a leading mark, so the text is compared without it. A read
    // that fails also counts as loss.
    return read && *read == TextConv::dropLeadingBOM(text);
}

TEST(TextConv, RoundTripShowsWhatSurvives) {
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("plain ASCII\n"), true},
        {QStringLiteral("\uFEFF日本語テキスト"), true},
        {QStringLiteral("\u2460\u2160\u3231 \uE000"), true},
        {QStringLiteral("\u00A5100"), false}, // CP932 writes 5C for it, which reads back as "\"
        {QStringLiteral("caf\u00E9"), false}, // written as "cafe"
        {QStringLiteral("x\uF900"), false},
    };
    // Each case's expected result is whether its text comes back unchanged through CP932.
    for (const auto& [text, cp932Survives] : cases)
        EXPECT_EQ(survives(text, piconvUse::piconvUTF8toCP932(text), piconvUse::piconvCP932toUTF8),
                  cp932Survives)
            << text.toStdString();
    // Text with a leading mark and several private-use code points must come back unchanged
    // through MacJapanese.
    const QString mac = QStringLiteral("\uFEFF\u00A5\\\u2026\uF87F \uF861FAX \u5927\u20DD \uE98B");
    EXPECT_TRUE(survives(mac, TextConv::convToMacJapanese(mac), TextConv::convMacJapaneseToUTF8));
    // Empty bytes give an empty string, not nullopt, so an empty file reads as valid.
    EXPECT_EQ(TextConv::convMacJapaneseToUTF8(QByteArray()), QString());
    // A two-byte sequence the MacJapanese reader rejects gives nullopt rather than partial text.
    EXPECT_EQ(TextConv::convMacJapaneseToUTF8(QByteArray("\xEE\x40", 2)), std::nullopt);
    // A single byte that the CP932 reader rejects also gives nullopt.
    EXPECT_EQ(piconvUse::piconvCP932toUTF8(QByteArray("\x82", 1)), std::nullopt);
}

TEST(TextConv, LeavesNoTemporaryFiles) {
    const QString temp = tovtest::freshFolder(QStringLiteral("tmp"));
    // Points the temporary folder at a fresh one, so anything the converters leave behind can be
    // seen.
    qputenv("TMPDIR", QFile::encodeName(temp));
    // Stops the test if QDir::tempPath does not follow TMPDIR here, since the check below would
    // then look in the wrong folder.
    ASSERT_EQ(QDir::tempPath(), temp);
    const QString text = QStringLiteral("日本語 text");
    // One round trip that succeeds, then one failure of each converter.
    EXPECT_TRUE(piconvUse::piconvCP932toUTF8(*piconvUse::piconvUTF8toCP932(text)));
    EXPECT_FALSE(piconvUse::piconvUTF8toCP932(QStringLiteral("\U0001F600")));
    EXPECT_FALSE(piconvUse::piconvCP932toUTF8(QByteArray("\x81", 1)));
    // Hidden entries are included, so even dot-named temporary files would be counted.
    EXPECT_TRUE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

} // namespace
