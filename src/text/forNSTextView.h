// Text-view helpers: the length of a text in the UTF-16 units every text range counts.
#pragma once

#include <QString>

namespace forNSTextView {

// The number of UTF-16 code units: 1 per character of the Basic Multilingual Plane, 2 per
// character above U+FFFF; CR LF counts 2.
qint64 LenUTF16(const QString& text);

} // namespace forNSTextView
