/*
 * Sets the sheets' list up as a single-selection list of 21-point rows with grey even rows, no
 * horizontal scroll bar and rows moved by dragging. Each drag stage (enter, move, drop) refuses
 * any drag whose source is another widget, so rows only move within this list.
 */
#include "controls/ui/SheetListBox.h"

#include <QDragEnterEvent>
#include <QMimeData>

SheetListBox::SheetListBox(QWidget* parent) : ListBoxQB(parent) {
    setRowsReorderable(true);
    setDragEnabled(true);
    setSelectionMode(SingleSelection);
    setGreyRows(RowStripes::GreyRows::Even);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setRowHeight(21);
    // The drag carries only the list's own mark, so no other list or text takes a row.
    connect(this, &ListBoxQB::DragRow, this,
            [](QMimeData* dragItem, int, bool*) { dragItem->removeFormat(QStringLiteral("text/plain")); });
}

void SheetListBox::dragEnterEvent(QDragEnterEvent* event) {
    // A drag from elsewhere is refused at entry; move and drop check the source again before the
    // list's own handling.
    if (event->source() != this) return event->ignore();
    ListBoxQB::dragEnterEvent(event);
}

void SheetListBox::dragMoveEvent(QDragMoveEvent* event) {
    if (event->source() != this) return event->ignore();
    ListBoxQB::dragMoveEvent(event);
}

void SheetListBox::dropEvent(QDropEvent* event) {
    if (event->source() != this) return event->ignore();
    ListBoxQB::dropEvent(event);
}
