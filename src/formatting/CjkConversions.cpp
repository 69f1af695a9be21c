// The CJK table conversions as one scan each: a cheap test of the code units first, a table lookup
// only for the few code points that can be in the table.
#include "formatting/CjkTables.h"
#include "formatting/FormattingMethods.h"
#include "text/MemoryBound.h"

#include <QStringView>

#include <unordered_map>

namespace FormattingMethods {

namespace {

using Formatting::CjkTables::adobeSequences;
using Formatting::CjkTables::radicalFrom;
using Formatting::CjkTables::radicalTo;
using Formatting::CjkTables::variationSequences;
using Formatting::CjkTables::verticalFrom;
using Formatting::CjkTables::verticalTo;

QString fromCodePoints(std::u32string_view cps) {
    return QString::fromUcs4(cps.data(), qsizetype(cps.size()));
}

std::uint64_t sequenceKey(char32_t base, char32_t selector) {
    return (std::uint64_t(base) << 32) | selector;
}

// One table in both directions: a single code point to its replacement, and a base followed by
// its selector to the single code point. Where two rows share a find text, the first row's wins,
// as it does when the rows are replaced one after the other.
struct Table {
    std::unordered_map<char32_t, QString> single;
    std::unordered_map<std::uint64_t, QString> sequence;

    void addSingle(char32_t from, std::u32string_view to) { single.try_emplace(from, fromCodePoints(to)); }
    void addSequence(char32_t base, char32_t selector, char32_t to) {
        sequence.try_emplace(sequenceKey(base, selector), fromCodePoints(std::u32string_view(&to, 1)));
    }
};

// The rows of a "field TAB field LF" table.
template <class Row> void forEachRow(std::u32string_view rows, Row row) {
    while (!rows.empty()) {
        const std::size_t end = rows.find(U'\n');
        const std::u32string_view line = rows.substr(0, end);
        const std::size_t tab = line.find(U'\t');
        row(line.substr(0, tab), line.substr(tab + 1));
        rows.remove_prefix(end + 1);
    }
}

const Table& radicals() {
    static const Table table = [] {
        Table t;
        for (std::size_t i = 0; i < radicalFrom.size(); ++i)
            t.addSingle(radicalFrom[i], radicalTo.substr(i, 1));
        return t;
    }();
    return table;
}

const Table& vertical() {
    static const Table table = [] {
        Table t;
        for (std::size_t i = 0; i < verticalFrom.size(); ++i)
            t.addSingle(verticalFrom[i], verticalTo.substr(i, 1));
        return t;
    }();
    return table;
}

// Variation sequences: toward the sequences (compatibility ideograph to base and selector) or
// back.
const Table& variations(bool adobe, bool toSequence) {
    const auto build = [](bool adobe, bool toSequence) {
        Table t;
        forEachRow(adobe ? adobeSequences : variationSequences, [&](auto first, auto second) {
            const std::u32string_view compat = adobe ? first : second;
            const std::u32string_view sequence = adobe ? second : first;
            if (toSequence)
                t.addSingle(compat[0], sequence);
            else
                t.addSequence(sequence[0], sequence[1], compat[0]);
        });
        return t;
    };
    static const Table svsTo = build(false, true), svsBack = build(false, false);
    static const Table ivsTo = build(true, true), ivsBack = build(true, false);
    return adobe ? (toSequence ? ivsTo : ivsBack) : (toSequence ? svsTo : svsBack);
}

// Replaces, left to right, every code point that the table holds and for which mayBe (a test of
// its first code unit) holds, or every base and selector pair that the table holds (withSelector).
template <class MayBe> QString scan(const QString& text, const Table& table, MayBe mayBe, bool withSelector) {
    const QChar* s = text.constData();
    const qsizetype n = text.size();
    QString out;
    bool changed = false;
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < n) {
        const char16_t u = s[i].unicode();
        int length = 1;
        char32_t c = u;
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(u, s[i + 1].unicode());
            length = 2;
        }
        if (!mayBe(s, n, i, length)) {
            i += length;
            continue;
        }
        const QString* replacement = nullptr;
        int taken = length;
        if (!withSelector) {
            const auto found = table.single.find(c);
            if (found != table.single.end()) replacement = &found->second;
        } else if (i + length < n) {
            char32_t selector = s[i + length].unicode();
            int selectorLength = 1;
            if (QChar::isHighSurrogate(char16_t(selector)) && i + length + 1 < n &&
                QChar::isLowSurrogate(s[i + length + 1].unicode())) {
                selector = QChar::surrogateToUcs4(char16_t(selector), s[i + length + 1].unicode());
                selectorLength = 2;
            }
            const auto found = table.sequence.find(sequenceKey(c, selector));
            if (found != table.sequence.end()) {
                replacement = &found->second;
                taken = length + selectorLength;
            }
        }
        if (replacement) {
            // A sequence may be longer than what it replaces: the result is bounded as it grows.
            MemoryBound::checkUnits(out.size() + (i - copied) + replacement->size());
            if (!changed) out.reserve(n + n / 8);
            changed = true;
            out += QStringView(text).mid(copied, i - copied);
            out += *replacement;
            copied = i + taken;
        }
        i += replacement ? taken : length;
    }
    if (!changed) return text;
    out += QStringView(text).mid(copied);
    return out;
}

// Code-unit tests that let most characters pass without a lookup.
bool inRange(char16_t u, char16_t low, char16_t high) {
    return u >= low && u <= high;
}
// A code point from U+2F800 to U+2FA1F starts with the high surrogate U+D87E.
bool compatibilityIdeograph(const QChar* s, qsizetype, qsizetype i, int length) {
    const char16_t u = s[i].unicode();
    return length == 1 ? inRange(u, 0xF900, 0xFAFF) : u == 0xD87E;
}
// Followed by a variation selector: U+FE00 … U+FE0F, or U+E0100 … U+E01EF (high surrogate U+DB40).
bool beforeSelector(const QChar* s, qsizetype n, qsizetype i, int length) {
    if (i + length >= n) return false;
    const char16_t next = s[i + length].unicode();
    return inRange(next, 0xFE00, 0xFE0F) || next == 0xDB40;
}

} // namespace

QString CJK_RadicalToIdeograph(const QString& text) {
    // The radicals lie in U+2E80 … U+2FDF, the two compatibility ideographs past U+2F800.
    return scan(
        text, radicals(),
        [](const QChar* s, qsizetype n, qsizetype i, int length) {
            return (length == 1 && inRange(s[i].unicode(), 0x2E80, 0x2FDF)) ||
                   compatibilityIdeograph(s, n, i, length);
        },
        false);
}

QString CJK_SVS(const QString& text, bool toSVS) {
    return toSVS ? scan(text, variations(false, true), compatibilityIdeograph, false)
                 : scan(text, variations(false, false), beforeSelector, true);
}

QString CJK_IVS(const QString& text, bool toIVS) {
    return toIVS ? scan(text, variations(true, true), compatibilityIdeograph, false)
                 : scan(text, variations(true, false), beforeSelector, true);
}

QString PunctuationVerticalToNormal(const QString& text) {
    return scan(
        text, vertical(),
        [](const QChar* s, qsizetype, qsizetype i, int length) {
            return length == 1 && inRange(s[i].unicode(), 0xFE10, 0xFE48);
        },
        false);
}

} // namespace FormattingMethods
