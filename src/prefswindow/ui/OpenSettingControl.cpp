// The Open page.
#include "prefswindow/ui/OpenSettingControl.h"

#include "checkup/Checkup.h"
#include "checkup/ui/CheckupPanel.h"
#include "checkup/ui/ContainerSetting.h"
#include "controls/ListRows.h"
#include "controls/ui/ListBoxGeneral.h"
#include "controls/ui/SmallLabel.h"
#include "document/ui/Shell.h"
#include "prefswindow/ui/PrefsControls.h"
#include "shared/Appearance.h"
#include "shared/EncodingTables.h"
#include "shared/Localized.h"
#include "shared/forPlefs.h"
#include "shared/ui/Alive.h"
#include "text/NSFont.h"
#include "text/PointSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>

using PrefsControls::checkBox;
using PrefsControls::placed;
using PrefsControls::rowLabel;

namespace {

// The list's hidden cells hold these two strings. Use "1" ticks a row, and the Default cell
// decides the colour.
const QString kOne = QStringLiteral("1");
const QString kZero = QStringLiteral("0");

// The list's place: fastened to the page's four edges, 24 points above its bottom.
constexpr int kListLeft = 193;
constexpr int kListTop = 174;
constexpr int kListBottomGap = 24;
constexpr int kListRightGap = 24;

} // namespace

// shell_ is a reference, so the shell must outlive the page. It is used only when a tick writes
// Checkup.xml.
OpenSettingControl::OpenSettingControl(ShellServices& shell, QWidget* parent)
    : QWidget(parent), shell_(shell) {
    setObjectName(QStringLiteral("OpenSettingControl1"));
    resize(500, 440);
    Label1 =
        placed(PrefsControls::heading(Localized::Label_Open_settings(), this), "Label1", 20, 20, 480, 20);
    SmallLabel4 = placed(rowLabel(Localized::kFileEncoding(), this), "SmallLabel4", 8, 62, 171, 20);
    PopupOpen = placed(PrefsControls::encodingPopup(EncodingSetting::OpenEncodingMenu(), this), "PopupOpen",
                       193, 62, 130, 22);
    SmallLabel1 = placed(rowLabel(Localized::kLineBreaks(), this), "SmallLabel1", 8, 103, 171, 20);
    CheckBoxReplaceLF =
        placed(checkBox(Localized::kReplaceAllWithLF(), this), "CheckBoxReplaceLF", 193, 103, 300, 20);
    SmallLabel2 = placed(rowLabel(Checkup::kCombiningCharacters(), this), "SmallLabel2", 8, 137, 171, 20);
    CheckBoxComposite =
        placed(checkBox(Localized::kComposePossible(), this), "CheckBoxComposite", 193, 137, 300, 20);
    SmallLabel3 = placed(rowLabel(Localized::Label_CheckupChar(), this), "SmallLabel3", 8, 171, 171, 20);

    // Four columns, of which only column 0 shows and stretches. The hidden columns 1 to 3 carry
    // what SetList puts there.
    ListBox1 = new ListBoxGeneral(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->rows()->setColumnCount(4);
    ListBox1->rows()->setShowsCheckBoxes(true);
    ListBox1->setGreyRows(RowStripes::GreyRows::Even);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setDragEnabled(false);
    ListBox1->header()->setSectionsMovable(false);
    ListBox1->header()->setStretchLastSection(false);
    ListBox1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < 4; ++column)
        ListBox1->setColumnHidden(column, true);
    ListBox1->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The system font's face at 12 points.
    QFont listFont = ListBox1->font();
    PointSize::apply(listFont, 12);
    ListBox1->setFont(listFont);
    ListBox1->setRowHeight(19);
    // This starting size is replaced by resizeEvent whenever the page is resized.
    ListBox1->setGeometry(kListLeft, kListTop, 283, 242);

    // currentIndexChanged passes -1 when the pop-up has no current row. PopupOpen_Change ignores
    // that.
    connect(PopupOpen, &QComboBox::currentIndexChanged, this, &OpenSettingControl::PopupOpen_Change);
    connect(CheckBoxReplaceLF, &QCheckBox::toggled, this,
            [](bool on) { forPlefs::pOpenReplaceAllWithLF = on; });
    connect(CheckBoxComposite, &QCheckBox::toggled, this, [](bool on) { forPlefs::pOpenConposite = on; });
    connect(ListBox1, &ListBoxGeneral::CellAction, this, &OpenSettingControl::ListBox1_CellAction);
    // A user's item in purple, a shipped one in black (pink and white in the dark appearance).
    connect(ListBox1, &ListBoxGeneral::CellTextPaint, this,
            [this](int row, int, ListBoxGeneral::CellText* text) {
                // Cell 2 holds the item's Default. Any value other than "0" or "1" leaves the
                // colour as the list would paint it. The appearance is read at each paint, so a
                // switch to dark shows at the next repaint.
                const QString shipped = ListBox1->rows()->cell(row, 2);
                const bool dark = Appearance::isDark();
                if (shipped == kZero)
                    text->colour = dark ? QColor(0xFF, 0x99, 0xFF) : QColor(0x80, 0x00, 0x80);
                else if (shipped == kOne)
                    text->colour = dark ? QColor(Qt::white) : QColor(Qt::black);
            });
}

void OpenSettingControl::Event_Open() {
    {
        const QSignalBlocker b1(PopupOpen), b2(CheckBoxReplaceLF), b3(CheckBoxComposite);
        // The stored ID is turned into an encoding and then into a row index that counts separator
        // rows. This is why encodingPopup gives each separator a row.
        PopupOpen->setCurrentIndex(int(EncodingSetting::OpenEncodingID2PopupMenuID(
            EncodingSetting::encodingFromStored(forPlefs::pOpenEncodingID))));
        CheckBoxReplaceLF->setChecked(forPlefs::pOpenReplaceAllWithLF);
        CheckBoxComposite->setChecked(forPlefs::pOpenConposite);
    }
    SetList();
}

void OpenSettingControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // On the 500 × 440 page this gives 500 − 193 − 24 = 283 by 440 − 174 − 24 = 242, the
    // constructor's own size. std::max keeps the size from going negative on a page too small for
    // the list.
    ListBox1->setGeometry(kListLeft, kListTop, std::max(0, width() - kListLeft - kListRightGap),
                          std::max(0, height() - kListTop - kListBottomGap));
}

void OpenSettingControl::SetList() {
    ListRows* rows = ListBox1->rows();
    // Clearing first means no rows from an earlier fill are left behind. A Use value other than
    // "1" leaves the row unticked.
    rows->clear();
    for (const Checkup::CheckupClass& item : std::as_const(Checkup::ALL))
        rows->addRow({Checkup::LocalName(item.Name), QString(), item.Default, item.Use}, item.Use == kOne);
}

void OpenSettingControl::PopupOpen_Change(int row) {
    // -1 comes when the pop-up has no current row, and nothing is stored for it.
    if (row < 0) return;
    forPlefs::pOpenEncodingID =
        EncodingSetting::storedEncoding(EncodingSetting::OpenPopupMenuID2EncodingID(row));
}

void OpenSettingControl::ListBox1_CellAction(int row, int column) {
    Q_UNUSED(column);
    ListRows* rows = ListBox1->rows();
    // The row must exist both in the list and in Checkup::ALL. Otherwise the click is ignored, as
    // happens when the two differ in length.
    if (row < 0 || row >= rows->count() || row >= Checkup::ALL.size()) return;
    // The clicked row, and the others of a Shift-click range, each as its box now stands.
    for (int i = 0; i < rows->count() && i < Checkup::ALL.size(); ++i) {
        const QString use = rows->checkBox(i) ? kOne : kZero;
        // Cell 3 and Checkup::ALL get the same "1" or "0" before the save, so the list's hidden
        // Use stays in step with the items.
        rows->setCell(i, 3, use);
        Checkup::ALL[i].Use = use;
    }
    // Every click is written, whether or not the write before it succeeded.
    Checkup::SaveCheckupXML(shell_.alertSink());
    // Refilled, never clicked: the checkup panel does not call back here for it.
    if (auto* panel = qobject_cast<Checkup::CheckupPanel*>(Alive::myCheckupPanel.data()))
        panel->ContainerSetting1->SetList();
}
