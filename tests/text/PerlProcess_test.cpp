// Running perl with an argument list: input, separate and merged channels, exit codes, time-out.
#include "text/PerlProcess.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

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

TEST(PerlProcess, LargeInputAndOutputDoNotBlockEachOther) {
    PerlProcess::Request request;
    request.arguments = {QStringLiteral("-pe"), QStringLiteral("s/a/b/g")};
    request.input = QByteArray(4 * 1024 * 1024, 'a');
    const PerlProcess::Result result = PerlProcess::run(request);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.output, QByteArray(4 * 1024 * 1024, 'b'));
}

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

// Records what it is told and cancels the run once the event loop has run `eventsBeforeCancel`
// times while perl works; never cancels when that is -1.
class CountingMonitor : public PerlProcess::Monitor {
public:
    explicit CountingMonitor(int eventsBeforeCancel) : eventsBeforeCancel_(eventsBeforeCancel) {}
    void started(const PerlProcess::Request& request) override {
        ++starts;
        subject = request.subject;
        tick();
    }
    void ended() override { ++ends; }
    int starts = 0, ends = 0, events = 0;
    QString subject;

private:
    void tick() {
        QTimer::singleShot(0, this, [this] {
            if (ends > 0) return;
            if (events++ == eventsBeforeCancel_) {
                Q_EMIT cancelRequested();
                return;
            }
            tick();
        });
    }
    int eventsBeforeCancel_;
};

TEST(PerlProcess, WithAMonitorTheEventLoopRunsAndTheMonitorCanEndPerl) {
    PerlProcess::Request request;
    request.arguments = {QStringLiteral("-e"), QStringLiteral("$| = 1; print qq{started}; sleep 60")};
    request.subject = QStringLiteral("/some/file.txt");
    CountingMonitor monitor(5);
    request.monitor = &monitor;
    const PerlProcess::Result result = PerlProcess::run(request);
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.timedOut);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(monitor.events, 6); // timers fired while perl ran
    EXPECT_EQ(monitor.starts, 1);
    EXPECT_EQ(monitor.ends, 1);
    EXPECT_EQ(monitor.subject, request.subject);
}

TEST(PerlProcess, WithAMonitorResultsAndTimeOutAreAsWithout) {
    CountingMonitor monitor(-1);
    PerlProcess::Request request;
    request.monitor = &monitor;
    request.arguments = {QStringLiteral("-e"),
                         QStringLiteral("local $/; my $in = <STDIN>; print uc $in; exit 2")};
    request.input = QByteArray("abc");
    PerlProcess::Result result = PerlProcess::run(request);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.output, QByteArray("ABC"));

    request.arguments = {QStringLiteral("-e"), QStringLiteral("sleep 60")};
    request.input.clear();
    request.timeoutMs = 200;
    result = PerlProcess::run(request);
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(monitor.starts, 2);
    EXPECT_EQ(monitor.ends, 2);
}

// Output beyond the request's limit ends perl at once (no time-out needed: it would print for ever)
// and keeps nothing; output within it, on both channels, is whole. With and without a monitor.
TEST(PerlProcess, OutputPastTheLimitEndsPerlAndKeepsNothing) {
    CountingMonitor monitor(-1);
    for (PerlProcess::Monitor* watching :
         {static_cast<PerlProcess::Monitor*>(nullptr), static_cast<PerlProcess::Monitor*>(&monitor)}) {
        SCOPED_TRACE(watching ? "monitor" : "no monitor");
        PerlProcess::Request request;
        request.monitor = watching;
        request.outputLimit = 100000;
        request.timeoutMs = 600000;
        request.arguments = {QStringLiteral("-e"), QStringLiteral("print qq{x} x 65536 while 1")};
        PerlProcess::Result result = PerlProcess::run(request);
        EXPECT_TRUE(result.started);
        EXPECT_TRUE(result.outputTooLarge);
        EXPECT_FALSE(result.timedOut);
        EXPECT_FALSE(result.succeeded());
        EXPECT_TRUE(result.output.isEmpty());

        request.arguments = {QStringLiteral("-e"), QStringLiteral("print STDERR qq{e} x 60000 while 1")};
        result = PerlProcess::run(request);
        EXPECT_TRUE(result.outputTooLarge);
        EXPECT_TRUE(result.errors.isEmpty());

        request.arguments = {QStringLiteral("-e"),
                             QStringLiteral("print qq{o} x 60000; print STDERR qq{e} x 40000")};
        result = PerlProcess::run(request);
        EXPECT_TRUE(result.succeeded());
        EXPECT_EQ(result.output, QByteArray(60000, 'o'));
        EXPECT_EQ(result.errors, QByteArray(40000, 'e'));

        request.arguments = {QStringLiteral("-e"),
                             QStringLiteral("print qq{o} x 60001; print STDERR qq{e} x 40000")};
        result = PerlProcess::run(request);
        EXPECT_TRUE(result.outputTooLarge);
    }
}

// Runs started together are taken in order: a later run that ends first waits its turn, the first
// accepted result ends the rest, and a cancelled one stops the others too.
TEST(PerlProcess, RunsTogetherAreTakenInOrderAndTheRestEnded) {
    const auto perl = [](const char* code, int timeoutMs = 30000) {
        PerlProcess::Request request;
        request.arguments = {QStringLiteral("-e"), QString::fromLatin1(code)};
        request.timeoutMs = timeoutMs;
        return request;
    };
    const auto answered = [](const PerlProcess::Result& result) { return !result.output.isEmpty(); };
    QElapsedTimer clock;
    clock.start();
    std::vector<PerlProcess::Result> results = PerlProcess::runTogether(
        {perl("select undef, undef, undef, 0.4"), perl("print q{second}"), perl("print q{third}"),
         perl("sleep 60")},
        answered);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_TRUE(results[0].succeeded());
    EXPECT_TRUE(results[0].output.isEmpty());
    EXPECT_EQ(results[1].output, QByteArray("second"));
    EXPECT_FALSE(results[2].started); // ended, though it had answered too
    EXPECT_FALSE(results[3].started);
    EXPECT_LT(clock.elapsed(), 20000); // the sleeping one was not waited for

    // Time-outs count from the common start; a result nothing accepts lets the next one decide.
    results = PerlProcess::runTogether({perl("sleep 60", 300), perl("print q{after}")}, answered);
    EXPECT_TRUE(results[0].timedOut);
    EXPECT_EQ(results[1].output, QByteArray("after"));

    CountingMonitor monitor(3);
    PerlProcess::Request watched = perl("sleep 60");
    watched.monitor = &monitor;
    results = PerlProcess::runTogether({watched, perl("print q{never taken}")}, answered);
    EXPECT_TRUE(results[0].cancelled);
    EXPECT_FALSE(results[1].started);
    EXPECT_EQ(monitor.ends, 1);
}
