// The search budget counts the processor time the search used, not the wall clock: a search that
// shares its core with busy threads still finishes, a runaway pattern still ends once it has used
// its processor time, and a search that could not run while the wall clock passed its ceiling ends
// as soon as it runs again.
#include "text/PcreRegex.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <limits>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto kWaitDeadline = std::chrono::milliseconds(tovtest::kPatientMs);
const QString kTooLongText = QStringLiteral("the search took too long");

qint64 threadProcessorNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

qint64 wallNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 ns(std::chrono::milliseconds ms) {
    return std::chrono::nanoseconds(ms).count();
}

// The first core this process may run on.
int firstAllowedCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 0;
    for (int core = 0; core < CPU_SETSIZE; ++core)
        if (CPU_ISSET(core, &set)) return core;
    return 0;
}

// Keeps the calling thread on one core.
bool pinCallingThread(int core) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    return sched_setaffinity(0, sizeof(set), &set) == 0;
}

// Threads that spin on one core for as long as they live, so that a thread put on that core gets
// a small share of it: its wall time becomes several times its processor time.
class CrowdedCore {
public:
    CrowdedCore(int core, int spinners) {
        for (int i = 0; i < spinners; ++i)
            threads_.emplace_back([this, core] {
                pinned_ += pinCallingThread(core) ? 1 : 0;
                ++spinning_;
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
        // Every spinner runs on the core before the search comes to it.
        const auto deadline = std::chrono::steady_clock::now() + kWaitDeadline;
        while (spinning_.load() < spinners && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
    }
    ~CrowdedCore() {
        stop_ = true;
        for (std::thread& t : threads_)
            t.join();
    }
    CrowdedCore(const CrowdedCore&) = delete;
    CrowdedCore& operator=(const CrowdedCore&) = delete;

    int pinned() const { return pinned_.load(); }

private:
    std::vector<std::thread> threads_;
    std::atomic<int> pinned_{0};
    std::atomic<int> spinning_{0};
    std::atomic<bool> stop_{false};
};

struct Outcome {
    PcreRegex::Result result = PcreRegex::Result::NoMatch;
    QString error;
    qint64 processorNs = 0; // of the thread that searched, from its budget's making to the end
    qint64 wallNs = 0;
};

enum class Placement {
    Free,   // wherever the system puts it
    Pinned, // on one core, beside the spinners there
};

// One search from the subject's start on a thread of its own, under one budget made there.
Outcome searchOnThread(PcreRegex& re, const PcreSubject& subject, Placement placement, int core) {
    Outcome out;
    std::thread searcher([&] {
        if (placement == Placement::Pinned) pinCallingThread(core);
        const qint64 wall0 = wallNs();
        const qint64 processor0 = threadProcessorNs();
        PcreBudget budget;
        out.result = re.exec(subject, 0, budget);
        out.processorNs = threadProcessorNs() - processor0;
        out.wallNs = wallNs() - wall0;
        out.error = re.errorMessage();
    });
    searcher.join();
    return out;
}

constexpr int kSpinners = 7; // beside them the search gets about an eighth of the core

class PcreProcessorBudget : public ::testing::Test {
protected:
    void TearDown() override { PcreBudget::setAllowance(PcreAllowance{}); }
};

// A pattern that fails at every start position after reading the rest of its word, and a match at
// the very end: the search reads the whole subject, in many stretches.
QString wordsWithMatchAtTheEnd(qsizetype words) {
    return QStringLiteral("abcdefghijklmnopqrstuvwxyz ").repeated(words) + QStringLiteral("end9");
}

TEST_F(PcreProcessorBudget, ASearchNeedingHalfItsProcessorTimeFinishesBesideBusyThreads) {
    PcreRegex re(QStringLiteral("[a-z]+\\d"), PcreOptions{});
    ASSERT_TRUE(re.isValid());
    // A search long enough that its processor time is well above the clocks' steps, whatever the
    // machine's speed: the subject doubles until the search alone takes 30 ms of processor time.
    PcreBudget::setAllowance(tovtest::kPatientSearch);
    qsizetype words = 1024;
    qint64 alone = 0;
    std::optional<PcreSubject> subject;
    for (; words <= (qsizetype(1) << 22); words *= 2) {
        subject.emplace(wordsWithMatchAtTheEnd(words));
        alone = 0;
        for (int run = 0; run < 3; ++run) { // the most that three searches took
            const Outcome o = searchOnThread(re, *subject, Placement::Free, 0);
            ASSERT_EQ(o.result, PcreRegex::Result::Match) << qPrintable(o.error);
            alone = std::max(alone, o.processorNs);
        }
        if (alone >= 30'000'000) break;
    }
    ASSERT_GE(alone, 30'000'000) << "no subject took the search 30 ms";

    // Twice what the search needs; on a core shared with the spinners its wall time is several
    // times that, and no wall-clock ceiling is near it.
    const auto allowance = std::chrono::milliseconds(2 * alone / 1'000'000 + 1);
    PcreBudget::setAllowance(PcreAllowance{allowance, 1024, std::chrono::minutes(10)});
    const int core = firstAllowedCore();
    const CrowdedCore crowded(core, kSpinners);
    ASSERT_EQ(crowded.pinned(), kSpinners);
    const Outcome o = searchOnThread(re, *subject, Placement::Pinned, core);
    EXPECT_EQ(o.result, PcreRegex::Result::Match) << qPrintable(o.error);
    // The test's premise: the search waited for the core longer than its whole budget.
    EXPECT_GT(o.wallNs, ns(allowance));
    RecordProperty("processor_ms_alone", int(alone / 1'000'000));
    RecordProperty("allowance_ms", int(allowance.count()));
    RecordProperty("processor_ms_beside_spinners", int(o.processorNs / 1'000'000));
    RecordProperty("wall_ms_beside_spinners", int(o.wallNs / 1'000'000));
}

// Each start position reads the rest of the text: the square of the text, which never ends in
// time. Cut into stretches, at a callout at every start, and at a callout at every line start.
struct Runaway {
    const char* pattern;
    QString subject;
};

std::vector<Runaway> runaways() {
    return {
        {"(a|b)*(c|d)", QString(40'000, QLatin1Char('a'))},
        {"(a|b)*(c|d)|\\G#", QString(40'000, QLatin1Char('a'))},
        {"^[\\s\\S]*(c|d)", QStringLiteral("a\n").repeated(40'000)},
    };
}

TEST_F(PcreProcessorBudget, ARunawayPatternEndsOnceItHasUsedItsProcessorTime) {
    const auto allowance = 50ms;
    PcreBudget::setAllowance(PcreAllowance{allowance, 1024, std::chrono::minutes(10)});
    const int core = firstAllowedCore();
    const CrowdedCore crowded(core, kSpinners);
    ASSERT_EQ(crowded.pinned(), kSpinners);
    for (const Runaway& r : runaways()) {
        PcreRegex re(QString::fromLatin1(r.pattern), PcreOptions{});
        const PcreSubject subject(r.subject);
        const Outcome o = searchOnThread(re, subject, Placement::Pinned, core);
        EXPECT_EQ(o.result, PcreRegex::Result::LimitReached) << r.pattern;
        EXPECT_EQ(o.error, kTooLongText) << r.pattern;
        // Ended by the processor time it used, not by the time it spent waiting for the core.
        EXPECT_GE(o.processorNs, ns(allowance)) << r.pattern;
    }
}

// What a search in a child process gave, written to its parent through a pipe.
struct ChildOutcome {
    bool tooLong = false;
    qint64 processorNs = 0;
};

// Reads exactly `size` bytes, waiting at most kWaitDeadline for them.
bool readFully(int fd, void* into, std::size_t size) {
    auto* at = static_cast<char*>(into);
    const auto deadline = std::chrono::steady_clock::now() + kWaitDeadline;
    while (size > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = ::read(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

TEST_F(PcreProcessorBudget, TheWallClockCeilingEndsASearchThatCouldNotRun) {
    // A processor budget that the search cannot use up in the test's time, and runs of one start
    // position, so that the search looks at the clocks soon after it may run again.
    const auto allowance = std::chrono::milliseconds(std::chrono::hours(1));
    const auto ceiling = 200ms;
    PcreBudget::setAllowance(PcreAllowance{allowance, 1, ceiling});
    for (const Runaway& r : runaways()) {
        PcreRegex re(QString::fromLatin1(r.pattern), PcreOptions{});
        const PcreSubject subject(r.subject);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child: the search, stopped by its parent while it runs.
            ::close(fds[0]);
            const qint64 processor0 = threadProcessorNs();
            PcreBudget budget;
            const char started = 's';
            if (::write(fds[1], &started, 1) != 1) ::_exit(2);
            ChildOutcome out;
            out.tooLong = re.exec(subject, 0, budget) == PcreRegex::Result::LimitReached &&
                          re.errorMessage() == kTooLongText;
            out.processorNs = threadProcessorNs() - processor0;
            ::_exit(::write(fds[1], &out, sizeof out) == ssize_t(sizeof out) ? 0 : 2);
        }
        ::close(fds[1]);
        char started = 0;
        const bool began = readFully(fds[0], &started, 1);
        // Stopped, the search's process gets no processor time while the wall clock passes the
        // ceiling; it ends at its next look once it runs again.
        ::kill(pid, SIGSTOP);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
        EXPECT_TRUE(WIFSTOPPED(status));
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + ceiling);
        ::kill(pid, SIGCONT);
        ChildOutcome out;
        const bool told = readFully(fds[0], &out, sizeof out);
        ::close(fds[0]);
        if (!told) ::kill(pid, SIGKILL); // it did not end: the ceiling failed
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        EXPECT_TRUE(began && told) << r.pattern;
        EXPECT_TRUE(out.tooLong) << r.pattern;
        EXPECT_LT(out.processorNs, ns(allowance)) << r.pattern;
    }
}

TEST(PcreAllowance, TheWallClockCeilingIsFarAboveTheProcessorBudget) {
    const PcreAllowance standard;
    EXPECT_EQ(standard.time, 10s);
    EXPECT_GE(standard.wallCeiling(), 10 * standard.time);
    EXPECT_EQ(tovtest::kPatientSearch.wallCeiling(), 20 * tovtest::kPatientSearch.time);
    EXPECT_EQ((PcreAllowance{1s, 64, 3s}).wallCeiling(), 3s);
}

// The processor time grows with the text covered, a second for each 2^20 units, and the ceiling with
// it; an explicit ceiling stays; no length, however absurd, overflows the sum.
TEST(PcreAllowance, TheTimeGrowsWithTheTextCovered) {
    const PcreAllowance standard;
    const qsizetype mi = qsizetype(1) << 20;
    EXPECT_EQ(standard.timeFor(0), 10s);
    EXPECT_EQ(standard.timeFor(-5), 10s);
    EXPECT_EQ(standard.timeFor(mi / 2), 10'500ms);
    EXPECT_EQ(standard.timeFor(2048 * mi), 10s + 2048s); // a 2 GiB ASCII file
    EXPECT_EQ(standard.wallCeiling(2048 * mi), 20 * (10s + 2048s));
    EXPECT_EQ((PcreAllowance{1s, 64, 3s}).wallCeiling(2048 * mi), 3s);
    EXPECT_EQ((PcreAllowance{0ms, 64, std::nullopt, 0ms}).timeFor(2048 * mi), 0ms);
    const auto most = standard.timeFor(std::numeric_limits<qsizetype>::max());
    EXPECT_GT(most, 10s + 2048s);
    EXPECT_GT(standard.wallCeiling(std::numeric_limits<qsizetype>::max()), most);
}

// The processor clock is a system call; the budget reads it only once the wall clock says the
// processor time might be used up, so a search well within its budget never reads it, however
// many times it looks.
TEST(PcreBudgetClock, AQuickSearchNeverReadsTheProcessorClock) {
    struct Case {
        const char* pattern;
        QString subject;
    };
    const Case cases[] = {
        {"x\\d", QStringLiteral("abcdefgh").repeated(100'000)},     // stretches of start positions
        {"^x", QStringLiteral("abcdefg\n").repeated(100'000)},      // a callout at every line start
        {"x\\d|\\G#", QStringLiteral("abcdefgh").repeated(20'000)}, // a callout at every start
    };
    for (const Case& c : cases) {
        PcreRegex re(QString::fromLatin1(c.pattern), PcreOptions{});
        const PcreSubject subject(c.subject);
        PcreBudget budget;
        EXPECT_EQ(re.exec(subject, 0, budget), PcreRegex::Result::NoMatch) << c.pattern;
        EXPECT_GT(budget.looks(), 100) << c.pattern;
        EXPECT_EQ(budget.processorClockReads(), 0) << c.pattern;
    }
}

} // namespace
