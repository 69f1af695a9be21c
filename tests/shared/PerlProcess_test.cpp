// Running perl with an argument list: input, separate and merged channels, exit codes, time-out.
#include "shared/PerlProcess.h"

#include <gtest/gtest.h>

// The last argument holds quotes, $HOME and backticks, and reaches perl's @ARGV unchanged, so
// nothing expanded it. local $/ reads all of stdin at once, and "e" must stay on the error channel
// only.
TEST(PerlProcess, PassesArgumentsAndInputUnchangedAndKeepsChannelsApart) {
    PerlProcess::Request request;
    request.arguments = {
        QStringLiteral("-e"),
        QStringLiteral("print STDERR qq{e}; local $/; my $in = <STDIN>; print qq{$ARGV[0]|$in}"),
        QStringLiteral("it's \"quoted\" $HOME `x`")};
    request.input = QByteArray("line 1\nline \\2\n");
    const PerlProcess::Result result = PerlProcess::run(request);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.output, QByteArray("it's \"quoted\" $HOME `x`|line 1\nline \\2\n"));
    EXPECT_EQ(result.errors, QByteArray("e"));
}

// $| = 1 unbuffers stdout, so "a" is written before "b" and the merged output is "ab"; exit 3
// means started but not succeeded.
TEST(PerlProcess, MergesChannelsWhenAsked) {
    PerlProcess::Request request;
    request.arguments = {QStringLiteral("-e"),
                         QStringLiteral("$| = 1; print qq{a}; print STDERR qq{b}; exit 3")};
    request.mergeChannels = true;
    const PerlProcess::Result result = PerlProcess::run(request);
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.output, QByteArray("ab"));
    EXPECT_TRUE(result.errors.isEmpty());
}

// 4 MiB in each direction is far more than a pipe buffer usually holds, so the run finishes only
// if input is written while output is read.
TEST(PerlProcess, LargeInputAndOutputDoNotBlockEachOther) {
    PerlProcess::Request request;
    request.arguments = {QStringLiteral("-pe"), QStringLiteral("s/a/b/g")};
    request.input = QByteArray(4 * 1024 * 1024, 'a');
    const PerlProcess::Result result = PerlProcess::run(request);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.output, QByteArray(4 * 1024 * 1024, 'b'));
}

// A 300 ms limit against a 30 s sleep; the unbuffered "started" must still be kept.
TEST(PerlProcess, TimeOutKillsPerlAndKeepsEarlierOutput) {
    PerlProcess::Request request;
    request.arguments = {QStringLiteral("-e"), QStringLiteral("$| = 1; print qq{started}; sleep 30")};
    request.timeoutMs = 300;
    const PerlProcess::Result result = PerlProcess::run(request);
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.output, QByteArray("started"));
}

TEST(PerlProcess, MissingProgramIsReportedAsNotStarted) {
    PerlProcess::Request request;
    request.program = QStringLiteral("/nonexistent/perl");
    const PerlProcess::Result result = PerlProcess::run(request);
    EXPECT_FALSE(result.started);
    EXPECT_FALSE(result.succeeded());
    EXPECT_FALSE(result.errorText.isEmpty());
}
