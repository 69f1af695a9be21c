// Another program's bytes decoded one way for every route: UTF-8 with a U+FFFD for each maximal
// subpart of a sequence that cannot go on, Latin-1, and COMPOUND_TEXT's structure (ISO 2022 as X
// uses it); and a text made one line for a line field.
#include "clipboard/PastedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

using XTextForm::Form;

TEST(PastedText, DecodesUtf8AndLatin1) {
    const struct Case {
        const char* what;
        Form form;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"UTF-8", Form::Utf8, QStringLiteral(u"名前 name 😀").toUtf8(), QStringLiteral(u"名前 name 😀")},
        {"UTF-8 with a byte-order mark", Form::Utf8,
         QByteArray("\xef\xbb\xbf"
                    "a"),
         QStringLiteral(u"\uFEFFa")},
        {"UTF-8 not well formed, a mark first", Form::Utf8,
         QByteArray("\xef\xbb\xbf"
                    "a\xff"),
         QStringLiteral(u"\uFEFFa\uFFFD")},
        // The Unicode Standard's own example (3.9, U+FFFD substitution of maximal subparts).
        {"the standard's example", Form::Utf8, QByteArray("\xe1\x80\xe2\xf0\x91\x92\xf1\xbf\x41"),
         QStringLiteral(u"\uFFFD\uFFFD\uFFFD\uFFFDA")},
        {"sequences cut off before a letter and at the end", Form::Utf8,
         QByteArray("\xe3\x81z\xf0\x9f\x98z\xc3"), QStringLiteral(u"\uFFFDz\uFFFDz\uFFFD")},
        {"a surrogate encoded", Form::Utf8, QByteArray("a\xed\xa0\x80z"),
         QStringLiteral(u"a\uFFFD\uFFFD\uFFFDz")},
        {"overlong forms", Form::Utf8, QByteArray("\xc0\x80|\xe0\x80\x80|\xf0\x80\x80\x80|\xc1\xbf"),
         QStringLiteral(u"\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD\uFFFD|\uFFFD\uFFFD")},
        {"past U+10FFFF and bytes that start nothing", Form::Utf8,
         QByteArray("\xf4\x90\x80\x80|\xf5\x80|\xfe\xff"),
         QStringLiteral(u"\uFFFD\uFFFD\uFFFD\uFFFD|\uFFFD\uFFFD|\uFFFD\uFFFD")},
        {"lone continuation bytes", Form::Utf8, QByteArray("a\x80\xbf b"),
         QStringLiteral(u"a\uFFFD\uFFFD b")},
        {"the largest code point and the last of each length", Form::Utf8,
         QByteArray("\x7f\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf\xff"),
         QStringLiteral(u"\u007f\u07ff\uffff\U0010FFFF\uFFFD")},
        {"Latin-1", Form::Latin1, QByteArray("caf\xe9 \xfc"), QStringLiteral(u"café ü")},
    };
    for (const Case& c : cases) {
        const QString text = PastedText::decode(c.bytes, c.form);
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_LE(text.size(), c.bytes.size()) << c.what;
    }
}

namespace {

// A C0 control other than those the cases hold, or a C1 control: no text of another program's
// bytes holds one that its bytes did not.
bool isStrayControl(QChar unit) {
    const char16_t c = unit.unicode();
    return (c < 0x20 && !QByteArray("\0\n\t\x01", 4).contains(char(c))) || (c >= 0x80 && c <= 0x9F);
}

} // namespace

// COMPOUND_TEXT's structure, its characters read by a stand-in for Xlib that knows ASCII in GL,
// Latin-1's right half in GR and the controls (and nothing designated), but for the byte 'X', which
// it cannot read, and the extended segments of "iso8859-1" (read as Latin-1, its C1 bytes as C1
// controls, as Xlib reads a segment); like Xlib, it gives a segment without a name back as its own
// bytes. The text of what the decoder reads itself, and where a character the reader cannot read,
// or a byte of no character, gives U+FFFD. (Xlib itself: PasteFormsOnX_test.)
TEST(PastedText, ReadsCompoundTextsStructureAndLeavesItsCharactersToItsReader) {
    int reads = 0;
    const PastedText::CompoundTextReader latin1 = [&](QByteArrayView stretch) -> std::optional<QString> {
        ++reads;
        if (stretch.startsWith("\x1b%/")) {
            const qsizetype nameEnd = stretch.indexOf('\x02');
            if (nameEnd < 0) return QString::fromLatin1(stretch);
            if (stretch.sliced(6, nameEnd - 6) != "iso8859-1") return std::nullopt;
            return QString::fromLatin1(stretch.sliced(nameEnd + 1));
        }
        // The designations first: ASCII to GL and Latin-1 to GR are known, any other set is not.
        bool glKnown = true, grKnown = true;
        while (stretch.startsWith('\x1b')) {
            qsizetype end = 1;
            while (end < stretch.size() && uchar(stretch[end]) < 0x30)
                ++end;
            const QByteArrayView sequence = stretch.first(std::min(end + 1, stretch.size()));
            const bool gl = sequence.startsWith("\x1b(") || sequence.startsWith("\x1b$(");
            (gl ? glKnown : grKnown) = sequence == "\x1b(B" || sequence == "\x1b-A";
            stretch = stretch.sliced(sequence.size());
        }
        for (const char byte : stretch)
            if (byte == 'X' || (!glKnown && uchar(byte) >= 0x21 && uchar(byte) <= 0x7E) ||
                (!grKnown && uchar(byte) >= 0xA0))
                return std::nullopt;
        return QString::fromLatin1(stretch);
    };
    const struct Case {
        const char* what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"ASCII and Latin-1, a line break and a tab", QByteArray("caf\xe9\n\tok"),
         QStringLiteral(u"café\n\tok")},
        {"characters the reader cannot read, one U+FFFD each", QByteArray("abXcdXXe"),
         QStringLiteral(u"ab\uFFFDcd\uFFFD\uFFFDe")},
        {"a NUL stays itself", QByteArray("a\0b", 3), QStringLiteral(u"a\u0000b")},
        {"a C1 control is no text",
         QByteArray("a\x80\x9f"
                    "b"),
         QStringLiteral(u"a\uFFFD\uFFFDb")},
        {"direction marks are no text",
         QByteArray("\x9b"
                    "1]ab\n\x9b]c"),
         QStringLiteral("ab\nc")},
        {"a CSI that starts no sequence", QByteArray("a\x9b\x01"), QStringLiteral(u"a\uFFFD\u0001")},
        {"a UTF-8 segment", QByteArray("a\x1b%G\xe2\x9c\x93\x1b%@b"), QStringLiteral(u"a✓b")},
        {"a UTF-8 segment not well formed", QByteArray("a\x1b%G\xe1\x80\xe2\xf0\x91\x92\xf1\xbf\x41\x1b%@b"),
         QStringLiteral(u"a\uFFFD\uFFFD\uFFFD\uFFFDAb")},
        {"a UTF-8 segment to the end", QByteArray("a\x1b%G\xc3\xa9"), QStringLiteral(u"aé")},
        {"a stray escape",
         QByteArray("a\x1b"
                    "b"),
         QStringLiteral(u"a\uFFFDb")},
        {"an escape sequence cut off", QByteArray("ab\x1b$"), QStringLiteral(u"ab\uFFFD$")},
        {"a sequence that designates nothing", QByteArray("a\x1b$+Ab"), QStringLiteral(u"a\uFFFDb")},
        {"an extended segment cut off", QByteArray("a\x1b%/1\x80\x87nam"), QStringLiteral(u"a\uFFFD")},
        {"an extended segment the reader cannot read", QByteArray("a\x1b%/1\x80\x82X\x02z"),
         QStringLiteral(u"a\uFFFDz")},
        // A set of 94 × 94 designated (which this reader cannot read): each whole character one
        // U+FFFD; a byte without its second, and A0 or FF, one each; SPACE in GL itself.
        {"a byte without its second in GR", QByteArray("\x1b$)B\xa4\xa2\xa4 z\xa4"),
         QStringLiteral(u"\uFFFD\uFFFD z\uFFFD")},
        {"A0 and FF in a set of 94 × 94", QByteArray("\x1b$)B\xa0\xff"), QStringLiteral(u"\uFFFD\uFFFD")},
        {"a space in GL between characters of a set of 94 × 94", QByteArray("\x1b$(B\x24\x22 \x24\x22"),
         QStringLiteral(u"\uFFFD \uFFFD")},
        {"designated back", QByteArray("\x1b$(B\x24\x22\x1b(Bx"), QStringLiteral(u"\uFFFDx")},
        // A set of 96 × 96 in GR (Emacs writes some characters so), which no reader knows: each
        // of its characters one U+FFFD, a byte without its second one more; GL keeps its set.
        {"a set of 96 × 96", QByteArray("\x1b$-F\xa1\xbf\xa0\xff\xa1 z"),
         QStringLiteral(u"\uFFFD\uFFFD\uFFFD z")},
        {"a set of 96 × 96 beside ASCII",
         QByteArray("a\x1b$-F\xa1\xbf"
                    "bc\xa1\xa1"),
         QStringLiteral(u"a\uFFFDbc\uFFFD")},
        {"an extended segment", QByteArray("a\x1b%/1\x80\x8ciso8859-1\x02\xe9\xfcz"),
         QStringLiteral(u"aéüz")},
        {"an extended segment with a C1 byte", QByteArray("a\x1b%/1\x80\x8ciso8859-1\x02\x80\xe9z"),
         QStringLiteral(u"a\uFFFDéz")},
        {"an extended segment too short for a name",
         QByteArray("a\x1b%/0\x80\x80"
                    "b"),
         QStringLiteral(u"a\uFFFDb")},
        {"an extended segment of one byte", QByteArray("a\x1b%/0\x80\x81xb"), QStringLiteral(u"a\uFFFDb")},
        {"an extended segment with a name but no separator", QByteArray("a\x1b%/1\x80\x83isob"),
         QStringLiteral(u"a\uFFFDb")},
    };
    for (const Case& c : cases) {
        const QString text = PastedText::decode(c.bytes, Form::CompoundText, latin1);
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_LE(text.size(), c.bytes.size()) << c.what;
        for (const QChar unit : text)
            EXPECT_FALSE(isStrayControl(unit))
                << c.what << ": a control character U+" << std::hex << int(unit.unicode());
    }

    // One character the reader cannot read in a long stretch is found by halves, not one by one.
    QByteArray many(100000, 'a');
    many[77777] = 'X';
    reads = 0;
    const QString text = PastedText::decode(many, Form::CompoundText, latin1);
    EXPECT_EQ(text.size(), many.size());
    EXPECT_EQ(text.count(QChar::ReplacementCharacter), 1);
    EXPECT_EQ(text.indexOf(QChar::ReplacementCharacter), 77777);
    EXPECT_LT(reads, 100);
}

// The designations the decoder hands its reader: those of an old form in the form Xlib knows
// (ESC $ B, the old designation of JIS X 0208 into GL, which Emacs reads as JIS X 0208, is
// ESC $ ( B), the others as they came.
TEST(PastedText, HandsItsReaderTheDesignationsAsXlibKnowsThem) {
    const struct Case {
        QByteArray bytes, handed;
    } cases[] = {
        {QByteArray("\x1b$B\x24\x22"), QByteArray("\x1b$(B\x24\x22")},
        {QByteArray("\x1b$A\x30\x21"), QByteArray("\x1b$(A\x30\x21")},
        {QByteArray("\x1b$@\x24\x22"), QByteArray("\x1b$(@\x24\x22")},
        {QByteArray("\x1b$(B\x24\x22"), QByteArray("\x1b$(B\x24\x22")},
        {QByteArray("\x1b$)B\xa4\xa2"), QByteArray("\x1b$)B\xa4\xa2")},
        {QByteArray("\x1b-b\xa4"), QByteArray("\x1b-b\xa4")},
    };
    for (const Case& c : cases) {
        std::vector<QByteArray> handed;
        const PastedText::CompoundTextReader recorder =
            [&](QByteArrayView stretch) -> std::optional<QString> {
            handed.push_back(stretch.toByteArray());
            return QStringLiteral(u"あ");
        };
        EXPECT_EQ(PastedText::decode(c.bytes, Form::CompoundText, recorder), QStringLiteral(u"あ"))
            << c.bytes.toHex(' ').constData();
        ASSERT_EQ(handed.size(), 1u) << c.bytes.toHex(' ').constData();
        EXPECT_EQ(handed[0].toHex(' ').toStdString(), c.handed.toHex(' ').toStdString());
    }
}

// Without a reader (where Xlib cannot read in the process's locale) the decoder reads the sets
// COMPOUND_TEXT starts with itself: ASCII in GL and Latin-1's right half in GR, designated again or
// not; each character of another set is one U+FFFD, each segment of another encoding one; the
// controls and UTF-8 are read as ever.
TEST(PastedText, ReadsAsciiAndLatin1OfCompoundTextWithoutAReader) {
    const struct Case {
        const char* what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"ASCII and Latin-1 as they start", QByteArray("caf\xe9\n\tok"), QStringLiteral(u"café\n\tok")},
        {"a UTF-8 segment", QByteArray("ab\x1b%G\xc3\xa9\x1b%@"), QStringLiteral(u"abé")},
        {"designated again", QByteArray("\x1b-Bz\xe9\x1b-A\xe9\x1b(Jx\x1b(By"),
         QStringLiteral(u"z\uFFFDé\uFFFDy")},
        {"a set of 94 × 94", QByteArray("\x1b$)B\xa4\xa2\xa4\xa4 ok\xa4"),
         QStringLiteral(u"\uFFFD\uFFFD ok\uFFFD")},
        {"a set of 94 × 94 in GL", QByteArray("\x1b$(B\x24\x22 \x24\x22\x1b(Bx"),
         QStringLiteral(u"\uFFFD \uFFFDx")},
        {"the old designation of JIS X 0208", QByteArray("\x1b$B\x24\x22\x1b(Bx"),
         QStringLiteral(u"\uFFFDx")},
        {"an extended segment", QByteArray("a\x1b%/1\x80\x8ciso8859-1\x02\xe9\xfcz"),
         QStringLiteral(u"a\uFFFDz")},
        {"C1 bytes",
         QByteArray("a\x80\x9f"
                    "b"),
         QStringLiteral(u"a\uFFFD\uFFFDb")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PastedText::decode(c.bytes, Form::CompoundText), c.text) << c.what;

    // A long text read so gives each of its characters: nothing is asked, nothing searched for.
    QByteArray many;
    for (int i = 0; i < 50000; ++i)
        many += "a\xe9";
    const QString text = PastedText::decode(many, Form::CompoundText);
    EXPECT_EQ(text.size(), many.size());
    EXPECT_EQ(text.count(QChar::ReplacementCharacter), 0);
}

TEST(PastedText, OneLineHasASpaceForEachLineBreak) {
    const struct Case {
        QString text, line;
    } cases[] = {
        {QStringLiteral("a\r\nb"), QStringLiteral("a b")},
        {QStringLiteral("a\n\nb\r"), QStringLiteral("a  b ")},
        {QStringLiteral(u"a\u2028b\u2029c\u0085d"), QStringLiteral("a b c d")},
        {QStringLiteral("a\tb\u000b"), QStringLiteral("a\tb\u000b")},
        {QStringLiteral(u"名前"), QStringLiteral(u"名前")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PastedText::asOneLine(c.text), c.line) << c.text.toStdString();
}
