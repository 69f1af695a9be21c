// QProcess behind PerlProcess::run.
#include "text/PerlProcess.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace PerlProcess {

namespace {

// Takes in what perl has written so far. Once that is more than the request allows, the output
// is let go, perl is ended and whatever it still writes is read and dropped.
void takeOutput(QProcess& process, const Request& request, Result& result) {
    const QByteArray output = process.readAllStandardOutput();
    const QByteArray errors = request.mergeChannels ? QByteArray() : process.readAllStandardError();
    if (result.outputTooLarge) return;
    result.output += output;
    result.errors += errors;
    if (request.outputLimit < 0 || result.output.size() + result.errors.size() <= request.outputLimit) return;
    result.outputTooLarge = true;
    result.output = QByteArray();
    result.errors = QByteArray();
    process.kill();
}

// Waits for perl in a local event loop: ends at perl's end, at the time-out or when the monitor
// asks. Answers whether perl ended by itself.
bool waitWithEvents(QProcess& process, const Request& request, Result& result, QDeadlineTimer deadline) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        result.timedOut = true;
        loop.quit();
    });
    QObject::connect(request.monitor, &Monitor::cancelRequested, &loop, [&] {
        result.cancelled = true;
        loop.quit();
    });
    timer.start(int(std::max<qint64>(0, deadline.remainingTime())));
    request.monitor->started(request);
    if (process.state() != QProcess::NotRunning) loop.exec();
    request.monitor->ended();
    return process.state() == QProcess::NotRunning && !result.timedOut && !result.cancelled &&
           !result.outputTooLarge;
}

// Starts perl for the request; false, with the reason in `result`, when it could not be run.
bool start(QProcess& process, const Request& request, Result& result) {
    process.setProcessChannelMode(request.mergeChannels ? QProcess::MergedChannels
                                                        : QProcess::SeparateChannels);
    process.start(request.program, request.arguments);
    if (!process.waitForStarted(request.timeoutMs)) {
        result.errorText = process.errorString();
        return false;
    }
    result.started = true;
    // A bounded output is taken in as it comes (also while another run is waited for), so that no
    // more than the bound is ever held.
    if (request.outputLimit >= 0) {
        const auto take = [&process, &request, &result] { takeOutput(process, request, result); };
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, take);
        QObject::connect(&process, &QProcess::readyReadStandardError, &process, take);
    }
    // QProcess writes the input while it waits, so large input and output cannot block each other.
    if (!request.input.isEmpty()) process.write(request.input);
    process.closeWriteChannel();
    return true;
}

// Waits for a started perl until it ends, its deadline passes or the monitor cancels it.
void finish(QProcess& process, const Request& request, Result& result, QDeadlineTimer deadline) {
    const bool ended = request.monitor
                           ? waitWithEvents(process, request, result, deadline)
                           : process.waitForFinished(int(std::max<qint64>(0, deadline.remainingTime())));
    if (!ended) {
        if (process.state() != QProcess::NotRunning) {
            if (!result.cancelled && !result.outputTooLarge) result.timedOut = true;
            process.kill();
            process.waitForFinished(-1);
        } else if (!result.outputTooLarge) {
            // It ended just as the wait gave up: its own end counts.
            result.timedOut = result.cancelled = false;
        }
    }
    takeOutput(process, request, result);
    const bool killed = result.timedOut || result.cancelled || result.outputTooLarge;
    result.crashed = !killed && process.exitStatus() == QProcess::CrashExit;
    if (!killed && !result.crashed) result.exitCode = process.exitCode();
}

} // namespace

Result run(const Request& request) {
    Result result;
    QProcess process;
    const QDeadlineTimer deadline(request.timeoutMs);
    if (start(process, request, result)) finish(process, request, result, deadline);
    return result;
}

std::vector<Result> runTogether(const std::vector<Request>& requests,
                                const std::function<bool(const Result&)>& enough) {
    const std::size_t n = requests.size();
    std::vector<std::unique_ptr<QProcess>> processes;
    std::vector<Result> results(n);
    std::vector<QDeadlineTimer> deadlines;
    for (std::size_t i = 0; i < n; ++i) {
        processes.push_back(std::make_unique<QProcess>());
        deadlines.emplace_back(requests[i].timeoutMs);
        start(*processes[i], requests[i], results[i]);
    }
    std::size_t done = 0;
    for (; done < n; ++done) {
        if (results[done].started) finish(*processes[done], requests[done], results[done], deadlines[done]);
        if (results[done].cancelled || enough(results[done])) break;
    }
    // The runs no longer needed: ended, and given back as never run.
    for (std::size_t i = done + 1; i < n; ++i) {
        if (processes[i]->state() != QProcess::NotRunning) {
            processes[i]->kill();
            processes[i]->waitForFinished(-1);
        }
        results[i] = Result();
    }
    return results;
}

} // namespace PerlProcess
