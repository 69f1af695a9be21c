// A pattern cannot match half of a surrogate pair: "\C" (one code unit whatever it is) would cut
// a character in two and leave ill-formed text behind. Found by fuzzing replace-all; the input
// is kept in tests/fuzz/corpus/replace_all.
#include "text/forRegExMBSGeneral.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(PcreCodeUnits, SingleCodeUnitEscapeIsRefusedLikeABadPattern) {
    const QString face = QString::fromUtf16(u"a\U0001F600b");
    for (const QString& pattern :
         {QStringLiteral("\\C"), QStringLiteral("|\\C"), QStringLiteral("(?<=\\C)b")}) {
        SCOPED_TRACE(pattern.toStdString());
        tovtest::RecordingTextErrors failures;
        EXPECT_EQ(
            forRegExMBSGeneral::RegExMBS_ReplaceAll(face, pattern, QStringLiteral("x"), false, failures),
            face);
        ASSERT_EQ(failures.messages.size(), 1);
        EXPECT_TRUE(failures.messages[0].startsWith(QStringLiteral("RegEx Error: \n")))
            << qPrintable(failures.messages[0]);
    }
}
