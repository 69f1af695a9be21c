// The fixed tables of the CJK ideograph and punctuation conversions (generated data).
#pragma once

#include <string_view>

namespace Formatting::CjkTables {

// 273 radicals and their ideographs, two equally long lists of code points, in table order.
extern const std::u32string_view radicalFrom;
extern const std::u32string_view radicalTo;
// 1,002 rows "base, selector, TAB, compatibility ideograph, LF", ordered by base and selector.
extern const std::u32string_view variationSequences;
// 146 rows "compatibility ideograph, TAB, base, Adobe-Japan1 selector, LF", in table order.
extern const std::u32string_view adobeSequences;
// 33 vertical presentation forms and their horizontal characters.
extern const std::u32string_view verticalFrom;
extern const std::u32string_view verticalTo;

} // namespace Formatting::CjkTables
