// The text form of a dragged row and the acceptance of a dropped one.
#include "controls/RowDragText.h"

#include "controls/RowListColumns.h"

#include <QByteArray>

namespace RowDragText {

QString listMarkFormat() {
    return QStringLiteral("application/x-tovarel-row-list");
}

QString separator() {
    return QStringLiteral("\u2D46\t\u2E2C");
}

QString join(const QStringList& cells) {
    QStringList fields;
    fields.reserve(RowListColumns::Count);
    for (int i = 0; i < RowListColumns::Count; ++i)
        fields << cells.value(i);
    return fields.join(separator());
}

QStringList split(const QString& text) {
    // Split the UTF-8 bytes, as the reader of a drop sees them; a lone surrogate cannot survive
    // that conversion, so no field ever holds one.
    const QByteArray bytes = text.toUtf8();
    const QByteArray sep = separator().toUtf8();
    QStringList fields;
    qsizetype from = 0;
    for (qsizetype at = bytes.indexOf(sep, from); at >= 0; at = bytes.indexOf(sep, from)) {
        fields << QString::fromUtf8(bytes.mid(from, at - from));
        from = at + sep.size();
    }
    fields << QString::fromUtf8(bytes.mid(from));
    return fields;
}

bool isFindReplaceKind(const QString& kind) {
    for (const char* accepted : {"non-RegEx", "RegEx: PCRE", "RegEx: Perl"})
        if (kind.compare(QLatin1String(accepted), Qt::CaseInsensitive) == 0) return true;
    return false;
}

std::optional<QStringList> acceptedRow(const QString& text) {
    const QStringList fields = split(text);
    if (fields.size() != RowListColumns::Count) return std::nullopt;
    if (!isFindReplaceKind(fields.at(RowListColumns::Kind))) return std::nullopt;
    return fields;
}

} // namespace RowDragText
