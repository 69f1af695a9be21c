// PCRE2 (16-bit) behind PcreRegex, PcreSubject and PcreBudget: compile, JIT, limits, the
// whole-operation budget and UTF-16 checking.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "text/PcreRegex.h"

#include "text/LoneSurrogates.h"
#include "text/LongWork.h"

#include <QStringList>

#include <algorithm>
#include <time.h>
#include <vector>

namespace {

// A pattern that backtracks without end must give up instead of hanging the program.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 1'000'000;
constexpr uint32_t kHeapLimitKiB = 1024 * 1024;
// The JIT stack holds one frame per pending backtrack; long lines under patterns like (a|b)*
// need megabytes. Pages are only committed when used.
constexpr size_t kJitStackStart = 32 * 1024;
constexpr size_t kJitStackMax = 64 * 1024 * 1024;

// The engine's match limit counts afresh at every start position, so a pattern that fails
// slowly everywhere costs the square of the text. A whole operation therefore runs on a budget of
// processor time, looked at between stretches of start positions. Each search begins with a short
// stretch (most find their match within it, and its end is near in memory) and doubles it up
// to the budget's current size: that grows after quick runs and falls to one position after a
// slow one.
constexpr qsizetype kFirstStretch = 256;
constexpr qint64 kSlowRunNs = 2'000'000;
const QString kTooLong = QStringLiteral("the search took too long");

PcreAllowance currentAllowance;

// What budgets made on this thread stop on (PcreBudget::StopAll).
thread_local const std::atomic<bool>* t_stopAll = nullptr;

qint64 toNs(const timespec& t) {
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// An allowance in nanoseconds, within what the clocks' sums can hold.
qint64 toNs(std::chrono::milliseconds ms) {
    constexpr qint64 kMostMs = qint64(1) << 40; // some 35 years
    return std::clamp<qint64>(ms.count(), 0, kMostMs) * 1'000'000;
}

// The processor time of the calling thread: a system call, so read only when the wall clock says
// the budget might be used up.
qint64 threadProcessorNs() {
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
    return toNs(t);
}

QString errorText(int code) {
    PCRE2_UCHAR16 buffer[256];
    const int n = pcre2_get_error_message(code, buffer, sizeof(buffer) / sizeof(buffer[0]));
    if (n < 0) return QStringLiteral("error %1").arg(code);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), n);
}

struct CalloutData {
    PcreBudget* budget;
    PCRE2_SIZE runStart;
    // An interpreted stretch: where the pattern goes on after its leading callout, the stretch's
    // last start position, and the start position the engine came to past it. Unset otherwise.
    PCRE2_SIZE leadingCallout = PCRE2_UNSET;
    PCRE2_SIZE runEnd = PCRE2_UNSET;
    PCRE2_SIZE passedTo = PCRE2_UNSET;
};

// Called at every start position of a pattern compiled with a leading (?C), and at the
// pattern's own callouts. The run's first position was allowed as the run began.
//
// The interpreter looks for its next start position (by the pattern's first code unit or its set
// of first characters) up to the end of the text before it compares it with the offset limit: a
// search cut into stretches that way would read the rest of the text again for every stretch. An
// interpreted stretch therefore ends here instead, at the first start position past it, which the
// next stretch takes up. Its runs, like those that stop at an offset limit, look at no clock.
int budgetCallout(pcre2_callout_block* block, void* data) {
    auto* d = static_cast<CalloutData*>(data);
    if (block->pattern_position == d->leadingCallout) {
        // A stopped operation (its work was cancelled) ends here, at the next start position.
        if (d->budget->stopped()) return PCRE2_ERROR_CALLOUT;
        if (block->start_match <= d->runEnd) return 0; // an unset end is past every position
        d->passedTo = block->start_match;
        return PCRE2_ERROR_CALLOUT;
    }
    if (block->start_match == d->runStart) return 0;
    return d->budget->spent() ? PCRE2_ERROR_CALLOUT : 0;
}

// One match context per thread with its own JIT stack, the limits and the budget's callout.
class MatchContext {
public:
    MatchContext() {
        context_ = pcre2_match_context_create(nullptr);
        stack_ = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
        if (context_) {
            pcre2_set_match_limit(context_, kMatchLimit);
            pcre2_set_depth_limit(context_, kDepthLimit);
            pcre2_set_heap_limit(context_, kHeapLimitKiB);
            pcre2_set_callout(context_, budgetCallout, &callout_);
            if (stack_) pcre2_jit_stack_assign(context_, nullptr, stack_);
        }
    }
    ~MatchContext() {
        pcre2_match_context_free(context_);
        pcre2_jit_stack_free(stack_);
    }
    MatchContext(const MatchContext&) = delete;
    MatchContext& operator=(const MatchContext&) = delete;
    pcre2_match_context* get() const { return context_; }
    CalloutData& callout() { return callout_; }

private:
    pcre2_match_context* context_ = nullptr;
    pcre2_jit_stack* stack_ = nullptr;
    CalloutData callout_{nullptr, 0};
};

MatchContext& matchContext() {
    thread_local MatchContext context;
    return context;
}

bool isLimit(int rc) {
    return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
           rc == PCRE2_ERROR_JIT_STACKLIMIT || rc == PCRE2_ERROR_NOMEMORY;
}

bool isHigh(char16_t u) {
    return (u & 0xFC00) == 0xD800;
}
bool isLow(char16_t u) {
    return (u & 0xFC00) == 0xDC00;
}

bool betweenCrAndLf(const char16_t* d, qsizetype n, qsizetype pos) {
    return pos > 0 && pos < n && d[pos] == u'\n' && d[pos - 1] == u'\r';
}

// The start-of-pattern settings such as (*CRLF) or (*LIMIT_MATCH=9), which must stay first.
qsizetype startSettingsEnd(const QString& pattern) {
    static const char* const settings[] = {
        "UTF16)",   "UTF)",         "UCP)",         "NOTEMPTY)",        "NOTEMPTY_ATSTART)", "NO_AUTO_POSSESS)",
        "NO_JIT)",  "NO_START_OPT)", "NO_DOTSTAR_ANCHOR)", "LIMIT_HEAP=", "LIMIT_MATCH=",      "LIMIT_DEPTH=",
        "LIMIT_RECURSION=", "CR)",  "LF)",          "CRLF)",            "ANY)",              "NUL)",
        "ANYCRLF)", "BSR_ANYCRLF)", "BSR_UNICODE)"};
    qsizetype at = 0;
    for (;;) {
        if (!QStringView(pattern).mid(at).startsWith(QLatin1String("(*"))) return at;
        const QStringView rest = QStringView(pattern).mid(at + 2);
        qsizetype length = 0;
        for (const char* setting : settings) {
            const QLatin1String name(setting);
            if (!rest.startsWith(name)) continue;
            length = name.size();
            if (name.back() == '=') {
                while (length < rest.size() && rest[length].isDigit())
                    ++length;
                if (length == rest.size() || rest[length] != u')') return at;
                ++length;
            }
            break;
        }
        if (length == 0) return at;
        at += 2 + length;
    }
}

// Patterns with (*PRUNE) or (*THEN): the JIT code does not always agree with the interpreter
// on them, nor with itself once a callout is added or a search begins further on. They run as
// they always have, bounded by the match limit at each start position only.
bool runsWhole(const QString& pattern) {
    const QStringView rest = QStringView(pattern).mid(startSettingsEnd(pattern));
    return rest.contains(QLatin1String("(*PRUNE")) || rest.contains(QLatin1String("(*THEN"));
}

// Patterns whose matches may depend on where a run of the engine starts: \G asserts that start,
// and (*COMMIT), (*SKIP) and the other verbs may end or move the search across start positions.
// A leading (*NOTEMPTY_ATSTART) holds again at every run's start, where the search's start is
// meant. The test is on the text, so an escaped or quoted one counts too; such a pattern is
// budgeted the slower way.
bool dependsOnRunStart(const QString& pattern) {
    const qsizetype settingsEnd = startSettingsEnd(pattern);
    return pattern.contains(QLatin1String("\\G")) ||
           QStringView(pattern).left(settingsEnd).contains(QLatin1String("(*NOTEMPTY_ATSTART)")) ||
           QStringView(pattern).mid(settingsEnd).contains(QLatin1String("(*"));
}

// The last start position of a stretch of about `positions` from `from`, or -1 for all the rest.
// It is never inside a surrogate pair, and never the CR of a CR LF: after failing there the
// engine has its own rules for the LF (it steps over it unless the pattern names CR or LF, and
// its JIT code does not always agree), which a run begun at the LF could not repeat.
qsizetype stretchEnd(const char16_t* d, qsizetype n, qsizetype from, qsizetype positions) {
    qsizetype limit = from + positions - 1;
    for (;;) {
        if (limit >= n) return -1;
        if (limit > 0 && isLow(d[limit]) && isHigh(d[limit - 1]))
            limit += 1;
        else if (d[limit] == u'\r' && limit + 1 < n && d[limit + 1] == u'\n')
            limit += 2;
        else
            return limit;
    }
}

// Whether the library's JIT code is one whose faults jitMayMiss knows: those of releases before
// 10.43, which find other matches than the interpreter on some patterns.
bool jitHasKnownFaults() {
    static const bool faulty = [] {
        PCRE2_UCHAR16 buffer[64];
        if (pcre2_config(PCRE2_CONFIG_VERSION, buffer) <= 0) return true;
        const QString version = QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer));
        const QStringList parts = version.section(u' ', 0, 0).split(u'.');
        const int major = parts.value(0).toInt(), minor = parts.value(1).toInt();
        return major < 10 || (major == 10 && minor < 43);
    }();
    return faulty;
}

// A quantifier: *, +, ?, {n}, {n,} or {n,m}, possessive (+) or lazy (?) or neither.
struct Quantifier {
    qsizetype end = 0; // just after it; where it would start when there is none
    bool present = false;
    bool possessive = false;
    bool lazy = false;
    qint64 least = 1, most = 1; // most < 0: no limit
};

Quantifier quantifierAt(QStringView p, qsizetype at) {
    Quantifier q;
    q.end = at;
    qsizetype i = at;
    if (i >= p.size()) return q;
    if (p[i] == u'*' || p[i] == u'+' || p[i] == u'?') {
        q.least = p[i] == u'+' ? 1 : 0;
        q.most = p[i] == u'?' ? 1 : -1;
        ++i;
    } else if (p[i] == u'{') {
        qsizetype j = i + 1;
        const qsizetype digits = j;
        while (j < p.size() && p[j].isDigit())
            ++j;
        if (j == digits || j - digits > 5) return q; // "{,n}" and the like are literal text
        q.least = p.mid(digits, j - digits).toLongLong();
        q.most = q.least;
        if (j < p.size() && p[j] == u',') {
            const qsizetype upper = ++j;
            while (j < p.size() && p[j].isDigit())
                ++j;
            if (j - upper > 5) return q;
            q.most = j == upper ? -1 : p.mid(upper, j - upper).toLongLong();
        }
        if (j >= p.size() || p[j] != u'}') return q;
        i = j + 1;
    } else {
        return q;
    }
    q.present = true;
    if (i < p.size() && p[i] == u'+') {
        q.possessive = true;
        ++i;
    } else if (i < p.size() && p[i] == u'?') {
        q.lazy = true;
        ++i;
    }
    q.end = i;
    return q;
}

// Patterns on which the JIT code of PCRE2 before 10.43 may find other matches than its
// interpreter, as found by comparing the two over some hundred thousand generated patterns and
// as the library's later fixes describe them: its shortcut that lets a repeat fail early takes
// the repeat's start to only move on, which a group of alternatives of unequal length before it
// breaks ("(?:ab|a)x*b" finds nothing in "ab"), and atomic groups and possessive groups have
// faults of their own ("(a|)*+b|" sets group 1 where the interpreter leaves it unset). So these
// go to the interpreter: a group with alternatives, unless repeated as a greedy loop (*, +), with
// more pattern after it, or repeated so that it is copied ({2}, {0,2}); an atomic group with more
// pattern after it, or repeated; a possessive quantifier on a group. The walk is on the pattern's
// text and errs towards the interpreter: extended mode, where # starts a comment it does not
// read, sends the whole pattern there.
bool jitMayMiss(QStringView p) {
    struct Group {
        bool alternatives = false;
        bool atomic = false;
    };
    std::vector<Group> open;
    bool afterShape = false; // a group of such a shape lies behind
    qsizetype i = 0;
    const auto skipTo = [&](char16_t close, qsizetype from) {
        while (from < p.size() && p[from] != close)
            from += p[from] == u'\\' ? 2 : 1;
        return std::min(from + 1, p.size());
    };
    while (i < p.size()) {
        const char16_t c = p[i].unicode();
        if (c == u'|') {
            if (!open.empty()) open.back().alternatives = true;
            ++i;
            continue;
        }
        if (c == u')') {
            Group group;
            if (!open.empty()) {
                group = open.back();
                open.pop_back();
            }
            const Quantifier q = quantifierAt(p, i + 1);
            i = q.end;
            if (q.possessive) return true;
            const bool copied = q.least >= 2 || q.most >= 2;
            const bool loop = q.present && !q.lazy && q.most < 0 && q.least <= 1;
            if (group.atomic) {
                if (q.present && (q.least > 1 || q.most != 1)) return true;
                afterShape = true;
            } else if (group.alternatives && !loop) {
                if (copied) return true;
                afterShape = true;
            }
            continue;
        }
        // Anything else is more pattern after what came before.
        if (afterShape) return true;
        if (c == u'(') {
            if (p.mid(i).startsWith(u"(*")) {
                i = skipTo(u')', i + 2);
                continue;
            }
            if (p.mid(i).startsWith(u"(?#")) {
                i = skipTo(u')', i + 3);
                continue;
            }
            Group group;
            if (p.mid(i).startsWith(u"(?>")) group.atomic = true;
            if (p.mid(i).startsWith(u"(?") && i + 2 < p.size() &&
                (p[i + 2].isLetter() || p[i + 2] == u'^' || p[i + 2] == u'-')) {
                // Option settings: "(?i)" alone, or "(?i:" opening a group.
                qsizetype j = i + 2;
                bool extended = false;
                while (j < p.size() && (p[j].isLetter() || p[j] == u'^' || p[j] == u'-')) {
                    extended = extended || p[j] == u'x';
                    ++j;
                }
                if (j < p.size() && (p[j] == u')' || p[j] == u':')) {
                    if (extended) return true;
                    if (p[j] == u')') {
                        i = j + 1;
                        continue;
                    }
                }
            }
            open.push_back(group);
            i += 1;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < p.size() && p[i + 1] == u'Q') {
                const qsizetype end = p.indexOf(u"\\E", i + 2);
                i = end < 0 ? p.size() : end + 2;
            } else {
                i += 2;
                if (i < p.size() && p[i] == u'{') i = skipTo(u'}', i + 1);
            }
        } else if (c == u'[') {
            // A class: "]" first (after an optional "^") is a member, "[:name:]" a named set.
            qsizetype j = i + 1;
            if (j < p.size() && p[j] == u'^') ++j;
            if (j < p.size() && p[j] == u']') ++j;
            while (j < p.size() && p[j] != u']') {
                if (p[j] == u'\\')
                    j += 2;
                else if (p.mid(j).startsWith(u"[:")) {
                    const qsizetype end = p.indexOf(u":]", j + 2);
                    j = end < 0 ? j + 1 : end + 2;
                } else
                    ++j;
            }
            i = std::min(j + 1, p.size());
        } else {
            i += 1;
        }
        i = quantifierAt(p, i).end;
    }
    return false;
}

} // namespace

PcreBudget::PcreBudget(qsizetype covered)
    : processorStart_(threadProcessorNs()), processorTime_(toNs(currentAllowance.timeFor(covered))),
      processorLeft_(processorTime_), lastRead_(wallNow()), lastLook_(lastRead_),
      slice_(qMax<qsizetype>(1, currentAllowance.slice)),
      maxSlice_(qMax<qsizetype>(1, currentAllowance.slice)), stop_(t_stopAll) {
    ceiling_ = lastRead_ + toNs(currentAllowance.wallCeiling(covered));
}

PcreBudget::StopAll::StopAll(const std::atomic<bool>* stop) : before_(t_stopAll) {
    t_stopAll = stop;
}

PcreBudget::StopAll::~StopAll() {
    t_stopAll = before_;
}

void PcreBudget::setAllowance(const PcreAllowance& allowance) {
    currentAllowance = allowance;
}

PcreAllowance PcreBudget::allowance() {
    return currentAllowance;
}

// Read at every look, for every search of a replace-all: the coarse clock costs a few nanoseconds
// and is fine enough for a budget of seconds.
qint64 PcreBudget::wallNow() {
#ifdef CLOCK_MONOTONIC_COARSE
    timespec t;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return toNs(t);
#else
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
#endif
}

bool PcreBudget::lookAtClock() {
    const qint64 now = wallNow();
    if (spentAt(now)) return false;
    slice_ = now - lastLook_ >= kSlowRunNs ? 1 : qMin(slice_ * 2, maxSlice_);
    lastLook_ = now;
    return true;
}

bool PcreBudget::spentAt(qint64 now) const {
    ++looks_;
    if (now >= ceiling_) return true;
    if (now - lastRead_ < processorLeft_) return false;
    ++processorReads_;
    lastRead_ = now;
    processorLeft_ = processorTime_ - (threadProcessorNs() - processorStart_);
    return processorLeft_ <= 0;
}

PcreSubject::PcreSubject(const QString& text) : PcreSubject(text, {}) {}

PcreSubject::PcreSubject(const QString& text, const std::function<void()>& waiting) : text_(text) {
    const char16_t* d = reinterpret_cast<const char16_t*>(text_.constData());
    const qsizetype n = text_.size();
    // Most texts have none: found on all cores, and only a text that has one is walked from it.
    const qsizetype first =
        waiting ? Utf16::firstLoneSurrogate(text_, waiting) : Utf16::firstLoneSurrogate(text_);
    for (qsizetype i = first < 0 ? n : first; i < n; ++i) {
        if ((d[i] & 0xF800) != 0xD800) continue;
        if (isHigh(d[i]) && i + 1 < n && isLow(d[i + 1])) {
            ++i;
            continue;
        }
        // A lone surrogate: the engine only takes valid UTF-16, so match a copy in which each
        // one is U+FFFD (one unit for one unit, so all positions stay the same).
        if (valid_.isEmpty()) valid_ = QString(text_.constData(), n);
        valid_[i] = QChar(0xFFFD);
    }
}

const char16_t* PcreSubject::units() const {
    return reinterpret_cast<const char16_t*>(valid_.isEmpty() ? text_.constData() : valid_.constData());
}

qsizetype PcreSubject::nextCharacter(qsizetype pos, bool lineEndAsOne) const {
    const qsizetype n = text_.size();
    if (pos + 1 < n) {
        const char16_t* d = units();
        if (isHigh(d[pos]) && isLow(d[pos + 1])) return pos + 2;
        if (lineEndAsOne && d[pos] == u'\r' && d[pos + 1] == u'\n') return pos + 2;
    }
    return pos + 1;
}

qsizetype PcreSubject::characterBoundary(qsizetype pos) const {
    if (pos > 0 && pos < text_.size()) {
        const char16_t* d = units();
        if (isLow(d[pos]) && isHigh(d[pos - 1])) return pos + 1;
    }
    return pos;
}

PcreRegex::PcreRegex(const QString& pattern, const PcreOptions& options, bool useJit)
    : pattern_(pattern), options_(options) {
    pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
    if (!cc) {
        error_ = errorText(PCRE2_ERROR_NOMEMORY);
        return;
    }
    pcre2_set_newline(cc, PCRE2_NEWLINE_ANYCRLF);
    // The offset limit cuts a search into stretches; it changes no match.
    // "\C" (one code unit, whatever it is) would match half a surrogate pair and cut a character
    // in two: such a pattern does not compile. Ungreedy stays off; no PCRE2_UCP.
    uint32_t flags = PCRE2_UTF | PCRE2_USE_OFFSET_LIMIT | PCRE2_NEVER_BACKSLASH_C;
    if (options.caseless) flags |= PCRE2_CASELESS;
    if (options.multiline) flags |= PCRE2_MULTILINE;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    const auto compile = [&](const QString& text) {
        return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.constData()), PCRE2_SIZE(text.size()), flags,
                             &errorCode, &errorOffset, cc);
    };
    code_ = compile(pattern);
    if (!code_) {
        pcre2_compile_context_free(cc);
        error_ = errorText(errorCode);
        return;
    }
    uint32_t count = 0;
    pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &count);
    captures_ = int(count);
    uint32_t allOptions = 0, firstCodeType = 0, firstCodeUnit = 0;
    pcre2_pattern_info(code_, PCRE2_INFO_ALLOPTIONS, &allOptions);
    pcre2_pattern_info(code_, PCRE2_INFO_FIRSTCODETYPE, &firstCodeType);
    pcre2_pattern_info(code_, PCRE2_INFO_FIRSTCODEUNIT, &firstCodeUnit);
    const uint8_t* firstBitmap = nullptr;
    pcre2_pattern_info(code_, PCRE2_INFO_FIRSTBITMAP, &firstBitmap);
    // The pattern with a callout first of all, after the settings that must lead: it is reached
    // at every start position the engine tries and changes no match, save one: with it the JIT
    // code, like the interpreter, never starts a match at a line start between CR and LF (such as
    // ^\n did without it). Null when it does not compile as the pattern did.
    const qsizetype settingsEnd = startSettingsEnd(pattern);
    calloutEnd_ = settingsEnd + 4;
    const auto withCallout = [&]() -> pcre2_code* {
        pcre2_code* code = compile(pattern.left(settingsEnd) + QStringLiteral("(?C)") +
                                   QStringView(pattern).mid(settingsEnd).toString());
        uint32_t calloutCount = 0;
        if (code) pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &calloutCount);
        if (code && calloutCount == count) return code;
        pcre2_code_free(code);
        return nullptr;
    };
    // Where the interpreter's search may try a match, as its start-up optimizations allow: a CR,
    // and a LF (after a CR, the LF of a line end is tried only when the CR was not).
    const auto mayStartWith = [&](char16_t unit) {
        if (allOptions & PCRE2_NO_START_OPTIMIZE) return true;
        if (firstCodeType == 1) return firstCodeUnit == unit;
        if (firstCodeType == 2) return true;
        return !firstBitmap || (firstBitmap[unit / 8] & (1u << (unit % 8))) != 0;
    };
    crMayStart_ = mayStartWith(u'\r');
    const bool lfMayStartAlone = !crMayStart_ && mayStartWith(u'\n');
    if ((allOptions & PCRE2_ANCHORED) || runsWhole(pattern)) {
        mode_ = Mode::Whole; // anchored: one start position, which the match limit bounds
    } else if (firstCodeType == 2 || dependsOnRunStart(pattern)) {
        // Line starts only (the engine's own search for them cannot be repeated from just any
        // position), or matches that depend on the run's start: the callout looks at the budget.
        // Should it not compile, the search stays whole.
        if (pcre2_code* code = withCallout()) {
            pcre2_code_free(code_);
            code_ = code;
            mode_ = Mode::Callouts;
        }
    } else {
        mode_ = Mode::Stretches;
        interpretedCode_ = withCallout(); // for the stretches the interpreter runs (see budgetCallout)
    }
    pcre2_compile_context_free(cc);
    matchData_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    if (!matchData_) {
        pcre2_code_free(code_);
        pcre2_code_free(interpretedCode_);
        code_ = interpretedCode_ = nullptr;
        error_ = errorText(PCRE2_ERROR_NOMEMORY);
        return;
    }
    ovector_ = pcre2_get_ovector_pointer(matchData_);
    // The interpreter's rule for line ends (see exec), which the JIT code does not keep for every
    // pattern: exec holds it for both.
    uint32_t hasCrOrLf = 0, newline = 0;
    pcre2_pattern_info(code_, PCRE2_INFO_HASCRORLF, &hasCrOrLf);
    pcre2_pattern_info(code_, PCRE2_INFO_NEWLINE, &newline);
    lineEndIsOne_ = !hasCrOrLf && (newline == PCRE2_NEWLINE_ANYCRLF || newline == PCRE2_NEWLINE_ANY ||
                                   newline == PCRE2_NEWLINE_CRLF);
    // The JIT code steps over the LF of every line end, also where the interpreter tries it because
    // its start-up optimizations passed the CR by: such patterns, and those the JIT code may find
    // other matches for, are left to the interpreter.
    const bool interpreterOnly =
        (lineEndIsOne_ && lfMayStartAlone) || (jitHasKnownFaults() && jitMayMiss(pattern));
    size_t jitSize = 0;
    jit_ = useJit && !interpreterOnly && pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) == 0 &&
           pcre2_pattern_info(code_, PCRE2_INFO_JITSIZE, &jitSize) == 0 && jitSize > 0; // not with (*NO_JIT)
    // A search in windows restarts runs where windows meet: only where no run's start, and no verb
    // that ends or moves the search, can change what is found; an anchored pattern tries its one
    // start position alone.
    inWindows_ = mode_ != Mode::Whole && !dependsOnRunStart(pattern);
    // The longest look-behind counts characters, and one nested in another reads further back than
    // either: every backslash (\b, \B) and group opener is taken for one more, two units a character.
    uint32_t lookBehind = 0;
    pcre2_pattern_info(code_, PCRE2_INFO_MAXLOOKBEHIND, &lookBehind);
    const qsizetype nested =
        pattern.count(u'\\') + pattern.count(QLatin1String("(?")) + pattern.count(QLatin1String("(*")) + 1;
    lookBehindUnits_ = 2 * (qsizetype(lookBehind) + 1) * nested + 4;
}

PcreRegex::~PcreRegex() {
    pcre2_match_data_free(matchData_);
    pcre2_code_free(code_);
    pcre2_code_free(interpretedCode_);
}

PcreRegex::Result PcreRegex::exec(const PcreSubject& subject, qsizetype start, PcreBudget& budget,
                                  quint32 matchOptions) {
    return run(subject, start, budget, matchOptions, false, nullptr);
}

PcreRegex::Result PcreRegex::execInWindow(const PcreSubject& window, qsizetype start, PcreBudget& budget,
                                          bool atTextEnd, bool goesOn, qsizetype& reachedEnd) {
    reachedEnd = -1;
    if (atTextEnd) return run(window, start, budget, 0, goesOn, nullptr);
    // Hard partial matching: an attempt that reaches the window's end stops the run there, before
    // any later start position is tried, so that the caller can give it more text.
    if (jit_ && !triedJitPartial_) {
        triedJitPartial_ = true;
        jitPartial_ = pcre2_jit_compile(code_, PCRE2_JIT_PARTIAL_HARD) == 0;
    }
    return run(window, start, budget, PCRE2_PARTIAL_HARD, goesOn, &reachedEnd);
}

PcreRegex::Result PcreRegex::run(const PcreSubject& subject, qsizetype start, PcreBudget& budget,
                                 quint32 matchOptions, bool goesOn, qsizetype* reachedEnd) {
    runs_ = 0;
    if (!code_ || start < 0 || start > subject.size()) return Result::NoMatch;
    const auto units = reinterpret_cast<PCRE2_SPTR>(subject.units());
    const qsizetype size = subject.size();
    const bool inStretches = mode_ == Mode::Stretches && !(matchOptions & PCRE2_ANCHORED);
    const bool useJit = jit_ && (!(matchOptions & PCRE2_PARTIAL_HARD) || jitPartial_);
    MatchContext& perThread = matchContext();
    pcre2_match_context* context = perThread.get();
    CalloutData& callout = perThread.callout();
    callout.budget = &budget;
    qsizetype from = subject.characterBoundary(start);
    // Going on from an earlier window, the LF of a line end is passed by as the search that came to
    // it would have passed it.
    if (goesOn && lineEndIsOne_ && crMayStart_ && betweenCrAndLf(subject.units(), size, from)) from += 1;
    const qsizetype searchStart = goesOn ? -1 : from;
    qsizetype interpretUpTo = -1; // after a JIT limit: the interpreter takes these positions one by one
    qsizetype stretch = kFirstStretch;
    quint32 options = matchOptions | PCRE2_NO_UTF_CHECK;
    // An interpreted stretch ends at its leading callout, not at an offset limit (see budgetCallout).
    const auto runTo = [&](qsizetype limit, bool jit, bool endsAtCallout) {
        ++runs_;
        callout.runStart = PCRE2_SIZE(from);
        callout.leadingCallout = endsAtCallout ? PCRE2_SIZE(calloutEnd_) : PCRE2_UNSET;
        callout.runEnd = endsAtCallout && limit >= 0 ? PCRE2_SIZE(limit) : PCRE2_UNSET;
        callout.passedTo = PCRE2_UNSET;
        pcre2_set_offset_limit(context, limit < 0 || endsAtCallout ? PCRE2_UNSET : PCRE2_SIZE(limit));
        return pcre2_match(endsAtCallout ? interpretedCode_ : code_, units, PCRE2_SIZE(size),
                           PCRE2_SIZE(from), options | (jit ? 0 : PCRE2_NO_JIT), matchData_, context);
    };
    for (;;) {
        if (!budget.mayRun()) return tooLong();
        // A long search without a match: the program stays painted meanwhile.
        LongWork::keepAlive();
        const bool retrying = from <= interpretUpTo;
        const bool jit = useJit && !retrying;
        const qsizetype positions = retrying ? 1 : qMin(stretch, budget.slice());
        qsizetype limit = inStretches && from + positions - 1 < size ? from + positions - 1 : -1;
        const bool endsAtCallout = inStretches && !jit && interpretedCode_;
        int rc = runTo(limit, jit, endsAtCallout);
        if (endsAtCallout) {
            if (callout.passedTo != PCRE2_UNSET) {
                // Nothing up to the stretch's end: the next stretch starts where the engine came to,
                // as the same run would have gone on (past a line end's LF or a surrogate pair too).
                from = qsizetype(callout.passedTo);
                options &= ~quint32(PCRE2_NOTEMPTY_ATSTART);
                stretch = qMin(stretch * 2, size + 1);
                continue;
            }
            limit = -1; // the run went on to the end of the text
        } else if (limit >= 0 && (rc == PCRE2_ERROR_NOMATCH || isLimit(rc) ||
                                  (rc > 0 && qsizetype(ovector_[0]) + 1 >= limit))) {
            // The stretch's true end is only looked up once the run came near it: most runs match
            // well before, and the text there is not in the cache yet. A run up to an end that
            // cannot be one is made again. (A match's start is never before the start position
            // tried, \K only moves it on.)
            const qsizetype end = stretchEnd(subject.units(), size, from, positions);
            if (end != limit && !isLimit(rc)) rc = runTo(end, jit, false);
            limit = end;
        }
        if (jit && isLimit(rc)) {
            // The interpreter has no JIT stack and counts its limits differently: give it a try.
            interpretUpTo = limit < 0 ? size : limit;
            continue;
        }
        if (rc > 0) {
            // Where the attempt that matched began (a \K may have moved the match's start on).
            const qsizetype attempt = qsizetype(pcre2_get_startchar(matchData_));
            if (!lineEndIsOne_ || !crMayStart_ || attempt <= searchStart ||
                !betweenCrAndLf(subject.units(), size, attempt))
                return Result::Match;
            // An attempt at the LF after one at the CR failed: the search goes on after the LF.
            from = attempt + 1;
            options &= ~quint32(PCRE2_NOTEMPTY_ATSTART);
            continue;
        }
        if (rc == PCRE2_ERROR_PARTIAL && reachedEnd) {
            *reachedEnd = qsizetype(ovector_[0]); // where the attempt that reached the end began
            return Result::NoMatch;
        }
        if (rc == PCRE2_ERROR_CALLOUT) return tooLong();
        if (isLimit(rc)) {
            error_ = errorText(rc);
            return Result::LimitReached;
        }
        if (rc != PCRE2_ERROR_NOMATCH || limit < 0) return Result::NoMatch; // or an error that is no limit
        // The bumpalong's next character; NOTEMPTY_ATSTART held at the search's start only.
        from = limit + 1 < size && isLow(subject.units()[limit + 1]) && isHigh(subject.units()[limit])
                   ? limit + 2
                   : limit + 1;
        options &= ~quint32(PCRE2_NOTEMPTY_ATSTART);
        stretch = qMin(stretch * 2, size + 1);
    }
}

PcreRegex::Result PcreRegex::tooLong() {
    error_ = kTooLong;
    return Result::LimitReached;
}

qsizetype PcreRegex::groupStart(int group) const {
    if (!matchData_ || group < 0 || group > captures_) return -1;
    const PCRE2_SIZE v = ovector_[2 * group];
    return v == PCRE2_UNSET ? -1 : qsizetype(v);
}

qsizetype PcreRegex::groupEnd(int group) const {
    if (!matchData_ || group < 0 || group > captures_) return -1;
    const PCRE2_SIZE v = ovector_[2 * group + 1];
    return v == PCRE2_UNSET ? -1 : qsizetype(v);
}

QString PcreRegex::version() {
    PCRE2_UCHAR16 buffer[64];
    const int n = pcre2_config(PCRE2_CONFIG_VERSION, buffer);
    if (n <= 0) return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), n - 1); // n counts the NUL
}
