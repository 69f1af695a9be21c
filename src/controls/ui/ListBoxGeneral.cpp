// The striped check-box list and the item delegate that paints its stripes and reports clicks.
#include "controls/ui/ListBoxGeneral.h"

#include "controls/ListRows.h"
#include "shared/Appearance.h"
#include "text/NSFont.h"
#include "text/PointSize.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

// Paints each unselected cell's stripe before the cell itself, and tells the list when a click
// or key has just toggled a check box.
class CheckListDelegate : public QStyledItemDelegate {
public:
    explicit CheckListDelegate(ListBoxGeneral* list) : QStyledItemDelegate(list), list_(list) {}

    // The appearance is asked afresh at every paint; the list keeps none of its own.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool dark = Appearance::isDark();
        const bool selected = option.state & QStyle::State_Selected;
        list_->paintCellBackground(painter, option.rect, index.row(), index.column(), selected, dark);
        // Fusion draws a check box's edge a shade darker than the window colour, which vanishes
        // on dark stripes; in the dark appearance the edge is taken from the text colour instead.
        QStyleOptionViewItem cellOption = option;
        if (dark) cellOption.palette.setColor(QPalette::Window, option.palette.color(QPalette::Text));
        ListBoxGeneral::CellText text;
        if (!selected) Q_EMIT list_->CellTextPaint(index.row(), index.column(), &text);
        if (text.colour.isValid()) cellOption.palette.setColor(QPalette::Text, text.colour);
        QStyledItemDelegate::paint(painter, cellOption, index);
        if (text.strikeLine) {
            const qreal pixel = 1.0 / painter->device()->devicePixelRatioF();
            const QRect& cell = option.rect;
            painter->fillRect(QRectF(cell.left(), cell.top() + 9, cell.width() - 5, pixel),
                              cellOption.palette.color(QPalette::Text));
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (list_->rowHeight_ > 0) size.setHeight(list_->rowHeight_);
        return size;
    }

    // A cell whose text the column is too narrow for shows it whole in a tooltip; a cell that shows
    // all of its text has none.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QStyle* style = view->style();
        const QRect textBox = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, view);
        const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        if (!cell.text.isEmpty() && cell.fontMetrics.horizontalAdvance(cell.text) + margins > textBox.width()) {
            QToolTip::showText(event->globalPos(), cell.text, view->viewport(), option.rect);
        } else {
            QToolTip::hideText();
        }
        return true;
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        const QVariant before = index.data(Qt::CheckStateRole);
        const bool handled = QStyledItemDelegate::editorEvent(event, model, option, index);
        if (handled && before.isValid() && index.data(Qt::CheckStateRole) != before)
            list_->checkBoxToggled(index.row(), index.column());
        return handled;
    }

private:
    ListBoxGeneral* list_;
};

ListBoxGeneral::ListBoxGeneral(QWidget* parent) : QTreeView(parent), rows_(new ListRows(this)) {
    setModel(rows_);
    setItemDelegate(new CheckListDelegate(this));
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setEditTriggers(NoEditTriggers);
    // The list's text font becomes the system font by name; its size stays.
    QFont f = font();
    f.setFamily(NSFont::getSystemFontDefault().family());
    setFont(f);
}

void ListBoxGeneral::setRecentCheckRow(int row) {
    checkState_.setRecentCheckRow(*rows_, row);
}

int ListBoxGeneral::selectedRow() const {
    int first = -1;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        if (first < 0 || index.row() < first) first = index.row();
    return first;
}

void ListBoxGeneral::setSelectedRow(int row) {
    if (row < 0 || row >= rows_->count()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = rows_->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void ListBoxGeneral::setRowHeight(double points) {
    const int height = PointSize::pixels(points);
    if (height == rowHeight_) return;
    rowHeight_ = height;
    // The uniform height is measured again from the first row.
    scheduleDelayedItemsLayout();
}

void ListBoxGeneral::setGreyRows(RowStripes::GreyRows grey) {
    if (grey == greyRows_) return;
    greyRows_ = grey;
    viewport()->update();
}

void ListBoxGeneral::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    hasFocus_ = true;
    Q_EMIT GotFocus();
}

void ListBoxGeneral::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    hasFocus_ = false;
    Q_EMIT LostFocus();
}

bool ListBoxGeneral::isShiftHeld() const {
    return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

void ListBoxGeneral::checkBoxToggled(int row, int column) {
    checkState_.checkBoxClicked(*rows_, row, column, isShiftHeld(), mirrorsUseColumn());
    Q_EMIT CellAction(row, column);
}

void ListBoxGeneral::paintCellBackground(QPainter* painter, const QRect& rect, int row, int column,
                                         bool selected, bool dark) {
    const std::optional<QColor> colour = RowStripes::background(row, selected, dark, greyRows_);
    if (!colour) return;
    painter->save();
    painter->translate(rect.topLeft());
    const QRect cell(QPoint(0, 0), rect.size());
    painter->setClipRect(cell);
    painter->fillRect(cell, *colour);
    bool answer = false;
    Q_EMIT CellBackgroundPaint(painter, rect.size(), row, column, &answer);
    painter->restore();
}
