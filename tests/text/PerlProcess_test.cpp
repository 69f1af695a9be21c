// Running perl with an argument list: input, separate and merged channels, exit codes, time-out.
#include "text/PerlProcess.h"

#include "AddressSpaceLimit.h"
#include "GrowingTimeOut.h"
#include "TestSupport.h"
#include "text/LongWork.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <sys/resource.h>

#include <functional>
#include <string>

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
    request.arguments = {QStringLiteral("-e"), QStringLiteral("$| = 1; print qq{started}; sleep 600")};
    PerlProcess::Result result;
    // Perl prints before the time-out once the time-out leaves room for its start.
    EXPECT_TRUE(tovtest::withGrowingTimeOut([&](int timeoutMs) {
        request.timeoutMs = timeoutMs;
        result = PerlProcess::run(request);
        return !result.output.isEmpty() || !result.timedOut;
    })) << "perl printed nothing";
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

// Records what it is told and cancels the run once it was asked to wait `waitsBeforeCancel`
// times while perl works; never cancels when that is -1.
class CountingMonitor : public PerlProcess::Monitor {
public:
    explicit CountingMonitor(int waitsBeforeCancel) : waitsBeforeCancel_(waitsBeforeCancel) {}
    void started(const PerlProcess::Request& request) override {
        ++starts;
        subject = request.subject;
    }
    void waiting() override {
        if (ends == starts) ++waitsOutsideRuns;
        if (whileWaiting) whileWaiting();
        if (waits++ == waitsBeforeCancel_) Q_EMIT cancelRequested();
    }
    void ended() override { ++ends; }
    int starts = 0, ends = 0, waits = 0, waitsOutsideRuns = 0;
    QString subject;
    std::function<void()> whileWaiting;

private:
    int waitsBeforeCancel_;
};

// While perl works nothing of the program runs: no timer fires, no posted event or deletion is
// carried out; only the monitor is asked to wait, about every pump interval, and its cancel ends
// perl at once. What was due runs afterwards, in the caller's own event loop.
TEST(PerlProcess, WithAMonitorNothingElseRunsAndTheMonitorCanEndPerl) {
    LongWork::setPumpIntervalMs(5);
    PerlProcess::Request request;
    request.arguments = {QStringLiteral("-e"), QStringLiteral("$| = 1; print qq{started}; sleep 60")};
    request.subject = QStringLiteral("/some/file.txt");
    CountingMonitor monitor(5);
    request.monitor = &monitor;
    bool timerFired = false, firedWhileWaiting = false;
    QTimer::singleShot(0, [&] { timerFired = true; });
    QPointer<QObject> doomed = new QObject;
    doomed->deleteLater();
    bool deletedWhileWaiting = false;
    monitor.whileWaiting = [&] {
        firedWhileWaiting = firedWhileWaiting || timerFired;
        deletedWhileWaiting = deletedWhileWaiting || doomed.isNull();
    };
    const PerlProcess::Result result = PerlProcess::run(request);
    LongWork::setPumpIntervalMs(50);
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.timedOut);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(monitor.waits, 6);
    EXPECT_EQ(monitor.waitsOutsideRuns, 0);
    EXPECT_EQ(monitor.starts, 1);
    EXPECT_EQ(monitor.ends, 1);
    EXPECT_EQ(monitor.subject, request.subject);
    EXPECT_FALSE(firedWhileWaiting);
    EXPECT_FALSE(deletedWhileWaiting);
    EXPECT_FALSE(timerFired);
    EXPECT_FALSE(doomed.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(timerFired);
    EXPECT_TRUE(doomed.isNull());
}

// The wait looks at its deadline however perl writes: a trickle on standard error while standard
// output stays silent, or the other way round, still ends at the time-out.
TEST(PerlProcess, TimeOutHoldsWhilePerlTricklesOnEitherChannel) {
    for (const char* code : {"$| = 1; select STDERR; $| = 1; while (1) { print STDERR qq{e}; "
                             "select undef, undef, undef, 0.001 }",
                             "$| = 1; while (1) { print qq{o}; select undef, undef, undef, 0.001 }",
                             "$| = 1; select STDERR; $| = 1; while (1) { print STDOUT qq{o}; "
                             "print STDERR qq{e} }"}) {
        SCOPED_TRACE(code);
        PerlProcess::Request request;
        request.arguments = {QStringLiteral("-e"), QString::fromLatin1(code)};
        request.timeoutMs = 3000;
        request.outputLimit = qint64(1) << 30;
        const PerlProcess::Result result = PerlProcess::run(request);
        EXPECT_TRUE(result.started);
        EXPECT_TRUE(result.timedOut || result.outputTooLarge);
    }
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
    request.timeoutMs = 5000;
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

        // Standard error is no output: the bound holds standard output alone, and of standard error
        // the first bytes are kept.
        request.arguments = {QStringLiteral("-e"),
                             QStringLiteral("print qq{o} x 100000; print STDERR qq{e} x 200000")};
        result = PerlProcess::run(request);
        EXPECT_TRUE(result.succeeded());
        EXPECT_EQ(result.output, QByteArray(100000, 'o'));
        EXPECT_EQ(result.errors, QByteArray(PerlProcess::kErrorsKept, 'e'));

        request.arguments = {QStringLiteral("-e"), QStringLiteral("print qq{o} x 100001")};
        result = PerlProcess::run(request);
        EXPECT_TRUE(result.outputTooLarge);
    }
}

// Perl writing without end, to either channel or both, is ended at its time-out (or, on standard
// output, when the output passes its bound), with and without a monitor; of standard error no more
// than the first bytes are held, however much perl wrote there.
TEST(PerlProcess, TheTimeOutHoldsWhilePerlFloodsEitherChannel) {
    const struct {
        const char* what;
        const char* code;
        bool floodsOutput, floodsErrors;
    } cases[] = {
        {"standard error", "print STDERR qq{e} x 65536 while 1", false, true},
        {"standard output", "print qq{o} x 65536 while 1", true, false},
        {"both", "while (1) { print qq{o} x 65536; print STDERR qq{e} x 65536 }", true, true},
    };
    CountingMonitor monitor(-1);
    for (const auto& c : cases) {
        for (PerlProcess::Monitor* watching :
             {static_cast<PerlProcess::Monitor*>(nullptr), static_cast<PerlProcess::Monitor*>(&monitor)}) {
            SCOPED_TRACE(std::string(c.what) + (watching ? ", monitor" : ", no monitor"));
            PerlProcess::Request request;
            request.monitor = watching;
            request.arguments = {QStringLiteral("-e"), QString::fromLatin1(c.code)};
            request.timeoutMs = 2000;
            request.outputLimit = qint64(256) << 20;
            const PerlProcess::Result result = PerlProcess::run(request);
            EXPECT_TRUE(result.started);
            EXPECT_FALSE(result.succeeded());
            EXPECT_FALSE(result.cancelled);
            if (c.floodsOutput) {
                EXPECT_TRUE(result.timedOut || result.outputTooLarge);
            } else {
                EXPECT_TRUE(result.timedOut);
                EXPECT_FALSE(result.outputTooLarge);
                EXPECT_TRUE(result.output.isEmpty());
            }
            if (!result.outputTooLarge) {
                EXPECT_EQ(result.errors.size(), c.floodsErrors ? PerlProcess::kErrorsKept : 0);
            }
        }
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
    // The sleeping one, once waited for, would come back started and timed out.
    std::vector<PerlProcess::Result> results =
        PerlProcess::runTogether({perl("select undef, undef, undef, 0.4"), perl("print q{second}"),
                                  perl("print q{third}"), perl("sleep 600", 90000)},
                                 answered);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_TRUE(results[0].succeeded());
    EXPECT_TRUE(results[0].output.isEmpty());
    EXPECT_EQ(results[1].output, QByteArray("second"));
    EXPECT_FALSE(results[2].started); // ended, though it had answered too
    EXPECT_FALSE(results[3].started); // the sleeping one was not waited for

    // Time-outs count from the common start; a result nothing accepts lets the next one decide.
    results = PerlProcess::runTogether({perl("sleep 60", 5000), perl("print q{after}")}, answered);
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

namespace {

// Runs perl in a forked copy of this process whose address space may grow by `room` bytes only
// (RLIMIT_AS, which the program's own idea of available memory honours); reports the result.
QByteArray runUnderAddressLimit(const char* code, qint64 outputLimit, long room) {
    return tovtest::runUnderAddressSpaceLimit(
        room,
        [&]() -> QByteArray {
            PerlProcess::Request request;
            request.arguments = {QStringLiteral("-e"), QString::fromLatin1(code)};
            // Hundreds of megabytes through the pipes: minutes on two busy cores.
            request.timeoutMs = 300000;
            request.outputLimit = outputLimit;
            const PerlProcess::Result result = PerlProcess::run(request);
            return QByteArray("too large ") + (result.outputTooLarge ? "1" : "0") + " succeeded " +
                   (result.succeeded() ? "1" : "0") + " output " + QByteArray::number(result.output.size()) +
                   " errors " + QByteArray::number(result.errors.size()) + " timed out " +
                   (result.timedOut ? "1" : "0");
        },
        360000);
}

} // namespace

// Under an address-space limit the bound holds: output past it ends perl with the usual result
// and the program lives on; output within it comes whole; standard error larger than the room
// holds no more than its first bytes; a bound whose storage cannot be had ends perl the same way
// at once.
TEST(PerlProcess, TheOutputBoundHoldsUnderAnAddressSpaceLimit) {
    TOVTEST_SKIP_WITH_ADDRESS_SANITIZER();
    const long room = 400L << 20;
    const qint64 bound = qint64(256) << 20;
    EXPECT_EQ(runUnderAddressLimit("print qq{x} x 10000000 for 1..100000", bound, room),
              QByteArray("too large 1 succeeded 0 output 0 errors 0 timed out 0"));
    // Standard error beyond the room: read and dropped, but for its first bytes.
    EXPECT_EQ(runUnderAddressLimit("print STDERR qq{x} x 10000000 for 1..60", bound, room),
              QByteArray("too large 0 succeeded 1 output 0 errors 65536 timed out 0"));
    EXPECT_EQ(runUnderAddressLimit("print qq{x} x 10000000 for 1..20; print STDERR qq{e} x 5000000 for 1..40",
                                   bound, room),
              QByteArray("too large 0 succeeded 1 output 200000000 errors 65536 timed out 0"));
    EXPECT_EQ(runUnderAddressLimit("print qq{x} x 1000 while 1", qint64(64) << 30, room),
              QByteArray("too large 1 succeeded 0 output 0 errors 0 timed out 0"));
}

// Standard error arriving in many reads, between reads of standard output, keeps its order.
TEST(PerlProcess, ManyReadsOnBothChannelsKeepTheirOrder) {
    PerlProcess::Request request;
    request.arguments = {QStringLiteral("-e"),
                         QStringLiteral("$| = 1; select STDERR; $| = 1; for my $i (1..300) { "
                                        "print STDERR qq{$i,} x 50; print STDOUT qq{<$i>}; "
                                        "select undef, undef, undef, 0.0005 if $i % 50 == 0 }")};
    request.outputLimit = 1000000;
    QByteArray output, errors;
    for (int i = 1; i <= 300; ++i) {
        errors += QByteArray::number(i).append(',').repeated(50);
        output += '<' + QByteArray::number(i) + '>';
    }
    const PerlProcess::Result result = PerlProcess::run(request);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.output, output);
    EXPECT_EQ(result.errors, errors);
}
