// The one wrapper around PCRE2's 16-bit library: compiled patterns and subjects on QString data,
// matched in UTF-16 units.
#pragma once

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

struct pcre2_real_code_16;
struct pcre2_real_match_data_16;

// Compile options beyond the fixed ones (UTF, ungreedy off, CR, LF and CRLF as line ends, no
// Unicode properties for \w, \d and \b).
struct PcreOptions {
    bool caseless = false;
    bool multiline = true; // "^" and "$" at every line start and end
};

// A subject ready for matching. Its UTF-16 is checked once here so that the engine never checks
// it again per match. A lone surrogate (possible in a QString) is matched as U+FFFD, which keeps
// every position; texts taken from the subject come from the original, lone surrogates included.
class PcreSubject {
public:
    explicit PcreSubject(const QString& text);
    // The same, calling `waiting` on this thread while other cores check the text (else it keeps
    // only long work's own window painted, as for a text that may be half written meanwhile).
    PcreSubject(const QString& text, const std::function<void()>& waiting);

    const QString& text() const { return text_; }
    qsizetype size() const { return text_.size(); }
    const char16_t* units() const;

    // The position one whole character after pos: a surrogate pair and, with lineEndAsOne,
    // CR LF count as one character.
    qsizetype nextCharacter(qsizetype pos, bool lineEndAsOne) const;
    // pos itself, or the end of the surrogate pair whose second half pos points at.
    qsizetype characterBoundary(qsizetype pos) const;

private:
    QString text_;
    QString valid_; // the text with lone surrogates as U+FFFD; empty when the text is valid
};

// What one whole operation (one search, or all the searches of a replace-all or a scan) may
// spend: the processor time that the thread running it uses, so that a busy machine, which only
// makes the search wait, does not end it; a wall-clock ceiling far above that, so that a search
// whose thread hardly gets to run still ends; and the most start positions searched between two
// looks at the clocks.
//
// The processor time grows with the length of the text the operation covers: a base for any
// text, and a second for each 2^20 UTF-16 units (a MiB of an ASCII file). Over ASCII lines the
// shipped checkup items cost 1-4 ms of processor time for as many units, patterns that try a word
// or a line at every start up to 35 ms through the JIT code and up to 160 ms interpreted: a
// second leaves room for a core several times slower or crowded, so that a linear scan of any
// file that opens finishes, and only a pattern whose cost grows faster than the text (one that
// backtracks without end) comes to the end of it.
struct PcreAllowance {
    static constexpr int kCeilingTimes = 20;
    static constexpr qsizetype kUnitsPerStep = qsizetype(1) << 20;

    std::chrono::milliseconds time{10'000};
    qsizetype slice = 1024;
    std::optional<std::chrono::milliseconds> ceiling = std::nullopt; // unset: kCeilingTimes times the time
    std::chrono::milliseconds perStep{1'000}; // added for each kUnitsPerStep units covered

    // The processor time for an operation that covers `units` units of text, and the wall-clock
    // ceiling that goes with it (saturating: never past some 35 years).
    std::chrono::milliseconds timeFor(qsizetype units) const {
        constexpr qint64 kMostMs = qint64(1) << 40;
        const qint64 base = std::clamp<qint64>(time.count(), 0, kMostMs);
        const qint64 step = std::clamp<qint64>(perStep.count(), 0, kMostMs);
        const qint64 n = std::max<qint64>(units, 0);
        const qint64 steps = n / kUnitsPerStep, rest = n % kUnitsPerStep;
        // No product passes 2^63: whole steps are capped before they are multiplied, and the rest
        // (under 2^20) times the step (at most 2^40) stays under 2^60.
        const qint64 whole = steps > kMostMs / std::max<qint64>(step, 1) ? kMostMs : steps * step;
        const qint64 part = rest * step / kUnitsPerStep;
        return std::chrono::milliseconds(std::min(kMostMs, base + std::min(kMostMs, whole + part)));
    }
    std::chrono::milliseconds wallCeiling(qsizetype units = 0) const {
        if (ceiling) return *ceiling;
        return timeFor(units) * kCeilingTimes; // at most 20 times 2^40 ms: no overflow
    }
};

// The spending of one operation, from its construction on. The first run of the engine in an
// operation is always allowed; every later one (a further stretch of start positions, the next
// search of the operation, a retry, a start position under a callout) first looks at the clocks.
// The processor time counted is that of the calling thread: a budget is used only on the thread
// that made it (each search of a parallel scan has its own).
class PcreBudget {
public:
    // `covered`: how many UTF-16 units of text the operation reads, all its searches together
    // (the subject from the first start position, once for each pattern that scans it); the
    // allowance's time grows with it. None: the allowance's base time.
    explicit PcreBudget(qsizetype covered = 0);

    // For every operation begun afterwards; tests make it small.
    static void setAllowance(const PcreAllowance& allowance);
    static PcreAllowance allowance();

    // For PcreRegex: whether one more run may start (true the first time). It also sets the
    // most start positions of the next run: one after a run that took long, twice as many after
    // a quick one, up to the allowance's slice.
    bool mayRun() {
        if (stopped()) return false;
        if (started_) return lookAtClock();
        started_ = true;
        return true;
    }
    // Whether the processor time is used up, the ceiling passed or the operation stopped, without
    // counting a run.
    bool spent() const { return stopped() || spentAt(wallNow()); }
    // Once `stop` is raised (from any thread), no further run may start, and a run that looks at
    // its budget at every start position ends at the next: the operation ends as when its time is
    // up. Null: none.
    void stopWhen(const std::atomic<bool>* stop) { stop_ = stop; }
    bool stopped() const { return stop_ && stop_->load(std::memory_order_relaxed); }

    // While one lives, every budget made on its thread stops when `stop` is raised (see stopWhen):
    // for operations that make their own budgets, run for work that can be cancelled.
    class StopAll {
    public:
        explicit StopAll(const std::atomic<bool>* stop);
        ~StopAll();
        StopAll(const StopAll&) = delete;
        StopAll& operator=(const StopAll&) = delete;

    private:
        const std::atomic<bool>* before_;
    };
    qsizetype slice() const { return slice_; }

    // For tests: how often the clocks were looked at, and how many of those looks read the
    // processor clock (a system call; the others read only the wall clock).
    qint64 looks() const { return looks_; }
    qint64 processorClockReads() const { return processorReads_; }

private:
    static qint64 wallNow();
    bool lookAtClock();
    bool spentAt(qint64 now) const;

    qint64 ceiling_;        // on the wall clock
    qint64 processorStart_; // the thread's processor clock when the budget was made
    qint64 processorTime_;
    // The processor time left at the last reading of the processor clock, and the wall clock then:
    // the thread cannot have used more since than the wall clock has run.
    mutable qint64 processorLeft_;
    mutable qint64 lastRead_;
    mutable qint64 looks_ = 0;
    mutable qint64 processorReads_ = 0;
    qint64 lastLook_;
    qsizetype slice_;
    qsizetype maxSlice_;
    bool started_ = false;
    const std::atomic<bool>* stop_ = nullptr;
};

class PcreRegex {
public:
    enum class Result { Match, NoMatch, LimitReached };

    // Compiles at once; with useJit the pattern is also compiled to machine code when the
    // library can.
    PcreRegex(const QString& pattern, const PcreOptions& options, bool useJit = true);
    ~PcreRegex();
    PcreRegex(const PcreRegex&) = delete;
    PcreRegex& operator=(const PcreRegex&) = delete;

    bool isValid() const { return code_ != nullptr; }
    // The engine's compile error, or after LimitReached the engine's message for that limit
    // (or "the search took too long" when the operation's budget is spent).
    QString errorMessage() const { return error_; }
    const QString& pattern() const { return pattern_; }
    const PcreOptions& options() const { return options_; }
    int captureCount() const { return captures_; }

    // Searches from start (UTF-16 units into the whole subject: look-behind sees what lies
    // before). A start outside the subject is no match; a start inside a surrogate pair moves
    // to the pair's end. matchOptions may add PCRE2_ANCHORED and PCRE2_NOTEMPTY_ATSTART.
    // A match or depth limit is retried without JIT before LimitReached is returned; a spent
    // budget gives LimitReached at once. However the search is cut into runs, and whichever of
    // the JIT code and the interpreter runs it, it finds what one plain search of the interpreter
    // from start finds (patterns the JIT code may get wrong are left to the interpreter).
    //
    // Line ends, as PCRE2 states its own rule: unless the pattern names CR or LF, an attempt never
    // starts on the LF of a CR LF after a failed attempt at the CR (past start; an attempt at
    // start itself is always made). An attempt at the CR may still give a match that starts at
    // the LF, through \K; and where the engine's start-up optimizations pass the CR by (no match
    // can begin with a CR), the LF is tried.
    Result exec(const PcreSubject& subject, qsizetype start, PcreBudget& budget, quint32 matchOptions = 0);

    // The same on a subject that is one window of a longer text (PieceRegex), whose end may not be
    // the text's end: where an attempt reached the window's end (so that more text could change
    // what it finds), NoMatch is returned and `reachedEnd` set to where that attempt began, as
    // PCRE2's hard partial matching tells it; else it is set to -1. A window that ends where the text
    // does (`atTextEnd`) is searched as exec searches. With `goesOn` the start is not
    // where the search began but where an earlier window left it: the rule for line ends holds
    // at it as at any later start position (see exec).
    Result execInWindow(const PcreSubject& window, qsizetype start, PcreBudget& budget, bool atTextEnd,
                        bool goesOn, qsizetype& reachedEnd);
    // Whether a search may be cut into windows at all: its matches depend on the text alone, not
    // on where a run of the engine starts or what the verbs that end a search do (\G, (*COMMIT)
    // and the other verbs, a leading (*NOTEMPTY_ATSTART) are read whole).
    bool searchesInWindows() const { return inWindows_; }
    // How many units before a start position an attempt may read (its look-behinds, \b and \B, even
    // nested), with room to spare: a window holds that much text before its first start position.
    qsizetype lookBehindUnits() const { return lookBehindUnits_; }

    // Offsets of the last match; group 0 is the whole match. -1 for a group that took no part.
    qsizetype groupStart(int group) const;
    qsizetype groupEnd(int group) const;

    // For tests: whether searches run the JIT code, and how many runs of the engine the last exec
    // made.
    bool usesJit() const { return jit_; }
    qsizetype lastSearchRuns() const { return runs_; }

    // The library's version text, e.g. "10.42 2022-12-11".
    static QString version();

private:
    // How a search is cut so that the budget is looked at: into stretches of start positions
    // (each run stops at an offset limit, or when interpreted, at the first start position past
    // the stretch that the engine comes to), by a callout at every start position tried (patterns
    // that search line starts or whose matches depend on where a run starts), or not at all
    // (an anchored pattern, whose one start position the match limit bounds; a pattern with
    // (*PRUNE) or (*THEN), left as it was).
    enum class Mode { Stretches, Callouts, Whole };

    Result tooLong();
    Result run(const PcreSubject& subject, qsizetype start, PcreBudget& budget, quint32 matchOptions,
               bool goesOn, qsizetype* reachedEnd);

    QString pattern_;
    PcreOptions options_;
    QString error_;
    int captures_ = 0;
    pcre2_real_code_16* code_ = nullptr;
    // In stretches: the pattern after a callout that ends an interpreted run where the engine's
    // search for a start position passes the stretch (see exec). Null where it did not compile.
    pcre2_real_code_16* interpretedCode_ = nullptr;
    pcre2_real_match_data_16* matchData_ = nullptr;
    const size_t* ovector_ = nullptr; // the match data's offsets
    bool jit_ = false;
    bool jitPartial_ = false; // the JIT code for windows (hard partial matching) is made
    bool triedJitPartial_ = false;
    bool inWindows_ = false;
    qsizetype lookBehindUnits_ = 0;
    bool lineEndIsOne_ = false; // the line-end rule applies (see exec)
    bool crMayStart_ = true;    // an attempt may start at a CR: then none starts at the LF after it
    Mode mode_ = Mode::Whole;
    qsizetype calloutEnd_ = 0; // where the pattern goes on after the callout put first
    qsizetype runs_ = 0;
};
