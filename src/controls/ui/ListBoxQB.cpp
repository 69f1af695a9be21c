// The list of formatting rows with its row drag text, reordering and drops.
#include "controls/ui/ListBoxQB.h"

#include "clipboard/ui/XSelectionOwner.h"
#include "controls/ListRows.h"
#include "controls/RowDragText.h"
#include "controls/RowListColumns.h"
#include "text/NSFont.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QUuid>

#include <algorithm>

// Each list gets its own random id, which marks its drags so that only they count as reorderings
// here.
ListBoxQB::ListBoxQB(QWidget* parent)
    : ListBoxGeneral(parent), sourceId_(QUuid::createUuid().toByteArray(QUuid::WithoutBraces)) {
    rows()->setColumnCount(RowListColumns::Count);
    // Columns 1 and up hold data but are hidden; only column 0 with its box shows.
    for (int column = 1; column < RowListColumns::Count; ++column)
        setColumnHidden(column, true);
    // Registered for dropped text; whether rows can be dragged is the holder's choice.
    setAcceptDrops(true);
    // Drag events arrive at the viewport, so it must accept drops too.
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    myFont_ = NSFont::getSystemFontDefault();
}

void ListBoxQB::setCellCheck(bool check, int row) {
    ListCheckState::setCellCheck(*rows(), check, row);
}

void ListBoxQB::setRowsReorderable(bool reorderable) {
    reorderable_ = reorderable;
}

// The drag text and this list's mark are set before the holder is asked, so the holder sees a
// filled item; with no handler the answer stays false.
bool ListBoxQB::dragRow(QMimeData* dragItem, int row) {
    dragItem->setText(RowDragText::join(rows()->cells(row)));
    dragItem->setData(RowDragText::listMarkFormat(), sourceId_);
    bool answer = false;
    Q_EMIT DragRow(dragItem, row, &answer);
    return answer;
}

void ListBoxQB::startDrag(Qt::DropActions supportedActions) {
    Q_UNUSED(supportedActions);
    const int row = currentIndex().row();
    // With no current row there is nothing to drag.
    if (row < 0) return;
    auto* dragItem = new QMimeData;
    if (dragRow(dragItem, row)) {
        // When the holder takes the drag, no QDrag owns the data, so it is deleted here.
        delete dragItem;
        return;
    }
    // The dragged row stays where it is: another list gets a copy, and a reordering is done by
    // the drop on this list.
    auto* drag = new QDrag(this);
    drag->setMimeData(dragItem);
    XSelectionOwner::offerDrag(dragItem);
    // Copy is the default; QDrag owns the data from here.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

bool ListBoxQB::isFromMyself(const QMimeData* dragItem) const {
    // Another list's drag carries the same format but a different id, so it is not a reordering
    // here.
    return dragItem->hasFormat(RowDragText::listMarkFormat()) &&
           dragItem->data(RowDragText::listMarkFormat()) == sourceId_;
}

// Below the last row the target is the end; otherwise it is before or after the row under the
// point, depending on which half of it is hit. A drop in the lower half of row 2 gives 3.
int ListBoxQB::dropTarget(const QPoint& position) const {
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) return rows()->count();
    return position.y() < visualRect(index).center().y() ? index.row() : index.row() + 1;
}

void ListBoxQB::reorderRows(int target) {
    QList<int> dragged;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        dragged << index.row();
    if (dragged.isEmpty() && currentIndex().isValid()) dragged << currentIndex().row();
    // Dragged rows above the target shift it up: moving rows 1 and 2 to target 5 gives a new
    // position of 3.
    const int newPosition =
        target - int(std::count_if(dragged.begin(), dragged.end(), [&](int r) { return r < target; }));

    drop_.reorderReported();
    bool answer = false;
    Q_EMIT DragRecorderRows(newPosition, -1, &answer);
    // The rows move only when no handler set the answer.
    if (!answer) rows()->moveRowsTo(dragged, target);
}

void ListBoxQB::dropEvent(QDropEvent* event) {
    const QMimeData* dragItem = event->mimeData();
    // The proposed action is kept before it is overwritten below, and DropObject reports it.
    const int action = int(event->dropAction());
    const bool reorder = reorderable_ && isFromMyself(dragItem);
    if (reorder) reorderRows(dropTarget(event->position().toPoint()));
    event->setDropAction(reorder ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
    // QTreeView's dropEvent is not called, so auto-scrolling and the drag state are ended here.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    // Every drop, reorderings included, goes on to the text check.
    dropObject(dragItem, action);
}

void ListBoxQB::dropObject(const QMimeData* dragItem, int action) {
    if (const std::optional<QStringList> cells = drop_.drop(dragItem->text())) {
        // Appended at the end wherever it was dropped; its box follows its use cell.
        rows()->addRow(*cells, RowListColumns::isUsed(cells->at(RowListColumns::Use)));
        setSelectedRow(rows()->count() - 1);
        setFocus(Qt::OtherFocusReason);
    }
    // Emitted whether or not the text was accepted.
    Q_EMIT DropObject(dragItem, action);
}
