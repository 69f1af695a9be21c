// What a drop on a list of rows does: end a reordering within the list, add a row, or nothing.
#pragma once

#include <QStringList>

#include <optional>

class RowDropState {
public:
    // True from a reordering drag within the list until the next drop on it.
    bool dragRowInMyself() const { return dragRowInMyself_; }

    // The list reported a reordering of its own rows by drag.
    void reorderReported() { dragRowInMyself_ = true; }

    // A drop of the dragged text: after a reordering it adds nothing; otherwise the cells of the
    // row to append when the text is an accepted row. Clears the reordering flag in every case.
    std::optional<QStringList> drop(const QString& text);

private:
    bool dragRowInMyself_ = false;
};
