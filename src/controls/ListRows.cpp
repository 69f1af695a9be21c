// The row model behind the check-box lists.
#include "controls/ListRows.h"

#include "controls/RowDragText.h"

#include <algorithm>

ListRows::ListRows(QObject* parent) : QAbstractTableModel(parent) {}

QString ListRows::cell(int row, int column) const {
    // Both a row out of range and a column past the row's stored cells give an empty text, because
    // QStringList::value returns a default string for any index it does not hold.
    return valid(row) ? rows_.at(row).cells.value(column) : QString();
}

void ListRows::setCell(int row, int column, const QString& text) {
    // A negative column is refused, but a column past the row's cells is allowed and is filled
    // first with empty cells.
    if (!valid(row) || column < 0) return;
    QStringList& cells = rows_[row].cells;
    while (cells.size() <= column)
        cells << QString();
    // Writing the same text again sends no change signal.
    if (cells.at(column) == text) return;
    cells[column] = text;
    // Cells past the model's visible column count, such as the use column in a one-column list,
    // are stored without any signal, since no view shows them.
    if (column < columns_) Q_EMIT dataChanged(index(row, column), index(row, column));
}

QStringList ListRows::cells(int row) const {
    return valid(row) ? rows_.at(row).cells : QStringList();
}

void ListRows::addRow(const QStringList& cells, bool checked) {
    insertRow(count(), cells, checked);
}

void ListRows::insertRow(int row, const QStringList& cells, bool checked) {
    // An out-of-range position is clamped rather than refused: a negative row inserts at the top,
    // and anything past count() appends.
    row = std::clamp(row, 0, count());
    beginInsertRows({}, row, row);
    rows_.insert(row, Row{cells, checked});
    endInsertRows();
}

void ListRows::removeRow(int row) {
    if (!valid(row)) return;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    endRemoveRows();
}

void ListRows::clear() {
    // An empty list returns early so that views get no needless reset.
    if (rows_.isEmpty()) return;
    beginResetModel();
    rows_.clear();
    endResetModel();
}

bool ListRows::checkBox(int row) const {
    return valid(row) && rows_.at(row).checked;
}

void ListRows::setCheckBox(int row, bool checked) {
    // Only a real change is stored and signalled, and the signal names CheckStateRole alone, so
    // views redraw just the box.
    if (!valid(row) || rows_.at(row).checked == checked) return;
    rows_[row].checked = checked;
    Q_EMIT dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
}

int ListRows::firstCheckedRow() const {
    for (int i = 0; i < count(); ++i)
        if (rows_.at(i).checked) return i;
    return -1;
}

int ListRows::moveRowsTo(QList<int> rows, int target) {
    // Sorting, dropping duplicates and dropping invalid rows make the moved rows unique and
    // ascending, so they keep their list order rather than the caller's order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int r) { return !valid(r); }), rows.end());
    if (rows.isEmpty()) return -1;
    target = std::clamp(target, 0, count());
    // Each moved row above target vanishes before the insertion, pulling target up by one. For
    // example, with 5 rows, rows {1, 3} and target 2: newPosition is 2 - 1 = 1, order becomes [0,
    // 1, 3, 2, 4], and the method returns 1.
    const int newPosition =
        target - int(std::count_if(rows.begin(), rows.end(), [&](int r) { return r < target; }));

    // order[i] is the old row that ends at position i.
    QList<int> order;
    for (int i = 0; i < count(); ++i)
        if (!std::binary_search(rows.begin(), rows.end(), i)) order << i;
    for (int i = 0; i < rows.size(); ++i)
        order.insert(newPosition + i, rows.at(i));
    // newRowOf inverts order: it maps each old row to its new position, which the persistent
    // indexes need.
    QList<int> newRowOf(count());
    for (int i = 0; i < order.size(); ++i)
        newRowOf[order.at(i)] = i;

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<Row> moved;
    moved.reserve(count());
    for (int old : order)
        moved << rows_.at(old);
    rows_ = std::move(moved);
    // The persistent indexes still carry old row numbers at this point, so they are remapped
    // through newRowOf between the two layout signals.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before)
        after << index(newRowOf.at(i.row()), i.column());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return newPosition;
}

void ListRows::setShowsCheckBoxes(bool shows) {
    if (showsCheckBoxes_ == shows) return;
    showsCheckBoxes_ = shows;
    // Showing or hiding the boxes changes what data() gives for CheckStateRole on every row, so
    // all of column 0 is announced.
    if (!rows_.isEmpty()) Q_EMIT dataChanged(index(0, 0), index(count() - 1, 0), {Qt::CheckStateRole});
}

void ListRows::setColumnCount(int columns) {
    // A list never has fewer than one column. Growing from 1 to 3 inserts columns 1 to 2;
    // shrinking only lowers columns_, and the rows keep their stored cells.
    columns = std::max(columns, 1);
    if (columns == columns_) return;
    if (columns > columns_) {
        beginInsertColumns({}, columns_, columns - 1);
        columns_ = columns;
        endInsertColumns();
    } else {
        beginRemoveColumns({}, columns, columns_ - 1);
        columns_ = columns;
        endRemoveColumns();
    }
}

int ListRows::rowCount(const QModelIndex& parent) const {
    // The model is flat: no valid index has child rows or columns.
    return parent.isValid() ? 0 : count();
}

int ListRows::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant ListRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !valid(index.row())) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return cell(index.row(), index.column());
    // Without the box shown, no check state is returned, so views draw no box, although the row
    // still keeps its state.
    if (role == Qt::CheckStateRole && index.column() == 0 && showsCheckBoxes_)
        return rows_.at(index.row()).checked ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool ListRows::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !valid(index.row())) return false;
    if (role == Qt::CheckStateRole && index.column() == 0) {
        // Only Qt::Checked counts as checked, so a partial state is stored as unchecked. The
        // method returns true even when nothing changed.
        setCheckBox(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    if (role == Qt::EditRole) {
        // An edit past the row's cells widens the row through setCell.
        setCell(index.row(), index.column(), value.toString());
        return true;
    }
    return false;
}

Qt::ItemFlags ListRows::flags(const QModelIndex& index) const {
    // Rows take no drop on themselves: a drop goes between rows or to the end.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // Rows become user-checkable only in column 0 and only while the boxes are shown, matching
    // data().
    if (index.column() == 0 && showsCheckBoxes_) f |= Qt::ItemIsUserCheckable;
    return f;
}

QStringList ListRows::mimeTypes() const {
    // Dropped text, and a list's own rows moved within it (a drag that may carry no text).
    return {QStringLiteral("text/plain"), RowDragText::listMarkFormat()};
}

QMimeData* ListRows::mimeData(const QModelIndexList& indexes) const {
    Q_UNUSED(indexes);
    return nullptr;
}

bool ListRows::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                            const QModelIndex& parent) {
    Q_UNUSED(data);
    Q_UNUSED(action);
    Q_UNUSED(row);
    Q_UNUSED(column);
    Q_UNUSED(parent);
    return false;
}

Qt::DropActions ListRows::supportedDropActions() const {
    return Qt::CopyAction | Qt::MoveAction;
}
