// Text lengths in UTF-16 code units.
#include "text/forNSTextView.h"

#include <gtest/gtest.h>

TEST(forNSTextView, LenUTF16CountsCodeUnits) {
    struct Case {
        QString text;
        qint64 length;
    };
    // Null and empty strings both give 0, and an embedded NUL counts as 1. U+1F600 is a surrogate
    // pair, so it counts 2, and CR LF counts 2 rather than one line end. In the last case: e 1,
    // combining mark 1, extension B 2, CR LF 2, total 6.
    const Case cases[] = {
        {QString(), 0},
        {QStringLiteral(""), 0},
        {QStringLiteral("abc"), 3},
        {QStringLiteral("日本"), 2},
        {QString::fromUcs4(U"\U0001F600"), 2},
        {QStringLiteral("a\r\nb"), 4},
        {QStringLiteral("\r\n\r\n"), 4},
        {QString::fromUcs4(U"e\u0301\U00020B9F\r\n"), 6}, // combining mark, CJK extension B, CR LF
        {QString(QChar(0)), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(forNSTextView::LenUTF16(c.text), c.length) << c.text.toStdString();
}
