// Stripe colours of the check-box lists.
#include "controls/RowStripes.h"

namespace RowStripes {

std::optional<QColor> background(int row, bool selected, bool dark, GreyRows grey) {
    if (selected) return std::nullopt;
    const bool odd = row % 2 != 0;
    if (odd == (grey == GreyRows::Odd)) return dark ? QColor(0x16, 0x16, 0x16) : QColor(0xF1, 0xF2, 0xF2);
    return QColor(0xFF, 0xFF, 0xFF, 255 - 243);
}

} // namespace RowStripes
