// The built-in conversions of whitespace, spacing, duplicate lines and width, each one scan of the
// text; the class patterns themselves only for a class that is not one bracket expression.
#include "formatting/FormattingMethods.h"

#include "formatting/CharClassSet.h"
#include "formatting/FormattingScans.h"
#include "text/GrowingText.h"
#include "text/MemoryBound.h"
#include "text/SpareText.h"
#include "text/forRegExMBSGeneral.h"

#include <QList>
#include <QStringView>

#include <functional>

namespace FormattingMethods {

using Formatting::CharClassSet;
using Formatting::codePointAt;
using Formatting::codePointBefore;

namespace {

bool isLineBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Builds a result from a source by dropping or replacing ranges left to right; the source itself
// comes back when nothing changed.
class Edit {
public:
    explicit Edit(const QString& source) : source_(source) {}

    void replace(qsizetype from, qsizetype to, QStringView replacement) {
        // Room for the result as it would be were this the only change: the text's size for most
        // changes, a few units when a change drops almost all of it. Room taken for the whole text
        // costs in proportion to the text (a large one is written through ahead of use), not to
        // the result; later changes that lengthen it grow it.
        if (!changed_) out_ = SpareText::take(from + replacement.size() + (source_.size() - to));
        changed_ = true;
        append(QStringView(source_).mid(copied_, from - copied_));
        append(replacement);
        copied_ = to;
    }
    void drop(qsizetype from, qsizetype to) { replace(from, to, {}); }

    QString result() {
        if (!changed_) return source_;
        append(QStringView(source_).mid(copied_));
        return std::move(out_);
    }

private:
    void append(QStringView part) {
        GrowingText::makeRoom(out_, part.size());
        out_ += part;
    }

    const QString& source_;
    QString out_;
    qsizetype copied_ = 0;
    bool changed_ = false;
};

// The end of the run of class members that starts at pos.
qsizetype runEnd(const QChar* s, qsizetype n, qsizetype pos, const CharClassSet& set) {
    while (pos < n) {
        int length = 1;
        if (!set.contains(codePointAt(s, n, pos, length))) break;
        pos += length;
    }
    return pos;
}

// Deletes every whole run of class members for which drop(start, end) holds.
template <class Drop>
QString dropRuns(const QString& text, const CharClassSet& set, Drop drop) {
    const QChar* s = text.constData();
    const qsizetype n = text.size();
    Edit edit(text);
    qsizetype i = 0;
    while (i < n) {
        int length = 1;
        if (!set.contains(codePointAt(s, n, i, length))) {
            i += length;
            continue;
        }
        const qsizetype end = runEnd(s, n, i, set);
        if (drop(i, end)) edit.drop(i, end);
        i = end;
    }
    return edit.result();
}

bool memberAt(const QChar* s, qsizetype n, qsizetype pos, const CharClassSet& set) {
    int length = 1;
    return pos < n && set.contains(codePointAt(s, n, pos, length));
}

bool memberBefore(const QChar* s, qsizetype pos, const CharClassSet& set) {
    return pos > 0 && set.contains(codePointBefore(s, pos));
}

// A class fit for the one-scan forms of the line patterns: line breaks never inside a match.
bool plainWithoutLineBreaks(const CharClassSet& set) {
    return set.isPlain() && !set.containsAnyOf(QStringLiteral("\r\n"));
}

// "^" + class + "+" replaced by replacement at every line start.
QString lineStarts(const QString& text, const QString& wa, const QString& replacement, QString& error) {
    if (text.isEmpty()) return text;
    const CharClassSet set(wa);
    if (!plainWithoutLineBreaks(set))
        return forRegExMBSGeneral::ReplaceAllReporting(text, QStringLiteral("^") + wa + QStringLiteral("+"),
                                                       replacement, error);
    return lineStartsScan(text, set, replacement);
}

// Replace-alls one after the other, each on the result of the one before.
QString literalPasses(const QString& text, const QList<QString>& patterns, const QString& replacement,
                      QString& error) {
    QString result = text;
    for (const QString& pattern : patterns)
        result = forRegExMBSGeneral::ReplaceAllReporting(result, pattern, replacement, error);
    return result;
}

// Whether the bracket scan may take this bracket class: plain, and no whitespace is a bracket too.
bool bracketFits(const CharClassSet& white, const CharClassSet& bracket) {
    return bracket.isPlain() && !white.sharesMembersWith(bracket);
}

// Deletes every whitespace run that a bracket of a used class follows or precedes. The four passes
// of the patterns come to this when no whitespace is a bracket: a pass deletes whole runs only, so
// it never joins two runs nor changes the characters beside the runs that are left.
QString bracketRuns(const QString& text, const CharClassSet& white, const CharClassSet* opening,
                    const CharClassSet* closing) {
    const auto isBracket = [&](char32_t c) {
        return (opening && opening->contains(c)) || (closing && closing->contains(c));
    };
    const QChar* s = text.constData();
    const qsizetype n = text.size();
    return dropRuns(text, white, [&](qsizetype start, qsizetype end) {
        int after = 1;
        return (start > 0 && isBracket(codePointBefore(s, start))) ||
               (end < n && isBracket(codePointAt(s, n, end, after)));
    });
}

// First: a run followed by a full-width character goes; after a full-width character its first
// space stays (the look-behind fails there only). Then: a run after a full-width character goes,
// but for its last space when a full-width character follows.
QString spacingPass(const QString& in, const CharClassSet& fullWidth, bool first) {
    const QChar* s = in.constData();
    const qsizetype n = in.size();
    Edit edit(in);
    qsizetype i = 0;
    while (i < n) {
        if (s[i] != QLatin1Char(' ')) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && s[i] == QLatin1Char(' '))
            ++i;
        const bool fullBefore = memberBefore(s, start, fullWidth);
        const bool fullAfter = memberAt(s, n, i, fullWidth);
        if (first && fullAfter) {
            if (!fullBefore)
                edit.drop(start, i);
            else if (i - start >= 2)
                edit.drop(start + 1, i);
        } else if (!first && fullBefore) {
            if (!fullAfter)
                edit.drop(start, i);
            else if (i - start >= 2)
                edit.drop(start, i - 1);
        }
    }
    return edit.result();
}

// --- Runs of letters or digits ---

using UnitMap = char16_t (*)(char16_t);

QString mapUnits(const QString& text, UnitMap map) {
    const qsizetype n = text.size();
    const QChar* s = text.constData();
    qsizetype i = 0;
    while (i < n && map(s[i].unicode()) == 0)
        ++i;
    if (i == n) return text;
    QString out = SpareText::take(n);
    out.append(text.constData(), n);
    QChar* d = out.data();
    for (; i < n; ++i)
        if (const char16_t to = map(d[i].unicode())) d[i] = QChar(to);
    return out;
}

char16_t letterToProp(char16_t c) {
    return (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A) ? char16_t(c - 0xFEE0) : 0;
}
char16_t letterToFull(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ? char16_t(c + 0xFEE0) : 0;
}
char16_t digitToProp(char16_t c) {
    return c >= 0xFF10 && c <= 0xFF19 ? char16_t(c - 0xFEE0) : 0;
}
char16_t digitToFull(char16_t c) {
    return c >= u'0' && c <= u'9' ? char16_t(c + 0xFEE0) : 0;
}
char16_t bracketToFull(char16_t c) {
    switch (c) {
    case u'(':
        return 0xFF08;
    case u')':
        return 0xFF09;
    case u'[':
        return 0xFF3B;
    case u']':
        return 0xFF3D;
    case u'{':
        return 0xFF5B;
    case u'}':
        return 0xFF5D;
    default:
        return 0;
    }
}
char16_t bracketToProp(char16_t c) {
    switch (c) {
    case 0xFF08:
        return u'(';
    case 0xFF09:
        return u')';
    case 0xFF3B:
        return u'[';
    case 0xFF3D:
        return u']';
    case 0xFF5B:
        return u'{';
    case 0xFF5D:
        return u'}';
    default:
        return 0;
    }
}

bool isAsciiLetter(QChar c) {
    return letterToFull(c.unicode()) != 0;
}
bool isAsciiDigit(QChar c) {
    return digitToFull(c.unicode()) != 0;
}

// Every standalone run (a maximal run whose sides are each a line boundary or a member of the
// full-width class) whose length takes is made full-width by toFull.
QString standaloneRuns(const QString& text, const CharClassSet& fullWidth, bool (*inRun)(QChar),
                       const std::function<bool(qsizetype)>& takes, UnitMap toFull) {
    const QChar* s = text.constData();
    const qsizetype n = text.size();
    QString out;
    QChar* d = nullptr;
    qsizetype i = 0;
    while (i < n) {
        if (!inRun(s[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && inRun(s[i]))
            ++i;
        if (!takes(i - start)) continue;
        const bool left = start == 0 || isLineBreak(s[start - 1]) || memberBefore(s, start, fullWidth);
        const bool right = i == n || isLineBreak(s[i]) || memberAt(s, n, i, fullWidth);
        if (!left || !right) continue;
        if (!d) {
            MemoryBound::checkUnits(n);
            out = text;
            d = out.data();
        }
        for (qsizetype j = start; j < i; ++j)
            d[j] = QChar(toFull(d[j].unicode()));
    }
    return d ? out : text;
}

// A full-width class with which the run patterns give exactly the standalone runs.
bool fitForRuns(const CharClassSet& fullWidth) {
    return fullWidth.isPlain() && !fullWidth.containsAnyOf(QStringLiteral(
                                      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
}

// One pass of the run patterns: find the first run, convert every occurrence of it in the
// same kind of place, and search again.
QString runPass(QString text, const QString& search, const QString& before, const QString& after,
                QString (*toFull)(const QString&), QString& error) {
    for (;;) {
        const QString found = forRegExMBSGeneral::MatchStrReporting(text, search, error);
        if (found.isEmpty()) return text;
        QString next =
            forRegExMBSGeneral::ReplaceAllReporting(text, before + found + after, toFull(found), error);
        if (next == text) return text; // a failed replace-all would find the same run for ever
        text = std::move(next);
    }
}

struct RunPatterns {
    QString lookBehind, lookAhead;
    explicit RunPatterns(const QString& k)
        : lookBehind(QStringLiteral("(?<=") + k + QStringLiteral(")")),
          lookAhead(QStringLiteral("(?=") + k + QStringLiteral(")")) {}
};

// The four passes (whole line, line start, line end, between full-width characters) of one run
// pattern.
QString fourPasses(QString text, const QString& run, const RunPatterns& p, QString (*toFull)(const QString&),
                   QString& error) {
    const QString bol = QStringLiteral("^");
    const QString eol = QStringLiteral("$");
    text = runPass(std::move(text), bol + run + eol, bol, eol, toFull, error);
    text = runPass(std::move(text), bol + run + p.lookAhead, bol, p.lookAhead, toFull, error);
    text = runPass(std::move(text), p.lookBehind + run + eol, p.lookBehind, eol, toFull, error);
    return runPass(std::move(text), p.lookBehind + run + p.lookAhead, p.lookBehind, p.lookAhead, toFull,
                   error);
}

// The four single-digit replace-alls of digit d.
QString singleDigit(QString text, QChar d, const RunPatterns& p, QString& error) {
    const QString digit(d);
    const QString full(QChar(digitToFull(d.unicode())));
    const QString bol = QStringLiteral("^");
    const QString eol = QStringLiteral("$");
    const QString patterns[] = {bol + digit + eol, bol + digit + p.lookAhead, p.lookBehind + digit + eol,
                                p.lookBehind + digit + p.lookAhead};
    for (const QString& pattern : patterns)
        text = forRegExMBSGeneral::ReplaceAllReporting(text, pattern, full, error);
    return text;
}

} // namespace

// --- The one-scan forms ---

bool fitsLineScan(const CharClassSet& wa) {
    return plainWithoutLineBreaks(wa);
}

QString lineStartsScan(const QString& text, const CharClassSet& set, const QString& replacement) {
    const QChar* s = text.constData();
    const qsizetype n = text.size();
    Edit edit(text);
    qsizetype i = 0;
    while (i < n) {
        const qsizetype end = runEnd(s, n, i, set);
        if (end > i) edit.replace(i, end, replacement);
        i = end;
        while (i < n && !isLineBreak(s[i]))
            ++i;
        if (i < n) ++i; // the next line starts after CR and after LF (a CR LF pair holds no member)
    }
    return edit.result();
}

QString lineEndsScan(const QString& text, const CharClassSet& set) {
    // A run matches only as a whole, when a line break or the end follows it; each start inside a
    // run that does not fails as well, so one look at each run's end is enough.
    const QChar* s = text.constData();
    const qsizetype n = text.size();
    return dropRuns(text, set, [&](qsizetype, qsizetype end) { return end == n || isLineBreak(s[end]); });
}

bool fitsBracketScan(const CharClassSet& white, const CharClassSet& opening, const CharClassSet& closing) {
    return white.isPlain() && bracketFits(white, opening) && bracketFits(white, closing);
}

QString bracketScan(const QString& text, const CharClassSet& white, const CharClassSet& opening,
                    const CharClassSet& closing) {
    return bracketRuns(text, white, &opening, &closing);
}

bool fitsSpacingScan(const CharClassSet& fullWidth) {
    return fullWidth.isPlain() && !fullWidth.contains(U' ');
}

QString spacingScan(const QString& text, const CharClassSet& fullWidth) {
    return spacingPass(spacingPass(text, fullWidth, true), fullWidth, false);
}

bool fitsRunScan(const CharClassSet& fullWidth) {
    return fitForRuns(fullWidth);
}

QString lettersUpToScan(const QString& text, int limit, const CharClassSet& fullWidth) {
    return standaloneRuns(
        mapUnits(text, letterToProp), fullWidth, isAsciiLetter, [limit](qsizetype length) { return length <= limit; },
        letterToFull);
}

QString singleDigitsScan(const QString& text, const CharClassSet& fullWidth) {
    return standaloneRuns(
        mapUnits(text, digitToProp), fullWidth, isAsciiDigit, [](qsizetype length) { return length == 1; },
        digitToFull);
}

QString digitsNotTwoScan(const QString& text, const CharClassSet& fullWidth) {
    return standaloneRuns(
        mapUnits(text, digitToProp), fullWidth, isAsciiDigit, [](qsizetype length) { return length != 2; },
        digitToFull);
}

// --- Whitespace, spacing and duplicate lines ---

QString BOL_DeleteWhitespaces(const QString& text, const QString& wa, QString& error) {
    return lineStarts(text, wa, QString(), error);
}

QString BOL_RepWhiteWithFullOne(const QString& text, const QString& wa, QString& error) {
    return lineStarts(text, wa, QStringLiteral("\u3000"), error);
}

QString EOL_DelWhite(const QString& text, const QString& wa, QString& error) {
    if (text.isEmpty()) return text;
    const CharClassSet set(wa);
    if (!plainWithoutLineBreaks(set))
        return forRegExMBSGeneral::ReplaceAllReporting(text, wa + QStringLiteral("+$"), QString(), error);
    return lineEndsScan(text, set);
}

QString Bracket_DelWhiteFrontAndBack(const QString& text, const QString& wb, const QString& lb,
                                     const QString& rb, QString& error) {
    if (text.isEmpty()) return text;
    const QString plus = QStringLiteral("+");
    const QString left = QStringLiteral("(") + lb + QStringLiteral(")");
    const QString right = QStringLiteral("(") + rb + QStringLiteral(")");
    const CharClassSet white(wb);
    const CharClassSet opening(lb);
    const CharClassSet closing(rb);
    // The scan needs every class that compiles to be plain, and no whitespace that is a bracket too.
    auto fit = [&](const CharClassSet& bracket) { return !bracket.compiles() || bracketFits(white, bracket); };
    if (!white.compiles() || !white.isPlain() || !fit(opening) || !fit(closing))
        return literalPasses(text, {wb + plus + left, left + wb + plus, wb + plus + right, right + wb + plus},
                             QStringLiteral("\\1"), error);
    // A class that does not compile fails its two passes; the first failure is the row's report.
    if (!opening.compiles())
        (void)forRegExMBSGeneral::ReplaceAllReporting(text, wb + plus + left, QString(), error);
    else if (!closing.compiles())
        (void)forRegExMBSGeneral::ReplaceAllReporting(text, wb + plus + right, QString(), error);
    return bracketRuns(text, white, opening.compiles() ? &opening : nullptr,
                       closing.compiles() ? &closing : nullptr);
}

QString Waoukan_DelSpace(const QString& text, const QString& k, QString& error) {
    if (text.isEmpty()) return text;
    const CharClassSet fullWidth(k);
    if (!fitsSpacingScan(fullWidth)) {
        QString result = forRegExMBSGeneral::ReplaceAllReporting(
            text, QStringLiteral("(?<!") + k + QStringLiteral(") +(?=") + k + QStringLiteral(")"), QString(),
            error);
        return forRegExMBSGeneral::ReplaceAllReporting(
            result, QStringLiteral("(?<=") + k + QStringLiteral(") +(?!") + k + QStringLiteral(")"),
            QString(), error);
    }
    return spacingScan(text, fullWidth);
}

QString MergeDuplicateRows(const QString& text) {
    // Lines are compared without their breaks (CR, LF or CR LF), so the text is walked once
    // instead of first being converted to LF.
    const QChar* s = text.constData();
    const qsizetype n = text.size();
    qsizetype firstBreak = 0;
    while (firstBreak < n && !isLineBreak(s[firstBreak]))
        ++firstBreak;
    if (firstBreak == n) return text;
    MemoryBound::checkUnits(n);
    QString out;
    out.reserve(n);
    QStringView previous;
    bool first = true;
    qsizetype start = 0;
    for (;;) {
        qsizetype end = start;
        while (end < n && !isLineBreak(s[end]))
            ++end;
        const QStringView line(s + start, end - start);
        if (first || line != previous) {
            if (!first) out += QLatin1Char('\n');
            out += line;
        }
        previous = line;
        first = false;
        if (end == n) break;
        start = end + (s[end] == QLatin1Char('\r') && end + 1 < n && s[end + 1] == QLatin1Char('\n') ? 2 : 1);
    }
    return out;
}

// --- Width tables ---

QString Katakana_RepAllWithFull(const QString& text) {
    // The half-width forms U+FF61 … U+FF9D in code-point order, each as its full-width form.
    static const QString halfToFull =
        QStringLiteral("。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハ"
                       "ヒフヘホマミムメモヤユヨラリルレロワン");
    static_assert(0xFF9D - 0xFF61 + 1 == 61);
    const qsizetype n = text.size();
    const QChar* s = text.constData();
    qsizetype i = 0;
    while (i < n && !(s[i].unicode() >= 0xFF61 && s[i].unicode() <= 0xFF9F) &&
           !(i + 1 < n && (s[i + 1].unicode() == 0xFF9E || s[i + 1].unicode() == 0xFF9F)))
        ++i;
    if (i == n) return text;
    // The precomposed kana of a full-width base and a half-width mark, 0 for none.
    const auto withMark = [](char16_t base, char16_t mark) -> char16_t {
        const bool hToHo =
            base == 0x30CF || base == 0x30D2 || base == 0x30D5 || base == 0x30D8 || base == 0x30DB;
        if (mark == 0xFF9F) return hToHo ? char16_t(base + 2) : 0;
        if (base == 0x30A6) return 0x30F4; // ウ to ヴ
        const bool kToTo = (base >= 0x30AB && base <= 0x30C1 && (base - 0x30AB) % 2 == 0) || base == 0x30C4 ||
                           base == 0x30C6 || base == 0x30C8;
        return kToTo || hToHo ? char16_t(base + 1) : 0;
    };
    MemoryBound::checkUnits(n);
    QString out;
    out.reserve(n);
    out += QStringView(text).first(i);
    while (i < n) {
        const char16_t c = s[i].unicode();
        const bool half = c >= 0xFF61 && c <= 0xFF9D;
        const char16_t base = half ? halfToFull.at(c - 0xFF61).unicode() : c;
        if (i + 1 < n) {
            const char16_t mark = s[i + 1].unicode();
            if (mark == 0xFF9E || mark == 0xFF9F) {
                if (const char16_t kana = withMark(base, mark)) {
                    out += QChar(kana);
                    i += 2;
                    continue;
                }
            }
        }
        if (half)
            out += QChar(base);
        else if (c == 0xFF9E)
            out += QChar(0x309B);
        else if (c == 0xFF9F)
            out += QChar(0x309C);
        else
            out += s[i];
        ++i;
    }
    return out;
}

QString Bracket_RepAllWithFull(const QString& text) {
    return mapUnits(text, bracketToFull);
}
QString Bracket_RepAllWithProp(const QString& text) {
    return mapUnits(text, bracketToProp);
}
QString Alphabet_RepAllWithProp(const QString& text) {
    return mapUnits(text, letterToProp);
}
QString Alphabet_RepAllWithFull(const QString& text) {
    return mapUnits(text, letterToFull);
}
QString Digit_RepAllWithProp(const QString& text) {
    return mapUnits(text, digitToProp);
}
QString Digit_RepAllWithFull(const QString& text) {
    return mapUnits(text, digitToFull);
}

// --- Runs of letters and digits ---

QString Alphabet_RepAllWithPropPlus(const QString& text, int limit, const QString& k, QString& error) {
    if (text.isEmpty()) return text;
    limit = qBound(1, limit, 9);
    const CharClassSet fullWidth(k);
    if (fitForRuns(fullWidth)) return lettersUpToScan(text, limit, fullWidth);
    const QString prop = Alphabet_RepAllWithProp(text);
    const QString run = QStringLiteral("[a-zA-Z]{1,") + QString::number(limit) + QStringLiteral("}");
    return fourPasses(prop, run, RunPatterns(k), Alphabet_RepAllWithFull, error);
}

QString Digit_RepOnlyOneWithFull(const QString& text, const QString& k, QString& error) {
    if (text.isEmpty()) return text;
    const CharClassSet fullWidth(k);
    if (fitForRuns(fullWidth)) return singleDigitsScan(text, fullWidth);
    QString prop = Digit_RepAllWithProp(text);
    const RunPatterns p(k);
    for (char16_t d = u'0'; d <= u'9'; ++d)
        prop = singleDigit(std::move(prop), QChar(d), p, error);
    return prop;
}

QString Digit_RepOnlyTwoWithProp(const QString& text, const QString& k, QString& error) {
    if (text.isEmpty()) return text;
    const CharClassSet fullWidth(k);
    if (fitForRuns(fullWidth)) return digitsNotTwoScan(text, fullWidth);
    QString prop = Digit_RepAllWithProp(text);
    const RunPatterns p(k);
    for (char16_t d = u'0'; d <= u'9'; ++d) {
        prop = singleDigit(std::move(prop), QChar(d), p, error);
        prop = fourPasses(std::move(prop), QString(QChar(d)) + QStringLiteral("\\d{2,}"), p,
                          Digit_RepAllWithFull, error);
    }
    return prop;
}

} // namespace FormattingMethods
