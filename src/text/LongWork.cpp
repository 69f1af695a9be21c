// Scopes of long work, the cancel state and the polls from the engines.
#include "text/LongWork.h"

#include "text/PerlProcess.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace LongWork {

namespace {

// Atomic: readBeside's helper reads it (in the engines' polls) while a slow step's own work opens.
std::atomic<Scope*> g_current{nullptr};
int g_showAfterMs = 1000;
int g_pumpIntervalMs = 50;
qsizetype g_showAtOnceFrom = qsizetype(8) << 20;

// Told of every poll that may throw (tests and benchmarks); set while no work runs.
std::function<void(Scope&)> g_pollObserver;

void observePoll(Scope& scope) {
    if (g_pollObserver) g_pollObserver(scope);
}

// The thread the scopes are opened on, the program's main thread.
std::atomic<QThread*> g_thread{nullptr};

// On readBeside's helper thread: the cancel flag of the work it reads for.
thread_local const std::atomic<bool>* t_besideFlag = nullptr;

// What waits for the end of the outermost work.
struct Waiting {
    QPointer<QObject> context;
    bool hasContext;
    std::function<void()> action;
};
std::vector<Waiting> g_waiting;

bool contextGone(const Waiting& w) {
    return w.hasContext && !w.context;
}

// Hands what waited to the event loop, in order: each runs once the call that ran the work has
// returned, and waits again should other work have begun by then.
void releaseWaiting() {
    std::vector<Waiting> waiting;
    waiting.swap(g_waiting);
    for (Waiting& w : waiting)
        if (!contextGone(w)) later(w.context, std::move(w.action));
}

bool onMainThread() {
    return g_thread && QThread::currentThread() == g_thread;
}

// Before the first scope the main thread is not known yet: the thread of the application object.
bool onMainThreadOrNone() {
    if (g_thread) return onMainThread();
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Lets the host repaint and take a click on Cancel while perl works for the scope, between the
// slices of perl's wait; poll() stays quiet meanwhile, as nothing polled then is this work's.
class ScopeMonitor : public PerlProcess::Monitor {
public:
    explicit ScopeMonitor(Scope& scope) : scope_(scope) {}
    void started(const PerlProcess::Request&) override { scope_.setQuiet(true); }
    void waiting() override { pumpWhileWaiting(scope_); }
    void ended() override { scope_.setQuiet(false); }

private:
    Scope& scope_;
};

} // namespace

Scope::Scope(Host& host, QString name, bool cancellable, qsizetype expectedSize, Escape escape)
    : host_(host), name_(std::move(name)), cancellable_(cancellable),
      escapeCancels_(escape == Escape::Cancels), expectedSize_(expectedSize), outer_(g_current) {
    clock_.start();
    g_thread = QThread::currentThread();
    g_current = this;
    host_.begun(*this);
}

Scope::~Scope() {
    // What the host's ending runs (the paints held meanwhile, the input it reads through) is no part
    // of this work: a poll there must not bring the work's window back once it has gone.
    setQuiet(true);
    host_.ending(*this);
    g_current = outer_;
    delete monitor_;
    if (!g_current && !g_waiting.empty()) releaseWaiting();
}

void Scope::cancel() {
    if (!cancellable() || cancelled()) return;
    cancelled_.store(true, std::memory_order_relaxed);
    if (monitor_) Q_EMIT monitor_->cancelRequested();
}

PerlProcess::Monitor* Scope::perlMonitor() {
    if (!monitor_) monitor_ = new ScopeMonitor(*this);
    return monitor_;
}

Scope* current() {
    return g_current;
}

bool Scope::mayPoll() const {
    return onMainThread() && !quiet();
}

void Scope::pumpIfDue(bool everyCall, bool paintOnly) {
    // Engines poll at every match: the clock is read at the first poll and then at every 64th.
    if (polls_++ % 64 != 0 && !everyCall) return;
    const long long now = clock_.elapsed();
    if (now - lastPumpMs_ < g_pumpIntervalMs) return;
    pumpNow(paintOnly);
}

void Scope::pumpNow(bool paintOnly) {
    lastPumpMs_ = clock_.elapsed();
    // The host's event processing may run code that polls too: that is no part of this work.
    setQuiet(true);
    if (paintOnly)
        host_.paintOnly(*this);
    else
        host_.pump(*this);
    setQuiet(false);
}

void poll() {
    Scope* scope = g_current;
    if (!scope || !scope->mayPoll()) return;
    observePoll(*scope);
    if (scope->cancelled()) throw Cancelled();
    scope->pumpIfDue();
    if (scope->cancelled()) throw Cancelled();
}

void pollStretch() {
    if (const std::atomic<bool>* beside = t_besideFlag) {
        if (Scope* scope = g_current) observePoll(*scope);
        if (beside->load(std::memory_order_relaxed)) throw Cancelled();
        return;
    }
    Scope* scope = g_current;
    if (!scope || !scope->mayPoll()) return;
    observePoll(*scope);
    if (scope->cancelled()) throw Cancelled();
    scope->pumpIfDue(true);
    if (scope->cancelled()) throw Cancelled();
}

void keepAlive() {
    Scope* scope = g_current;
    if (scope && scope->mayPoll() && !scope->cancelled()) scope->pumpIfDue();
}

void whileWaiting() {
    Scope* scope = g_current;
    if (scope && scope->mayPoll() && !scope->cancelled()) scope->pumpIfDue(true);
}

void keepPainting() {
    Scope* scope = g_current;
    if (scope && scope->mayPoll()) scope->pumpIfDue(true, true);
}

namespace {

// A step run on a thread of its own while the caller's thread keeps the windows painted. Where no
// thread can be started the step runs on the caller's thread, at once.
class StepBeside {
public:
    // `flag`: the cancel flag that cancelFlag() gives on the step's thread.
    StepBeside(const std::function<void()>& step, const std::atomic<bool>* flag) {
        try {
            helper_ = std::thread([this, &step, flag] {
                t_besideFlag = flag;
                try {
                    step();
                } catch (...) {
                    failure_ = std::current_exception();
                }
                const std::lock_guard lock(mutex_);
                done_ = true;
                ended_.notify_one();
            });
        } catch (const std::system_error&) {
            step();
            done_ = true;
        }
    }
    StepBeside(const StepBeside&) = delete;
    StepBeside& operator=(const StepBeside&) = delete;
    ~StepBeside() {
        if (helper_.joinable()) helper_.join();
    }

    // Calls `meanwhile` every pump interval until the step has ended.
    template <class F> void waitCalling(F&& meanwhile) {
        const auto interval = std::chrono::milliseconds(std::max(1, g_pumpIntervalMs));
        std::unique_lock lock(mutex_);
        while (!ended_.wait_for(lock, interval, [&] { return done_; })) {
            lock.unlock();
            meanwhile();
            lock.lock();
        }
        lock.unlock();
        if (helper_.joinable()) helper_.join();
    }
    // Memory that ran out there is the caller's to answer, as it would be here.
    void rethrowFailure() const {
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::exception_ptr failure_;
    std::thread helper_;
};

} // namespace

void besidePainting(const std::function<void()>& step) {
    Scope* scope = g_current;
    if (!scope || !scope->mayPoll() || !scope->host().keepsWindowsPainted()) {
        step();
        return;
    }
    StepBeside beside(step, nullptr);
    beside.waitCalling([] { keepPainting(); });
    beside.rethrowFailure();
}

void readBeside(const std::function<void()>& step, const WhenSlow* whenSlow) {
    Scope* scope = g_current;
    // Outside long work a slow step becomes long work of its own, opened below once it is due.
    const WhenSlow* slow = !scope && whenSlow && onMainThreadOrNone() && whenSlow->host.keepsWindowsPainted()
                               ? whenSlow
                               : nullptr;
    if (!slow && (!scope || !scope->mayPoll() || !scope->host().keepsWindowsPainted())) {
        step();
        return;
    }
    if (scope && scope->cancelled()) throw Cancelled();
    // The helper reads the scope's own flag; a scope opened later raises this one when cancelled.
    std::atomic<bool> cancelledLater{false};
    const std::atomic<bool>* flag = scope ? &scope->cancelFlag() : &cancelledLater;
    std::optional<Scope> ownWork;
    StepBeside beside(step, flag);
    beside.waitCalling([&] {
        if (!scope) {
            // Not over within a pump's interval: long work from now on.
            ownWork.emplace(slow->host, slow->name, true);
            scope = &*ownWork;
        }
        if (scope->cancelled()) {
            cancelledLater.store(true, std::memory_order_relaxed);
            // The step stops at its next look at the flag: until then only the work's own window
            // paints, as whileWaiting does nothing for a cancelled scope.
            keepPainting();
        } else {
            whileWaiting();
        }
    });
    const bool cancelled = scope && scope->cancelled();
    // The step's own work ends here, not while Cancelled is on its way.
    ownWork.reset();
    if (cancelled) throw Cancelled();
    beside.rethrowFailure();
}

const std::atomic<bool>* cancelFlag() {
    if (t_besideFlag) return t_besideFlag;
    return g_current && onMainThread() ? &g_current.load()->cancelFlag() : nullptr;
}

bool keepsWindowsPainted() {
    // Without work no window is kept painted by anyone: the unshown host's answer.
    return g_current && g_current.load()->host().keepsWindowsPainted();
}

void pumpWhileWaiting(Scope& scope) {
    if (!scope.cancelled()) scope.host().pump(scope);
}

void beginWriting(qsizetype size) {
    Scope* scope = g_current;
    if (!scope || !onMainThread()) return;
    if (scope->cancelled()) throw Cancelled();
    if (scope->writing_) return;
    // The last moment the work can be cancelled: a click on Cancel or an Escape that came since the
    // last pump (the step before may not have polled for a while) is taken now, not dropped once the
    // writing has begun.
    if (scope->cancellable() && !scope->quiet()) {
        scope->pumpNow(false);
        if (scope->cancelled()) throw Cancelled();
    }
    scope->writing_ = true;
    scope->expectedSize_ = std::max(scope->expectedSize_, size);
    scope->host().cancellableChanged(*scope);
}

void expectWriting(qsizetype size) {
    Scope* scope = g_current;
    if (!scope || !onMainThread() || scope->writing_) return;
    scope->expectedSize_ = std::max(scope->expectedSize_, size);
    scope->host().writingExpected(*scope);
}

bool run(Host& host, const QString& name, bool cancellable, const std::function<void()>& work,
         qsizetype expectedSize, Escape escape) {
    Scope scope(host, name, cancellable, expectedSize, escape);
    try {
        work();
    } catch (const Cancelled&) {
        return false;
    }
    return true;
}

PerlProcess::Monitor* perlMonitor() {
    return g_current && onMainThread() ? g_current.load()->perlMonitor() : nullptr;
}

int showAfterMs() {
    return g_showAfterMs;
}

void setShowAfterMs(int ms) {
    g_showAfterMs = ms;
}

int pumpIntervalMs() {
    return g_pumpIntervalMs;
}

void setPumpIntervalMs(int ms) {
    g_pumpIntervalMs = ms;
}

qsizetype showAtOnceFrom() {
    return g_showAtOnceFrom;
}

void setShowAtOnceFrom(qsizetype size) {
    g_showAtOnceFrom = size;
}

long long elapsedMs(const Scope& scope) {
    return scope.clock_.elapsed();
}

void setPollObserver(std::function<void(Scope&)> observer) {
    g_pollObserver = std::move(observer);
}

bool busy() {
    return g_current != nullptr;
}

void whenIdle(QObject* context, std::function<void()> action) {
    if (!action) return;
    if (!g_current) {
        action();
        return;
    }
    g_waiting.push_back({QPointer<QObject>(context), context != nullptr, std::move(action)});
}

void later(QObject* context, std::function<void()> action) {
    if (!action) return;
    QObject* receiver = context ? context : QCoreApplication::instance();
    // During work it waits in line with the other requests; they all go to the event loop at the end.
    if (!receiver || g_current) {
        whenIdle(nullptr, std::move(action));
        return;
    }
    const QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    QTimer::singleShot(0, receiver, [guard, hasContext, action = std::move(action)]() mutable {
        if (hasContext && !guard) return;
        whenIdle(guard, std::move(action));
    });
}

} // namespace LongWork
