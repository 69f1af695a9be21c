// A conservative reading of a PCRE pattern: the constructs whose matches are known to hold no line
// end and to look at nothing outside themselves.
#include "formatting/LinePattern.h"

#include "formatting/CharClassSet.h"
#include "text/PcreRegex.h"

namespace Formatting {

namespace {

bool isLineEnd(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// The end (past its "]") of the bracket expression that starts at `start`, or -1.
qsizetype bracketEnd(const QString& pattern, qsizetype start) {
    for (qsizetype end = pattern.indexOf(QLatin1Char(']'), start + 1); end > 0;
         end = pattern.indexOf(QLatin1Char(']'), end + 1))
        if (CharClassSet::isOneBracketExpression(pattern.mid(start, end + 1 - start))) return end + 1;
    return -1;
}

// The escape at pattern[i] == '\\': its length when it is one of the known ones, else 0.
qsizetype knownEscape(const QString& pattern, qsizetype i) {
    if (i + 1 >= pattern.size()) return 0;
    const QChar c = pattern.at(i + 1);
    const bool digitAfter = i + 2 < pattern.size() && pattern.at(i + 2).isDigit();
    if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) return digitAfter ? 0 : 2; // a back reference
    if (c.unicode() < 0x80 && c.isLetterOrNumber()) {
        // \N{…} names a code point, which might be a line end.
        if (c == QLatin1Char('N')) return i + 2 < pattern.size() && pattern.at(i + 2) == QLatin1Char('{') ? 0 : 2;
        return QStringLiteral("dwSht").contains(c) ? 2 : 0;
    }
    return isLineEnd(c) ? 0 : 2; // a quoted character
}

bool knownConstructs(const QString& pattern) {
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\')) {
            const qsizetype length = knownEscape(pattern, i);
            if (length == 0) return false;
            i += length;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = bracketEnd(pattern, i);
            if (end < 0) return false;
            const CharClassSet set(pattern.mid(i, end - i));
            if (!set.isPlain() || set.containsAnyOf(QStringLiteral("\r\n"))) return false;
            i = end;
        } else if (c == QLatin1Char('(')) {
            if (i + 1 < n && (pattern.at(i + 1) == QLatin1Char('?') || pattern.at(i + 1) == QLatin1Char('*'))) {
                if (!pattern.mid(i, 3).startsWith(QLatin1String("(?:"))) return false;
                i += 3;
            } else {
                ++i;
            }
        } else if (c == QLatin1Char('^') || c == QLatin1Char('$') || isLineEnd(c)) {
            return false;
        } else {
            ++i;
        }
    }
    return true;
}

} // namespace

bool staysInsideLines(const QString& pattern, bool caseless) {
    if (pattern.isEmpty() || !knownConstructs(pattern)) return false;
    PcreRegex re(pattern, PcreOptions{caseless, true}, false);
    if (!re.isValid()) return false;
    // Nothing in it can match a line feed, so any match in "\n" is an empty one; an empty match
    // could be found at the end of one part and again at the start of the next.
    const PcreSubject lineFeed(QStringLiteral("\n"));
    PcreBudget budget;
    return re.exec(lineFeed, 0, budget) == PcreRegex::Result::NoMatch;
}

} // namespace Formatting
