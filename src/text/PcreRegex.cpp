// PCRE2 (16-bit) behind PcreRegex and PcreSubject: compile, JIT, limits and UTF-16 checking.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "text/PcreRegex.h"

namespace {

// A pattern that backtracks without end must give up instead of hanging the program.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 1'000'000;
constexpr uint32_t kHeapLimitKiB = 1024 * 1024;
// The JIT stack holds one frame per pending backtrack; long lines under patterns like (a|b)*
// need megabytes. Pages are only committed when used.
constexpr size_t kJitStackStart = 32 * 1024;
constexpr size_t kJitStackMax = 64 * 1024 * 1024;

QString errorText(int code) {
    PCRE2_UCHAR16 buffer[256];
    const int n = pcre2_get_error_message(code, buffer, sizeof(buffer) / sizeof(buffer[0]));
    if (n < 0) return QStringLiteral("error %1").arg(code);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), n);
}

// One match context per thread with its own JIT stack and the limits.
class MatchContext {
public:
    MatchContext() {
        context_ = pcre2_match_context_create(nullptr);
        stack_ = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
        if (context_) {
            pcre2_set_match_limit(context_, kMatchLimit);
            pcre2_set_depth_limit(context_, kDepthLimit);
            pcre2_set_heap_limit(context_, kHeapLimitKiB);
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

private:
    pcre2_match_context* context_ = nullptr;
    pcre2_jit_stack* stack_ = nullptr;
};

pcre2_match_context* matchContext() {
    thread_local MatchContext context;
    return context.get();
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

} // namespace

PcreSubject::PcreSubject(const QString& text) : text_(text) {
    const char16_t* d = reinterpret_cast<const char16_t*>(text_.constData());
    const qsizetype n = text_.size();
    for (qsizetype i = 0; i < n; ++i) {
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
    uint32_t flags = PCRE2_UTF; // ungreedy stays off; no PCRE2_UCP
    if (options.caseless) flags |= PCRE2_CASELESS;
    if (options.multiline) flags |= PCRE2_MULTILINE;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.constData()), PCRE2_SIZE(pattern.size()),
                          flags, &errorCode, &errorOffset, cc);
    pcre2_compile_context_free(cc);
    if (!code_) {
        error_ = errorText(errorCode);
        return;
    }
    uint32_t count = 0;
    pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &count);
    captures_ = int(count);
    matchData_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    if (!matchData_) {
        pcre2_code_free(code_);
        code_ = nullptr;
        error_ = errorText(PCRE2_ERROR_NOMEMORY);
        return;
    }
    jit_ = useJit && pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) == 0;
}

PcreRegex::~PcreRegex() {
    pcre2_match_data_free(matchData_);
    pcre2_code_free(code_);
}

PcreRegex::Result PcreRegex::exec(const PcreSubject& subject, qsizetype start, quint32 matchOptions) {
    if (!code_ || start < 0 || start > subject.size()) return Result::NoMatch;
    start = subject.characterBoundary(start);
    const auto run = [&](uint32_t extra) {
        return pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.units()), PCRE2_SIZE(subject.size()),
                           PCRE2_SIZE(start), matchOptions | PCRE2_NO_UTF_CHECK | extra, matchData_,
                           matchContext());
    };
    int rc = run(0);
    // The interpreter has no JIT stack and counts its limits differently: give it a try.
    if (jit_ && isLimit(rc)) rc = run(PCRE2_NO_JIT);
    if (rc > 0) return Result::Match;
    if (isLimit(rc)) {
        error_ = errorText(rc);
        return Result::LimitReached;
    }
    return Result::NoMatch; // no match, or an execution error that is no limit
}

qsizetype PcreRegex::groupStart(int group) const {
    if (!matchData_ || group < 0 || group > captures_) return -1;
    const PCRE2_SIZE v = pcre2_get_ovector_pointer(matchData_)[2 * group];
    return v == PCRE2_UNSET ? -1 : qsizetype(v);
}

qsizetype PcreRegex::groupEnd(int group) const {
    if (!matchData_ || group < 0 || group > captures_) return -1;
    const PCRE2_SIZE v = pcre2_get_ovector_pointer(matchData_)[2 * group + 1];
    return v == PCRE2_UNSET ? -1 : qsizetype(v);
}

QString PcreRegex::version() {
    PCRE2_UCHAR16 buffer[64];
    const int n = pcre2_config(PCRE2_CONFIG_VERSION, buffer);
    if (n <= 0) return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), n - 1); // n counts the NUL
}
