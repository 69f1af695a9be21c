// Runs the perl interpreter without a shell: an argument list, optional input bytes and a time-out.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace PerlProcess {

class Monitor;

// How much of perl's standard error a result keeps, however much perl writes there.
inline constexpr qint64 kErrorsKept = 64 * 1024;

struct Request {
    QStringList arguments;      // everything after "perl"
    QByteArray input;           // written to perl's stdin, which is then closed
    bool mergeChannels = false; // stderr joins stdout in `output`
    int timeoutMs = 30000;      // perl is killed when it runs longer
    QString program = QStringLiteral("perl");
    // When set, it is told while perl works (see Monitor) and can end perl. No event loop runs
    // while run() waits: only what the monitor does between two looks at perl.
    Monitor* monitor = nullptr;
    QString subject; // what perl works on, for the monitor to name (a file)
    // The most bytes of standard output (with mergeChannels, standard error too) taken in while
    // perl runs; past it perl is ended and the result is outputTooLarge. Negative: no limit. The
    // output is held in storage of this size, taken once as perl starts; when that cannot be had,
    // perl is ended the same way.
    qint64 outputLimit = -1;
};

struct Result {
    bool started = false;   // false: perl could not be run (see errorText)
    bool timedOut = false;  // killed at the time-out; output holds what came before
    bool cancelled = false; // ended by the monitor's cancelRequested
    bool crashed = false;
    bool outputTooLarge = false; // ended as its output passed the request's outputLimit; no output kept
    int exitCode = -1;
    QByteArray output; // stdout (stdout and stderr when merged)
    QByteArray errors; // stderr when not merged: its first kErrorsKept bytes, the rest is dropped
    QString errorText; // why perl could not be run

    bool succeeded() const {
        return started && !timedOut && !cancelled && !crashed && !outputTooLarge && exitCode == 0;
    }
};

// Watches the runs of perl it is given (Request::monitor): told when each starts and ends, and
// asks for the run in progress to end by emitting cancelRequested.
class Monitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void started(const Request& request) { Q_UNUSED(request); }
    // Called about every LongWork::pumpIntervalMs() while perl works: the only moment anything
    // but the wait itself runs (e.g. the long-work host's pump: painting and the progress window,
    // whose Cancel emits cancelRequested).
    virtual void waiting() {}
    virtual void ended() {}
Q_SIGNALS:
    void cancelRequested();
};

// Returns when perl ends, the time-out passes or the request's monitor cancels it.
Result run(const Request& request);

// Runs that would otherwise follow one another, started all at once so that their times overlap,
// and taken in order as run() would give them: stops at the first result `enough` accepts, or
// that was cancelled. The runs after it are ended and their results are default ones (not
// started). Each request's time-out counts from the common start.
std::vector<Result> runTogether(const std::vector<Request>& requests,
                                const std::function<bool(const Result&)>& enough);

} // namespace PerlProcess
