// The information sheet's counts: rows and code points with and without line breaks.
#include "document/InfoCounts.h"

#include <QString>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using InfoCounts::Counts;

TEST(InfoCounts, Table) {
    const struct {
        const char* name;
        QString text;
        QString selected;
        Counts counts;
    } cases[] = {
        {"empty", QString(), QString(), {1, 0, 0, 0}},
        {"a LF", u"a\n"_s, QString(), {2, 2, 1, 0}},
        {"a CRLF b", u"a\r\nb"_s, QString(), {2, 4, 2, 0}},
        {"CR and LF", u"\r\r\n\n"_s, u"\r\n"_s, {4, 4, 0, 2}},
        {"outside the BMP", u"x\U0001F600y"_s, u"\U0001F600"_s, {1, 3, 3, 1}},
        {"pair after a high surrogate", QString(QChar(0xD800)) + u"\U0001F600"_s, QString(), {1, 2, 2, 0}},
        {"selection over LF", u"a\nb"_s, u"a\nb"_s, {2, 3, 2, 3}},
        {"combining marks", u"e\u0301\u0323\n"_s, u"e\u0301"_s, {2, 4, 3, 2}},
        {"unpaired surrogates", QString(QChar(0xDC00)) + QChar(0xD800), QString(QChar(0xD800)), {1, 2, 2, 1}},
        {"other separators", u"a\u2028b\u2029c\u0085"_s, QString(), {1, 6, 6, 0}},
    };
    for (const auto& c : cases) {
        // In one piece, and in pieces of one and of two units, as the document's storage may cut
        // a CR LF or a surrogate pair.
        for (const qsizetype pieceSize : {qsizetype(1 << 20), qsizetype(1), qsizetype(2)}) {
            SCOPED_TRACE(testing::Message() << c.name << " in pieces of " << pieceSize);
            const auto counted = [pieceSize](const QString& text) {
                InfoCounts::Counter counter;
                for (qsizetype at = 0; at < text.size(); at += pieceSize)
                    counter.add(QStringView(text).mid(at, pieceSize));
                return counter;
            };
            const Counts got = InfoCounts::count(counted(c.text), counted(c.selected));
            EXPECT_EQ(got.rows, c.counts.rows);
            EXPECT_EQ(got.characters, c.counts.characters);
            EXPECT_EQ(got.exceptLineBreaks, c.counts.exceptLineBreaks);
            EXPECT_EQ(got.selection, c.counts.selection);
        }
    }
}

} // namespace
