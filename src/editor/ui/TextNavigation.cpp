// Where the caret goes in a text: by grapheme, by word, to line ends; CR LF is one step.
#include "editor/ui/TextNavigation.h"

#include "editor/TextModel.h"

#include <QTextBoundaryFinder>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace TextNavigation {

namespace {

// At most this many units are copied ahead of or behind the position to find one grapheme
// boundary, so a cluster longer than this is split where the window ends.
constexpr qsizetype kGraphemeWindow = 64;
// Word searches read a line in windows of at most this many units; a following window overlaps the
// last by a quarter (128 units), so a word cut at one window's edge is seen whole in the next.
constexpr qsizetype kWordWindow = 512;

// Word boundaries of a window of one line, from ICU's Japanese word break iterator.
class WordBreaks {
public:
    // The text is kept as a member because source_ is set read-only onto its buffer (setTo with
    // false), which must outlive the iterator; when ICU fails to create the iterator, valid() is
    // false and callers fall back to grapheme steps.
    WordBreaks(const QString& text) : text_(text) {
        UErrorCode status = U_ZERO_ERROR;
        iterator_.reset(icu::BreakIterator::createWordInstance(icu::Locale::getJapanese(), status));
        if (U_FAILURE(status)) iterator_.reset();
        if (iterator_) {
            source_.setTo(false, reinterpret_cast<const UChar*>(text_.utf16()), int32_t(text_.size()));
            iterator_->setText(source_);
        }
    }
    bool valid() const { return bool(iterator_); }
    // Boundaries after / before offset; -1 when none.
    qsizetype following(qsizetype offset) { return fix(iterator_->following(int32_t(offset))); }
    // Both move the iterator, so isWord() afterwards speaks of the boundary just returned.
    qsizetype preceding(qsizetype offset) { return fix(iterator_->preceding(int32_t(offset))); }
    // Whether the segment ending at the boundary the iterator stands on is a word.
    bool isWord() const { return iterator_->getRuleStatus() >= UBRK_WORD_NONE_LIMIT; }

private:
    // Maps ICU's DONE to -1, which the callers test as "no boundary".
    static qsizetype fix(int32_t value) { return value == icu::BreakIterator::DONE ? -1 : value; }
    QString text_;
    icu::UnicodeString source_;
    std::unique_ptr<icu::BreakIterator> iterator_;
};

} // namespace

qsizetype textStart(const TextModel& model) {
    return model.at(0) == QChar(0xFEFF) ? 1 : 0;
}

// At or past the line's end it jumps to the next line's start, so a whole break (LF or CR LF) is
// one step, and at the end of the last line it stays put; otherwise the first boundary in a window
// from pos is taken, e.g. "e" plus a combining accent gives pos + 2.
qsizetype nextGrapheme(const TextModel& model, qsizetype pos) {
    pos = std::clamp<qsizetype>(pos, 0, model.length());
    const qsizetype line = model.lineOf(pos);
    const qsizetype end = model.lineEnd(line);
    if (pos >= end) return line + 1 < model.lineCount() ? model.lineStart(line + 1) : pos;
    const QString window = model.text(pos, std::min(end - pos, kGraphemeWindow));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    const qsizetype next = finder.toNextBoundary();
    // A finder that reports no boundary past 0 still moves one unit, so the caret always advances
    // inside a line.
    return pos + (next > 0 ? next : 1);
}

// Mirrors nextGrapheme: it never goes below textStart, and from a line start it goes to the
// previous line's end, over the whole break.
qsizetype previousGrapheme(const TextModel& model, qsizetype pos) {
    pos = std::clamp<qsizetype>(pos, 0, model.length());
    if (pos <= textStart(model)) return pos;
    const qsizetype line = model.lineOf(pos);
    const qsizetype start = std::max(model.lineStart(line), textStart(model));
    if (pos <= start) return model.lineEnd(line - 1);
    const qsizetype from = std::max(start, pos - kGraphemeWindow);
    const QString window = model.text(from, pos - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.toEnd();
    const qsizetype previous = finder.toPreviousBoundary();
    // A boundary at the window's start that lies before pos is taken as is; with none before pos
    // it steps back one unit.
    return previous >= 0 && from + previous < pos ? from + previous : pos - 1;
}

// Scans from pos through the following lines, taking the first boundary that ends a word segment,
// so spaces and punctuation are passed over; e.g. in "foo bar" from 1 it returns 3, and from 3 it
// returns 7; with no word left it returns the text's length.
qsizetype nextWordEnd(const TextModel& model, qsizetype pos) {
    pos = std::clamp<qsizetype>(pos, 0, model.length());
    for (qsizetype line = model.lineOf(pos); line < model.lineCount(); ++line) {
        const qsizetype start = model.lineStart(line);
        const qsizetype end = model.lineEnd(line);
        qsizetype from = std::max(pos, start);
        while (from < end) {
            const qsizetype windowEnd = std::min(end, from + kWordWindow);
            WordBreaks breaks(model.text(from, windowEnd - from));
            if (!breaks.valid()) return nextGrapheme(model, pos);
            for (qsizetype at = breaks.following(0); at > 0; at = breaks.following(at))
                if (breaks.isWord() && (from + at < windowEnd || windowEnd == end)) return from + at;
            if (windowEnd == end) break;
            from = windowEnd - kWordWindow / 4; // the last word may run past the window
        }
    }
    return model.length();
}

// Mirrors nextWordEnd backwards: it walks the boundaries before `to` from the nearest back,
// returns the first that starts a word, and never goes below textStart.
qsizetype previousWordStart(const TextModel& model, qsizetype pos) {
    const qsizetype first = textStart(model);
    pos = std::clamp<qsizetype>(pos, 0, model.length());
    if (pos <= first) return pos;
    for (qsizetype line = model.lineOf(pos); line >= 0; --line) {
        const qsizetype start = std::max(model.lineStart(line), first);
        qsizetype to = std::min(pos, model.lineEnd(line));
        while (to > start) {
            const qsizetype windowStart = std::max(start, to - kWordWindow);
            WordBreaks breaks(model.text(windowStart, to - windowStart));
            if (!breaks.valid()) return previousGrapheme(model, pos);
            qsizetype at = breaks.preceding(to - windowStart);
            while (at >= 0) {
                // The segment from `at` to the next boundary is a word when the rule status of that
                // next boundary says so.
                const qsizetype next = breaks.following(at);
                const bool word = next > 0 && breaks.isWord();
                // Offset 0 of a window cut inside the line may lie mid-word, so it counts only
                // when the window begins at the line's start.
                if (word && (windowStart + at > windowStart || windowStart == start)) return windowStart + at;
                if (at == 0) break;
                at = breaks.preceding(at);
            }
            if (windowStart == start) break;
            // The next window ends a quarter window past this one's start, so a word cut here is
            // seen whole there.
            to = windowStart + kWordWindow / 4;
        }
    }
    return first;
}

// Returns the segment between the boundaries around pos, word or not (so a run of spaces is
// selected whole); e.g. in "foo bar" at 5 it gives following(5) = 7 and preceding(6) = 4, the
// range {4, 3}; a word longer than the window on either side is cut at it.
TextRange wordAt(const TextModel& model, qsizetype pos) {
    pos = std::clamp<qsizetype>(pos, textStart(model), model.length());
    const qsizetype line = model.lineOf(pos);
    const qsizetype start = std::max(model.lineStart(line), textStart(model));
    const qsizetype end = model.lineEnd(line);
    if (start == end) return {pos, 0};
    const qsizetype windowStart = std::max(start, pos - kWordWindow);
    const qsizetype windowEnd = std::min(end, pos + kWordWindow);
    WordBreaks breaks(model.text(windowStart, windowEnd - windowStart));
    qsizetype rel = std::min(pos, end - 1) - windowStart; // a click past the end takes the last word
    if (!breaks.valid()) return {windowStart + rel, 0};
    const qsizetype after = breaks.following(rel);
    const qsizetype before = breaks.preceding(rel + 1);
    const qsizetype from = std::max<qsizetype>(before, 0);
    const qsizetype to = after < 0 ? windowEnd - windowStart : after;
    return {windowStart + from, to - from};
}

// The length runs through the line's break, so a triple click selects the break as well.
TextRange lineAt(const TextModel& model, qsizetype pos) {
    const qsizetype line = model.lineOf(pos);
    const qsizetype start = std::max(model.lineStart(line), textStart(model));
    return {start, model.lineEnd(line) + model.lineBreakLength(line) - start};
}

} // namespace TextNavigation
