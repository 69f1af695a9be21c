// The results pane: the compact hit table, its sorting, selecting a hit in the examined document
// and deleting the hit's text from that document's selection.
#include "checkup/ui/ContainerResult.h"

#include "checkup/ui/CheckupPanel.h"
#include "controls/RowStripes.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "editor/ui/forNSTextViewOps.h"
#include "shared/Appearance.h"
#include "shared/Localized.h"
#include "shared/MemoryAlert.h"
#include "text/NSFont.h"
#include "text/PointSize.h"
#include "text/SortArray.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <numeric>

namespace Checkup {

namespace {

const QColor kGrey(0x6C, 0x6C, 0x6C);

// U+180B to U+180D, U+FE00 to U+FE0F and U+E0100 to U+E01EF.
bool hasVariationSelector(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if ((c >= 0x180B && c <= 0x180D) || (c >= 0xFE00 && c <= 0xFE0F)) return true;
        // U+E0100 to U+E01EF: high surrogate DB40, low DD00 to DDEF.
        if (c == 0xDB40 && i + 1 < text.size() && text[i + 1].unicode() >= 0xDD00 &&
            text[i + 1].unicode() <= 0xDDEF)
            return true;
    }
    return false;
}

// The stripes and column separators of the table, and its cell text at 11 points.
class ResultDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool dark = Appearance::isDark(); // asked at every paint
        const bool selected = option.state & QStyle::State_Selected;
        if (const std::optional<QColor> colour = RowStripes::background(index.row(), selected, dark)) {
            painter->fillRect(option.rect, *colour);
            // One device pixel at the cell's right edge.
            painter->save();
            const qreal s = painter->device()->devicePixelRatioF();
            painter->fillRect(
                QRectF(option.rect.right() + 1 - 1.0 / s, option.rect.top(), 1.0 / s, option.rect.height()),
                dark ? QColor(0x33, 0x33, 0x33) : QColor(0xE7, 0xE7, 0xE7));
            painter->restore();
        }
        QStyleOptionViewItem cell = option;
        PointSize::apply(cell.font, 11);
        QStyledItemDelegate::paint(painter, cell, index);
    }
};

// The hits table. Reached by Tab with no hit chosen, it leaves the first row unmarked as the
// current one (Qt would mark it, and the first Down would then choose the second hit and Down in a
// list of one hit nothing): the first arrow key chooses the first hit, as a click on it does.
class HitsTable : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void focusInEvent(QFocusEvent* event) override {
        QTableView::focusInEvent(event);
        if (!selectionModel()->hasSelection())
            selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    }
};

} // namespace

// ---- The model --------------------------------------------------------------------------------

void CheckupHitsModel::setHits(std::shared_ptr<const HitList> hits) {
    beginResetModel();
    hits_ = (hits && !hits->isEmpty()) ? std::move(hits) : nullptr;
    order_.clear();
    hasVS_.clear();
    if (hits_) {
        const qsizetype n = hits_->size();
        order_.resize(size_t(n));
        std::iota(order_.begin(), order_.end(), 0);
        hasVS_.resize(size_t(n));
        for (qsizetype i = 0; i < n; ++i)
            hasVS_[size_t(i)] = hasVariationSelector(hits_->matchText(i));
        name_ = LocalName(hits_->name());
        nameVS_ = name_ + QStringLiteral(", VS");
    }
    endResetModel();
}

MatchClass CheckupHitsModel::hitAt(int row) const {
    return hits_->at(order_[size_t(row)]);
}

QString CheckupHitsModel::cellText(int row, int column) const {
    if (!hits_ || row < 0 || row >= rowCount()) return {};
    const qint32 hit = order_[size_t(row)];
    switch (column) {
    case 0:
        return QString::number(hits_->startUTF16(hit));
    case 1:
        return hits_->codePoint(hit);
    case 2:
        return itemText(hit);
    default:
        return {};
    }
}

int CheckupHitsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(order_.size());
}

int CheckupHitsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant CheckupHitsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return cellText(index.row(), index.column());
}

QVariant CheckupHitsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case 0:
        return Localized::kOffset();
    case 1:
        return Localized::kCodePoint();
    case 2:
        return Localized::kCheckitem();
    default:
        return {};
    }
}

void CheckupHitsModel::sort(int column, Qt::SortOrder order) {
    if (!hits_ || column < 0 || column > 2) return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    std::vector<qint32> persistentHits;
    persistentHits.reserve(size_t(persistent.size()));
    for (const QModelIndex& index : persistent)
        persistentHits.push_back(order_[size_t(index.row())]);

    // Each row gets one number to compare, so a million rows sort as plain integers.
    std::vector<qint64> key(order_.size());
    if (column == 0) {
        for (size_t i = 0; i < key.size(); ++i)
            key[i] = hits_->startUTF16(qsizetype(i));
    } else if (column == 1) {
        for (size_t i = 0; i < key.size(); ++i)
            key[i] = hits_->codePointValue(qsizetype(i));
    } else {
        // One item's hits show at most two texts: its name, and its name with ", VS".
        const int rank = SortArray::FinderCompare(name_, nameVS_) > 0 ? 1 : 0;
        for (size_t i = 0; i < key.size(); ++i)
            key[i] = hasVS_[i] ? 1 - rank : rank;
    }
    if (order == Qt::AscendingOrder)
        std::stable_sort(order_.begin(), order_.end(),
                         [&](qint32 a, qint32 b) { return key[size_t(a)] < key[size_t(b)]; });
    else
        std::stable_sort(order_.begin(), order_.end(),
                         [&](qint32 a, qint32 b) { return key[size_t(a)] > key[size_t(b)]; });

    if (!persistent.isEmpty()) {
        std::vector<qint32> rowOf(order_.size());
        for (size_t row = 0; row < order_.size(); ++row)
            rowOf[size_t(order_[row])] = qint32(row);
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (qsizetype i = 0; i < persistent.size(); ++i)
            moved.append(index(rowOf[size_t(persistentHits[size_t(i)])], persistent.at(i).column()));
        changePersistentIndexList(persistent, moved);
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---- The pane ---------------------------------------------------------------------------------

ContainerResult::ContainerResult(QWidget* parent) : QWidget(parent), model_(new CheckupHitsModel(this)) {
    resize(330, 250);

    Listbox1 = new HitsTable(this);
    Listbox1->setObjectName(QStringLiteral("Listbox1"));
    Listbox1->setModel(model_);
    Listbox1->setItemDelegate(new ResultDelegate(Listbox1));
    Listbox1->setSelectionMode(QAbstractItemView::SingleSelection);
    Listbox1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Listbox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The arrows move among the hits; Tab leaves the list for the next control.
    Listbox1->setTabKeyNavigation(false);
    Listbox1->setShowGrid(false);
    Listbox1->setWordWrap(false);
    Listbox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Listbox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Listbox1->setDragEnabled(false);
    Listbox1->verticalHeader()->hide();
    // Rows of one fixed height: the view never measures a million rows.
    Listbox1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Listbox1->verticalHeader()->setMinimumSectionSize(1);
    Listbox1->verticalHeader()->setDefaultSectionSize(PointSize::pixels(20));
    QHeaderView* header = Listbox1->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(true);
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    Listbox1->setColumnWidth(0, 55);
    Listbox1->setColumnWidth(1, 86);
    // The small system font's face at the layout's 10 points (the headings); cells are drawn at 11.
    QFont listFont = NSFont::getSmallSystemFont();
    PointSize::apply(listFont, 10);
    Listbox1->setFont(listFont);
    // The headings take it too: a header takes the platform's own header font before its list's.
    header->setFont(listFont);
    Listbox1->setSortingEnabled(true);
    // A heading click still sorts; the arrow would take the room of the 55-point column's heading
    // ("オフセット" fills it).
    header->setSortIndicatorShown(false);
    Listbox1->sortByColumn(0, Qt::AscendingOrder);
    connect(Listbox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Listbox1_Change(); });

    LabelCodepoint = new QLabel(this);
    LabelCodepoint->setObjectName(QStringLiteral("LabelCodepoint"));
    LabelCodepoint->setAlignment(Qt::AlignCenter);
    LabelCodepoint->setTextFormat(Qt::RichText);
    LabelCodepoint->setTextInteractionFlags(Qt::NoTextInteraction);
    LabelCodepoint->setFont(NSFont::getSystemFontDefault());

    DeleteButton = new QPushButton(Localized::kDeleteDetectedCharacterInSelection(), this);
    DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    DeleteButton->setEnabled(false);
    DeleteButton->setAutoDefault(false);
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteButton_Action(); });

    setTabOrder(Listbox1, DeleteButton);
    setLabelDefault();
    layoutControls();
}

void ContainerResult::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutControls();
}

void ContainerResult::layoutControls() {
    const int W = width();
    const int H = height();
    Listbox1->setGeometry(10, 10, W - 20, std::max(0, H - 83));
    LabelCodepoint->setGeometry(10, H - 64, W - 20, 20); // a long line keeps off the edges
    DeleteButton->setGeometry(10, H - 40, W - 20, 20);
    alignLabel();
}

void ContainerResult::showHits(std::shared_ptr<const HitList> hits) {
    Listbox1->selectionModel()->clear();
    model_->setHits(std::move(hits));
    // Document order: offsets compared as numbers.
    Listbox1->sortByColumn(0, Qt::AscendingOrder);
}

void ContainerResult::removeAllRowsForReset() {
    resetting_ = true;
    removeAllRows();
    resetting_ = false;
}

int ContainerResult::selectedRow() const {
    const QModelIndexList rows = Listbox1->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool ContainerResult::isDeletableItem(const QString& checkupName) {
    for (const char* kept :
         {"RegionalIndicatorSymbol", "PUA", "CJKRadicalAndKangxiRadical", "CJKCompatibilityIdeograph"})
        if (checkupName.compare(QLatin1String(kept), Qt::CaseInsensitive) == 0) return false;
    return true;
}

void ContainerResult::setLabelDefault() {
    labelColour_ = QStringLiteral("#6c6c6c");
    setLabelText(Localized::kCodePointInSelection());
}

void ContainerResult::setLabelText(const QString& text) {
    labelText_ = text;
    markedTokens_.clear();
    LabelCodepoint->setText(
        QStringLiteral("<span style=\"color:%1\">%2</span>").arg(labelColour_, labelText_.toHtmlEscaped()));
    alignLabel();
}

void ContainerResult::setLabelTokens(const QStringList& tokens, const QList<int>& marked, bool more) {
    labelText_ = tokens.join(QLatin1Char(' '));
    if (more) labelText_ += QStringLiteral(" …");
    markedTokens_.clear();
    labelColour_ = palette().color(QPalette::WindowText).name();
    QString html = QStringLiteral("<span style=\"color:%1\">").arg(labelColour_);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (i > 0) html += QLatin1Char(' ');
        if (marked.contains(int(i))) {
            markedTokens_.append(tokens.at(i));
            html +=
                QStringLiteral("<span style=\"color:#ff0000\">") + tokens.at(i) + QStringLiteral("</span>");
        } else {
            html += tokens.at(i);
        }
    }
    if (more) html += QStringLiteral(" …");
    html += QStringLiteral("</span>");
    LabelCodepoint->setText(html);
    alignLabel();
}

void ContainerResult::alignLabel() {
    // Centred while it fits; a longer line starts at the left edge and is cut at the right.
    const bool fits =
        LabelCodepoint->fontMetrics().horizontalAdvance(labelText_) <= LabelCodepoint->contentsRect().width();
    LabelCodepoint->setAlignment(fits ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

void ContainerResult::Listbox1_Change() {
    if (resetting_) return;
    const int row = selectedRow();
    if (row < 0) {
        setLabelDefault();
        DeleteButton->setEnabled(false);
        return;
    }
    if (!w || !w->TargetWin) return;
    Window1* target = w->TargetWin;
    // The examined window comes forward even when another document window is current. A hit
    // chosen with the mouse makes it the active window too; one chosen with the keys leaves them
    // in the panel, where the next arrow or Tab is meant to go (the selection shows all the same).
    const bool byMouse = QGuiApplication::mouseButtons() != Qt::NoButton;
    target->show();
    target->raise();
    if (byMouse) target->activateWindow();
    const MatchClass hit = model_->hitAt(row);
    // The text may have changed since the run: the range is kept inside the text and never splits
    // a character made of two units (only the units at its ends are read).
    const TextModel& text = *target->myTextView->model();
    const qint64 size = text.length();
    const auto splitsPair = [&text](qint64 at) {
        return text.at(at).isLowSurrogate() && text.at(at - 1).isHighSurrogate();
    };
    qint64 start = std::clamp<qint64>(hit.StartUTF16, 0, size);
    qint64 end = std::clamp<qint64>(hit.StartUTF16 + hit.LenUTF16, start, size);
    if (start > 0 && start < size && splitsPair(start)) --start;
    if (end > 0 && end < size && splitsPair(end)) ++end;
    forNSTextView::selection(target->myTextView, start, end - start);
    w->ShowCodepointInSelection(hit);
    // A hit that matched nothing has nothing to delete.
    if (!isDeletableItem(hit.CheckupName))
        DeleteButton->setEnabled(false);
    else if (!hit.MatchText.isEmpty())
        DeleteButton->setEnabled(true);
}

void ContainerResult::DeleteButton_Action() {
    if (!w || !w->TargetWin) return;
    const int row = selectedRow();
    if (row < 0) return;
    QuimbrelTextView* view = w->TargetWin->myTextView;
    if (view->selectedRange().length <= 0) return;
    const MatchClass hit = model_->hitAt(row);
    if (hit.MatchText.isEmpty()) return; // an empty match removes nothing
    // The selection is copied to be changed: one as large as the document that the memory available
    // cannot take ends with the memory alert, the document as it was.
    const bool fits = Other::runWithinMemory(
        w->alertSink(), Localized::kDeleteDetectedCharacterInSelection(), w->TargetWin, [&] {
            QString selected = forNSTextView::selText(view);
            // Exact text only, left to right without overlaps: case, composition and selectors must match.
            selected.replace(hit.MatchText, QString(), Qt::CaseSensitive);
            // One edit, undone in one step; what remains stays selected (nothing left: the selection goes).
            forNSTextView::insertTextSelection(view, selected);
        });
    if (!fits) return;
    view->model()->breakUndoCoalescing();
    // The hits of the last run no longer match the text: the removed ones would still be listed
    // and every later offset would be off. No hit is selected after the new run; the label shows
    // what is left of the selection.
    w->CheckupAgainOnTarget();
    w->ShowCodepointInSelection(hit);
    DeleteButton->setEnabled(false);
}

} // namespace Checkup
