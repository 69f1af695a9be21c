// The settings pane: the item list kept in step with Checkup::ALL and Checkup.xml, ticks, adding,
// removing, the item sheet and the gear menu.
#include "checkup/ui/ContainerSetting.h"

#include "checkup/Checkup.h"
#include "checkup/ui/CheckupExchangeDialogs.h"
#include "checkup/ui/CheckupPanel.h"
#include "checkup/ui/CheckupServices.h"
#include "checkup/ui/CheckupSheet.h"
#include "checkup/ui/ContainerResult.h"
#include "controls/ListRows.h"
#include "controls/ui/AddRemoveButtons.h"
#include "controls/ui/ListBoxGeneral.h"
#include "controls/ui/SettingButton.h"
#include "shared/Appearance.h"
#include "shared/Localization.h"
#include "shared/Localized.h"
#include "shared/forPlefs.h"
#include "text/NSFont.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <algorithm>

namespace Checkup {

namespace {

const QString kOne = QStringLiteral("1");
const QString kZero = QStringLiteral("0");

// The hit counts stand right-aligned; everything else is drawn by the list's own delegate.
class RightAlignedCell : public QStyledItemDelegate {
public:
    RightAlignedCell(QAbstractItemDelegate* list, QObject* parent)
        : QStyledItemDelegate(parent), list_(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem cell = option;
        cell.displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        list_->paint(painter, cell, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return list_->sizeHint(option, index);
    }

private:
    QAbstractItemDelegate* list_;
};

} // namespace

ContainerSetting::ContainerSetting(CheckupServices& services, QWidget* parent)
    : QWidget(parent), services_(services) {
    resize(330, 195);

    PushButtonUpdate = new QPushButton(Localized::kUpdate(), this);
    PushButtonUpdate->setObjectName(QStringLiteral("PushButtonUpdate"));
    PushButtonUpdate->setAutoDefault(false);
    CheckBoxComposite = new QCheckBox(Localized::kCompositeOnUpdate(), this);
    CheckBoxComposite->setObjectName(QStringLiteral("CheckBoxComposite"));
    CheckBoxComposite->setChecked(true);

    ListBox1 = new ListBoxGeneral(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->rows()->setColumnCount(4);
    ListBox1->rows()->setShowsCheckBoxes(true);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setDragEnabled(false);
    ListBox1->header()->setStretchLastSection(false);
    ListBox1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListBox1->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    // The items' names take all the room the counts do not need (fitCountColumn): a column of a
    // fixed width, empty until a run, would cut the longest names.
    ListBox1->header()->setMinimumSectionSize(0);
    ListBox1->setColumnHidden(2, true);
    ListBox1->setColumnHidden(3, true);
    ListBox1->setItemDelegateForColumn(1, new RightAlignedCell(ListBox1->itemDelegate(), ListBox1));
    QFont listFont = ListBox1->font();
    listFont.setFamily(NSFont::getSmallSystemFont().family());
    ListBox1->setFont(listFont);
    ListBox1->setRowHeight(18);

    AddRemoveButtons1 = new AddRemoveButtons(this);
    AddRemoveButtons1->setObjectName(QStringLiteral("AddRemoveButtons1"));
    SettingButton1 = new SettingButton(this);
    SettingButton1->setObjectName(QStringLiteral("SettingButton1"));

    LabelWindowName = new QLabel(this);
    LabelWindowName->setObjectName(QStringLiteral("LabelWindowName"));
    LabelWindowName->setFont(NSFont::getSystemFont(12));
    LabelWindowName->setTextFormat(Qt::PlainText);
    LabelWindowName->setTextInteractionFlags(Qt::NoTextInteraction);
    setWindowName(QString(), false);

    // Tab goes as the panel reads: the option and Update, the gear at their right, the list and
    // the + − pair under it.
    setTabOrder(CheckBoxComposite, PushButtonUpdate);
    setTabOrder(PushButtonUpdate, SettingButton1);
    setTabOrder(SettingButton1, ListBox1);
    setTabOrder(ListBox1, AddRemoveButtons1);

    connect(PushButtonUpdate, &QPushButton::clicked, this, [this] {
        if (w) w->CheckupStart();
    });
    // A click only: a value set by code is no choice of the user's.
    connect(CheckBoxComposite, &QCheckBox::clicked, this,
            [](bool checked) { forPlefs::pCheckupCompositeOnUpdate = checked; });
    connect(ListBox1, &ListBoxGeneral::CellAction, this, &ContainerSetting::ListBox1_CellAction);
    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ListBox1_Change(); });
    connect(ListBox1, &QAbstractItemView::doubleClicked, this, [this] { ListBox1_DoubleClick(); });
    ListBox1->installEventFilter(this); // Return opens the selected item as a double-click does
    connect(ListBox1, &ListBoxGeneral::CellBackgroundPaint, this,
            [](QPainter* g, QSize size, int, int column, bool*) {
                if (column != 0) return;
                const qreal s = g->device()->devicePixelRatioF();
                g->fillRect(QRectF(size.width() - 1.0 / s, 0, 1.0 / s, size.height()),
                            Appearance::isDark() ? QColor(0x33, 0x33, 0x33) : QColor(0xE7, 0xE7, 0xE7));
            });
    connect(ListBox1, &ListBoxGeneral::CellTextPaint, this,
            [this](int row, int, ListBoxGeneral::CellText* text) {
                const bool dark = Appearance::isDark();
                if (ListBox1->rows()->cell(row, 2) == kZero)
                    text->colour = dark ? QColor(0xFF, 0x99, 0xFF) : QColor(0x80, 0x00, 0x80);
                else if (ListBox1->rows()->cell(row, 2) == kOne)
                    text->colour = dark ? QColor(Qt::white) : QColor(Qt::black);
            });
    // A run sets the counts one row at a time: only the rows that changed are measured.
    connect(ListBox1->rows(), &ListRows::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                if (topLeft.column() <= 1 && bottomRight.column() >= 1)
                    countsChanged(topLeft.row(), bottomRight.row());
            });
    connect(ListBox1->rows(), &ListRows::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        countWidths_.insert(countWidths_.begin() + first, std::size_t(last - first + 1), 0);
        countsChanged(first, last);
    });
    connect(ListBox1->rows(), &ListRows::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        countWidths_.erase(countWidths_.begin() + first, countWidths_.begin() + last + 1);
        fitCountColumn();
    });
    connect(ListBox1->rows(), &ListRows::modelReset, this, [this] { measureCounts(); });
    connect(ListBox1->rows(), &ListRows::layoutChanged, this, [this] { measureCounts(); });
    measureCounts();
    connect(AddRemoveButtons1, &AddRemoveButtons::Add, this, [this] { AddRemoveButtons1_Add(); });
    connect(AddRemoveButtons1, &AddRemoveButtons::Remove, this, [this] { AddRemoveButtons1_Remove(); });
    connect(SettingButton1, &SettingButton::Action, this, [this] { SettingButton1_Action(); });

    layoutControls();
}

void ContainerSetting::Event_Open() {
    SetList();
    {
        const QSignalBlocker blocker(CheckBoxComposite);
        CheckBoxComposite->setChecked(forPlefs::pCheckupCompositeOnUpdate);
    }
    japanese_ = Localization::isJapanese();
    AddRemoveButtons1->SetRemoveEnabled(false);
    layoutControls();
}

// Return in the list opens the selected item in its sheet, as a double-click does; a panel has no
// default button for it to press instead.
bool ContainerSetting::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1 && event->type() == QEvent::KeyPress && ListBox1->selectedRow() >= 0) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier)) {
            ListBox1_DoubleClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ContainerSetting::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutControls();
}

void ContainerSetting::layoutControls() {
    const int W = width();
    const int H = height();
    // The Japanese caption of the check box is shorter: the button takes the room.
    const int shift = japanese_ ? 30 : 0;
    PushButtonUpdate->setGeometry(173 - shift, 14, W - 208 + shift, 20);
    CheckBoxComposite->setGeometry(10, 14, 162 - shift, 20);
    ListBox1->setGeometry(10, 43, W - 20, std::max(0, H - 68));
    AddRemoveButtons1->setGeometry(10, H - 20, 35, 18);
    SettingButton1->setGeometry(W - 29, 15, 20, 20);
    LabelWindowName->setGeometry(59, H - 20, W - 70, 18);
}

void ContainerSetting::countsChanged(int first, int last) {
    // As wide as the list's own cell asks: its text laid out as the style lays it, and the margins
    // the style leaves on either side of it.
    const ListRows* rows = ListBox1->rows();
    for (int i = std::max(first, 0); i <= last && i < int(countWidths_.size()); ++i) {
        countWidths_[std::size_t(i)] =
            rows->cell(i, 1).isEmpty() ? 0 : ListBox1->sizeHintForIndex(rows->index(i, 1)).width();
    }
    fitCountColumn();
}

void ContainerSetting::measureCounts() {
    countWidths_.assign(std::size_t(ListBox1->rows()->count()), 0);
    countsChanged(0, ListBox1->rows()->count() - 1);
}

void ContainerSetting::fitCountColumn() {
    const auto widest = std::max_element(countWidths_.begin(), countWidths_.end());
    const int width = widest == countWidths_.end() ? 0 : *widest;
    if (ListBox1->header()->sectionSize(1) != width) ListBox1->header()->resizeSection(1, width);
}

void ContainerSetting::setWindowName(const QString& title, bool examined) {
    QPalette palette = LabelWindowName->palette();
    LabelWindowName->setText(title);
    if (!examined) {
        palette.setColor(QPalette::WindowText, QColor(0x6C, 0x6C, 0x6C));
    } else {
        // Black, or the window's own text colour where black would not show (the dark look).
        palette.setColor(QPalette::WindowText, Appearance::isDark()
                                                   ? window()->palette().color(QPalette::WindowText)
                                                   : QColor(Qt::black));
    }
    LabelWindowName->setPalette(palette);
}

std::shared_ptr<const HitList> ContainerSetting::rowTag(int row) const {
    return row >= 0 && row < tags_.size() ? tags_.at(row) : nullptr;
}

void ContainerSetting::setRowTag(int row, std::shared_ptr<const HitList> hits) {
    if (row >= 0 && row < tags_.size()) tags_[row] = std::move(hits);
}

void ContainerSetting::SetList() {
    ListRows* rows = ListBox1->rows();
    rows->clear();
    tags_.clear();
    for (const CheckupClass& item : std::as_const(ALL)) {
        rows->addRow({LocalName(item.Name), QString(), item.Default, item.Use}, item.Use == kOne);
        tags_.append(nullptr);
    }
    // Emptying the list drops the selection without a word: the results and the remove button
    // follow by hand.
    ListBox1_Change();
}

void ContainerSetting::ListBox1_CellAction(int row, int column) {
    Q_UNUSED(row);
    Q_UNUSED(column);
    if (doingCheckAll) return;
    ListRows* rows = ListBox1->rows();
    // The clicked row, and the others of a Shift-click range, each as its box now stands.
    bool changed = false;
    for (int i = 0; i < rows->count() && i < ALL.size(); ++i) {
        const QString use = rows->checkBox(i) ? kOne : kZero;
        if (rows->cell(i, 3) == use && ALL.at(i).Use == use && i != row) continue;
        rows->setCell(i, 3, use);
        ALL[i].Use = use;
        // The item's hits of the last run no longer stand, whichever way the box changed.
        tags_[i] = nullptr;
        rows->setCell(i, 1, QString());
        changed = true;
    }
    if (!changed) return;
    if (w) w->ContainerResult1->removeAllRows();
    SaveCheckupXML(services_.alertSink());
    services_.refreshPrefsItemsPage();
}

void ContainerSetting::ListBox1_Change() {
    const int row = ListBox1->selectedRow();
    ListRows* rows = ListBox1->rows();
    AddRemoveButtons1->SetRemoveEnabled(row >= 0 && rows->cell(row, 2) == kZero);
    if (!w) return;
    ContainerResult* results = w->ContainerResult1;
    results->removeAllRows();
    if (row < 0 || !rows->checkBox(row)) return;
    const std::shared_ptr<const HitList> hits = rowTag(row);
    if (!hits || hits->isEmpty()) return;
    results->showHits(hits);
}

void ContainerSetting::ListBox1_DoubleClick() {
    const int row = ListBox1->selectedRow();
    if (row < 0 || row >= ALL.size() || !w) return;
    auto* sheet = new CheckupSheet(w, row, ListBox1->rows()->cell(row, 2) == kOne, services_);
    sheet->openSheet();
}

void ContainerSetting::AddRemoveButtons1_Add() {
    ListBox1->setFocus();
    ALL.append({kZero, kZero, QStringLiteral("empty"), QString()});
    ListBox1->rows()->addRow({QStringLiteral("empty"), QString(), kZero, kZero}, false);
    tags_.append(nullptr);
    ListBox1->setSelectedRow(ListBox1->rows()->count() - 1);
    // Not written: the next write of the list by any path stores it.
    services_.refreshPrefsItemsPage();
}

void ContainerSetting::AddRemoveButtons1_Remove() {
    ListBox1->setFocus();
    const int i = ListBox1->selectedRow();
    if (i < 0) return;
    ListRows* rows = ListBox1->rows();
    // Only a user's item is ever removed.
    if (rows->cell(i, 2) != kZero || i >= ALL.size()) return;
    rows->removeRow(i);
    tags_.removeAt(i);
    ALL.removeAt(i);
    SaveCheckupXML(services_.alertSink());
    services_.refreshPrefsItemsPage();
    const int last = rows->count() - 1;
    if (last < 0 || rows->cell(last, 2) == kOne)
        ListBox1->setSelectedRow(-1);
    else
        ListBox1->setSelectedRow(last >= i ? i : last);
}

void ContainerSetting::SettingButton1_Action() {
    QMenu menu(this);
    const auto add = [&menu](const QString& text, int tag, bool enabled) {
        QAction* action = menu.addAction(text);
        action->setData(tag);
        action->setEnabled(enabled);
    };
    add(Localized::kExportMenu(), kExport, ListBox1->selectedRow() >= 0);
    add(Localized::kImportMenu(), kImport, true);
    menu.addSeparator();
    add(Localized::kCheckAll(), kCheckAll, true);
    add(Localized::kUncheckAll(), kUncheckAll, true);
    if (QAction* chosen = SettingButton1->popUpMenu(&menu)) gearMenuAction(chosen->data().toInt());
}

void ContainerSetting::gearMenuAction(int tag) {
    switch (tag) {
    case kExport: {
        const int row = ListBox1->selectedRow();
        if (row < 0 || row >= ALL.size()) return;
        // Always a user's item in the file, off, whoever's it was here.
        const CheckupClass item{kZero, kZero, ALL.at(row).Name, ALL.at(row).RegEx};
        CheckupClassExport(services_.alertSink(), item, window());
        return;
    }
    case kImport: {
        const std::optional<CheckupClass> item = CheckupClassImport(services_.alertSink(), window());
        if (!item) return;
        ALL.append(*item);
        SaveCheckupXML(services_.alertSink());
        SetList();
        services_.refreshPrefsItemsPage();
        return;
    }
    case kCheckAll:
        CheckAllOnOff(true);
        return;
    case kUncheckAll:
        CheckAllOnOff(false);
        return;
    default:
        return;
    }
}

void ContainerSetting::CheckAllOnOff(bool on) {
    doingCheckAll = true;
    ListRows* rows = ListBox1->rows();
    const QString use = on ? kOne : kZero;
    for (int i = 0; i < rows->count(); ++i) {
        rows->setCheckBox(i, on);
        rows->setCell(i, 3, use);
        if (i < ALL.size()) ALL[i].Use = use;
    }
    SaveCheckupXML(services_.alertSink());
    services_.refreshPrefsItemsPage();
    doingCheckAll = false;
}

} // namespace Checkup
