// The rows of a check-box list: text cells per row and the check box of column 0.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// Every row keeps the state of its column-0 check box, also in a list that shows no boxes (a
// drop still sets it); the box is shown and clickable only while showsCheckBoxes() is true.
class ListRows : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListRows(QObject* parent = nullptr);

    // Rows and cells. Reading past a row's cells gives an empty text; writing past them widens
    // the row. Out-of-range rows are ignored.
    int count() const { return int(rows_.size()); }
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    QStringList cells(int row) const;
    void addRow(const QStringList& cells, bool checked = false);
    void insertRow(int row, const QStringList& cells, bool checked = false);
    void removeRow(int row);
    void clear();

    // The column-0 check box.
    bool checkBox(int row) const;
    void setCheckBox(int row, bool checked);
    // The first checked row from row 0 on, or -1.
    int firstCheckedRow() const;

    // Moves the given rows, in their order, to stand before the row that was at target (count()
    // for the end); returns the new position of the first of them, or -1 when nothing moved.
    // Persistent indexes (selection, current row) follow their rows.
    int moveRowsTo(QList<int> rows, int target);

    bool showsCheckBoxes() const { return showsCheckBoxes_; }
    void setShowsCheckBoxes(bool shows);
    void setColumnCount(int columns);

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The lists exchange rows as plain text and do their drops themselves; the model neither
    // encodes nor decodes item data.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;

private:
    struct Row {
        QStringList cells;
        bool checked = false;
    };
    bool valid(int row) const { return row >= 0 && row < count(); }

    QList<Row> rows_;
    int columns_ = 1;
    bool showsCheckBoxes_ = false;
};
