// The background of an unselected row in the check-box lists: stripes in either appearance.
#pragma once

#include <QColor>

#include <optional>

namespace RowStripes {

// Nothing for a selected row (the selection is drawn instead). Odd rows: #161616 in the dark
// appearance, #F1F2F2 in the light one; even rows: white at 243/255 transparency in both.
std::optional<QColor> background(int row, bool selected, bool dark);

} // namespace RowStripes
