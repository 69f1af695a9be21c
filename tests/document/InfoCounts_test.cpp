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
        {"selection over LF", u"a\nb"_s, u"a\nb"_s, {2, 3, 2, 3}},
        {"combining marks", u"e\u0301\u0323\n"_s, u"e\u0301"_s, {2, 4, 3, 2}},
        {"unpaired surrogates", QString(QChar(0xDC00)) + QChar(0xD800), QString(QChar(0xD800)), {1, 2, 2, 1}},
        {"other separators", u"a\u2028b\u2029c\u0085"_s, QString(), {1, 6, 6, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Counts got = InfoCounts::count(c.text, c.selected);
        EXPECT_EQ(got.rows, c.counts.rows);
        EXPECT_EQ(got.characters, c.counts.characters);
        EXPECT_EQ(got.exceptLineBreaks, c.counts.exceptLineBreaks);
        EXPECT_EQ(got.selection, c.counts.selection);
    }
}

} // namespace
