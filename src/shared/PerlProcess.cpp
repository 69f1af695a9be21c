// QProcess behind PerlProcess::run.
#include "shared/PerlProcess.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace PerlProcess {

namespace {

// Waits for perl in a local event loop: ends at perl's end, at the time-out or when the monitor
// asks. Answers whether perl ended by itself.
bool waitWithEvents(QProcess& process, const Request& request, Result& result) {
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
    timer.start(request.timeoutMs);
    request.monitor->started(request);
    if (process.state() != QProcess::NotRunning) loop.exec();
    request.monitor->ended();
    return process.state() == QProcess::NotRunning && !result.timedOut && !result.cancelled;
}

} // namespace

Result run(const Request& request) {
    Result result;
    QProcess process;
    process.setProcessChannelMode(request.mergeChannels ? QProcess::MergedChannels
                                                        : QProcess::SeparateChannels);
    process.start(request.program, request.arguments);
    if (!process.waitForStarted(request.timeoutMs)) {
        result.errorText = process.errorString();
        return result;
    }
    result.started = true;
    // QProcess writes the input while it waits, so large input and output cannot block each other.
    if (!request.input.isEmpty()) process.write(request.input);
    process.closeWriteChannel();
    const bool ended = request.monitor ? waitWithEvents(process, request, result)
                                       : process.waitForFinished(request.timeoutMs);
    if (!ended) {
        if (process.state() != QProcess::NotRunning) {
            if (!result.cancelled) result.timedOut = true;
            process.kill();
            process.waitForFinished(-1);
        } else {
            // It ended just as the wait gave up: its own end counts.
            result.timedOut = result.cancelled = false;
        }
    }
    result.output = process.readAllStandardOutput();
    if (!request.mergeChannels) result.errors = process.readAllStandardError();
    const bool killed = result.timedOut || result.cancelled;
    result.crashed = !killed && process.exitStatus() == QProcess::CrashExit;
    if (!killed && !result.crashed) result.exitCode = process.exitCode();
    return result;
}

} // namespace PerlProcess
