// The formatting panel: its opening, pop-up, list handlers, mark, question, run and real close.
#include "formatpanel/ui/FormatPanel.h"

#include "controls/ListRows.h"
#include "controls/RowListColumns.h"
#include "controls/ui/AddRemoveButtons.h"
#include "controls/ui/ListBoxQB.h"
#include "controls/ui/SettingButton.h"
#include "document/ui/Shell.h"
#include "document/ui/Window1.h"
#include "formatpanel/FormatPanelRows.h"
#include "formatpanel/ui/FormatPanelServices.h"
#include "formatting/FormattingFile.h"
#include "formatting/FormattingRun.h"
#include "shared/Alerts.h"
#include "shared/Appearance.h"
#include "shared/Localization.h"
#include "shared/Localized.h"
#include "shared/LocalizedMenu.h"
#include "shared/forPlefs.h"
#include "shared/ui/Alive.h"
#include "shared/ui/SheetWindow.h"
#include "text/NSFont.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolTip>

namespace {

namespace C = RowListColumns;

// The colour of the line above the list while the list differs from the stored set (see
// paintEvent).
const QColor kMarkRed(0xEE220C);

} // namespace

FormatSetPopup::FormatSetPopup(QWidget* parent) : QComboBox(parent) {}

void FormatSetPopup::addSet(const QString& name, const QList<Formatting::RowClass>& rows) {
    // Adding never changes the choice: QComboBox would select the first item of an empty pop-up.
    const QSignalBlocker blocker(this);
    // The index is saved before and restored after, and the signal blocker keeps
    // currentIndexChanged silent, so PopupFormSet_Change never runs while sets are added.
    const int selected = currentIndex();
    // A set named "-" becomes a separator, which still takes a pop-up index and still gets an
    // entry in tags_, so tags_ stays aligned with the pop-up's indices.
    if (name == QLatin1String("-"))
        insertSeparator(count());
    else
        addItem(name);
    tags_.append(rows);
    setCurrentIndex(selected);
}

void FormatSetPopup::clearSets() {
    // Blocked so that emptying the pop-up does not run PopupFormSet_Change with index -1.
    const QSignalBlocker blocker(this);
    clear();
    tags_.clear();
}

void FormatSetPopup::setRowTag(int index, const QList<Formatting::RowClass>& rows) {
    // An index outside tags_ is ignored.
    if (index >= 0 && index < tags_.size()) tags_[index] = rows;
}

// A set's name that the pop-up is too narrow for shows whole in a tooltip.
bool FormatSetPopup::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QComboBox::event(event);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The room for the text is the edit field, not the whole control, which also holds the arrow.
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (fontMetrics().horizontalAdvance(currentText()) > field.width())
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), currentText(), this, rect());
    else
        QToolTip::hideText();
    // The event is always taken, so the default tooltip never shows.
    return true;
}

bool FormatSetPopup::taken() {
    // With no callback set, nothing is taken and the pop-up behaves as a plain combo box.
    return MouseDown && MouseDown();
}

void FormatSetPopup::mousePressEvent(QMouseEvent* event) {
    // When the callback takes the press the menu never opens; other buttons pass through
    // unchanged.
    if (event->button() == Qt::LeftButton && taken()) {
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void FormatSetPopup::keyPressEvent(QKeyEvent* event) {
    // Every key a combo box acts on (arrows, pages, Home, End, Space, F4, typed letters) may
    // change the choice; moving the focus, Return and the menu bar's shortcuts do not.
    const int key = event->key();
    const bool passes = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape ||
                        key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Shift ||
                        key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
                        (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    // Only keys that could change the choice go through the callback; the passing ones reach
    // QComboBox without a question.
    if (!passes && taken()) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void FormatSetPopup::wheelEvent(QWheelEvent* event) {
    // Scrolling would step through the sets, so it is also asked about first.
    if (taken()) {
        event->accept();
        return;
    }
    QComboBox::wheelEvent(event);
}

FormatPanel::FormatPanel(FormatPanelServices& services, FormattingServices& formatting)
    : ToolPanel({&forPlefs::pFormatPanelY, &forPlefs::pFormatPanelX, &forPlefs::pFormatPanelWidth,
                 &forPlefs::pFormatPanelHeight}),
      services_(services), formatting_(formatting) {
    setWindowTitle(Localized::kFormatting());
    // Unlike the stock window, this one keeps its minimize button.
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(false);
    resize(330, 450);
    setMinimumSize(230, 150);
    setMaximumSize(32000, 32000);

    CheckBoxSelection = new QCheckBox(Localized::kSelection(), this);
    CheckBoxSelection->setObjectName(QStringLiteral("CheckBoxSelection"));
    PushButton1 = new QPushButton(Localized::kRun(), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    // Neither default nor auto-default, so Return in the panel does not press Run.
    PushButton1->setAutoDefault(false);
    PushButton1->setDefault(false);
    SettingButton1 = new SettingButton(this);
    SettingButton1->setObjectName(QStringLiteral("SettingButton1"));
    PopupFormSet = new FormatSetPopup(this);
    PopupFormSet->setObjectName(QStringLiteral("PopupFormSet"));
    CanvasListAddRemove = new AddRemoveButtons(this);
    CanvasListAddRemove->setObjectName(QStringLiteral("CanvasListAddRemove"));
    // Creation order is the reading order, and so the Tab order.
    Listbox1 = new ListBoxQB(this);
    Listbox1->setObjectName(QStringLiteral("Listbox1"));
    // Every row gets a check box; unticked rows are drawn grey and left out of a run.
    Listbox1->rows()->setShowsCheckBoxes(true);
    Listbox1->setSelectionMode(QAbstractItemView::SingleSelection);
    Listbox1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Listbox1->setDragEnabled(true);
    Listbox1->setRowsReorderable(true);
    Listbox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Listbox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With no frame, paintEvent draws the lines above and below the list instead.
    Listbox1->setFrameShape(QFrame::NoFrame);
    Listbox1->setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont listFont = NSFont::getSystemFont(12);
    listFont.setFamily(Listbox1->myFont().family());
    Listbox1->setFont(listFont);
    Listbox1->setRowHeight(20);
    layoutControls();

    connect(Listbox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FormatPanel::Listbox1_Change);
    connect(Listbox1, &ListBoxGeneral::CellTextPaint, this, &FormatPanel::Listbox1_CellTextPaint);
    connect(Listbox1, &ListBoxGeneral::CellAction, this, &FormatPanel::Listbox1_CellAction);
    connect(Listbox1, &ListBoxQB::DropObject, this, &FormatPanel::Listbox1_DropObject);
    connect(PushButton1, &QPushButton::clicked, this, &FormatPanel::PushButton1_Action);
    connect(PopupFormSet, &QComboBox::currentIndexChanged, this, &FormatPanel::PopupFormSet_Change);
    // A callback, not a signal: the pop-up needs the answer at once to decide whether to swallow
    // the press.
    PopupFormSet->MouseDown = [this] { return PopupFormSet_MouseDown(); };
    connect(CanvasListAddRemove, &AddRemoveButtons::Add, this, &FormatPanel::CanvasListAddRemove_Add);
    connect(CanvasListAddRemove, &AddRemoveButtons::Remove, this, &FormatPanel::CanvasListAddRemove_Remove);
    connect(SettingButton1, &SettingButton::Action, this, &FormatPanel::SettingButton1_Action);
    Listbox1->installEventFilter(this);
    // The viewport gets the filter too, because mouse double-clicks arrive there rather than at
    // the list.
    Listbox1->viewport()->installEventFilter(this);

    // Opening, once the controls have opened.
    openControls(this);
    Alive::myFormatPanel = this;
    placeAtStoredFrame();
    Listbox1->rows()->clear();
    // Add stays off until a set is selected; PopupFormSet_Change turns it on for a valid index.
    CanvasListAddRemove->SetAddEnabled(false);
    // The sets are read and the pop-up filled before the recent state is applied, since that step
    // looks both up.
    setFormattingSet();
    // With no set at all the recent state is not tried, so its alert about a missing set never
    // appears.
    if (!Formatting::ALL.isEmpty()) setRecentFormattingSet();
}

FormatPanel::~FormatPanel() {
    if (Alive::myFormatPanel == this) Alive::myFormatPanel = nullptr;
}

FormatPanel* FormatPanel::current() {
    return qobject_cast<FormatPanel*>(Alive::myFormatPanel.data());
}

FormatPanel* FormatPanel::showPanel(FormatPanelServices& services, FormattingServices& formatting) {
    return showSingle<FormatPanel>(Alive::myFormatPanel, services, formatting);
}

void FormatPanel::layoutControls() {
    // Laid out for 330 × 450; each control keeps its distance to the edges it is locked to.
    // Below the menu bar while one shows.
    const int top = menuBarHeight();
    // right and bottom are how much wider and taller the window is than 330 × 450. At 400 × 500
    // with no menu bar, right = 70 and bottom = 50, so the Run button is 252 wide and the list 416
    // tall.
    const int right = width() - 330;
    const int bottom = height() - top - 450;
    CheckBoxSelection->setGeometry(8, top + 13, 84, 20);
    PushButton1->setGeometry(94, top + 13, 182 + right, 20);
    SettingButton1->setGeometry(302 + right, top + 13, 20, 20);
    PopupFormSet->setGeometry(8, top + 44, 268 + right, 20);
    CanvasListAddRemove->setGeometry(287 + right, top + 45, 35, 18);
    // One point beyond both side edges, so that its own edges are not seen.
    Listbox1->setGeometry(-1, top + 73, 332 + right, 366 + bottom);
}

void FormatPanel::resizeEvent(QResizeEvent* event) {
    // The base handling runs first, then every control is placed for the new size.
    ToolPanel::resizeEvent(event);
    layoutControls();
}

QList<QStringList> FormatPanel::listRows() const {
    QList<QStringList> rows;
    const ListRows* list = Listbox1->rows();
    rows.reserve(list->count());
    for (int row = 0; row < list->count(); ++row)
        rows.append(list->cells(row));
    return rows;
}

void FormatPanel::setFormattingSet() {
    PopupFormSet->clearSets();
    // Formatting::ALL is read again from file here, so the pop-up gets the rows just read.
    Formatting::ReadFormattingXML(services_.alertSink());
    for (const Formatting::SetPtr& set : std::as_const(Formatting::ALL))
        PopupFormSet->addSet(set ? set->setname : QString(),
                             set ? set->arrRow : QList<Formatting::RowClass>());
    if (PopupFormSet->count() == 0) {
        // Nothing to choose: the list stays empty and the stored index as it is.
        setListFromPopup();
        CanvasListAddRemove->SetAddEnabled(false);
        return;
    }
    // A stored index outside the pop-up falls back to the first set: a stored 5 with three sets
    // selects 0.
    if (forPlefs::pFormattingPopupID < 0 || forPlefs::pFormattingPopupID >= PopupFormSet->count())
        forPlefs::pFormattingPopupID = 0;
    selectSet(int(forPlefs::pFormattingPopupID));
}

void FormatPanel::selectSet(int index) {
    if (PopupFormSet->currentIndex() == index) {
        // setCurrentIndex with the index already current emits no change, so the handler is called
        // directly to fill the list.
        PopupFormSet_Change();
        return;
    }
    PopupFormSet->setCurrentIndex(index); // the change runs PopupFormSet_Change
}

void FormatPanel::PopupFormSet_Change() {
    const int index = PopupFormSet->currentIndex();
    CanvasListAddRemove->SetAddEnabled(index >= 0);
    setListFromPopup();
    // The choice is kept in the preferences for the next opening.
    forPlefs::pFormattingPopupID = index;
}

void FormatPanel::setListFromPopup() {
    ListRows* list = Listbox1->rows();
    list->clear();
    // The list is about to equal the set's rows, so the unsaved mark goes off and the panel
    // repaints.
    isSame = true;
    update();
    const int index = PopupFormSet->currentIndex();
    if (index < 0) return;
    // One name table serves the whole filling.
    const FormatPanelRows::SetNames names;
    for (const Formatting::RowClass& row : PopupFormSet->rowTag(index))
        list->addRow(FormatPanelRows::cellsOfRow(row, names), C::isUsed(row.use));
}

void FormatPanel::setDifferentMark() {
    isSame = true;
    const int index = PopupFormSet->currentIndex();
    // With no set selected, the list counts as unchanged.
    if (index >= 0) isSame = FormatPanelRows::isSameRows(listRows(), PopupFormSet->rowTag(index));
    update();
}

void FormatPanel::ReplaceSetClass() {
    const int index = PopupFormSet->currentIndex();
    if (index < 0 || index >= Formatting::ALL.size()) return;
    // The set object is replaced, not edited. It keeps the old set's name and id; a null old set
    // leaves both empty.
    const Formatting::SetPtr old = Formatting::ALL.at(index);
    auto set = std::make_shared<Formatting::SetClass>();
    if (old) {
        set->setname = old->setname;
        set->id = old->id;
    }
    set->arrRow = FormatPanelRows::rowsWithKind(listRows());
    Formatting::ALL[index] = set;
    // The pop-up's copy is updated too, so the next comparison is against the rows just stored.
    PopupFormSet->setRowTag(index, set->arrRow);
}

void FormatPanel::saveListAsSet() {
    ReplaceSetClass();
    // It reports its own failure; the set in memory holds the rows.
    Formatting::SaveFormattingXML(services_.alertSink());
    // The mark is recomputed rather than simply set, so it reflects the list against the rows now
    // stored.
    setDifferentMark();
}

int FormatPanel::ShowAlertWillChange() {
    const bool japanese = Localization::isJapanese();
    return Other::ShowAlertSaveCancelDiscard(
        services_.alertSink(), LocalizedMenu::kSave(),
        japanese ? QStringLiteral("整形セットを保存しますか？")
                 : QStringLiteral("Do you want to save the changes made to the format set?"),
        japanese ? QStringLiteral("整形セットが変更されています。このまま切り替えると変更内容は失われます。")
                 : QStringLiteral("Your changes will be lost if you don\u2019t save them."),
        this);
}

bool FormatPanel::PopupFormSet_MouseDown() {
    // The comparison is made fresh on each press, so it counts every edit since the last mark.
    setDifferentMark();
    if (isSame) return false;
    // The menu stays closed after every answer: the user chooses again, now without a question.
    switch (ShowAlertWillChange()) {
    case 0:
        saveListAsSet();
        break;
    case 2:
        // Discard restores the list from the set's stored rows, which also clears the mark.
        setListFromPopup();
        break;
    default:
        break;
    }
    // True after every answer, so the pop-up swallows the press and stays closed.
    return true;
}

void FormatPanel::setRecentFormattingSet() {
    // Every row is read before the panel is touched, so a file that does not read changes nothing.
    const std::optional<FormatPanelRows::RecentState> recent =
        FormatPanelRows::readRecentState(services_.alertSink());
    if (!recent) return;
    // If the selected set already has the recent id, no switch is made; an empty current id never
    // matches.
    const QString currentId = Formatting::getSetClassID(PopupFormSet->currentIndex());
    bool found = !currentId.isEmpty() && currentId.compare(recent->id, Qt::CaseInsensitive) == 0;
    if (!found) {
        // The search stops at the shorter of Formatting::ALL and the pop-up. It does not stop at
        // the first hit, so when several sets share the id the last one stays selected.
        for (qsizetype i = 0; i < Formatting::ALL.size() && i < PopupFormSet->count(); ++i) {
            const Formatting::SetPtr& set = Formatting::ALL.at(i);
            if (!set || set->id.compare(recent->id, Qt::CaseInsensitive) != 0) continue;
            // selectSet first fills the list from the stored rows; the recent rows replace them
            // below.
            selectSet(int(i));
            found = true;
        }
    }
    // With no set of that id, the list keeps the rows of the set already chosen and the user is
    // told.
    if (!found) {
        if (Localization::isJapanese())
            Other::ShowAlertModalOK(services_.alertSink(),
                                    QStringLiteral("最近の状態を再現できませんでした。"),
                                    QStringLiteral("最近使用していた整形セットがありませんでした。"), this);
        else
            Other::ShowAlertModalOK(services_.alertSink(), QStringLiteral("Recent state was not reproduced."),
                                    QStringLiteral("There was no recent formatting set."), this);
        return;
    }
    ListRows* list = Listbox1->rows();
    list->clear();
    const FormatPanelRows::SetNames names;
    // The recent rows are shown instead of the set's stored ones; if they differ, setDifferentMark
    // turns the red line on.
    for (const Formatting::RowClass& row : recent->rows)
        list->addRow(FormatPanelRows::cellsOfRow(row, names), C::isUsed(row.use));
    setDifferentMark();
}

bool FormatPanel::IsHaveUserset(qsizetype index) {
    return FormatPanelRows::IsHaveUserset(index);
}

void FormatPanel::duplicateRow() {
    const int row = Listbox1->selectedRow();
    if (row < 0) return;
    ListRows* list = Listbox1->rows();
    // The copy keeps the original's tick and goes right below it.
    list->insertRow(row + 1, list->cells(row), list->checkBox(row));
    Listbox1->setSelectedRow(row + 1);
    // Unlike the stock window, nothing is saved here; only the mark is updated.
    setDifferentMark();
}

bool FormatPanel::hasSheetOpen() const {
    return SheetWindow::isOpenOn(this);
}

void FormatPanel::appendSetItem(const QString& name, const QList<Formatting::RowClass>& rows) {
    PopupFormSet->addSet(name, rows);
}

void FormatPanel::RunFormattingSet() {
    // The window current when the run begins gets the result, whatever becomes current meanwhile.
    const QPointer<Window1> target = Shell::w;
    // Nothing runs without a target window or with an empty list.
    if (!target || Listbox1->rows()->count() == 0) return;
    w = target;
    const ListRows* list = Listbox1->rows();
    QList<bool> ticked;
    ticked.reserve(list->count());
    // Ticks are gathered separately because runRows takes them as a list parallel to the cells.
    for (int row = 0; row < list->count(); ++row)
        ticked.append(list->checkBox(row));
    // The set shown starts the chain, so a row running this very set ends there.
    QStringList chain;
    const QString id = Formatting::getSetClassID(PopupFormSet->currentIndex());
    // A set with an empty id starts the chain empty.
    if (!id.isEmpty()) chain << id;
    // Only ticked rows that have a kind take part; a placeholder is skipped even when ticked.
    const QList<Formatting::RowClass> rows = FormatPanelRows::runRows(listRows(), ticked);
    Window1::runFormattingSet(
        target, PopupFormSet->currentText(), CheckBoxSelection->isChecked(),
        [&](const QString& past, qsizetype offset) {
            return Formatting::runUserSetEdits(formatting_, past, rows, offset, chain);
        },
        [&](const QString& text) { return Formatting::runUserSet(formatting_, text, rows, chain); });
}

void FormatPanel::PushButton1_Action() {
    RunFormattingSet();
}

void FormatPanel::Listbox1_Change() {
    CanvasListAddRemove->SetAddEnabled(true);
    // Add is always on here once the list changes selection; Remove only while a row is selected.
    CanvasListAddRemove->SetRemoveEnabled(Listbox1->selectedRow() >= 0);
}

void FormatPanel::Listbox1_CellTextPaint(int row, int column, ListBoxGeneral::CellText* text) {
    Q_UNUSED(column);
    const ListRows* list = Listbox1->rows();
    const QString kind = list->cell(row, C::Kind);
    const bool dark = Appearance::isDark();
    const auto is = [&kind](const char* key) {
        return kind.compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
    };
    // These are the stock window's kind colours, except that UserSet rows have their own
    // light-mode colour here.
    if (kind.isEmpty())
        text->colour = QColor(0x999999);
    else if (is("non-RegEx") || is("RegEx: PCRE") || is("RegEx: Perl"))
        text->colour = QColor(dark ? 0xFF99FF : 0x800080);
    else if (is("UserSet"))
        text->colour = QColor(dark ? 0x99FFFF : 0x008080);
    else
        text->colour = QColor(dark ? 0xFFFFFF : 0x000000);
    // An unticked row is grey whatever its kind.
    if (!list->checkBox(row)) text->colour = QColor(0x999999);
    // A row showing the deleted-set caption is grey and struck through, ticked or not; the caption
    // is matched ignoring letter case.
    if (list->cell(row, C::Caption).compare(FormatPanelRows::deletedUserSetCaption(), Qt::CaseInsensitive) ==
        0) {
        text->colour = QColor(0x999999);
        text->strikeLine = true;
    }
}

void FormatPanel::Listbox1_KeyDown(QKeyEvent* event) {
    if (Listbox1->selectedRow() < 0 || event->key() != Qt::Key_D) return;
    // The held modifiers come from Shell rather than from the event, and a duplicate needs both
    // Ctrl and Shift with D.
    const Qt::KeyboardModifiers held = Shell::keyboardModifiers();
    if ((held & Qt::ControlModifier) && (held & Qt::ShiftModifier)) duplicateRow();
}

void FormatPanel::Listbox1_CellAction(int row, int column) {
    Q_UNUSED(row);
    Q_UNUSED(column);
    // Any cell action, such as toggling a tick, may change the list, so the mark is recomputed.
    setDifferentMark();
}

void FormatPanel::Listbox1_DropObject() {
    setDifferentMark();
}

// A click on the pair leaves the focus on the list, whose rows it changes; pressed from the keys,
// the pair keeps the focus, so that − right after + removes the row just added.
void FormatPanel::focusListAfterPairPress() {
    if (!CanvasListAddRemove->hasFocusedHalf()) Listbox1->setFocus(Qt::OtherFocusReason);
}

void FormatPanel::CanvasListAddRemove_Add() {
    focusListAfterPairPress();
    QStringList cells(C::Count);
    cells[C::Caption] = QStringLiteral("empty");
    // The placeholder starts ticked. With no kind it is ignored by isSameRows, so adding it leaves
    // the mark as it was.
    cells[C::Use] = C::useText(true);
    ListRows* list = Listbox1->rows();
    list->addRow(cells, true);
    Listbox1->setSelectedRow(list->count() - 1);
}

void FormatPanel::CanvasListAddRemove_Remove() {
    focusListAfterPairPress();
    const int row = Listbox1->selectedRow();
    if (row < 0) return;
    ListRows* list = Listbox1->rows();
    list->removeRow(row);
    // Removing row 4 of 5 selects the new last row, 3; otherwise the same index stays selected.
    if (list->count() > 0) Listbox1->setSelectedRow(std::min(row, list->count() - 1));
    Listbox1_Change();
    // Removal changes the list, so the mark is recomputed.
    setDifferentMark();
}

void FormatPanel::Event_Close() {
    const int index = PopupFormSet->currentIndex();
    const Formatting::SetPtr selected =
        index >= 0 && index < Formatting::ALL.size() ? Formatting::ALL.at(index) : Formatting::SetPtr();
    // With rows but no set there is nothing to name: the file is left empty (zero bytes).
    Formatting::saveRecentFormattingSet(services_.alertSink(), selected.get(),
                                        FormatPanelRows::rowsWithKind(listRows()));
    // Unregistered only after the recent state is written.
    if (Alive::myFormatPanel == this) Alive::myFormatPanel = nullptr;
}

void FormatPanel::paintEvent(QPaintEvent* event) {
    ToolPanel::paintEvent(event);
    // Two lines one device pixel thick around the list; the upper one is red while unsaved.
    QPainter painter(this);
    // One device pixel in logical units: at a ratio of 2 the lines are 0.5 wide.
    const qreal pixel = 1.0 / devicePixelRatioF();
    const QRect list = Listbox1->geometry();
    const QColor grey(Appearance::isDark() ? 0x666666 : 0xC0C0C0);
    // The upper line sits just above the list's top edge and the lower one just below its bottom
    // edge.
    painter.fillRect(QRectF(list.left(), list.top() - 1, list.width(), pixel), isSame ? grey : kMarkRed);
    painter.fillRect(QRectF(list.left(), list.top() + list.height(), list.width(), pixel), grey);
}

bool FormatPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Listbox1 && event->type() == QEvent::KeyPress) {
        // Return opens the selected row in the row editor, as a double-click does.
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && Listbox1->selectedRow() >= 0) {
            // The selected row is passed explicitly; the mouse path below passes the row under the
            // pointer instead.
            Listbox1_DoubleClick(Listbox1->selectedRow());
            return true;
        }
        Listbox1_KeyDown(static_cast<QKeyEvent*>(event)); // the list's own handling follows
    }
    if (watched == Listbox1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // The row under the pointer: a Ctrl+click before the double-click has deselected it.
            const QModelIndex index = Listbox1->indexAt(mouse->position().toPoint());
            // A double-click on empty space passes -1.
            Listbox1_DoubleClick(index.isValid() ? index.row() : -1);
            return true;
        }
    }
    return ToolPanel::eventFilter(watched, event);
}
