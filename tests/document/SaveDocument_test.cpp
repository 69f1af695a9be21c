// Saving a document: round trips through the readers, "keep" and the preferences, line breaks, the
// loss check, the attribute, failed writes, the Trash, and the close question.
#include "document/SaveDocument.h"

#include "fileio/TextFileRead.h"
#include "shared/EncodingTables.h"
#include "shared/ExtendedAttributes.h"
#include "shared/Localization.h"
#include "shared/forPlefs.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <QDir>
#include <QFile>

#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace SaveDocument;
using Other::AlertButton;
using E = EncodingID;
using L = LineBreakID;

// Name of the extended attribute that holds the encoding label; every attribute check in this file
// reads or sets this name.
const QByteArray kAttr = kTextEncodingAttribute;

// Builds a window record that carries only an encoding and a mark flag, the two fields that
// resolveEncodingID and the "keep" choice read; every other field keeps its default, so the record
// names no file.
FileClass record(EncodingID encodingID, bool hasBOM = false) {
    FileClass fc;
    fc.useEncodingID = encodingID;
    fc.HasBOM = hasBOM;
    return fc;
}

// Probes by setting and then removing a throwaway user attribute; both calls must return 0, so a
// file system that refuses either one counts as keeping no attributes.
bool keepsUserAttributes(const QString& file) {
    return XAttr::set(file, "user.probe", "1") == 0 && XAttr::remove(file, "user.probe") == 0;
}

// GTEST_SKIP returns from the function it is written in, so this macro only skips the whole test
// when it is used in the test body itself, not inside a helper.
#define SKIP_WITHOUT_USER_ATTRIBUTES(file)                                                                   \
    if (!keepsUserAttributes(file)) GTEST_SKIP() << "the test file system keeps no user attributes"

// Lists every name in the folder, hidden ones included, so a dot-prefixed temporary file left
// behind by a save shows up in the comparison.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

using Reader = TextFileRead::ReadResult (*)(const QString&);

// One round-trip case: the bytes go to disk, the reader opens them as the application would,
// saveFile writes the text back over the same file with the case's choice, and the file must then
// hold `saved`, or the source bytes when `saved` is empty.
struct RoundTrip {
    // Used both as the trace label and as the file name, so each name must be unique and valid in
    // a path.
    const char* name;
    QByteArray bytes;
    Reader reader;
    FileClass fc;     // the record opening makes
    EncodingID choice; // the encoding chosen for the save (Auto keeps the record's)
    QByteArray saved; // the bytes written; empty: the source bytes
};

TEST(SaveDocument, RoundTripsGiveTheSameBytes) {
    // The explicit length of 14 is needed because the literal holds NUL bytes, and the const char*
    // constructor would stop at the first one.
    const QByteArray utf16le = QByteArray("A\0\x42\x30\r\0\n\0\x3D\xD8\x00\xDE\n\0", 14); // A あ CRLF 😀 LF
    // Holds the same code units as utf16le with the two bytes of each unit swapped.
    const QByteArray utf16be = QByteArray("\0A\x30\x42\0\r\0\n\xD8\x3D\xDE\x00\0\n", 14);
    const QByteArray cp932 = "\x82\xA0\x5C\x87\x40\x87\x54\xFA\x40\xF0\x40\xF9\xFC\xB1\r\nx\ry\n";
    const QByteArray macjp = "\x5C\x80\xA0\xFD\xFE\xFF\x87\x91\xED\x40\x83\x40\xF0\x40\xFC\xFC\x82\xA0\r\n";
    // clang-format off
    const RoundTrip cases[] = {
        {"utf8 LF", "a\xE3\x81\x82\nb\n", TextFileRead::ReadUTF8, record(E::UTF8), E::UTF8, {}},
        {"utf8 keep", "a\xE3\x81\x82\nb\n", TextFileRead::ReadUTF8, record(E::UTF8), E::Auto, {}},
        {"utf8 CR", "a\rb\r", TextFileRead::ReadUTF8, record(E::UTF8), E::UTF8, {}},
        {"utf8 CRLF", "a\r\nb\r\n", TextFileRead::ReadUTF8, record(E::UTF8), E::UTF8, {}},
        {"utf8 mixed", "a\r\nb\rc\nd", TextFileRead::ReadUTF8, record(E::UTF8), E::UTF8, {}},
        {"utf8 mark", "\xEF\xBB\xBF" "a\r\n\xF0\x9F\x98\x80", TextFileRead::ReadUTF8, record(E::UTF8, true), E::UTF8, {}},
        {"utf8 mark keep", "\xEF\xBB\xBF" "a", TextFileRead::ReadUTF8, record(E::UTF8, true), E::Auto, {}},
        {"utf16 mark", QByteArray("\xFF\xFE", 2) + utf16le, TextFileRead::ReadUTF16LE, record(E::UTF16, true), E::UTF16, {}},
        {"utf16 mark keep", QByteArray("\xFF\xFE", 2) + utf16le, TextFileRead::ReadUTF16LE, record(E::UTF16, true), E::Auto, {}},
        {"utf16le", utf16le, TextFileRead::ReadUTF16LE, record(E::UTF16LE), E::UTF16LE, {}},
        {"utf16le keep", utf16le, TextFileRead::ReadUTF16LE, record(E::UTF16LE), E::Auto, {}},
        {"utf16be", utf16be, TextFileRead::ReadUTF16BE, record(E::UTF16BE), E::UTF16BE, {}},
        {"utf16be keep", utf16be, TextFileRead::ReadUTF16BE, record(E::UTF16BE), E::Auto, {}},
        {"ascii", "abc\\~\r\nx\ry\n", TextFileRead::ReadUTF8, record(E::ASCII), E::ASCII, {}},
        {"cp932", cp932, TextFileRead::ReadCP932, record(E::CP932), E::CP932, {}},
        {"macjapanese", macjp, TextFileRead::ReadMacJapanese, record(E::MacJapanese), E::MacJapanese, {}},
        // Expected exceptions: CP932's duplicate codes re-encode to the code Perl Encode picks (NEC
        // row 13 ≒ to the JIS code, NEC-selected IBM rows to the IBM rows), and a big-endian file
        // with a mark is recorded as 2, so "keep" writes FF FE and little-endian.
        {"cp932 duplicates", "\x87\x90\xEE\xEF\xED\x40\xEE\xF9\xFA\x4A", TextFileRead::ReadCP932,
         record(E::CP932), E::CP932, "\x81\xE0\xFA\x40\xFA\x5C\x81\xCA\x87\x54"},
        {"utf16be mark keep", QByteArray("\xFE\xFF", 2) + utf16be, TextFileRead::ReadUTF16BE,
         record(E::UTF16, true), E::Auto, QByteArray("\xFF\xFE", 2) + utf16le},
        {"utf16le recorded with mark", utf16le, TextFileRead::ReadUTF16LE, record(E::UTF16LE, true), E::Auto,
         QByteArray("\xFF\xFE", 2) + utf16le},
    };
    // clang-format on
    const QString dir = tovtest::freshFolder(QStringLiteral("roundtrip"));
    // Collects every alert raised while it lives; the check after the loop proves that no case
    // raised one.
    tovtest::RecordingAlertSink sink;
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its own file in a fresh folder, so one case's output can never be read
        // as another's input.
        const QString file = dir + QStringLiteral("/") + QString::fromLatin1(c.name) + QStringLiteral(".txt");
        ASSERT_TRUE(tovtest::writeFile(file, c.bytes));
        // read.text is the text a document window would hold after opening the file.
        const TextFileRead::ReadResult read = c.reader(file);
        ASSERT_TRUE(read.ok());
        // Keep leaves the line breaks of the read text as they are, and the third field (addEA) is
        // false, so no attribute is written and only the bytes are compared.
        const SaveChoices choices{c.choice, L::Keep, false};
        const SaveResult r = saveFile(tovtest::installedAlerts(), read.text, file, &c.fc, choices);
        ASSERT_EQ(r.status, SaveStatus::Saved);
        // An empty `saved` marks an exact round trip; only the listed exceptions expect different
        // bytes.
        const QByteArray expected = c.saved.isEmpty() ? c.bytes : c.saved;
        // Comparing spaced hex strings makes a failure print the bytes readably instead of as raw
        // text.
        EXPECT_EQ(tovtest::readFile(file).toHex(' '), expected.toHex(' '));
        // The keep cases ask for Auto and still hold Auto afterwards, so the encoding that a save
        // resolves is never written back into the choices.
        EXPECT_EQ(choices.encodingID, c.choice); // "keep" is resolved for the save only
    }
    // No round trip, including the exceptions, may raise a loss or write alert.
    EXPECT_TRUE(sink.alerts.isEmpty());
}

// Saving with the default preferences over records of ASCII, CP932 and MacJapanese must write
// UTF-8 with LF, with the UTF-8 label and attribute.
TEST(SaveDocument, DefaultPreferencesKeepAsUtf8WithLF) {
    // Opening converts line breaks to LF; a text with CRLF stands for one that was not converted.
    const struct {
        const char* name;
        QByteArray bytes;
        Reader reader;
        EncodingID id;
    } cases[] = {
        {"ascii", "ab\r\ncd\r", TextFileRead::ReadUTF8, E::ASCII},
        {"cp932", "\x82\xA0\x5C\r\n", TextFileRead::ReadCP932, E::CP932},
        {"macjapanese", "\x82\xA0\x5C\r", TextFileRead::ReadMacJapanese, E::MacJapanese},
    };
    // Line breaks end as LF, whether they were CRLF or a lone CR: "ab\r\ncd\r" becomes "ab\ncd\n".
    // Each text is re-encoded as UTF-8.
    const QByteArray expected[] = {"ab\ncd\n", "\xE3\x81\x82\\\n", "\xE3\x81\x82\xC2\xA5\n"};
    const QString dir = tovtest::freshFolder(QStringLiteral("defaults"));
    // The checks below hold only while no earlier test has changed the preferences; later tests in
    // this file do change them.
    SaveChoices choices;
    saveFileSetting(choices);
    EXPECT_EQ(choices.encodingID, E::Auto);
    EXPECT_EQ(choices.lineBreaksID, L::LF);
    EXPECT_TRUE(choices.addEA);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const QString file = dir + QStringLiteral("/") + QString::fromLatin1(cases[i].name);
        ASSERT_TRUE(tovtest::writeFile(file, cases[i].bytes));
        // A record without a mark, as opening a file in that encoding would leave it.
        const FileClass fc = record(cases[i].id);
        const SaveResult r =
            saveFile(tovtest::installedAlerts(), cases[i].reader(file).text, file, &fc, choices);
        ASSERT_EQ(r.status, SaveStatus::Saved);
        EXPECT_EQ(tovtest::readFile(file), expected[i]);
        // Auto over these three encodings resolves to UTF-8, which is what the result record
        // stores.
        EXPECT_EQ(r.fc.useEncodingID, E::UTF8);
        EXPECT_EQ(r.fc.LinebreaksID, L::LF);
        EXPECT_EQ(r.label, QStringLiteral("File Saved: EA | UTF-8"));
        // The attribute value is checked only where the file system keeps user attributes; the
        // bytes and the label are checked everywhere.
        if (keepsUserAttributes(file)) {
            EXPECT_EQ(XAttr::get(file, kAttr), QByteArray("utf-8;134217984"));
        }
    }
    // Three saves later the shared choices still say Auto, so each save resolves "keep" on its
    // own.
    EXPECT_EQ(choices.encodingID, E::Auto);
}

TEST(SaveDocument, ResolvesKeep) {
    // With no record, Auto falls back to UTF-8, while an explicit encoding passes through
    // untouched.
    EXPECT_EQ(resolveEncodingID(E::Auto, nullptr), E::UTF8); // a window without a record
    EXPECT_EQ(resolveEncodingID(E::CP932, nullptr), E::CP932);
    // Auto keeps the UTF-16 encodings and turns every other one into UTF-8. A little-endian record
    // with a mark resolves to UTF16 (the form with a mark), whereas a big-endian one with a mark
    // stays UTF16BE. An explicit choice ignores the record.
    const struct {
        EncodingID choice;
        FileClass fc;
        EncodingID resolved;
    } cases[] = {
        {E::Auto, record(E::NotDetermined), E::UTF8},
        {E::Auto, record(E::Auto), E::UTF8},
        {E::Auto, record(E::UTF8), E::UTF8},
        {E::Auto, record(E::UTF8, true), E::UTF8},
        {E::Auto, record(E::UTF16, true), E::UTF16},
        {E::Auto, record(E::UTF16LE), E::UTF16LE},
        {E::Auto, record(E::UTF16LE, true), E::UTF16},
        {E::Auto, record(E::UTF16BE), E::UTF16BE},
        {E::Auto, record(E::UTF16BE, true), E::UTF16BE},
        {E::Auto, record(E::ASCII), E::UTF8},
        {E::Auto, record(E::CP932), E::UTF8},
        {E::Auto, record(E::MacJapanese), E::UTF8},
        {E::Auto, record(E::Shift_JIS), E::UTF8},
        {E::CP932, record(E::UTF16LE), E::CP932},
        {E::UTF16LE, record(E::UTF16LE, true), E::UTF16LE},
    };
    // The loop has no trace, so the failure message streams the record's encoding and mark flag to
    // name the case.
    for (const auto& c : cases)
        EXPECT_EQ(resolveEncodingID(c.choice, &c.fc), c.resolved) << c.fc.useEncodingID << " " << c.fc.HasBOM;
}

TEST(SaveDocument, ConvertsLineBreaksBeforeEncoding) {
    // The closing "\n\r" is an LF followed by a lone CR, not a CRLF pair, so it counts as two
    // breaks: "d\n\r" becomes "d\n\n" under LF.
    const QString mixed = QStringLiteral("a\r\nb\rc\nd\n\r");
    EXPECT_EQ(convertLineBreaks(mixed, L::LF), QStringLiteral("a\nb\nc\nd\n\n"));
    EXPECT_EQ(convertLineBreaks(mixed, L::CRLF), QStringLiteral("a\r\nb\r\nc\r\nd\r\n\r\n"));
    EXPECT_EQ(convertLineBreaks(mixed, L::CR), QStringLiteral("a\rb\rc\rd\r\r"));
    EXPECT_EQ(convertLineBreaks(mixed, L::Keep), mixed);
    EXPECT_EQ(convertLineBreaks(mixed, LineBreakID(7)), mixed); // a number stored for no form
    // U+2028 and U+2029 are left alone; only CR, LF and CRLF are treated as line breaks.
    EXPECT_EQ(convertLineBreaks(QStringLiteral("\u2028x\u2029"), L::CRLF), QStringLiteral("\u2028x\u2029"));
    // An empty text stays empty in every form.
    EXPECT_EQ(convertLineBreaks(QString(), L::CRLF), QString());

    // UTF-16 gets its line breaks as characters, not as bytes patched afterwards.
    const QString dir = tovtest::freshFolder(QStringLiteral("linebreaks"));
    // With no record and UTF16BE chosen explicitly, no "keep" resolution takes place.
    const QString file = dir + QStringLiteral("/doc.txt");
    const SaveResult r = saveFile(tovtest::installedAlerts(), QStringLiteral("a\nb"), file, nullptr,
                                  {E::UTF16BE, L::CRLF, false});
    ASSERT_EQ(r.status, SaveStatus::Saved);
    // "a\nb" becomes the 4 characters "a\r\nb", which take 8 bytes in big-endian UTF-16 with no
    // mark; the explicit length keeps the NUL bytes.
    EXPECT_EQ(tovtest::readFile(file), QByteArray("\0a\0\r\0\n\0b", 8));
    // The result record stores the line-break form that was written, not the form the text held.
    EXPECT_EQ(r.fc.LinebreaksID, L::CRLF);
}

// encodeWithLineBreaks must give exactly what converting first and then encoding gives, including
// the failure result for text that cannot be encoded.
TEST(SaveDocument, LineBreaksAfterEncodingGiveTheSameBytes) {
    // Texts already in one form, mixed forms, a leading mark, characters one encoding or another
    // cannot hold (U+00A5 in CP932, U+3042 in ASCII), a MacJapanese sequence and a lone surrogate.
    const QString texts[] = {
        QStringLiteral("\uFEFFa\r\nb\rc\nd\n\r"), QStringLiteral("x\r\ny\r\n"), QStringLiteral("x\ny\n"),
        QStringLiteral("x\ry\r"), QStringLiteral("\u3042\r\n\u2460\r\u00A5\n"), QStringLiteral("\u2474\uF87F\n\r\n"),
        QStringLiteral("plain"), QString(u'\xD800') + QStringLiteral("\n"),
    };
    // 8 texts × 7 encodings × 4 line-break forms gives 224 comparisons.
    for (const QString& text : texts)
        for (const EncodingID encoding :
             {E::UTF8, E::UTF16, E::UTF16LE, E::UTF16BE, E::ASCII, E::CP932, E::MacJapanese})
            for (LineBreakID breaks : {L::LF, L::CRLF, L::CR, L::Keep}) {
                // The trace names the text (HTML-escaped), the stored encoding name and the
                // line-break number, so a failure points to one combination.
                SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                                 .arg(text.toHtmlEscaped())
                                 .arg(EncodingSetting::storedEncoding(encoding))
                                 .arg(qint64(breaks))
                                 .toStdString());
                // Both sides are compared as optional results, so a text that one encoding cannot
                // hold must fail on both paths alike.
                EXPECT_EQ(encodeWithLineBreaks(text, breaks, encoding),
                          encodeText(convertLineBreaks(text, breaks), encoding));
            }
}

// The table reads the preferences into choices. With the CP932 flag set, a CP932 save changes its
// line breaks to CRLF, and with the MacJapanese flag set, a MacJapanese save changes them to CR.
// With a flag cleared, the stored form stays, and other encodings always keep it.
TEST(SaveDocument, LoadsTheChoicesFromThePreferences) {
    const struct {
        EncodingID encoding;
        LineBreakID lineBreaks;
        bool cp932CRLF, macCR, attach;
        LineBreakID nowLineBreaks;
    } cases[] = {
        {E::Auto, L::Keep, true, true, true, L::Keep},
        {E::CP932, L::LF, true, true, false, L::CRLF},
        {E::CP932, L::LF, false, true, true, L::LF},
        {E::MacJapanese, L::CRLF, true, true, true, L::CR},
        {E::MacJapanese, L::CRLF, true, false, true, L::CRLF},
        {E::UTF8, L::CR, true, true, false, L::CR},
    };
    for (const auto& c : cases) {
        // These preference globals stay set after this test; later tests set again only what they
        // need.
        forPlefs::pSaveEncodingID = EncodingSetting::storedEncoding(c.encoding);
        forPlefs::pSaveLineBreaksID = qint64(c.lineBreaks);
        forPlefs::pSaveLineBreaksCP932CRLF = c.cp932CRLF;
        forPlefs::pSaveLineBreaksMacJPCR = c.macCR;
        forPlefs::pSaveAttachEA = c.attach;
        SaveChoices choices;
        saveFileSetting(choices);
        EXPECT_EQ(choices.encodingID, c.encoding);
        // The encoding is streamed because the line-break result depends on it.
        EXPECT_EQ(choices.lineBreaksID, c.nowLineBreaks) << c.encoding;
        EXPECT_EQ(choices.addEA, c.attach);
    }
}

// Each encoding is saved with an attribute, then saved again without one, and the result record is
// checked after each save.
TEST(SaveDocument, WritesOrRemovesTheAttributeAndRecordsTheSave) {
    const QString dir = tovtest::freshFolder(QStringLiteral("attribute"));
    const QString file = dir + QStringLiteral("/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "old"));
    // The whole test needs attributes, so it is skipped where the file system keeps none.
    SKIP_WITHOUT_USER_ATTRIBUTES(file);
    const struct {
        EncodingID id;
        QByteArray value;
        QString label;
    } cases[] = {
        {E::UTF8, "utf-8;134217984", QStringLiteral("File Saved: EA | UTF-8")},
        {E::UTF16, "utf-16;256", QStringLiteral("File Saved: EA | BOM | UTF-16")},
        {E::UTF16LE, "utf-16le;335544576", QStringLiteral("File Saved: EA | UTF-16LE")},
        {E::UTF16BE, "utf-16be;268435712", QStringLiteral("File Saved: EA | UTF-16BE")},
        {E::ASCII, "us-ascii;1536", QStringLiteral("File Saved: EA | ASCII")},
        {E::CP932, "cp932;1056", QStringLiteral("File Saved: EA | CP932")},
        {E::MacJapanese, "x-mac-japanese;1", QStringLiteral("File Saved: EA | MacJapanese")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // There is no record and the encoding is explicit, so the attribute, label and record come
        // from the chosen encoding alone.
        SaveResult r = saveFile(tovtest::installedAlerts(), QStringLiteral("a\nb"), file, nullptr,
                                {c.id, L::CRLF, true});
        ASSERT_EQ(r.status, SaveStatus::Saved);
        EXPECT_EQ(XAttr::get(file, kAttr), c.value);
        // The attribute written to disk and attributeValue give the same bytes for each encoding.
        EXPECT_EQ(attributeValue(c.id), c.value);
        EXPECT_EQ(r.label, c.label);
        // The record names the file by its canonical path.
        EXPECT_EQ(r.fc.File(), QFileInfo(file).canonicalFilePath());
        EXPECT_EQ(r.fc.useEncodingID, c.id);
        EXPECT_EQ(r.fc.LinebreaksID, L::CRLF);
        EXPECT_TRUE(r.fc.HasEA);
        // Only UTF16 is written with a mark, which is why only its label carries "BOM".
        EXPECT_EQ(r.fc.HasBOM, c.id == E::UTF16);
        EXPECT_FALSE(r.fc.isGuessedEncoding);
        EXPECT_TRUE(r.fc.isPleinText);
        EXPECT_FALSE(r.fc.useUserSpecifiedEncoding);
        EXPECT_TRUE(r.fc.Extention.isEmpty());
        EXPECT_EQ(r.title, QStringLiteral("doc.txt"));

        // Saving with addEA false removes the attribute the previous save wrote (get returns
        // nullopt), rather than leaving a label that no longer matches the bytes.
        r = saveFile(tovtest::installedAlerts(), QStringLiteral("a"), file, nullptr, {c.id, L::LF, false});
        ASSERT_EQ(r.status, SaveStatus::Saved);
        EXPECT_EQ(XAttr::get(file, kAttr), std::nullopt);
        EXPECT_FALSE(r.fc.HasEA);
        EXPECT_FALSE(r.label.contains(QStringLiteral("EA")));
    }
    // Removing an attribute the file does not have is no failure.
    EXPECT_EQ(
        saveFile(tovtest::installedAlerts(), QStringLiteral("a"), file, nullptr, {E::UTF8, L::LF, false})
            .status,
        SaveStatus::Saved);
    // An encoding with no attribute value gives an empty byte array.
    EXPECT_EQ(attributeValue(E::ShiftJIS), QByteArray());

    // The label text follows the interface language.
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    FileClass fc = record(E::UTF16, true);
    fc.HasEA = true;
    // savedLabel builds the label from a record alone, without any save.
    EXPECT_EQ(savedLabel(fc), QStringLiteral("保存完了: EA | BOM | UTF-16"));
}

// An empty text truncates the file to 0 bytes, and because there is nothing from which to tell an
// encoding, the result records none.
TEST(SaveDocument, EmptyTextWritesNothingAndRecordsNoEncoding) {
    const QString dir = tovtest::freshFolder(QStringLiteral("empty"));
    const QString file = dir + QStringLiteral("/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "old text"));
    const FileClass fc = record(E::UTF16LE);
    // Auto over a UTF16LE record with addEA true shows that even a "keep" choice writes no
    // encoding for an empty text.
    const SaveResult r = saveFile(tovtest::installedAlerts(), QString(), file, &fc, {E::Auto, L::CRLF, true});
    ASSERT_EQ(r.status, SaveStatus::Saved);
    EXPECT_EQ(QFileInfo(file).size(), 0);
    EXPECT_EQ(r.fc.useEncodingID, E::NotDetermined);
    EXPECT_EQ(r.fc.LinebreaksID, L::NotDetermined);
    EXPECT_TRUE(r.label.isEmpty());
    // With addEA set, the attribute stays present but holds no value, unlike the nullopt that
    // stands for a removed attribute.
    if (keepsUserAttributes(file)) {
        EXPECT_EQ(XAttr::get(file, kAttr), QByteArray());
    }
}

// Each text below cannot be written in its encoding without loss, or has no writer at all. The
// save is refused with one alert, and the old file and its attribute are left as they were.
TEST(SaveDocument, LossRefusesTheWholeSave) {
    const QString dir = tovtest::freshFolder(QStringLiteral("loss"));
    const QString file = dir + QStringLiteral("/doc.txt");
    // The old content is non-ASCII UTF-8, so any partial overwrite would show up in the
    // comparison.
    const QByteArray old = "old \xE3\x81\x82";
    ASSERT_TRUE(tovtest::writeFile(file, old));
    const bool attributes = keepsUserAttributes(file);
    if (attributes) {
        // An attribute is set beforehand so the test can prove that a refused save leaves it
        // untouched.
        ASSERT_EQ(XAttr::set(file, kAttr, "utf-8;134217984"), 0);
    }
    const struct {
        QString text;
        EncodingID id;
        QString name;
    } cases[] = {
        {QStringLiteral("abc\nかな"), E::ASCII, QStringLiteral("ASCII")},
        {QStringLiteral("é"), E::ASCII, QStringLiteral("ASCII")},
        {QStringLiteral("日本\U0001F600"), E::CP932, QStringLiteral("CP932")},
        {QStringLiteral("\u00A5"), E::CP932, QStringLiteral("CP932")}, // encodes to 5C, reads back as "\"
        {QStringLiteral("한"), E::MacJapanese, QStringLiteral("MacJapanese")},
        {QStringLiteral("x") + QChar(0xD800), E::UTF16LE, QStringLiteral("UTF-16LE")},
        {QChar(0xDC00) + QStringLiteral("x"), E::UTF8, QStringLiteral("UTF-8")},
        // Found as the bytes are made: the new file goes, the old one and its attribute stay.
        {QStringLiteral("a\nb") + QChar(0xD800), E::UTF8, QStringLiteral("UTF-8")},
        {QStringLiteral("日本語 text\n").repeated(500000) + QChar(0xDC00) +
             QStringLiteral("日本語 text\n").repeated(10),
         E::UTF8, QStringLiteral("UTF-8")},
        {QStringLiteral("abc"), E::EUCJP, QStringLiteral("EUC-JP")}, // no writer for this code
    };
    // Stands in as the document window, so the test can check that the alert is attached to it.
    QObject window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        tovtest::RecordingAlertSink sink;
        const SaveResult r =
            saveFile(tovtest::installedAlerts(), c.text, file, nullptr, {c.id, L::LF, false}, &window);
        EXPECT_EQ(r.status, SaveStatus::Garbled);
        // garbledEncoding carries the display name that the alert message uses.
        EXPECT_EQ(r.garbledEncoding, c.name);
        ASSERT_EQ(sink.alerts.size(), 1);
        EXPECT_EQ(sink.alerts[0].message,
                  QStringLiteral("It will be garbled when saved in ") + c.name + QStringLiteral("."));
        EXPECT_EQ(sink.alerts[0].explanation, QStringLiteral("Please choose another encoding."));
        EXPECT_EQ(sink.alerts[0].parent, &window);
        // The file keeps the old bytes, whether the loss was found before writing or part way
        // through.
        EXPECT_EQ(tovtest::readFile(file), old);
        if (attributes) {
            EXPECT_EQ(XAttr::get(file, kAttr), QByteArray("utf-8;134217984"));
        }
    }
    // After every refused save, the folder holds only the original file, so no temporary file
    // outlives a failure.
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("doc.txt")});

    // A leading U+FEFF is the encoding's own mark, not a character lost.
    EXPECT_EQ(encodeText(QStringLiteral("\uFEFFab"), E::ASCII), QByteArray("ab"));
    EXPECT_EQ(encodeText(QStringLiteral("\uFEFF\u3042"), E::CP932), QByteArray("\x82\xA0"));
    EXPECT_EQ(encodeText(QStringLiteral("\uFEFF\u3042"), E::MacJapanese), QByteArray("\x82\xA0"));
    // The literal is split after "\xFE" because 'a' is a hex digit and would otherwise extend the
    // escape; the length of 4 keeps the trailing NUL.
    EXPECT_EQ(encodeText(QStringLiteral("\uFEFFa"), E::UTF16), QByteArray("\xFF\xFE"
                                                                          "a\0",
                                                                          4));
    // Split for the same reason: "\xBF" followed directly by 'a' would read as a single, longer
    // escape.
    EXPECT_EQ(encodeText(QStringLiteral("\uFEFFa"), E::UTF8), QByteArray("\xEF\xBB\xBF"
                                                                         "a"));
    // U+FEFF anywhere but the start is an ordinary character, which ASCII cannot hold, so the
    // encoding fails.
    EXPECT_EQ(encodeText(QStringLiteral("a\uFEFF"), E::ASCII), std::nullopt);

    // The loss alert follows the interface language.
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    tovtest::RecordingAlertSink sink;
    EXPECT_EQ(saveFile(tovtest::installedAlerts(), QStringLiteral("か"), file, nullptr,
                       {E::ASCII, L::LF, false}, &window)
                  .status,
              SaveStatus::Garbled);
    ASSERT_EQ(sink.alerts.size(), 1);
    EXPECT_EQ(sink.alerts[0].message, QStringLiteral("ASCII で保存すると文字化けします。"));
}

// The advice, then the file and the system's reason for the failure `code`.
void expectSaveError(const tovtest::RecordingAlertSink& sink, QObject* window, const QString& file,
                     int code) {
    // A failed save raises exactly one alert.
    ASSERT_EQ(sink.alerts.size(), 1);
    EXPECT_EQ(sink.alerts[0].icon, Other::AlertIcon::Caution);
    EXPECT_EQ(sink.alerts[0].message, QStringLiteral("This document could not be saved."));
    // The explanation is the advice, a line break, then "path: reason", where the reason is the
    // system's text for the error number, converted from the local encoding.
    EXPECT_EQ(sink.alerts[0].explanation, QStringLiteral("Please choose the appropriate directory.\n") +
                                              file + QStringLiteral(": ") +
                                              QString::fromLocal8Bit(std::strerror(code)));
    // The alert is attached to the window that asked for the save.
    EXPECT_EQ(sink.alerts[0].parent, window);
}

TEST(SaveDocument, FailedWriteLeavesTheOldFile) {
    const QString dir = tovtest::freshFolder(QStringLiteral("fail"));
    QObject window;
    {
        tovtest::RecordingAlertSink sink;
        // The parent folder does not exist, so creating the file fails with ENOENT, and the result
        // carries that number.
        const SaveResult r =
            saveFile(tovtest::installedAlerts(), QStringLiteral("a"),
                     dir + QStringLiteral("/no folder/doc.txt"), nullptr, {E::UTF8, L::LF, true}, &window);
        EXPECT_EQ(r.status, SaveStatus::WriteFailed);
        EXPECT_EQ(r.error, ENOENT);
        expectSaveError(sink, &window, dir + QStringLiteral("/no folder/doc.txt"), ENOENT);
    }
    {
        // The target path is an existing folder. The error number is not pinned here, only passed
        // on, so the alert must show whatever number the save reports.
        QDir().mkpath(dir + QStringLiteral("/a folder"));
        tovtest::RecordingAlertSink sink;
        const SaveResult r =
            saveFile(tovtest::installedAlerts(), QStringLiteral("a"), dir + QStringLiteral("/a folder"),
                     nullptr, {E::UTF8, L::LF, true}, &window);
        EXPECT_EQ(r.status, SaveStatus::WriteFailed);
        expectSaveError(sink, &window, dir + QStringLiteral("/a folder"), r.error);
    }
    // A write stopped half way (the file size limit) keeps the old file byte for byte.
    const QString file = dir + QStringLiteral("/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "old bytes"));
    const bool attributes = keepsUserAttributes(file);
    if (attributes) {
        ASSERT_EQ(XAttr::set(file, kAttr, "cp932;1056"), 0);
    }
    {
        tovtest::RecordingAlertSink sink;
        SaveResult r{};
        // With a 4096-byte size limit, the 10000 single-byte characters cannot be written, so the
        // write stops part way with EFBIG.
        ASSERT_TRUE(tovtest::withFileSizeLimit(4096, [&] {
            r = saveFile(tovtest::installedAlerts(), QString(10000, u'x'), file, nullptr,
                         {E::UTF8, L::LF, true}, &window);
        }));
        EXPECT_EQ(r.status, SaveStatus::WriteFailed);
        EXPECT_EQ(r.error, EFBIG);
        expectSaveError(sink, &window, file, EFBIG);
    }
    // The old bytes are still there after the write was cut off.
    EXPECT_EQ(tovtest::readFile(file), QByteArray("old bytes"));
    if (attributes) {
        // So is the old attribute, so the label still matches the old bytes.
        EXPECT_EQ(XAttr::get(file, kAttr), QByteArray("cp932;1056"));
    }
    // Only the folder this test made and the original file remain: the cut-off write left no
    // temporary file behind.
    EXPECT_EQ(entries(dir), (QStringList{QStringLiteral("a folder"), QStringLiteral("doc.txt")}));

    // The write-failure alert follows the interface language.
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    tovtest::RecordingAlertSink sink;
    saveFile(tovtest::installedAlerts(), QStringLiteral("a"), dir + QStringLiteral("/no folder/doc.txt"),
             nullptr, {E::UTF8, L::LF, true}, &window);
    ASSERT_EQ(sink.alerts.size(), 1);
    EXPECT_EQ(sink.alerts[0].message, QStringLiteral("ファイルの保存ができませんでした。"));
    EXPECT_EQ(sink.alerts[0].explanation,
              QStringLiteral("ファイルの書き込みが可能な保存先を選んでください。\n") + dir +
                  QStringLiteral("/no folder/doc.txt: ") + QString::fromLocal8Bit(std::strerror(ENOENT)));
}

TEST(SaveDocument, ReadOnlyFileIsNotReplaced) {
    // Permission bits do not stop root, so as root the test runs again as nobody.
    if (::geteuid() == 0) return tovtest::runThisTestAsNobody(); // permission bits do not stop root
    const QString file = tovtest::freshFolder(QStringLiteral("readonly")) + QStringLiteral("/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "old"));
    // Mode 0444 leaves the file readable by everyone and writable by no one.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    tovtest::RecordingAlertSink sink;
    QObject window;
    const SaveResult r = saveFile(tovtest::installedAlerts(), QStringLiteral("new"), file, nullptr,
                                  {E::UTF8, L::LF, false}, &window);
    EXPECT_EQ(r.status, SaveStatus::WriteFailed);
    expectSaveError(sink, &window, file, r.error);
    // The refused save leaves the old content in place.
    EXPECT_EQ(tovtest::readFile(file), QByteArray("old"));
}

TEST(SaveDocument, KeepsPermissionBitsAndOtherAttributes) {
    const QString file = tovtest::freshFolder(QStringLiteral("keep")) + QStringLiteral("/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "old"));
    // Mode 0640 is an unusual mode that a freshly made file would not get by default, so keeping
    // it proves the save carries it over.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    const bool attributes = keepsUserAttributes(file);
    if (attributes) {
        ASSERT_EQ(XAttr::set(file, "user.other", "kept"), 0);
    }
    ASSERT_EQ(
        saveFile(tovtest::installedAlerts(), QStringLiteral("new"), file, nullptr, {E::UTF8, L::LF, true})
            .status,
        SaveStatus::Saved);
    EXPECT_EQ(tovtest::readFile(file), QByteArray("new"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // Masking with 07777 compares the permission and special bits only, leaving out the file-type
    // bits of st_mode.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The mode has already been checked when the test is skipped here, so it is tested even
    // without attribute support.
    if (!attributes) GTEST_SKIP() << "the test file system keeps no user attributes";
    // An unrelated attribute survives the save, and the encoding label is added beside it.
    EXPECT_EQ(XAttr::get(file, "user.other"), QByteArray("kept"));
    EXPECT_EQ(XAttr::get(file, kAttr), QByteArray("utf-8;134217984"));
}

TEST(SaveDocument, RefusesAFileInTheTrash) {
    // One file under the Trash folder of the data home, and one under a .Trash folder on another
    // path.
    const QString trashed = tovtest::dataHome() + QStringLiteral("/Trash/files/doc.txt");
    const QString dotTrash =
        tovtest::freshFolder(QStringLiteral("vol/.Trash/501")) + QStringLiteral("/memo.txt");
    for (const QString& file : {trashed, dotTrash}) {
        ASSERT_TRUE(tovtest::writeFile(file, "old"));
        tovtest::RecordingAlertSink sink;
        QObject window;
        const SaveResult r = saveFile(tovtest::installedAlerts(), QStringLiteral("new"), file, nullptr,
                                      {E::UTF8, L::LF, true}, &window);
        // The save is refused before anything is written.
        EXPECT_EQ(r.status, SaveStatus::InTrash);
        EXPECT_EQ(tovtest::readFile(file), QByteArray("old"));
        ASSERT_EQ(sink.alerts.size(), 1);
        EXPECT_EQ(sink.alerts[0].icon, Other::AlertIcon::Caution);
        EXPECT_EQ(sink.alerts[0].parent, nullptr); // application-modal
        EXPECT_EQ(sink.alerts[0].message, QStringLiteral("There are the document “") +
                                              QFileInfo(file).fileName() + QStringLiteral("” in Trash."));
        EXPECT_EQ(sink.alerts[0].explanation, QStringLiteral("Move to the outside of Trash."));
    }
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    tovtest::RecordingAlertSink sink;
    EXPECT_EQ(
        saveFile(tovtest::installedAlerts(), QStringLiteral("new"), trashed, nullptr, {E::UTF8, L::LF, true})
            .status,
        SaveStatus::InTrash);
    ASSERT_EQ(sink.alerts.size(), 1);
    EXPECT_EQ(sink.alerts[0].message, QStringLiteral("書類  “doc.txt” はゴミ箱にあるので保存できません。"));
    EXPECT_EQ(sink.alerts[0].explanation, QStringLiteral("ゴミ箱から出すか、別名で保存をしてください。"));
}

// One choices object is shared between windows, as preferences loaded once would be; resolving
// "keep" for one window must not change what another window gets.
TEST(SaveDocument, KeepResolvedByOneSaveIsNotSharedWithOtherWindows) {
    const QString dir = tovtest::freshFolder(QStringLiteral("shared"));
    forPlefs::pSaveEncodingID = EncodingSetting::storedEncoding(E::Auto);
    forPlefs::pSaveLineBreaksID = qint64(L::Keep);
    SaveChoices shared;
    saveFileSetting(shared);
    const FileClass utf16 = record(E::UTF16LE);
    // Auto over a UTF16LE record without a mark writes "a" as the two bytes 61 00, with no mark.
    const SaveResult first = saveFile(tovtest::installedAlerts(), QStringLiteral("a"),
                                      dir + QStringLiteral("/one.txt"), &utf16, shared);
    ASSERT_EQ(first.status, SaveStatus::Saved);
    EXPECT_EQ(first.encodingID, E::UTF16LE);
    EXPECT_EQ(tovtest::readFile(dir + QStringLiteral("/one.txt")), QByteArray("a\0", 2));
    // The shared choices still say Auto after the save.
    EXPECT_EQ(shared.encodingID, E::Auto);
    // Another window without a record, saved from its close question, is written as UTF-8.
    const SaveResult second = saveFile(tovtest::installedAlerts(), QStringLiteral("b"),
                                       dir + QStringLiteral("/two.txt"), nullptr, shared);
    EXPECT_EQ(second.encodingID, E::UTF8);
    EXPECT_EQ(tovtest::readFile(dir + QStringLiteral("/two.txt")), QByteArray("b"));
}

TEST(SaveDocument, SaveGoesInPlaceOrToThePanel) {
    const QString dir = tovtest::freshFolder(QStringLiteral("route"));
    const QString file = dir + QStringLiteral("/doc.txt");
    const QString gone = dir + QStringLiteral("/gone.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "x"));
    ASSERT_TRUE(tovtest::writeFile(gone, "x"));
    FileClass fc;
    fc.setFile(file);
    FileClass goneFc;
    goneFc.setFile(gone);
    // The canonical path is taken before the file is removed, because QFileInfo gives an empty
    // canonical path for a file that does not exist.
    const QString goneCanonical = QFileInfo(gone).canonicalFilePath();
    ASSERT_TRUE(QFile::remove(gone));
    const QString canonical = QFileInfo(file).canonicalFilePath();

    // No record gives no file.
    EXPECT_EQ(documentFile(nullptr), QString());
    EXPECT_EQ(documentFile(&fc), canonical);
    // The save goes straight to the file only when the proxy names an existing file. Every other
    // case opens the panel, which proposes the record's path when there is one.
    const struct {
        const FileClass* fc;
        QString proxy;
        bool panel;
        QString file;
    } cases[] = {
        {&fc, file, false, canonical},        // the window shows its existing file
        {&fc, QString(), true, canonical},    // no proxy icon (untitled, re-indented XML)
        {&fc, gone, true, canonical},         // the proxy icon's file was deleted
        {nullptr, file, true, QString()},     // no record
        {&goneFc, file, true, goneCanonical}, // nothing at the record's path: the panel, proposing it
    };
    for (const auto& c : cases) {
        const SaveRoute route = saveFileStart(c.fc, c.proxy);
        EXPECT_EQ(route.showSavePanel, c.panel) << c.proxy.toStdString();
        EXPECT_EQ(route.file, c.file) << c.proxy.toStdString();
    }

    // File > Save (and Save in the close question) reloads the choices first.
    forPlefs::pSaveEncodingID = EncodingSetting::storedEncoding(E::CP932);
    // The choices start out different from the preferences, so the reload shows up.
    SaveChoices choices{E::UTF16BE, L::LF, false};
    // The proxy names the record's existing file, so the save goes in place.
    EXPECT_FALSE(FileSave(choices, &fc, file).showSavePanel);
    EXPECT_EQ(choices.encodingID, E::CP932);
    EXPECT_EQ(choices.lineBreaksID, L::CRLF);
}

// What another program's `echo … >> file` does.
bool appendTo(const QString& file, const QByteArray& bytes) {
    // Opening in append mode adds bytes at the end, as another program would; it succeeds only if
    // every byte was written.
    QFile f(file);
    return f.open(QIODevice::Append) && f.write(bytes) == bytes.size();
}

// The record a window takes of the file as it is now.
FileClass recordOf(const QString& file) {
    // setFile captures the file as it is at this moment; changedOnDisk later compares the disk
    // against this capture.
    FileClass fc;
    fc.setFile(file);
    return fc;
}

// Sets a file's modification time to `seconds` past the epoch, to the nanosecond.
bool setModified(const QString& file, qint64 seconds, long nanoseconds = 0) {
    // UTIME_OMIT leaves the access time as it is, and the second entry sets the modification time
    // to the nanosecond; flags of 0 follow symbolic links.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), nanoseconds}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0) == 0;
}

TEST(SaveDocument, ChangedOnDiskComparesFileSizeAndTime) {
    const QString dir = tovtest::freshFolder(QStringLiteral("changed"));
    const QString file = dir + QStringLiteral("/doc.txt");
    const QString moved = dir + QStringLiteral("/moved.txt");
    const QString other = dir + QStringLiteral("/other.txt");
    const struct {
        const char* name;
        std::function<void()> change; // what another program does after the record was taken
        QString target;               // the file the save writes
        // Whether the save's target counts as changed since the record was taken.
        bool changed;
    } cases[] = {
        {"nothing", [] {}, file, false},
        {"a line appended", [&] { ASSERT_TRUE(appendTo(file, "more\n")); }, file, true},
        {"the same size at another time",
         [&] {
             // "ABCD" is the same 4 bytes long as "abcd", and the time differs by only 1
             // nanosecond.
             ASSERT_TRUE(tovtest::writeFile(file, "ABCD"));
             // Without this the rewrite might fall in the same second as the record, so the time
             // is set explicitly.
             ASSERT_TRUE(setModified(file, 1000000000, 1));
         },
         file, true},
        {"the time alone, to the nanosecond", [&] { ASSERT_TRUE(setModified(file, 1000000000, 2)); }, file,
         true},
        {"another file renamed into its place",
         [&] {
             // The new file has the same size and the same modification time as the record, yet it
             // counts as changed, so size and time alone do not decide.
             ASSERT_TRUE(tovtest::writeFile(other, "abcd"));
             ASSERT_TRUE(setModified(other, 1000000000));
             ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()),
                       0);
         },
         file, true},
        {"deleted: written anew", [&] { ASSERT_TRUE(QFile::remove(file)); }, file, false},
        {"renamed: nothing at its path", [&] { ASSERT_TRUE(QFile::rename(file, moved)); }, file, false},
        {"renamed, then saved as under the new name", [&] { ASSERT_TRUE(QFile::rename(file, moved)); }, moved,
         false},
        {"renamed and changed, then saved as under the new name",
         [&] {
             // The same move, but the moved file has grown by a byte, which counts as a change.
             ASSERT_TRUE(QFile::rename(file, moved));
             ASSERT_TRUE(appendTo(moved, "x"));
         },
         moved, true},
        {"another file", [&] { ASSERT_TRUE(tovtest::writeFile(other, "x")); }, other, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same state; the results are ignored because some of these
        // files do not exist.
        for (const QString& f : {file, moved, other})
            QFile::remove(f);
        // Fixed content and time give the record known values to compare against.
        ASSERT_TRUE(tovtest::writeFile(file, "abcd"));
        ASSERT_TRUE(setModified(file, 1000000000));
        const FileClass fc = recordOf(file);
        c.change();
        EXPECT_EQ(changedOnDisk(&fc, c.target), c.changed);
        // Unchanged or not, a record taken now is what is on disk.
        const FileClass now = recordOf(c.target);
        // A record taken after the change always matches, whatever the case did.
        EXPECT_FALSE(changedOnDisk(&now, c.target));
    }
    // No record, or a record of no file, has nothing to compare.
    ASSERT_TRUE(tovtest::writeFile(file, "abcd"));
    // Neither a null record nor a default record of no file ever counts as changed.
    EXPECT_FALSE(changedOnDisk(nullptr, file));
    const FileClass untitled;
    EXPECT_FALSE(changedOnDisk(&untitled, file));
}

TEST(SaveDocument, OverwriteQuestion) {
    const QString dir = tovtest::freshFolder(QStringLiteral("overwrite"));
    // A non-ASCII file name checks that the name reaches the message intact.
    const QString file = dir + QStringLiteral("/メモ.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "old"));
    FileClass fc = recordOf(file);
    QObject window;
    // Cancel, a dismissed alert (None) and Overwrite are each tried; only Action allows the write.
    for (const AlertButton answer : {AlertButton::Cancel, AlertButton::None, AlertButton::Action}) {
        tovtest::RecordingAlertSink sink(answer);
        // While the file is unchanged, writing is allowed without any question.
        EXPECT_TRUE(mayWriteOver(tovtest::installedAlerts(), &fc, file, &window)); // unchanged: no question
        EXPECT_TRUE(sink.alerts.isEmpty());
        // The file grows by a byte, which makes the record stale.
        ASSERT_TRUE(appendTo(file, "+"));
        EXPECT_EQ(mayWriteOver(tovtest::installedAlerts(), &fc, file, &window),
                  answer == AlertButton::Action);
        ASSERT_EQ(sink.alerts.size(), 1);
        const Other::AlertRequest& a = sink.alerts[0];
        EXPECT_EQ(a.icon, Other::AlertIcon::Caution);
        EXPECT_EQ(a.message,
                  QStringLiteral("The file “メモ.txt” has been changed by another program since it "
                                 "was opened. Do you want to overwrite it?"));
        EXPECT_EQ(a.explanation, QString());
        EXPECT_EQ(a.actionCaption, QStringLiteral("Overwrite"));
        EXPECT_EQ(a.cancelCaption, QStringLiteral("Cancel"));
        EXPECT_TRUE(a.showCancel);
        // Cancel is the default button, so pressing Return does not overwrite.
        EXPECT_TRUE(a.cancelIsDefault);
        EXPECT_FALSE(a.showAlternate);
        EXPECT_EQ(a.parent, &window); // a sheet of the window
        // The record is taken again because the file has grown; without this, the next pass would
        // be asked at its "unchanged" check.
        fc = recordOf(file);
    }
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    tovtest::RecordingAlertSink sink(AlertButton::Cancel);
    // askOverwriteChanged asks unconditionally; Cancel returns false.
    EXPECT_FALSE(askOverwriteChanged(tovtest::installedAlerts(), file));
    ASSERT_EQ(sink.alerts.size(), 1);
    EXPECT_EQ(
        sink.alerts[0].message,
        QStringLiteral(
            "ファイル“メモ.txt”は、開いた後にほかのアプリケーションで変更されています。上書きしますか？"));
    EXPECT_EQ(sink.alerts[0].actionCaption, QStringLiteral("上書き"));
    EXPECT_EQ(sink.alerts[0].cancelCaption, QStringLiteral("キャンセル"));
}

TEST(SaveDocument, CloseQuestion) {
    const struct {
        AlertButton button;
        SaveAlertAnswer answer;
        int number;
    } cases[] = {
        {AlertButton::Action, SaveAlertAnswer::Save, 0},
        {AlertButton::Cancel, SaveAlertAnswer::Cancel, 1},
        {AlertButton::Alternate, SaveAlertAnswer::DontSave, 2},
        {AlertButton::None, SaveAlertAnswer::Cancel, 1},
    };
    for (const auto& c : cases) {
        tovtest::RecordingAlertSink sink(c.button);
        EXPECT_EQ(askSaveChanges(tovtest::installedAlerts(), QStringLiteral("Memo")), c.answer);
        // The enumerators are pinned to 0, 1 and 2, so code that stores the answer as an int keeps
        // its meaning.
        EXPECT_EQ(int(c.answer), c.number);
        ASSERT_EQ(sink.alerts.size(), 1);
        const Other::AlertRequest& a = sink.alerts[0];
        EXPECT_EQ(a.icon, Other::AlertIcon::Caution);
        EXPECT_EQ(a.message, QStringLiteral("Do you want to save the changes made to the document “Memo”?"));
        EXPECT_EQ(a.explanation, QStringLiteral("Your changes will be lost if you don’t save them."));
        EXPECT_EQ(a.actionCaption, QStringLiteral("Save"));
        EXPECT_TRUE(a.showCancel);
        EXPECT_EQ(a.cancelCaption, QStringLiteral("Cancel"));
        EXPECT_TRUE(a.showAlternate);
        EXPECT_EQ(a.alternateCaption, QStringLiteral("Don’t Save"));
        // The close question is attached to no window, as with the Trash alert.
        EXPECT_EQ(a.parent, nullptr);
    }
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    tovtest::RecordingAlertSink sink;
    askSaveChanges(tovtest::installedAlerts(), QStringLiteral("メモ"));
    ASSERT_EQ(sink.alerts.size(), 1);
    EXPECT_EQ(sink.alerts[0].message, QStringLiteral("書類 “メモ” に加えた変更を保存しますか？"));
    EXPECT_EQ(sink.alerts[0].explanation, QStringLiteral("保存しないと、変更内容は失われます。"));
    EXPECT_EQ(sink.alerts[0].actionCaption, QStringLiteral("保存"));
    EXPECT_EQ(sink.alerts[0].cancelCaption, QStringLiteral("キャンセル"));
    EXPECT_EQ(sink.alerts[0].alternateCaption, QStringLiteral("保存しない"));
}

} // namespace

namespace {
// Exit code of a child ended at its first rename; it differs from 0, the code of a child whose
// save returned.
constexpr int kStoppedAtRename = 42;
// Exit code of a child that could not install the filter, which the parent turns into a skip.
constexpr int kNoSyscallFilter = 43;

// Makes every rename of this process raise SIGSYS instead, which ends it: the process stops just
// before a save's file would take its name, and what it made so far stays on disk.
bool stopAtRename() {
    // SECCOMP_RET_TRAP delivers SIGSYS. The handler calls _exit, which ends the process at once
    // without running exit handlers or destructors, so nothing is flushed or cleaned up after the
    // trap.
    std::signal(SIGSYS, [](int) { ::_exit(kStoppedAtRename); });
    // The filter loads the system call number, and each jump's true offset counts the instructions
    // it skips. A match on the first test skips 3 and lands on TRAP, a match on the second skips
    // 2, a match on the third skips 1, and no match falls through to ALLOW.
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
#ifdef __NR_rename
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_rename, 3, 0),
#else
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 3, 0),
#endif
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
    };
    // The program length is the 6 instructions of the array.
    struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    // PR_SET_NO_NEW_PRIVS must be set before an unprivileged process may install a seccomp filter;
    // if either call fails, the child reports kNoSyscallFilter.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
} // namespace

// The new bytes carry their encoding attribute before they take the file's name: a crash at that
// moment cannot leave UTF-8 bytes labelled as CP932 (or labelled at all when the label goes).
TEST(SaveDocument, AttributeIsOnTheNewBytesBeforeTheyTakeTheName) {
    const QString dir = tovtest::freshFolder(QStringLiteral("attribute-first"));
    const QString file = dir + QStringLiteral("/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "old"));
    SKIP_WITHOUT_USER_ATTRIBUTES(file);
    // Both cases stop at the rename: with addEA, the temporary file must already carry the new
    // label, and without it, the temporary file must carry none.
    for (const bool addEA : {true, false}) {
        SCOPED_TRACE(addEA);
        // The old file is given a label that differs from the new one, so a swapped label would be
        // noticed.
        ASSERT_EQ(XAttr::set(file, kAttr, "cp932;1056"), 0);
        // The filter is installed in a forked child, so it cannot end the test process itself.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (!stopAtRename()) ::_exit(kNoSyscallFilter);
            // In the child, the save runs until its first rename raises SIGSYS.
            saveFile(tovtest::installedAlerts(), QStringLiteral("新しい"), file, nullptr,
                     {E::UTF8, L::LF, addEA});
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The signal handler exits with a code, so a normal exit is expected rather than death by
        // signal.
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == kNoSyscallFilter)
            GTEST_SKIP() << "system call filters are not allowed here";
        ASSERT_EQ(WEXITSTATUS(status), kStoppedAtRename);

        // The old file is as it was; the new one waits under its temporary name, fully labelled.
        EXPECT_EQ(tovtest::readFile(file), QByteArray("old"));
        EXPECT_EQ(XAttr::get(file, kAttr), QByteArray("cp932;1056"));
        // The made file waits under a hidden name that begins with the target's name; there must
        // be exactly one.
        const QStringList waiting =
            QDir(dir).entryList({QStringLiteral(".doc.txt.tmp-*")}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(waiting.size(), 1);
        const QString made = dir + QLatin1Char('/') + waiting[0];
        EXPECT_EQ(tovtest::readFile(made), QStringLiteral("新しい").toUtf8());
        // With addEA, the temporary file already carries the UTF-8 label; without it, the file has
        // no encoding attribute at all.
        EXPECT_EQ(XAttr::get(made, kAttr),
                  addEA ? std::optional<QByteArray>("utf-8;134217984") : std::nullopt);
        // The temporary file is removed so that the next pass again finds exactly one.
        QFile::remove(made);
    }
}
