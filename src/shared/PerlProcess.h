// Runs the perl interpreter without a shell: an argument list, optional input bytes and a time-out.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace PerlProcess {

struct Request {
    QStringList arguments;      // everything after "perl"
    QByteArray input;           // written to perl's stdin, which is then closed
    bool mergeChannels = false; // stderr joins stdout in `output`
    int timeoutMs = 30000;      // perl is killed when it runs longer
    QString program = QStringLiteral("perl");
};

struct Result {
    bool started = false;  // false: perl could not be run (see errorText)
    bool timedOut = false; // killed at the time-out; output holds what came before
    bool crashed = false;
    int exitCode = -1;
    QByteArray output; // stdout (stdout and stderr when merged)
    QByteArray errors; // stderr when not merged
    QString errorText; // why perl could not be run

    bool succeeded() const { return started && !timedOut && !crashed && exitCode == 0; }
};

// Blocks until perl ends or the time-out passes.
Result run(const Request& request);

} // namespace PerlProcess
