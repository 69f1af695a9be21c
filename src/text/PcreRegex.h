// The one wrapper around PCRE2's 16-bit library: compiled patterns and subjects on QString data,
// matched in UTF-16 units.
#pragma once

#include <QString>
#include <QtGlobal>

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
    // The engine's compile error, or after LimitReached the engine's message for that limit.
    QString errorMessage() const { return error_; }
    const QString& pattern() const { return pattern_; }
    const PcreOptions& options() const { return options_; }
    int captureCount() const { return captures_; }

    // Searches from start (UTF-16 units into the whole subject: look-behind sees what lies
    // before). A start outside the subject is no match; a start inside a surrogate pair moves
    // to the pair's end. matchOptions may add PCRE2_ANCHORED and PCRE2_NOTEMPTY_ATSTART.
    // A match or depth limit is retried without JIT before LimitReached is returned.
    Result exec(const PcreSubject& subject, qsizetype start, quint32 matchOptions = 0);

    // Offsets of the last match; group 0 is the whole match. -1 for a group that took no part.
    qsizetype groupStart(int group) const;
    qsizetype groupEnd(int group) const;

    // The library's version text, e.g. "10.42 2022-12-11".
    static QString version();

private:
    QString pattern_;
    PcreOptions options_;
    QString error_;
    int captures_ = 0;
    pcre2_real_code_16* code_ = nullptr;
    pcre2_real_match_data_16* matchData_ = nullptr;
    bool jit_ = false;
};
