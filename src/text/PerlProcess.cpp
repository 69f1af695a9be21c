// QProcess behind PerlProcess::run.
#include "text/PerlProcess.h"

#include "text/LongWork.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace PerlProcess {

namespace {

// What perl writes, taken out of QProcess's buffers at each read of a pipe (QProcess reads at most
// what the pipe holds), so that those buffers never hold more than one read.
//
// With a bound, standard output is held in one block of the bound's size, taken once as perl
// starts and filled a read at a time, so that nothing grows by reallocation and the most ever held
// is the bound. Standard error is diagnostics, never the result: its first kErrorsKept bytes are
// kept and the rest is read and dropped, so that perl flooding it holds no memory and cannot end
// the run before its time-out.
class Output {
public:
    explicit Output(qint64 limit) : limit_(limit) {}

    // Takes the bounded block; false when it cannot be had.
    bool reserve() {
        if (limit_ < 0) return true;
        try {
            block_ = QByteArray(qsizetype(limit_), Qt::Uninitialized);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return block_.size() == limit_;
    }

    // Takes in what the channel has; false once the output passed the bound.
    bool take(QProcess& process, QProcess::ProcessChannel channel) {
        process.setReadChannel(channel);
        const qint64 available = process.bytesAvailable();
        if (available <= 0) return true;
        if (channel == QProcess::StandardError) {
            const qint64 kept = std::min(available, kErrorsKept - qint64(errors_.size()));
            if (kept > 0) errors_ += process.read(kept);
            if (available > kept) process.skip(available - kept);
            return true;
        }
        if (limit_ < 0) {
            output_ += process.read(available);
            return true;
        }
        if (front_ + available > limit_) return false;
        front_ += process.read(block_.data() + front_, available);
        return true;
    }

    // Moves what was taken into the result.
    void handOver(Result& result) {
        result.errors = std::move(errors_);
        if (limit_ < 0) {
            result.output = std::move(output_);
            return;
        }
        block_.truncate(qsizetype(front_));
        block_.squeeze();
        result.output = std::move(block_);
    }

private:
    qint64 limit_;
    QByteArray block_;
    qint64 front_ = 0;
    QByteArray output_; // without a bound
    QByteArray errors_; // at most kErrorsKept bytes
};

// One run of perl from its start to its result.
class Run {
public:
    Run(const Request& request, QDeadlineTimer deadline)
        : request_(request), deadline_(deadline), output_(request.outputLimit) {}
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    ~Run() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(-1);
        }
    }

    // Starts perl; false, with the reason in the result, when it could not be run.
    bool start() {
        process_.setProcessChannelMode(request_.mergeChannels ? QProcess::MergedChannels
                                                              : QProcess::SeparateChannels);
        process_.start(request_.program, request_.arguments);
        if (!process_.waitForStarted(request_.timeoutMs)) {
            result_.errorText = process_.errorString();
            return false;
        }
        result_.started = true;
        // Every read of a pipe is taken at once, also one made while QProcess waits for another
        // thing (it reads both channels and writes the input in all its waits).
        QObject::connect(&process_, &QProcess::channelReadyRead, &process_,
                         [this](int channel) { take(QProcess::ProcessChannel(channel)); });
        if (!output_.reserve()) endAsTooLarge();
        // QProcess keeps the input as it is (no copy) and writes it a pipe's worth at a time while
        // it waits, so large input and output never block each other.
        if (!request_.input.isEmpty() && !tooLarge_) process_.write(request_.input);
        process_.closeWriteChannel();
        return true;
    }

    // Waits for perl until it ends, its deadline passes, the monitor cancels it or its output
    // passes the bound; then gives the result.
    Result finish() {
        if (!result_.started) return std::move(result_);
        Monitor* monitor = request_.monitor;
        QMetaObject::Connection cancelling;
        if (monitor) {
            cancelling = QObject::connect(monitor, &Monitor::cancelRequested, &process_,
                                          [this] { result_.cancelled = true; });
            monitor->started(request_);
        }
        waitForEnd();
        if (monitor) {
            QObject::disconnect(cancelling);
            monitor->ended();
        }
        if (process_.state() != QProcess::NotRunning) {
            if (!result_.cancelled && !tooLarge_) result_.timedOut = true;
            process_.kill();
            process_.waitForFinished(-1);
        } else if (!tooLarge_) {
            // It ended just as the wait gave up: its own end counts.
            result_.timedOut = result_.cancelled = false;
        }
        take(QProcess::StandardOutput);
        take(QProcess::StandardError);
        if (!tooLarge_) output_.handOver(result_);
        result_.outputTooLarge = tooLarge_;
        if (tooLarge_) result_.output = result_.errors = QByteArray();
        const bool killed = result_.timedOut || result_.cancelled || result_.outputTooLarge;
        result_.crashed = !killed && process_.exitStatus() == QProcess::CrashExit;
        if (!killed && !result_.crashed) result_.exitCode = process_.exitCode();
        return std::move(result_);
    }

    // Ends a run that is no longer needed.
    void end() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(-1);
    }

private:
    // No event loop: QProcess's own waits, a slice at a time, and between two slices the
    // monitor (or the long-work scope's pump) and the looks at cancel and the deadline.
    void waitForEnd() {
        QElapsedTimer sincePump;
        sincePump.start();
        while (process_.state() != QProcess::NotRunning && !result_.cancelled && !tooLarge_) {
            if (deadline_.hasExpired()) {
                // An end that came before it counts, though QProcess has not looked yet (a run of
                // several whose turn comes late): a few looks that never wait, each reading at
                // most a pipe's worth, so that output still pouring in cannot hold the wait.
                for (int look = 0; look < 16 && process_.state() != QProcess::NotRunning; ++look)
                    process_.waitForReadyRead(0);
                return;
            }
            const qint64 interval = std::max(1, LongWork::pumpIntervalMs());
            const qint64 slice =
                deadline_.isForever() ? interval : std::clamp<qint64>(deadline_.remainingTime(), 0, interval);
            process_.waitForReadyRead(int(slice));
            if (sincePump.elapsed() >= interval) {
                sincePump.restart();
                if (request_.monitor)
                    request_.monitor->waiting();
                else
                    LongWork::whileWaiting();
            }
        }
    }

    void take(QProcess::ProcessChannel channel) {
        if (tooLarge_) return;
        if (!output_.take(process_, channel)) endAsTooLarge();
    }

    // The output passed the bound, or its storage could not be had: perl is ended and whatever it
    // still writes is read and dropped.
    void endAsTooLarge() {
        tooLarge_ = true;
        process_.closeReadChannel(QProcess::StandardOutput);
        process_.closeReadChannel(QProcess::StandardError);
        process_.kill();
    }

    const Request& request_;
    QDeadlineTimer deadline_;
    QProcess process_;
    Output output_;
    Result result_;
    bool tooLarge_ = false;
};

} // namespace

Result run(const Request& request) {
    Run run(request, QDeadlineTimer(request.timeoutMs));
    run.start();
    return run.finish();
}

std::vector<Result> runTogether(const std::vector<Request>& requests,
                                const std::function<bool(const Result&)>& enough) {
    const std::size_t n = requests.size();
    std::vector<std::unique_ptr<Run>> runs;
    std::vector<Result> results(n);
    for (const Request& request : requests) {
        runs.push_back(std::make_unique<Run>(request, QDeadlineTimer(request.timeoutMs)));
        runs.back()->start();
    }
    std::size_t done = 0;
    for (; done < n; ++done) {
        results[done] = runs[done]->finish();
        if (results[done].cancelled || enough(results[done])) break;
    }
    // The runs no longer needed: ended, and given back as never run.
    for (std::size_t i = done + 1; i < n; ++i)
        runs[i]->end();
    return results;
}

} // namespace PerlProcess
