// Members of a bracket expression found by matching it over every code point once.
#include "formatting/CharClassSet.h"

#include "text/PcreRegex.h"

namespace Formatting {

namespace {

// Every code point but the surrogates, in order: a plain class matched over it once gives its
// members as runs of consecutive code points.
const PcreSubject& everyCodePoint() {
    static const PcreSubject subject([] {
        QString all;
        all.reserve(0x10000 - 0x800 + 2 * 0x100000);
        for (char32_t c = 0; c < 0x110000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            if (c < 0x10000) {
                all += QChar(char16_t(c));
            } else {
                all += QChar(QChar::highSurrogate(c));
                all += QChar(QChar::lowSurrogate(c));
            }
        }
        return all;
    }());
    return subject;
}

// The class's members, or, where matching it over every code point passed the search budget in
// force, a class taken as not plain (`complete` false then: the answer is the budget's, not the
// class's).
CharClassSet::Members findMembers(const QString& charClass, bool& complete) {
    complete = true;
    CharClassSet::Members m;
    m.bits.assign(0x110000 / 64, 0);
    const PcreOptions options{false, true};
    {
        const PcreRegex alone(charClass, options, false);
        m.compiles = alone.isValid();
    }
    if (!m.compiles || !CharClassSet::isOneBracketExpression(charClass)) return m;
    PcreRegex runs(QStringLiteral("(?:") + charClass + QStringLiteral(")+"), options);
    if (!runs.isValid()) return m;
    const PcreSubject& all = everyCodePoint();
    const QChar* s = reinterpret_cast<const QChar*>(all.units());
    const qsizetype n = all.size();
    PcreBudget budget(n);
    qsizetype start = 0;
    while (start < n) {
        const PcreRegex::Result result = runs.exec(all, start, budget);
        if (result == PcreRegex::Result::LimitReached) {
            complete = false;
            return m; // not plain after all: take the patterns
        }
        if (result == PcreRegex::Result::NoMatch) break;
        const qsizetype e = runs.groupEnd(0);
        for (qsizetype i = runs.groupStart(0); i < e;) {
            int length = 1;
            const char32_t c = codePointAt(s, n, i, length);
            m.bits[c >> 6] |= std::uint64_t(1) << (c & 63);
            i += length;
        }
        start = e > start ? e : start + 1;
    }
    m.plain = true;
    return m;
}

// The members of the last few classes: a class's members depend on its text alone, and a set run
// asks for the same few classes row after row. A scan that the budget stopped is not kept: the
// class is scanned again next time, under the budget then in force.
std::shared_ptr<const CharClassSet::Members> membersOf(const QString& charClass) {
    static std::vector<std::pair<QString, std::shared_ptr<const CharClassSet::Members>>> recent;
    for (std::size_t i = 0; i < recent.size(); ++i) {
        if (recent[i].first != charClass) continue;
        auto found = recent[i];
        recent.erase(recent.begin() + std::ptrdiff_t(i));
        recent.insert(recent.begin(), found);
        return found.second;
    }
    bool complete = true;
    auto members = std::make_shared<const CharClassSet::Members>(findMembers(charClass, complete));
    if (!complete) return members;
    recent.insert(recent.begin(), {charClass, members});
    if (recent.size() > 8) recent.pop_back();
    return members;
}

} // namespace

CharClassSet::CharClassSet(const QString& charClass) : members_(membersOf(charClass)) {
    compiles_ = members_->compiles;
    plain_ = members_->plain;
    bits_ = &members_->bits;
}

bool CharClassSet::containsAnyOf(const QString& characters) const {
    const QChar* s = characters.constData();
    const qsizetype n = characters.size();
    for (qsizetype i = 0; i < n;) {
        int length = 1;
        if (contains(codePointAt(s, n, i, length))) return true;
        i += length;
    }
    return false;
}

bool CharClassSet::sharesMembersWith(const CharClassSet& other) const {
    for (std::size_t i = 0; i < bits_->size(); ++i)
        if ((*bits_)[i] & (*other.bits_)[i]) return true;
    return false;
}

namespace {

bool startsWithAt(const QString& text, qsizetype at, QLatin1String part) {
    return QStringView(text).sliced(at).startsWith(part);
}

// The end (after ":]") of the POSIX part that the "[" at i opens, as PCRE2 reads it: the part's
// own mark (":", "." or "=") and "]" must come before any "]" and before a "[" with that same
// mark; a backslash takes a "]" or a backslash after it. -1 when the "[" opens none and is a member.
qsizetype posixPartEnd(const QString& text, qsizetype i) {
    const QChar mark = text.at(i + 1);
    for (qsizetype p = i + 2; text.size() - p >= 2; ++p) {
        const QChar c = text.at(p), next = text.at(p + 1);
        if (c == QLatin1Char('\\') && (next == QLatin1Char(']') || next == QLatin1Char('\\')))
            ++p;
        else if ((c == QLatin1Char('[') && next == mark) || c == QLatin1Char(']'))
            return -1;
        else if (c == mark && next == QLatin1Char(']'))
            return p + 2;
    }
    return -1;
}

} // namespace

bool CharClassSet::isOneBracketExpression(const QString& charClass) {
    const qsizetype n = charClass.size();
    if (n < 2 || charClass.front() != QLatin1Char('[') || charClass.back() != QLatin1Char(']')) return false;
    // Word-boundary assertions in the form of a class.
    if (charClass.startsWith(QLatin1String("[[:<:]]")) || charClass.startsWith(QLatin1String("[[:>:]]")))
        return false;
    qsizetype i = 1;
    // Before the first member: empty quotes, "\E" and one "^"; then a "]" is a member.
    bool negated = false;
    for (;;) {
        if (startsWithAt(charClass, i, QLatin1String("\\E"))) {
            i += 2;
        } else if (startsWithAt(charClass, i, QLatin1String("\\Q\\E"))) {
            i += 4;
        } else if (!negated && startsWithAt(charClass, i, QLatin1String("^"))) {
            negated = true;
            ++i;
        } else {
            break;
        }
    }
    if (i < n && charClass.at(i) == QLatin1Char(']')) ++i;
    while (i < n) {
        const QChar c = charClass.at(i);
        if (c == QLatin1Char('\\')) {
            if (i + 1 < n && charClass.at(i + 1) == QLatin1Char('Q')) {
                // Quoted members, "]" among them, up to "\E".
                const qsizetype quoteEnd = charClass.indexOf(QLatin1String("\\E"), i + 2);
                if (quoteEnd < 0) return false;
                i = quoteEnd + 2;
                continue;
            }
            i += 2;
            continue;
        }
        if (c == QLatin1Char('[') && i + 1 < n) {
            const QChar next = charClass.at(i + 1);
            if (next == QLatin1Char(':') || next == QLatin1Char('.') || next == QLatin1Char('=')) {
                const qsizetype end = posixPartEnd(charClass, i);
                if (end >= 0) {
                    if (next != QLatin1Char(':')) return false; // collating elements: no class
                    i = end;
                    continue;
                }
            }
        }
        if (c == QLatin1Char(']')) return i == n - 1;
        ++i;
    }
    return false;
}

} // namespace Formatting
