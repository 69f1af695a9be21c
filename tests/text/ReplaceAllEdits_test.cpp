// Replace-all as edits: applied to the text, they give exactly what the replace-all gives.
#include "text/forRegExMBSGeneral.h"
#include "text/forText.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using tovtest::applied;

// Each case builds the text twice: once as an edit list applied to the original with
// tovtest::applied, and once as the string RegExMBS_ReplaceAll returns. The two must be equal unit
// for unit, for the same subject, pattern, replacement and case flag.
TEST(ReplaceAllEdits, PcreEditsGiveTheReplaceAllResult) {
    tovtest::RecordingTextErrors failures;
    const QString text = QStringLiteral(u"テスト Test 東京  Tokyo\r\nab\U0001F600c\r\n\r\nxyz abc ABC \u3000end");
    const struct {
        QString pattern, replacement;
        bool caseless;
    } cases[] = {
        {QStringLiteral("([\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]) +([A-Za-z])"), QStringLiteral("\\1\\2"), false},
        {QStringLiteral("x*"), QStringLiteral("-"), false},         // empty matches everywhere
        {QStringLiteral("$"), QStringLiteral("|"), false},          // line ends, CR LF one end
        {QStringLiteral("^"), QStringLiteral(">"), false},
        {QStringLiteral("."), QStringLiteral("\\0\\0"), false},     // surrogate pairs whole
        {QStringLiteral("abc"), QStringLiteral("abc"), true},       // replaced by itself
        {QStringLiteral("ab(?=c)\\K|z"), QStringLiteral("_"), false}, // \K
        {QStringLiteral("\\r\\n"), QString(), false},
        {QStringLiteral("nothing here"), QStringLiteral("x"), false},
        {QStringLiteral("(?s).+"), QString(), false},               // everything goes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        // One subject object serves both calls of a case, so any difference comes from the two
        // replace routes, not from the input.
        const PcreSubject subject(text);
        TextEdits edits;
        // ASSERT ends the test at the first pattern whose edits cannot be built, so a failed build
        // is never compared.
        ASSERT_TRUE(forRegExMBSGeneral::RegExMBS_ReplaceAllEdits(subject, c.pattern, c.replacement,
                                                                 c.caseless, edits, failures));
        EXPECT_EQ(applied(text, edits), forRegExMBSGeneral::RegExMBS_ReplaceAll(
                                            subject, c.pattern, c.replacement, c.caseless, failures));
    }
    // An empty pattern is accepted, returning true, but yields an empty edit list.
    TextEdits edits;
    EXPECT_TRUE(forRegExMBSGeneral::RegExMBS_ReplaceAllEdits(PcreSubject(text), QString(),
                                                             QStringLiteral("x"), false, edits, failures));
    EXPECT_TRUE(edits.isEmpty());
}

// Literal replace-all has two references: ReplaceFastAllB for exact case and ReplaceFastAll for
// ignored case. One edit list is filled by both calls of a case without being cleared in between.
// Each comparison therefore expects ReplaceAllEdits to leave only its own edits in the list.
TEST(ReplaceAllEdits, LiteralEditsGiveTheReplaceAllResult) {
    // The text holds case pairs in ASCII and Latin-1 (a/A, ä/Ä), two emoji stored as surrogate
    // pairs, runs of a where "aa" matches can overlap, and a CR LF.
    const QString text = QStringLiteral(u"aAaa ÄäÄ \U0001F600\U0001F600 abab\r\n");
    const struct {
        QString find, replacement;
    } cases[] = {
        {QStringLiteral("a"), QStringLiteral("bb")},
        {QStringLiteral("aa"), QString()},
        {QStringLiteral(u"ä"), QStringLiteral(u"ae")},
        {QStringLiteral(u"\U0001F600"), QStringLiteral("x")},
        {QStringLiteral("\r\n"), QStringLiteral("\n")},
        {QStringLiteral("zzz"), QStringLiteral("x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.find.toStdString());
        TextEdits edits;
        forText::ReplaceAllEdits(text, c.find, c.replacement, Qt::CaseSensitive, edits);
        EXPECT_EQ(applied(text, edits), forText::ReplaceFastAllB(text, c.find, c.replacement));
        forText::ReplaceAllEdits(text, c.find, c.replacement, Qt::CaseInsensitive, edits);
        EXPECT_EQ(applied(text, edits), forText::ReplaceFastAll(text, c.find, c.replacement));
    }
    // A find text that opens with the second half of a pair whose character has a case is found
    // ignoring case as it is exactly.
    const QString deseret = QStringLiteral(u"a\U00010400x\U00010400X");
    // The find text opens with the low surrogate 0xDC00, the second half of the pair that encodes
    // U+10400. The expected result matches that half where it stands in each pair. It matches x
    // and X alike under ignored case and writes Z after both.
    const QString find = QString(QChar(0xDC00)) + QStringLiteral("x");
    const QString replacement = QString(QChar(0xDC00)) + QStringLiteral("Z");
    TextEdits edits;
    forText::ReplaceAllEdits(deseret, find, replacement, Qt::CaseInsensitive, edits);
    EXPECT_EQ(applied(deseret, edits), QStringLiteral(u"a\U00010400Z\U00010400Z"));
}
