// The trim: two anchored PCRE replacements with multiline off, over one set of characters.
#include "shared/ClipboardTrim.h"

#include "text/forRegExMBSGeneral.h"

namespace Other {

namespace {

struct UnitRange {
    char16_t first, last;
};

// The characters that go at both ends, in order.
constexpr UnitRange kTrimmed[] = {
    {0x0000, 0x0020}, {0x007F, 0x009F}, {0x00A0, 0x00A0}, {0x00AD, 0x00AD}, {0x2000, 0x200D},
    {0x2028, 0x2029}, {0x2060, 0x2060}, {0x3000, 0x3000}, {0xFEFF, 0xFEFF},
};

// One or more of them, as a PCRE class.
QString trimmedClass() {
    const auto unit = [](char16_t u) {
        return QStringLiteral("\\x{%1}").arg(uint(u), 4, 16, QLatin1Char('0'));
    };
    QString set = QStringLiteral("[");
    for (const UnitRange& r : kTrimmed)
        set += r.first == r.last ? unit(r.first) : unit(r.first) + QLatin1Char('-') + unit(r.last);
    return set + QStringLiteral("]+");
}

} // namespace

bool isTrimmed(QChar unit) {
    for (const UnitRange& r : kTrimmed)
        if (unit.unicode() >= r.first && unit.unicode() <= r.last) return true;
    return false;
}

QString TrimmedText(const QString& text, TextServices& failures) {
    if (text.isEmpty()) return text;
    // Multiline off: "^" and "$" only at the ends of the whole text, never at inner line breaks.
    const PcreOptions options{false, false};
    const QString set = trimmedClass();
    const QString result =
        forRegExMBSGeneral::ReplaceAllWithOptions(text, QLatin1Char('^') + set, QString(), options, failures);
    return forRegExMBSGeneral::ReplaceAllWithOptions(result, set + QLatin1Char('$'), QString(), options,
                                                     failures);
}

} // namespace Other
