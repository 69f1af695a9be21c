// Colours as the system stores them (24-bit RGB) and their text form in preferences and theme files.
#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>

// A 24-bit RGB colour value, written &hRRGGBB: red in bits 16-23, green 8-15, blue 0-7.
struct Color {
    quint32 value = 0;

    constexpr Color() = default;
    constexpr explicit Color(quint32 rgb) : value(rgb & 0xFFFFFFu) {}
    static constexpr Color fromRgb(int r, int g, int b) {
        return Color((quint32(r & 255) << 16) | (quint32(g & 255) << 8) | quint32(b & 255));
    }
    constexpr int red() const { return int((value >> 16) & 255); }
    constexpr int green() const { return int((value >> 8) & 255); }
    constexpr int blue() const { return int(value & 255); }
    constexpr bool operator==(const Color&) const = default;
};

namespace forNSColor {

// "&h00RRGGBB" (uppercase hex digits).
QString ColorToString(Color c);

// Reads "&h00RRGGBB", "&hRRGGBB" and "#RRGGBB" (hex digits in either case, surrounding blanks
// ignored). Any other text gives black and sets *ok to false, so a caller can keep its old value.
Color StringToColor(const QString& text, bool* ok = nullptr);

// An opaque RGB colour with each component the 8-bit value divided by 255.
QColor ColorToNSColor(Color c);

// Any colour (named, palette, HSV, CMYK, extended range) converted to RGB, each component rounded
// to 0-255; alpha is dropped. An invalid colour gives black.
Color NSColorToColor(const QColor& color);

// The colour with each component c replaced by (min + max - c): the hue turned by 180 degrees,
// lightness and saturation kept; greys map to themselves and applying it twice gives the colour back.
Color ColorToComplementary(Color c);

} // namespace forNSColor
