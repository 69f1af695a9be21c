// The set and row elements and the control-character escape of their fields.
#include "formatting/FormattingXml.h"
#include "shared/forCodePoint.h"

namespace Formatting {
namespace {

const QString kMarker = QStringLiteral("<#\u2613");

bool escaped(char16_t c) {
    return (c <= 0x1F && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F) || c == 0x2028 ||
           c == 0x2029 || c == 0xFFFE || c == 0xFFFF;
}

bool upperHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// When `out` ends with a whole marker: the marker replaced by its character. Returns whether
// it did, so the caller tests again (a decoded ">" can close an earlier marker).
bool decodeMarkerAtEnd(QString& out) {
    if (!out.endsWith(QLatin1Char('>'))) return false;
    qsizetype start = out.size() - 1;
    while (start > 0 && upperHexDigit(out[start - 1]))
        --start;
    const qsizetype digits = out.size() - 1 - start;
    if (digits == 0 || start < kMarker.size() ||
        QStringView(out).sliced(start - kMarker.size(), kMarker.size()) != kMarker)
        return false;
    // More than five digits and surrogate values give the empty text.
    const QString character = forCodePoint::CodepointToCharacter(out.sliced(start, digits));
    out.truncate(start - kMarker.size());
    out += character;
    return true;
}

void add(XmlElement& element, const char* name, const QString& value) {
    element.appendAttribute(QString::fromLatin1(name), XmlDocument::holdableText(value));
}

} // namespace

QString ControlCharEncode(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (escaped(c.unicode()))
            out += kMarker + QStringLiteral("%1>").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

// Replacing the leftmost marker everywhere and searching again from the start until no marker is
// left ends where one left-to-right pass ends when every decoded ">" is tested against what comes
// before it: markers never overlap, so the order of their replacing does not change the outcome.
QString ControlCharDecode(const QString& text) {
    if (!text.contains(kMarker)) return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        out += c;
        while (decodeMarkerAtEnd(out)) {
        }
    }
    return out;
}

XmlElement rowToElement(const RowClass& row, const QString& elementName) {
    XmlElement element{elementName, {}, false, {}, {}};
    add(element, "kind", row.kind);
    add(element, "name", ControlCharEncode(row.name));
    add(element, "find", ControlCharEncode(row.find));
    add(element, "replace", ControlCharEncode(row.replace));
    add(element, "caseless", row.caseless);
    add(element, "note", ControlCharEncode(row.note));
    add(element, "use", row.use);
    return element;
}

RowClass rowFromElement(const XmlElement& element) {
    RowClass row;
    row.kind = element.attribute(QStringLiteral("kind"));
    row.name = ControlCharDecode(element.attribute(QStringLiteral("name")));
    row.find = ControlCharDecode(element.attribute(QStringLiteral("find")));
    row.replace = ControlCharDecode(element.attribute(QStringLiteral("replace")));
    row.caseless = element.attribute(QStringLiteral("caseless"));
    row.note = ControlCharDecode(element.attribute(QStringLiteral("note")));
    row.use = element.attribute(QStringLiteral("use"));
    return row;
}

XmlElement setToElement(const SetClass& set) {
    XmlElement element{QStringLiteral("Set"), {}, false, {}, {}};
    add(element, "name", set.setname);
    add(element, "id", set.id);
    for (const RowClass& row : set.arrRow)
        element.children.append(rowToElement(row));
    return element;
}

SetPtr setFromElement(const XmlElement& element) {
    auto set = std::make_shared<SetClass>();
    set->setname = element.attribute(QStringLiteral("name"));
    set->id = element.attribute(QStringLiteral("id"));
    for (const XmlElement& child : element.children)
        set->arrRow.append(rowFromElement(child));
    return set;
}

} // namespace Formatting
