// Work on a whole document that may take seconds: while it runs, the program shows that it is busy
// and keeps its windows painted, and work that writes nothing until it ends can be cancelled.
//
// The caller opens a Scope around the work, giving it the host that shows it (the one the caller
// was given by its maker). Engines call poll() from their loops: it is cheap, now and then lets the
// innermost scope's host repaint the windows, and throws Cancelled once the user asked to cancel. A
// command calls beginWriting() where it starts changing the document: from there on it can no
// longer be cancelled. With the unshown host (tests of the engines, the command line) scopes and
// polls do nothing but keep the cancel state.
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <functional>

class QObject;

namespace PerlProcess {
class Monitor;
}

namespace LongWork {

// Thrown by poll() and beginWriting() when the user cancelled the work of the innermost scope.
struct Cancelled {};

class Scope;
class WhenSlow;

// Escape cancels every work that can be cancelled, as its window's Cancel does. Work begun where
// no window of the program may have the keys (an opening at launch, its checkup) says Cancels: its
// window then takes them, so that Escape reaches the program. Other work's window never takes the
// keys: typing goes on in the window it was typed in, where Escape reaches the program anyway.
enum class Escape { Ignored, Cancels };

// The program's side: the busy cursor, the progress window and what the user does meanwhile. The
// code that opens a scope gives it its host, which it has from the services it was made with: the
// program's services answer with the program's own host while it shows long work, and with Unshown
// before and after that, as a program without windows does. The engines inside the work never name
// a host: their polls go to the innermost scope's.
class Host {
public:
    virtual ~Host() = default;
    // Whether the host keeps windows painted while the main thread waits for work beside it: that
    // work then leaves the main thread to the waiting (see besidePainting).
    virtual bool keepsWindowsPainted() const { return true; }
    // A scope opened (it is already the innermost) or closed (it still is).
    virtual void begun(Scope& scope) = 0;
    virtual void ending(Scope& scope) = 0;
    // Called from poll() about every pumpIntervalMs(): lets windows repaint, shows the progress
    // window once the work has run showAfterMs(), and takes a click on its Cancel.
    virtual void pump(Scope& scope) = 0;
    // The scope can no longer be cancelled: it writes now (its expected size may have grown).
    virtual void cancellableChanged(Scope& scope) = 0;
    // The work will write about its expected size once it has found what to write, and polls until
    // then (see expectWriting()).
    virtual void writingExpected(Scope& scope) { (void)scope; }
    // Called from keepPainting() about every pumpIntervalMs(): lets the work's own windows (the
    // progress window, once it is due, and alerts of the work) paint and drops what the user does
    // meanwhile, as pump() does, while no other window paints: their text may be half written.
    virtual void paintOnly(Scope& scope) { (void)scope; }
};

// The host of a program that shows no long work: nothing is shown, no window is painted meanwhile,
// and the main thread takes its share of work beside it.
class Unshown : public Host {
public:
    bool keepsWindowsPainted() const override { return false; }
    void begun(Scope&) override {}
    void ending(Scope&) override {}
    void pump(Scope&) override {}
    void cancellableChanged(Scope&) override {}
};

class Scope {
public:
    // `host` shows the work: it is told of the scope's begin and end, of the pumps its polls make and
    // of its writing, and must outlive the scope. `name` is what the progress window says;
    // `cancellable` work can be cancelled until beginWriting(). `expectedSize` (in characters or
    // bytes) lets work that cannot poll show its window at once when it is large enough to take a
    // while (see showAtOnceFrom()). `escape` holds from the first moment: the host may already pump
    // while it is told that the work began.
    Scope(Host& host, QString name, bool cancellable, qsizetype expectedSize = 0,
          Escape escape = Escape::Ignored);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // The host the scope was given.
    Host& host() const { return host_; }
    const QString& name() const { return name_; }
    bool cancellable() const { return cancellable_ && !writing_; }
    // Whether the work was begun as work that can be cancelled: its window has a Cancel, disabled
    // (and saying why) once the work writes.
    bool offersCancel() const { return cancellable_; }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    qsizetype expectedSize() const { return expectedSize_; }
    Scope* outer() const { return outer_; }

    // Asked by the progress window's Cancel and by Escape; ignored once the work writes.
    void cancel();
    // Whether the work's window takes the keys when no window of the program has them (see Escape).
    bool escapeCancels() const { return escapeCancels_; }
    // Raised by cancel(); safe to read from any thread while the scope is open.
    const std::atomic<bool>& cancelFlag() const { return cancelled_; }
    // The monitor given to perl runs of this work: its cancel ends perl at once.
    PerlProcess::Monitor* perlMonitor();

    // While quiet (inside the host's pump, while perl is waited for, while workers run the
    // work), poll() does nothing: what runs meanwhile is no part of this work's own loop.
    void setQuiet(bool quiet) { quiet_ += quiet ? 1 : -1; }
    bool quiet() const { return quiet_ > 0; }

    // For the host: its own data of this scope (the progress window).
    void* hostData = nullptr;

private:
    friend void beginWriting(qsizetype size);
    friend void expectWriting(qsizetype size);
    friend void poll();
    friend void pollStretch();
    friend void keepAlive();
    friend void whileWaiting();
    friend void keepPainting();
    friend void besidePainting(const std::function<void()>& step);
    friend void readBeside(const std::function<void()>& step, const WhenSlow* slow);
    // Whether a poll on this thread may act for the scope; then pumps when a pump is due (the
    // clock is read at every 64th call, or at every call with `everyCall`), letting only the work's
    // own windows paint with `paintOnly`.
    bool mayPoll() const;
    void pumpIfDue(bool everyCall = false, bool paintOnly = false);
    void pumpNow(bool paintOnly);
    Host& host_;
    QString name_;
    bool cancellable_;
    bool escapeCancels_;
    bool writing_ = false;
    std::atomic<bool> cancelled_{false};
    int quiet_ = 0;
    qsizetype expectedSize_;
    Scope* outer_;
    QElapsedTimer clock_;
    long long lastPumpMs_ = 0;
    unsigned polls_ = 0;
    PerlProcess::Monitor* monitor_ = nullptr;
    friend long long elapsedMs(const Scope& scope);
};

// The innermost open scope, or null.
Scope* current();

// From an engine's loop: may repaint the windows; throws Cancelled once the work was cancelled.
void poll();
// From a search's loop after each stretch that only reads (some hundred thousand characters, about
// a millisecond of work): as poll(), but it reads the clock at every call, so that the windows paint
// and a cancel ends the search within a stretch however long the text. On readBeside's helper
// thread it throws Cancelled once the work it reads for was cancelled (readBeside then throws it
// again on the main thread); elsewhere, as poll().
void pollStretch();
// From deep inside a search, where nothing may be thrown: may repaint the windows and take a
// click on Cancel, which the engine's next poll() then answers.
void keepAlive();
// From the main thread while it waits for worker threads of the work, or between large steps of
// its own that only read (a search through a stretch of megabytes): may repaint the windows and
// take a click on Cancel; never throws. It reads the clock at every call. The workers read
// cancelFlag() and stop early.
void whileWaiting();
// From a long step of the main thread that nothing else of the program may see half done (the
// writing of a text, an undo, a save, the text read in pieces): may let the work's own windows
// paint and drop what the user does meanwhile, but lets no other window paint until the step has
// ended; never throws. It reads the clock at every call: call it about every few milliseconds of
// work, not at every character.
void keepPainting();
// Runs `step` (a system call that may take seconds, such as the sync of a large file, or the
// building of something that nothing else reads meanwhile) on a helper thread while the main
// thread keeps the work's own window painted as keepPainting() does; outside long work, with a
// host that keeps no window painted, or when no thread can be had, it runs here. What `step`
// throws is thrown again here once it has ended.
void besidePainting(const std::function<void()>& step);
// Runs `step`, work that only reads (a search), on a helper thread while the main thread waits as
// whileWaiting() does: the windows paint, and a click on Cancel or Escape cancels the work however
// long one call inside the step takes. On that thread cancelFlag() gives the scope's flag, so that
// the step can stop early; once the step has ended, Cancelled is thrown when the work was cancelled
// meanwhile (what the step found is then no answer), else what the step threw. Outside long work,
// with a host that keeps no window painted, or when no thread can be had, it runs here; outside
// long work with `slow`, see WhenSlow.
void readBeside(const std::function<void()>& step, const WhenSlow* slow = nullptr);
// For a command that is over at once on most texts but may take long on any (a regular-expression
// search of a small text, which a pattern that backtracks without end holds for its whole budget),
// handed to each readBeside() of the command: on the main thread outside long work, a step that has
// not ended within pumpIntervalMs() becomes long work from then on, shown by `host` as `name`, which
// can be cancelled (readBeside then throws Cancelled). A quick step shows nothing.
class WhenSlow {
public:
    WhenSlow(Host& host, QString name) : host(host), name(std::move(name)) {}

    Host& host;
    const QString name;
};
// The cancel flag of the innermost scope, for worker threads to read; null on other threads than
// the main one and readBeside's helper, or without a scope.
const std::atomic<bool>* cancelFlag();
// Whether the innermost scope's host keeps windows painted while the main thread waits (Host's
// keepsWindowsPainted); false without a scope, as the unshown host answers.
bool keepsWindowsPainted();
// From a wait of the main thread for work of `scope` that is no part of the scope's own loop (a
// guess script run in perl): the scope's host repaints, shows the progress window in its time and
// takes a click on its Cancel, unless the scope was cancelled.
void pumpWhileWaiting(Scope& scope);
// The command starts writing, or anything else that cannot stop half done: throws Cancelled when
// cancelled, else the work cannot be cancelled any more, and its window says so with its Cancel
// disabled. What the user did until now counts: a Cancel or Escape that waits to be read is taken
// first, so that nothing pressed while Cancel was offered is dropped. `size` is what it writes (see
// Scope's expectedSize): writing a large text shows the window at once, as the writing cannot poll.
void beginWriting(qsizetype size = 0);
// The command knows early that it will write about `size` and still polls before it does (a
// search that found its first match): the window that writing that large shows at once is asked
// for now, so that the window system brings it while the work goes on instead of the writing
// waiting for it.
void expectWriting(qsizetype size);

// Runs `work` in a scope shown by `host`; false when it was cancelled (everything as it was).
bool run(Host& host, const QString& name, bool cancellable, const std::function<void()>& work,
         qsizetype expectedSize = 0, Escape escape = Escape::Ignored);

// The perl monitor of the innermost scope, null without one.
PerlProcess::Monitor* perlMonitor();

// Timing, changeable for tests: the progress window shows after showAfterMs (1000), windows are
// repainted every pumpIntervalMs (50), and work that cannot poll shows its window at once when its
// expected size is at least showAtOnceFrom (8 Mi).
int showAfterMs();
void setShowAfterMs(int ms);
int pumpIntervalMs();
void setPumpIntervalMs(int ms);
qsizetype showAtOnceFrom();
void setShowAtOnceFrom(qsizetype size);

// Milliseconds since the scope's start, on a monotonic clock.
long long elapsedMs(const Scope& scope);

// For tests and benchmarks that count how often work looks whether it was cancelled: `observer` is
// called with the innermost scope at every poll() and pollStretch() that may throw (on readBeside's
// helper thread too), before that look, so that it may cancel the work there. Null: none.
void setPollObserver(std::function<void(Scope&)> observer);

// Requests that must not run inside long work: while a scope is open on the main thread nothing
// of the program runs but painting and the progress window, so a command, a window's closing or
// another instance's files wait for the work's end and are then carried out in the order they
// came, each from the event loop (never from inside the call that ran the work).
//
// Runs `action` now when no work runs, else queues it for the end of the outermost work. A null
// `context` is no condition; once `context` is gone the action is dropped.
void whenIdle(QObject* context, std::function<void()> action);
// Runs `action` from the event loop, after the current call has returned, and then only when no
// work runs (else at the work's end, as whenIdle). For whatever a handler starts that may be long
// work or may open a window: a dialog's confirmation, a panel's command.
void later(QObject* context, std::function<void()> action);
// Whether requests wait now (a scope is open).
bool busy();

} // namespace LongWork
