// Conversion of the values read back from the preferences file to the kinds of the preference globals.
#pragma once

#include "text/forNSColor.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <optional>

// The INI file gives every value back as text (a list of texts for comma-separated values), while
// within one process QSettings hands back the typed values it wrote: each conversion takes both.
// Nothing comes back when the value is of another kind or does not convert.
namespace PrefsValues {

// Whole decimal numbers only, in the C locale, optional sign, blanks around them allowed.
std::optional<qint64> toInteger(const QVariant& v);
// C-locale number text; not-a-number and infinities do not convert.
std::optional<double> toReal(const QVariant& v);
// "true" or "false", exactly as written.
std::optional<bool> toBoolean(const QVariant& v);
std::optional<QString> toText(const QVariant& v);
// The colour text form ("&h00RRGGBB").
std::optional<Color> toColour(const QVariant& v);
// The elements of a list: none for an empty or missing value, one for a single text.
std::optional<QVariantList> toList(const QVariant& v);
// Exactly four integers.
std::optional<std::array<qint64, 4>> toFrame(const QVariant& v);
// Standard Base64 text on one line.
std::optional<QByteArray> fromBase64(const QVariant& v);

} // namespace PrefsValues
