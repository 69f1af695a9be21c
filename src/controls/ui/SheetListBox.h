// The list of the managing sheets (saved themes, formatting sets): one name per row, even rows
// grey, rows reordered by dragging within the list; nothing is dragged out of it or dropped on it
// from elsewhere.
#pragma once

#include "controls/ui/ListBoxQB.h"

class SheetListBox : public ListBoxQB {
    Q_OBJECT
public:
    explicit SheetListBox(QWidget* parent = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
