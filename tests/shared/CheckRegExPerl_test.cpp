// The Perl syntax check with the real perl, and the cleaning of its verdict on fixed outputs.
#include "shared/CheckRegExPerl.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

TEST(CheckRegExPerl, CleansTheVerdict) {
    struct Case {
        QString output, expected;
    };
    const Case cases[] = {
        {"-e syntax OK\n", "syntax OK"},
        {"syntax error at -e line 1, at EOF\n-e had compilation errors.\n", "syntax error"},
        {"Unknown regexp modifier \"/q\" at -e line 1, at end of line\n-e had compilation errors.\n",
         "Unknown regexp modifier \"/q\""},
        {"first at -e line 1, near \"x\"\nsecond at -e line 2.\n", "first\nsecond"},
        {"Execution of -e aborted due to compilation errors.\n",
         "Execution of aborted due to compilation errors."},
        {"-E Syntax OK", "Syntax OK"}, // "-e " ignores letter case
        {"\t \r\n", ""},
        {"", ""},
        {"no verdict", "no verdict"},
        {"at -e line 1\n", "at line 1"}, // needs the blank before "at"; "-e " still goes
    };
    tovtest::RecordingAlertSink sink;
    for (const Case& c : cases)
        EXPECT_EQ(Other::CleanPerlVerdict(c.output), c.expected) << qPrintable(c.output);
    EXPECT_TRUE(sink.alerts.isEmpty());
}

TEST(CheckRegExPerl, AcceptsValidCodeIncludingNonAscii) {
    EXPECT_EQ(Other::CheckRegExPerl(QStringLiteral("s/a/b/g")), QStringLiteral("syntax OK"));
    EXPECT_EQ(Other::CheckRegExPerl(QString::fromUtf16(u"s/あ+/い/g; tr/ァ-ン/ぁ-ん/")),
              QStringLiteral("syntax OK"));
}

TEST(CheckRegExPerl, ReturnsPerlsMessageWithoutTheCommandLine) {
    EXPECT_EQ(Other::CheckRegExPerl(QStringLiteral("1 +")), QStringLiteral("syntax error"));
    EXPECT_EQ(Other::CheckRegExPerl(QStringLiteral("s/a/b/q")),
              QStringLiteral("Unknown regexp modifier \"/q\""));
}

TEST(CheckRegExPerl, SingleQuotesReachPerlUnchanged) {
    // perl -c runs BEGIN blocks: the printed text shows the code arrived as written.
    EXPECT_EQ(Other::CheckRegExPerl(QStringLiteral("BEGIN { $| = 1; print q{[it's '\\''] } } s/'/\"/g")),
              QStringLiteral("[it's '\\''] syntax OK"));
}
