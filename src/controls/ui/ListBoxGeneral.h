// A list with check-box cells in column 0, striped rows and Shift-click range checking.
#pragma once

#include "controls/ListCheckState.h"
#include "controls/RowStripes.h"

#include <QPainter>
#include <QTreeView>

class ListRows;
class CheckListDelegate;

// The rows live in rows(); the holder sets the column count, widths, selection mode and whether
// column 0 shows its boxes (rows()->setShowsCheckBoxes). Signals named after the list's events
// are emitted after the control's own work for them.
class ListBoxGeneral : public QTreeView {
    Q_OBJECT
public:
    explicit ListBoxGeneral(QWidget* parent = nullptr);

    ListRows* rows() const { return rows_; }

    // True from the control's focus-in to its focus-out.
    bool HasFocus() const { return hasFocus_; }

    // The anchor row of Shift-click ranges; -1 when there is none.
    int recentCheckRow() const { return checkState_.recentCheckRow(); }
    // Sets the anchor to row when some row has its box checked, else to -1.
    void setRecentCheckRow(int row);

    // The first selected row, or -1; selecting a row clears any other selection.
    int selectedRow() const;
    void setSelectedRow(int row);

    // Every row's height in points (drawn as that many pixels); 0, the start, leaves the height
    // to the font and the style.
    int rowHeight() const { return rowHeight_; }
    void setRowHeight(double points);

    // Which rows the stripes grey (the odd ones unless the holder says otherwise).
    RowStripes::GreyRows greyRows() const { return greyRows_; }
    void setGreyRows(RowStripes::GreyRows grey);

    // How an unselected cell's text is drawn. An invalid colour keeps the list's text colour; the
    // strike line is drawn in the text's colour.
    struct CellText {
        QColor colour;
        bool strikeLine = false;
    };

Q_SIGNALS:
    void GotFocus();
    void LostFocus();
    // A check box was clicked (or toggled by the keyboard), after the range and anchor work.
    void CellAction(int row, int column);
    // An unselected cell's stripe has been painted; g is translated to the cell's top-left
    // corner and clipped to size. Set *answer to true when the holder painted it itself.
    void CellBackgroundPaint(QPainter* g, QSize size, int row, int column, bool* answer);
    // An unselected cell's text is about to be drawn: the holder may set its colour and ask for a
    // strike line, one device pixel thick, 9 points below the cell's top from its left edge to 5
    // points short of its right edge. The selected row keeps the list's selection colours.
    void CellTextPaint(int row, int column, ListBoxGeneral::CellText* text);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    // Whether Shift is held at this moment, read from the keyboard and not from an event.
    virtual bool isShiftHeld() const;
    // Whether a click also writes the box's state into the row's use column.
    virtual bool mirrorsUseColumn() const { return false; }

private:
    friend class CheckListDelegate;
    void checkBoxToggled(int row, int column);
    void paintCellBackground(QPainter* painter, const QRect& rect, int row, int column, bool selected,
                             bool dark);

    ListRows* rows_;
    ListCheckState checkState_;
    bool hasFocus_ = false;
    RowStripes::GreyRows greyRows_ = RowStripes::GreyRows::Odd;
    int rowHeight_ = 0;
};
