// The window-group sheet: the saved groups listed on a document window, captured from the present
// layout, renamed, reordered, updated, removed and applied; Close saves them all, Cancel none.
#pragma once

#include "controls/ui/ListBoxGeneral.h"
#include "shared/ui/SheetWindow.h"
#include "windowgroups/RegisterFrame.h"
#include "windowgroups/ui/WindowGroups.h"

#include <QByteArray>
#include <QHash>
#include <QPointer>

class AddRemoveButtons;
class QLineEdit;
class QMimeData;
class QPushButton;
class ThemeServices;
class Window1;

// The sheet's list: one visible column of names and a hidden one that keys each row's group, so a
// group moves with its row. Rows are reordered by dragging them within the list, and a press below
// the last row leaves no row selected.
class RegisterFrameList : public ListBoxGeneral {
    Q_OBJECT
public:
    explicit RegisterFrameList(QWidget* parent = nullptr);

    // What a drag of `row` carries; a drop of it on this list moves that row.
    QMimeData* rowDragData(int row) const;
    // The row a drop at `position` (in the viewport) puts the dragged row before; count() for the end.
    int dropTarget(const QPoint& position) const;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool isOwnRow(const QMimeData* data) const;
    QByteArray sourceId_; // marks the drags that start in this very list
};

class RegisterFrameSheet : public SheetWindow {
    Q_OBJECT
public:
    // `links` are what capturing, applying and the rebuilt submenu call upward.
    RegisterFrameSheet(Window1* window, const WindowGroups::Links& links);
    ~RegisterFrameSheet() override;

    // Window > Window Group > Register... on `window`: the sheet with the saved groups, the name
    // field "Untitled" and no row selected. While the sheet is open (on this window or another) it
    // is brought to the front instead, so that its unsaved edits are never lost to a second opening.
    static RegisterFrameSheet* ShowRegisterFrameSheet(Window1* window, const WindowGroups::Links& links);
    // The sheet while it is open, else null.
    static RegisterFrameSheet* current();

    // The document window the sheet is on: its frame is captured and it is brought to the front
    // when a group is applied.
    QPointer<Window1> win;

    AddRemoveButtons* CanvasListAddRemove = nullptr;
    QLineEdit* TextField1 = nullptr;
    QPushButton* UpdateButton = nullptr;
    RegisterFrameList* ListBox1 = nullptr;
    QPushButton* PushButton2 = nullptr; // Cancel
    QPushButton* PushButton1 = nullptr; // Close

    // Empties the list and fills it from RegisterFrame.xml, selecting nothing.
    void SetList();
    // Writes the groups of the rows, in row order (no rows remove the file).
    void SaveFile();
    // The group behind a row; null outside the rows.
    RegisterFrame::WindowGroupPtr groupOfRow(int row) const;

    // The handlers, public so that the program's wiring and the tests reach the same code.
    void ListBox1_Change();
    void ListBox1_DoubleClick();
    void CanvasListAddRemove_Add();
    void CanvasListAddRemove_Remove();
    void TextField1_TextChange();
    void UpdateButton_Action();
    void PushButton1_Action();
    void PushButton2_Action();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The present layout under the name field's name: a new last row, selected (add), or in place
    // of the selected row's group (update).
    void SetGroup(bool add);
    void addRow(const RegisterFrame::WindowGroupPtr& group);
    void emptyList();
    void placeControls();

    const WindowGroups::Links links_;
    // Groups by the key in a row's hidden cell.
    QHash<QString, RegisterFrame::WindowGroupPtr> groups_;
    int nextKey_ = 0;
};
