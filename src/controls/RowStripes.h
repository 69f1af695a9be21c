// The background of an unselected row in the check-box lists: stripes in either appearance.
#pragma once

#include <QColor>

#include <optional>

namespace RowStripes {

// Which rows take the grey: most lists grey the odd rows, some the even ones.
enum class GreyRows { Odd, Even };

// Nothing for a selected row (the selection is drawn instead). Grey rows: #161616 in the dark
// appearance, #F1F2F2 in the light one; the other rows: white at 243/255 transparency in both.
std::optional<QColor> background(int row, bool selected, bool dark, GreyRows grey = GreyRows::Odd);

} // namespace RowStripes
