// The lower pane of the checkup panel: the hits of one item in a table that sorts by offset, code
// point or item, the code points of the examined document's selection, and the button that deletes
// the hit's text from that selection.
#pragma once

#include "checkup/CheckupRun.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTableView;

namespace Checkup {

class CheckupPanel;

// The rows of the results table over one item's hit list, without an object per hit: a row is a
// place in an order of hit numbers, and the cells are made when they are drawn. Sorting reorders
// the numbers only, so a million hits list and sort at once.
class CheckupHitsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Shows the hits in their own order; null or an empty list shows none.
    void setHits(std::shared_ptr<const HitList> hits);
    void clear() { setHits(nullptr); }

    // The hit of a row; the row must exist.
    MatchClass hitAt(int row) const;
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Column 0 by offset as a number, column 1 by code point as a number, column 2 by the item's
    // text in Finder order; equal rows keep their order. Descending is the reverse comparison.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QString itemText(qint32 hit) const { return hasVS_[size_t(hit)] ? nameVS_ : name_; }

    std::shared_ptr<const HitList> hits_;
    std::vector<qint32> order_; // row -> hit number
    std::vector<bool> hasVS_;   // per hit: its text holds a variation selector
    QString name_, nameVS_;     // the item's display name, and with ", VS"
};

class ContainerResult : public QWidget {
    Q_OBJECT
public:
    explicit ContainerResult(QWidget* parent = nullptr);

    CheckupPanel* w = nullptr; // the panel holding the pane

    QTableView* Listbox1 = nullptr;
    QLabel* LabelCodepoint = nullptr;
    QPushButton* DeleteButton = nullptr;
    CheckupHitsModel* hitsModel() const { return model_; }

    // Fills the table with one item's hits, sorted by offset; null empties it.
    void showHits(std::shared_ptr<const HitList> hits);
    void removeAllRows() { showHits(nullptr); }
    // Empties the table as the panel's reset does: the label and the Delete button keep their
    // state, since the reset sets them itself (the lost selection does not grey the label).
    void removeAllRowsForReset();
    // The selected row, or -1.
    int selectedRow() const;

    // The label: its first text ("Codepoints in Selection" in grey), or code-point tokens of
    // which those at `marked` are red. Its plain text and the marked tokens are kept for readers.
    void setLabelDefault();
    void setLabelTokens(const QStringList& tokens, const QList<int>& marked, bool more);
    // Only the label's text: it keeps the colour it was last given.
    void setLabelText(const QString& text);
    QString labelText() const { return labelText_; }
    QStringList markedTokens() const { return markedTokens_; }

    // Whether a hit of this item may be deleted from the pane: not one of the four kept kinds.
    static bool isDeletableItem(const QString& checkupName);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Listbox1_Change();
    void DeleteButton_Action();
    void layoutControls();
    void alignLabel();

    CheckupHitsModel* model_;
    QString labelText_;
    QString labelColour_; // the label's text colour, as "#rrggbb"
    QStringList markedTokens_;
    bool resetting_ = false; // emptying for the panel's reset: the lost selection changes nothing
};

} // namespace Checkup
