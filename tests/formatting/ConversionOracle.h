// The conversions written pattern by pattern and pair by pair, as slow as they read, on the
// regular-expression and replace-all services, their failures recorded: what the fast conversions must
// give on any text.
#pragma once

#include "text/forRegExMBSGeneral.h"
#include "text/forText.h"

#include "TestSupport.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace oracle {

// What the oracle's searches report, in order (a class set that makes a pattern invalid): a test
// clears it before it asks the oracle and compares it with what the program reported.
inline tovtest::RecordingTextErrors& failures() {
    // A function-local static, so one recorder lasts for the whole test program and both search
    // wrappers below append to it; nothing here ever clears it.
    static tovtest::RecordingTextErrors recorded;
    return recorded;
}
inline QString RegExMBS_MatchStr(const QString& subject, const QString& pattern, qint64 position,
                                 bool caseless) {
    // The position and caseless flag pass straight through, and any failure goes to the shared
    // recorder; runPass below reads an empty result as no match.
    return forRegExMBSGeneral::RegExMBS_MatchStr(subject, pattern, position, caseless, failures());
}
inline QString RegExMBS_ReplaceAll(const QString& subject, const QString& pattern, const QString& replacement,
                                   bool caseless) {
    return forRegExMBSGeneral::RegExMBS_ReplaceAll(subject, pattern, replacement, caseless, failures());
}
using Pairs = QList<QPair<QString, QString>>;

// The text is taken by value and rewritten pair by pair in list order, so a later pair sees an
// earlier pair's output. For example, katakanaPairs lists "ｶ" followed by QChar(0xFF9E) before the
// lone "ｶ", so the two-character sequence becomes "ガ" before "ｶ" alone could become "カ". When
// forward is false, each pair replaces its second string with its first.
inline QString replacePairs(QString text, const Pairs& pairs, bool forward = true) {
    // Empty text comes back at once, and no replace call is made.
    if (text.isEmpty()) return text;
    for (const auto& pair : pairs)
        text = forward ? forText::ReplaceFastAllB(text, pair.first, pair.second)
                       : forText::ReplaceFastAllB(text, pair.second, pair.first);
    return text;
}

// Pairs from two equally long lists of single characters.
inline Pairs zipChars(const QString& from, const QString& to) {
    Pairs pairs;
    // `to` is indexed by the positions of `from`, so it must be at least as long; any extra
    // characters in `to` are ignored.
    for (qsizetype i = 0; i < from.size(); ++i)
        pairs.append({QString(from.at(i)), QString(to.at(i))});
    return pairs;
}

// --- Whitespace, spacing and duplicate lines ---

inline QString BOL_DeleteWhitespaces(const QString& text, const QString& wa) {
    // wa is spliced in unescaped, so it must be a pattern fragment such as a class; the run of one
    // or more of it after ^ is removed.
    return RegExMBS_ReplaceAll(text, "^" + wa + "+", QString(), false);
}
inline QString BOL_RepWhiteWithFullOne(const QString& text, const QString& wa) {
    return RegExMBS_ReplaceAll(text, "^" + wa + "+", QStringLiteral("\u3000"), false);
}
inline QString EOL_DelWhite(const QString& text, const QString& wa) {
    return RegExMBS_ReplaceAll(text, wa + "+$", QString(), false);
}
inline QString Bracket_DelWhiteFrontAndBack(QString text, const QString& wb, const QString& lb,
                                            const QString& rb) {
    // Each bracket is wrapped in a group, so "\\1" puts it back while the adjoining wb run goes.
    // With wb "[ ]", "a ( b )" becomes "a( b )", then "a(b )", then "a(b)".
    const QString l = "(" + lb + ")";
    const QString r = "(" + rb + ")";
    text = RegExMBS_ReplaceAll(text, wb + "+" + l, "\\1", false);
    text = RegExMBS_ReplaceAll(text, l + wb + "+", "\\1", false);
    text = RegExMBS_ReplaceAll(text, wb + "+" + r, "\\1", false);
    return RegExMBS_ReplaceAll(text, r + wb + "+", "\\1", false);
}
inline QString Waoukan_DelSpace(QString text, const QString& k) {
    // The first pass drops spaces whose next character matches k but whose previous character does
    // not; the second pass is the mirror case.
    text = RegExMBS_ReplaceAll(text, "(?<!" + k + ") +(?=" + k + ")", QString(), false);
    return RegExMBS_ReplaceAll(text, "(?<=" + k + ") +(?!" + k + ")", QString(), false);
}
inline QString MergeDuplicateRows(const QString& text) {
    QString lf = text;
    // CRLF is replaced before lone CR, so "\r\n" becomes one "\n" and not two; the result is
    // joined with "\n" whatever line ends came in.
    lf.replace("\r\n", "\n").replace('\r', '\n');
    QStringList lines = lf.split('\n');
    // With no line break there is nothing to merge, and the input comes back untouched.
    if (lines.size() == 1) return text;
    // Walking from the end keeps removeAt from shifting lines not yet visited, and a run collapses
    // to one: for "a,a,a", i=2 removes one line and i=1 removes another.
    for (qsizetype i = lines.size() - 1; i >= 1; --i)
        if (lines.at(i) == lines.at(i - 1)) lines.removeAt(i);
    return lines.join('\n');
}

// --- Width tables, as listed ---

inline Pairs katakanaPairs() {
    Pairs pairs;
    const QString voiced = QStringLiteral("ｳｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾊﾋﾌﾍﾎ");
    const QString voicedTo = QStringLiteral("ヴガギグゲゴザジズゼゾダヂヅデドバビブベボ");
    const QString semi = QStringLiteral("ﾊﾋﾌﾍﾎ");
    const QString semiTo = QStringLiteral("パピプペポ");
    // voiced and voicedTo line up position for position, so each character followed by
    // QChar(0xFF9E) maps to one character.
    for (qsizetype i = 0; i < voiced.size(); ++i)
        pairs.append({QString(voiced.at(i)) + QChar(0xFF9E), QString(voicedTo.at(i))});
    for (qsizetype i = 0; i < semi.size(); ++i)
        pairs.append({QString(semi.at(i)) + QChar(0xFF9F), QString(semiTo.at(i))});
    pairs += zipChars(QStringLiteral("｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝ"),
                      QStringLiteral("。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテ"
                                     "トナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン"));
    const QString fullVoiced = QStringLiteral("ウカキクケコサシスセソタチツテトハヒフヘホ");
    const QString fullSemi = QStringLiteral("ハヒフヘホ");
    // fullVoiced reuses voicedTo, and fullSemi reuses semiTo, so they must keep the same order.
    for (qsizetype i = 0; i < fullVoiced.size(); ++i)
        pairs.append({QString(fullVoiced.at(i)) + QChar(0xFF9E), QString(voicedTo.at(i))});
    for (qsizetype i = 0; i < fullSemi.size(); ++i)
        pairs.append({QString(fullSemi.at(i)) + QChar(0xFF9F), QString(semiTo.at(i))});
    // The lone marks come last, after every sequence pair has had its chance.
    pairs.append({QString(QChar(0xFF9E)), QString(QChar(0x309B))});
    pairs.append({QString(QChar(0xFF9F)), QString(QChar(0x309C))});
    return pairs;
}
inline Pairs bracketPairs() {
    return zipChars(QStringLiteral("()[]{}"), QStringLiteral("（）［］｛｝"));
}
inline Pairs alphabetPairs() {
    Pairs pairs;
    // The offset puts 'a' (0x61) at 0xFF41; lowercase letters come first, then uppercase.
    for (char16_t c = u'a'; c <= u'z'; ++c)
        pairs.append({QString(QChar(c)), QString(QChar(c + 0xFEE0))});
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        pairs.append({QString(QChar(c)), QString(QChar(c + 0xFEE0))});
    return pairs;
}
inline Pairs digitPairs() {
    Pairs pairs;
    for (char16_t c = u'0'; c <= u'9'; ++c)
        pairs.append({QString(QChar(c)), QString(QChar(c + 0xFEE0))});
    return pairs;
}

inline QString Katakana_RepAllWithFull(const QString& t) {
    return replacePairs(t, katakanaPairs());
}
inline QString Bracket_RepAllWithFull(const QString& t) {
    return replacePairs(t, bracketPairs());
}
inline QString Bracket_RepAllWithProp(const QString& t) {
    return replacePairs(t, bracketPairs(), false);
}
inline QString Alphabet_RepAllWithProp(const QString& t) {
    return replacePairs(t, alphabetPairs(), false);
}
inline QString Alphabet_RepAllWithFull(const QString& t) {
    return replacePairs(t, alphabetPairs());
}
inline QString Digit_RepAllWithProp(const QString& t) {
    return replacePairs(t, digitPairs(), false);
}
inline QString Digit_RepAllWithFull(const QString& t) {
    return replacePairs(t, digitPairs());
}

// --- Runs ---

// Repeat: the first match M of search; every match of before + M + after becomes convert(M).
inline QString runPass(QString text, const QString& search, const QString& before, const QString& after,
                       QString (*convert)(const QString&)) {
    // Each round takes the first match m and replaces every before+m+after with convert(m); the
    // loop stops when the search finds nothing, or after 10000 rounds if convert's output still
    // matches.
    for (int guard = 0; guard < 10000; ++guard) {
        const QString m = RegExMBS_MatchStr(text, search, 0, false);
        if (m.isEmpty()) return text;
        text = RegExMBS_ReplaceAll(text, before + m + after, convert(m), false);
    }
    return text;
}

inline QString Alphabet_RepAllWithPropPlus(QString text, int limit, const QString& k) {
    const QString b = "(?<=" + k + ")";
    const QString a = "(?=" + k + ")";
    // For example, with limit 2, a line holding only "ab" is widened, while "abc" fails ^...$ and
    // stays narrow.
    const QString run = "[a-zA-Z]{1," + QString::number(limit) + "}";
    text = Alphabet_RepAllWithProp(text);
    // Everything is narrowed first; then four passes cover the bounds start–end, start–k, k–end
    // and k–k.
    text = runPass(text, "^" + run + "$", "^", "$", Alphabet_RepAllWithFull);
    text = runPass(text, "^" + run + a, "^", a, Alphabet_RepAllWithFull);
    text = runPass(text, b + run + "$", b, "$", Alphabet_RepAllWithFull);
    return runPass(text, b + run + a, b, a, Alphabet_RepAllWithFull);
}

inline QString singleDigits(QString text, QChar d, const QString& k) {
    const QString b = "(?<=" + k + ")";
    const QString a = "(?=" + k + ")";
    // '5' (0x35) plus 0xFEE0 gives 0xFF15.
    const QString f(QChar(d.unicode() + 0xFEE0));
    text = RegExMBS_ReplaceAll(text, "^" + QString(d) + "$", f, false);
    text = RegExMBS_ReplaceAll(text, "^" + QString(d) + a, f, false);
    text = RegExMBS_ReplaceAll(text, b + QString(d) + "$", f, false);
    return RegExMBS_ReplaceAll(text, b + QString(d) + a, f, false);
}

inline QString Digit_RepOnlyOneWithFull(QString text, const QString& k) {
    text = Digit_RepAllWithProp(text);
    for (char16_t d = u'0'; d <= u'9'; ++d)
        text = singleDigits(text, QChar(d), k);
    return text;
}

inline QString Digit_RepOnlyTwoWithProp(QString text, const QString& k) {
    const QString b = "(?<=" + k + ")";
    const QString a = "(?=" + k + ")";
    text = Digit_RepAllWithProp(text);
    for (char16_t d = u'0'; d <= u'9'; ++d) {
        text = singleDigits(text, QChar(d), k);
        // This run is d followed by two or more digits, so lone digits and runs of three or more
        // are widened, while a bounded pair such as "12" stays narrow.
        const QString run = QString(QChar(d)) + "\\d{2,}";
        text = runPass(text, "^" + run + "$", "^", "$", Digit_RepAllWithFull);
        text = runPass(text, "^" + run + a, "^", a, Digit_RepAllWithFull);
        text = runPass(text, b + run + "$", b, "$", Digit_RepAllWithFull);
        text = runPass(text, b + run + a, b, a, Digit_RepAllWithFull);
    }
    return text;
}

} // namespace oracle
