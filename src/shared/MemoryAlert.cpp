// The alert of a command whose result is too large for the memory available, and its boundary.
#include "shared/MemoryAlert.h"

#include "shared/Alerts.h"
#include "shared/Localized.h"
#include "text/MemoryBound.h"

#include <QLocale>
#include <QPointer>

#include <array>
#include <exception>
#include <new>
#include <utility>

namespace Other {

namespace {

QString availableMemoryText() {
    return QLocale::c().formattedDataSize(MemoryBound::availableMemory(), 1, QLocale::DataSizeIecFormat);
}

// The alert that the command `name` made its change, once, and memory ran out after it.
void ShowAlertRanOutAfterChange(AlertSink& sink, const QString& name, QObject* parent) {
    ShowAlertModalOK(sink, Localized::kAlertRanOutAfterChange().arg(name),
                     Localized::kAlertRanOutAfterChangeInfo().arg(availableMemoryText()), parent);
}

// One runWithinMemory on this thread: what the AfterChange objects of its command left to tell, and
// whether a command inside it ran out of memory after its change.
struct Frame {
    // More than the changes one command makes, one inside another; any beyond are not told.
    static constexpr int kMostOwed = 4;

    void owe(std::function<void()>&& tell) noexcept {
        if (owedCount < kMostOwed) owed[std::size_t(owedCount++)] = std::move(tell);
    }
    void forgetOwed() {
        for (int i = 0; i < owedCount; ++i)
            owed[std::size_t(i)] = nullptr;
        owedCount = 0;
    }
    // Out of the command, with its memory and the caches' given back. Each is told once; one that
    // runs out of memory again tells no more, and the alert still says what happened.
    void tellOwed() {
        std::array<std::function<void()>, kMostOwed> telling;
        const int count = owedCount;
        for (int i = 0; i < count; ++i)
            telling[std::size_t(i)] = std::move(owed[std::size_t(i)]);
        forgetOwed();
        MemoryBound::releaseCaches();
        for (int i = 0; i < count; ++i) {
            try {
                telling[std::size_t(i)]();
            } catch (const std::bad_alloc&) {
            }
        }
        forgetOwed(); // what telling left in turn is not told
    }

    Frame* outer = nullptr;
    std::array<std::function<void()>, kMostOwed> owed;
    int owedCount = 0;
    bool innerRanOutAfterChange = false;
};

thread_local Frame* innermost = nullptr;

// The frame is the innermost one from its making until leave() or its end.
class Entered {
public:
    explicit Entered(Frame& frame) : frame_(frame) {
        frame_.outer = innermost;
        innermost = &frame_;
    }
    ~Entered() { leave(); }
    Entered(const Entered&) = delete;
    Entered& operator=(const Entered&) = delete;
    void leave() {
        if (innermost == &frame_) innermost = frame_.outer;
    }

private:
    Frame& frame_;
};

enum class Ending { Done, Refused, RanOutAfterChange };

Ending runBounded(Frame& frame, const std::function<void()>& command) {
    for (bool again = true;; again = false) {
        const quint64 changes = MemoryBound::changesNoted();
        try {
            const MemoryBound::Scope bound;
            command();
            return Ending::Done;
        } catch (const std::bad_alloc& failure) {
            // What the command changed stays changed: run again, it would make its change twice,
            // the second time over a changed text.
            if (MemoryBound::changesNoted() != changes) return Ending::RanOutAfterChange;
            frame.forgetOwed();
            // The bound let the caches go before it refused. An allocation that failed where the
            // bound let the command go on left everything as it was: once the caches have given
            // their room, the command runs once more.
            if (dynamic_cast<const MemoryBound::TooLarge*>(&failure) || !again ||
                MemoryBound::releaseCaches() == 0)
                return Ending::Refused;
        }
    }
}

} // namespace

void ShowAlertResultTooLarge(AlertSink& sink, const QString& name, QObject* parent) {
    ShowAlertModalOK(sink, Localized::kAlertResultTooLarge().arg(name),
                     Localized::kAlertResultTooLargeInfo().arg(availableMemoryText()), parent);
}

bool runWithinMemory(AlertSink& sink, const QString& name, QObject* parent,
                     const std::function<void()>& command) {
    const QPointer<QObject> window(parent);
    Frame frame;
    Entered entered(frame);
    const Ending ending = runBounded(frame, command);
    if (ending == Ending::RanOutAfterChange) frame.tellOwed();
    entered.leave();
    // Shown only here, out of the command and its long work, with its memory given back.
    if (ending == Ending::Refused) {
        ShowAlertResultTooLarge(sink, name, window.data());
        return false;
    }
    if (ending == Ending::RanOutAfterChange || frame.innerRanOutAfterChange) {
        if (frame.outer)
            frame.outer->innerRanOutAfterChange = true;
        else
            ShowAlertRanOutAfterChange(sink, name, window.data());
    }
    return true;
}

AfterChange::AfterChange(std::function<void()> tell)
    : tell_(std::move(tell)), exceptions_(std::uncaught_exceptions()) {}

AfterChange::~AfterChange() {
    // Gone with an exception: the command ends here, and its runWithinMemory tells them once it
    // has unwound when memory ran out after the change.
    if (innermost && std::uncaught_exceptions() > exceptions_) innermost->owe(std::move(tell_));
}

} // namespace Other
