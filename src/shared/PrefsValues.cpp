// Conversion of the values read back from the preferences file to the kinds of the preference globals.
#include "shared/PrefsValues.h"

#include <QStringList>

#include <cmath>

namespace PrefsValues {

namespace {

bool isIntegral(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<qint64> toInteger(const QVariant& v) {
    if (isIntegral(v)) {
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = v.toString();
    // The parser stops at a NUL and would read "2\0x" as 2.
    if (text.contains(QChar(0))) return std::nullopt;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Not-a-number and infinities are no usable size or spacing.
std::optional<double> toReal(const QVariant& v) {
    double d = 0.0;
    bool ok = false;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float || isIntegral(v))
        d = v.toDouble(&ok);
    else if (v.typeId() == QMetaType::QString)
        d = v.toString().toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<bool> toBoolean(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = v.toString();
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    return std::nullopt;
}

std::optional<QString> toText(const QVariant& v) {
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

std::optional<Color> toColour(const QVariant& v) {
    const std::optional<QString> text = toText(v);
    if (!text) return std::nullopt;
    bool ok = false;
    const Color c = forNSColor::StringToColor(*text, &ok);
    return ok ? std::optional<Color>(c) : std::nullopt;
}

// QSettings writes a list of two or more elements as comma-separated texts, a single element as
// plain text and an empty list as an invalid value.
std::optional<QVariantList> toList(const QVariant& v) {
    if (!v.isValid()) return QVariantList();
    if (v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantList) return v.toList();
    if (v.typeId() == QMetaType::QString) return v.toString().isEmpty() ? QVariantList() : QVariantList{v};
    return std::nullopt;
}

std::optional<std::array<qint64, 4>> toFrame(const QVariant& v) {
    const std::optional<QVariantList> list = toList(v);
    if (!list || list->size() != 4) return std::nullopt;
    std::array<qint64, 4> f{};
    for (int i = 0; i < 4; ++i) {
        const std::optional<qint64> n = toInteger(list->at(i));
        if (!n) return std::nullopt;
        f[i] = *n;
    }
    return f;
}

std::optional<QByteArray> fromBase64(const QVariant& v) {
    const std::optional<QString> text = toText(v);
    if (!text) return std::nullopt;
    // A character outside Latin-1 becomes '?', which is no Base64 character either.
    QByteArray::FromBase64Result r = QByteArray::fromBase64Encoding(
        text->toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!r) return std::nullopt;
    return std::move(r.decoded);
}

} // namespace PrefsValues
