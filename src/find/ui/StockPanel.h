// The stock window: the stock items in a list, where the user adds, removes, duplicates and
// reorders them, takes in rows dragged from another row list, and opens one in the row editor.
// One window, made on first use; its close box hides it, or asks first when the list differs
// from the stock.
#pragma once

#include "controls/ui/ListBoxGeneral.h"
#include "shared/ui/ToolPanel.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QStringList>

class AddRemoveButtons;
class FindServices;
class ListBoxQB;
class QKeyEvent;

class StockPanel : public ToolPanel {
    Q_OBJECT
public:
    // Makes and opens the window (hidden): it registers itself, takes its stored frame and fills
    // its list from the stock. `services` answers its calls upward.
    explicit StockPanel(FindServices& services);
    ~StockPanel() override;

    // The window while it exists, else null.
    static StockPanel* current();
    // The window, made with `services` when there is none, shown and brought to the front.
    static StockPanel* showPanel(FindServices& services);

    ListBoxQB* Listbox1 = nullptr;
    AddRemoveButtons* CanvasListAddRemove = nullptr;
    // The row editor most recently opened from this window.
    QPointer<QWidget> CFS;

    // Every row's cells, top to bottom.
    QList<QStringList> listRows() const;

    // Refills the list from the stock: one row per item, captioned with its name; none selected.
    void SetList();
    // The question whether to save the list: 0 Save, 1 Cancel, 2 Discard Changes.
    int ShowAlertWillChange();
    // Rebuilds the stock from the list and stores it (Stock.xml, or none for an empty stock).
    virtual void SaveStock();

    // The text colour of an unselected row of that kind (kinds compared ignoring letter case).
    static QColor kindColour(const QString& kind, bool dark);

protected:
    void Listbox1_Change();
    void Listbox1_CellTextPaint(int row, int column, ListBoxGeneral::CellText* text);
    void Listbox1_DoubleClick();
    void Listbox1_KeyDown(QKeyEvent* event);
    void Listbox1_DropObject();
    void CanvasListAddRemove_Add();
    void CanvasListAddRemove_Remove();

    bool Event_CancelClose(bool quitting) override;
    void Event_Close() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FindServices& services_;
};
