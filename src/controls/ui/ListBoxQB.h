// The list of formatting rows: a check-box list whose rows can be dragged to another such list
// as text, reordered by drag, and whose check boxes are mirrored into the use column.
#pragma once

#include "controls/RowDropState.h"
#include "controls/ui/ListBoxGeneral.h"

#include <QByteArray>
#include <QFont>

class QMimeData;

// Rows follow RowListColumns: eight columns, of which only column 0 is shown by default.
// Dropped plain text is accepted as a new last row when it is the drag text of a find/replace row
// dragged within the program (another program's drag never reaches the list: the application's
// drop guard, DropGuard::install, refuses it unasked).
class ListBoxQB : public ListBoxGeneral {
    Q_OBJECT
public:
    explicit ListBoxQB(QWidget* parent = nullptr);

    // The system font at the regular system size, taken when the list was made.
    QFont myFont() const { return myFont_; }

    // True from a reordering drag within this list until the next drop on it.
    bool DragRowInMyself() const { return drop_.dragRowInMyself(); }

    // Writes "1" into the use column of row when check is true, else "0".
    void setCellCheck(bool check, int row);

    // Whether a row dragged within the list moves it (off by default). Dragging rows out at all
    // follows QAbstractItemView::setDragEnabled.
    bool rowsReorderable() const { return reorderable_; }
    void setRowsReorderable(bool reorderable);

Q_SIGNALS:
    // Rows of this list were dropped on it: newPosition is where the first dragged row will
    // stand, parentRow is -1. Emitted before the rows move; set *answer to true to keep them
    // where they are. DropObject follows for the same drop.
    void DragRecorderRows(int newPosition, int parentRow, bool* answer);
    // A drag of row starts; dragItem already carries the row's drag text. Set *answer to true
    // when the holder takes care of the drag itself: the list then starts none.
    void DragRow(QMimeData* dragItem, int row, bool* answer);
    // Every drop on the list, after the list's own work: the end of a reordering, an accepted
    // row (already appended and selected) or a refused text (nothing added).
    void DropObject(const QMimeData* dragItem, int action);

protected:
    bool mirrorsUseColumn() const override { return true; }
    void startDrag(Qt::DropActions supportedActions) override;
    void dropEvent(QDropEvent* event) override;

    // The list's own part of starting a drag: fills dragItem and asks the holder. True when the
    // holder answered that it handles the drag.
    bool dragRow(QMimeData* dragItem, int row);

private:
    bool isFromMyself(const QMimeData* dragItem) const;
    int dropTarget(const QPoint& position) const;
    void reorderRows(int target);
    void dropObject(const QMimeData* dragItem, int action);

    QFont myFont_;
    RowDropState drop_;
    bool reorderable_ = false;
    QByteArray sourceId_; // marks the drags that start in this very list
};
