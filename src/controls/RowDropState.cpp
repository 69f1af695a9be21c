// The drop rule of the lists of rows.
#include "controls/RowDropState.h"

#include "controls/RowDragText.h"

std::optional<QStringList> RowDropState::drop(const QString& text) {
    std::optional<QStringList> row;
    if (!dragRowInMyself_) row = RowDragText::acceptedRow(text);
    dragRowInMyself_ = false;
    return row;
}
