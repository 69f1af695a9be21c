// Another program's bytes decoded one way for every route: UTF-8 with a U+FFFD for each fault,
// Latin-1, and COMPOUND_TEXT (ISO 2022 as X uses it); and a text made one line for a line field.
#include "clipboard/PastedText.h"

#include <gtest/gtest.h>

using PastedText::Form;

TEST(PastedText, DecodesEveryFormItsOwnerLabels) {
    const struct Case {
        const char* what;
        Form form;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"UTF-8", Form::Utf8, QStringLiteral(u"名前 name").toUtf8(), QStringLiteral(u"名前 name")},
        {"UTF-8 with a byte-order mark", Form::Utf8,
         QByteArray("\xef\xbb\xbf"
                    "a"),
         QStringLiteral(u"\uFEFFa")},
        {"UTF-8 not well formed, a mark first", Form::Utf8,
         QByteArray("\xef\xbb\xbf"
                    "a\xff"),
         QStringLiteral(u"\uFEFFa\uFFFD")},
        {"UTF-8 not well formed", Form::Utf8, QByteArray("a\xff\xfe b\xc0\x80 c\xed\xa0\x80 e\xe3\x81"),
         QStringLiteral(u"a\uFFFD\uFFFD b\uFFFD\uFFFD c\uFFFD\uFFFD\uFFFD e\uFFFD\uFFFD")},
        {"Latin-1", Form::Latin1, QByteArray("caf\xe9 \xfc"), QStringLiteral(u"café ü")},
        {"Japanese in GR, then ASCII", Form::CompoundText, QByteArray("\x1b$)B\xa4\xa2\xa4\xa4\xa4\xa6 abc"),
         QStringLiteral(u"あいう abc")},
        {"Japanese in GL, ASCII designated back", Form::CompoundText,
         QByteArray("\x1b$(B\x24\x22\x24\x24\x1b(Bx"), QStringLiteral(u"あいx")},
        {"Latin-1 in GR from the start", Form::CompoundText, QByteArray("caf\xe9"), QStringLiteral(u"café")},
        {"Greek in GR", Form::CompoundText, QByteArray("\x1b-F\xe1\xe2"), QStringLiteral(u"αβ")},
        {"half-width katakana in GR", Form::CompoundText, QByteArray("\x1b)I\xb1\xb2"),
         QStringLiteral(u"ｱｲ")},
        {"JIS X 0201 Latin in GL", Form::CompoundText, QByteArray("\x1b(J\x5c\x7e"), QStringLiteral(u"¥‾")},
        {"a UTF-8 segment", Form::CompoundText, QByteArray("a\x1b%G\xe2\x9c\x93\x1b%@b"),
         QStringLiteral(u"a✓b")},
        {"direction marks and a line break", Form::CompoundText,
         QByteArray("\x9b"
                    "1]ab\n\x9b]c"),
         QStringLiteral("ab\nc")},
        {"a set the program does not know", Form::CompoundText, QByteArray("\x1b$)Z\xa1\xa1x"),
         QStringLiteral(u"\uFFFD\uFFFDx")},
        {"an extended segment of another encoding", Form::CompoundText,
         QByteArray("a\x1b%/1\x80\x87name\x02xy"
                    "b"),
         QStringLiteral(u"a\uFFFDb")},
        {"an escape sequence cut off", Form::CompoundText, QByteArray("ab\x1b$"), QStringLiteral("ab")},
    };
    for (const Case& c : cases) {
        const QString text = PastedText::decode(c.bytes, c.form);
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_LE(text.size(), c.bytes.size()) << c.what;
    }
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
