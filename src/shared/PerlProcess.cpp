// QProcess behind PerlProcess::run.
#include "shared/PerlProcess.h"

#include <QProcess>

namespace PerlProcess {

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
    if (!process.waitForFinished(request.timeoutMs)) {
        result.timedOut = process.state() != QProcess::NotRunning;
        if (result.timedOut) {
            process.kill();
            process.waitForFinished(-1);
        }
    }
    result.output = process.readAllStandardOutput();
    if (!request.mergeChannels) result.errors = process.readAllStandardError();
    result.crashed = !result.timedOut && process.exitStatus() == QProcess::CrashExit;
    if (!result.timedOut && !result.crashed) result.exitCode = process.exitCode();
    return result;
}

} // namespace PerlProcess
