// The edits between a part and its result: applied to the part they give the result, and they hold
// what changed, not the text around it.
#include "editor/TextBuffer.h"
#include "formatting/PartDifference.h"

#include <gtest/gtest.h>

using Formatting::addDifference;

TEST(PartDifference, EditsTurnOneTextIntoTheOtherHoldingWhatChanged) {
    const struct {
        QString before, after;
        qsizetype edits;
        qsizetype held; // units of the replacements
    } cases[] = {
        {QStringLiteral("same\ntext"), QStringLiteral("same\ntext"), 0, 0},
        {QStringLiteral("abcdefgh\nijklmnop"), QStringLiteral("abcXefgh\nijklmnop"), 1, 1},
        // Changes closer together than four equal units go into one edit.
        {QStringLiteral("a  b  c  d  e"), QStringLiteral("a b c d e"), 1, 5},
        {QStringLiteral("ＡＢＣ１２３ test"), QStringLiteral("ABC123 test"), 1, 6},
        {QStringLiteral("漢 English 漢字 word"), QStringLiteral("漢English漢字word"), 2, 2},
        {QStringLiteral("x\uF900 one two"), QStringLiteral("x\u8C48\uFE00 one two"), 1, 2},
        {QStringLiteral("line one\r\nline two\r"), QStringLiteral("line 1\r\nline 2\r"), 2, 2},
        {QStringLiteral("ab\ncd"), QStringLiteral("a\nb\ncd"), 1, 1},
        {QStringLiteral("tail  "), QStringLiteral("tail"), 1, 0},
        {QStringLiteral("\U00020000 and"), QStringLiteral("\U00020001 and"), 1, 1},
        // Changed throughout: the rest of the line, up to what both lines end with.
        {QStringLiteral("ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉ end\nnext"),
         QStringLiteral("アイウエオカキクケコサシスセソタチツテトナニヌネノ end\nnext"), 1, 25},
        {QString(), QStringLiteral("new"), 1, 3},
        {QStringLiteral("old"), QString(), 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after.toStdString());
        TextEdits edits;
        addDifference(c.before, c.after, edits);
        EXPECT_EQ(edits.count(), c.edits);
        EXPECT_EQ(edits.texts().size(), c.held);
        TextBuffer buffer;
        buffer.setText(c.before);
        ASSERT_TRUE(buffer.apply(edits));
        EXPECT_EQ(buffer.text(), c.after);
    }
}
