// The row editor: its controls, opening, modes, Tab cycle, syntax check and Save.
#include "formatsheets/ui/FormatSheet.h"

#include "controls/ListRows.h"
#include "controls/RowListColumns.h"
#include "controls/ui/ListBoxQB.h"
#include "controls/ui/SmallLabel.h"
#include "controls/ui/SuperTextArea.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/Shell.h"
#include "find/FindPanelLocalized.h"
#include "find/ui/FindPanel.h"
#include "find/ui/FindServices.h"
#include "find/ui/StockPanel.h"
#include "formatpanel/ui/FormatPanel.h"
#include "formatsheets/FormatSheetRules.h"
#include "shared/Alerts.h"
#include "shared/CheckRegExPerl.h"
#include "shared/Localization.h"
#include "shared/Localized.h"
#include "shared/LocalizedMenu.h"
#include "shared/forPlefs.h"
#include "text/NSFont.h"
#include "text/PointSize.h"
#include "text/forRegExMBSGeneral.h"
#include "text/forText.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <limits>

namespace {

namespace C = RowListColumns;
namespace R = FormatSheetRules;

// Background of a field that still has to be filled: the name field while it is empty, and the
// find area at all times.
const QColor kPaleYellow(0xFF, 0xFE, 0xE0);

// A field's own background with a text colour that stays readable on it in either appearance.
void setFieldColours(QWidget* field, const QColor& background, const QColor& text) {
    QPalette p = field->palette();
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Text, text);
    field->setPalette(p);
}

void setTop(QWidget* control, int top) {
    control->move(control->x(), top);
}

void setHeight(QWidget* control, int height) {
    control->resize(control->width(), height);
}

// A selection shrinks to a caret at its start.
void shrinkSelection(TextAreaFind* area) {
    // The range keeps its start and drops to length 0, so the caret stays where the selection
    // began.
    area->setSelectedRange(area->selectedRange().start, 0);
}

} // namespace

// Builds each control at its designed geometry, wires the actions and sets the Tab chain, then
// opens the sheet at once. `target` chooses which list and row Event_Open loads from and which
// list Save writes to.
FormatSheet::FormatSheet(QWidget* parent, qint64 target, FindServices& find)
    : SheetWindow(parent), target_(target), find_(find), areaAlerts_(find) {
    setObjectName(QStringLiteral("FormatSheet"));
    setTitleShown(false);
    setSizeGripEnabled(true);
    resize(R::kDesignedWidth, R::kDesignedHeight);
    setMaximumSize(R::kMaximumSize, R::kMaximumSize);

    // Designed at 450 × 325; the lower zone's controls are placed in its own coordinates.
    constexpr int canvasTop = 85;
    Canvas1 = new QWidget(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setFocusPolicy(Qt::NoFocus);
    // This top of 85 holds only until layoutWidths pins Canvas1 to the sheet's bottom edge, after
    // which everything on it follows the bottom.
    Canvas1->setGeometry(0, canvasTop, R::kDesignedWidth, R::kCanvasHeight);
    // Controls are given in the whole sheet's design coordinates, and canvasTop is subtracted from
    // the top. For example, Label3 at design top 146 lands at 61 inside Canvas1.
    const auto onCanvas = [](QWidget* control, int left, int top, int width, int height) {
        control->setGeometry(left, top - canvasTop, width, height);
    };

    CheckIgnoreCase = new QCheckBox(FindPanelLocalized::kFindIgnoreCase(), Canvas1);
    onCanvas(CheckIgnoreCase, 229, 97, 140, 20);
    CheckRegEx = new QCheckBox(FindPanelLocalized::kFindRegEx(), Canvas1);
    onCanvas(CheckRegEx, 16, 97, 90, 20);
    Label4 = new QLabel(Localized::Label_Note(), Canvas1);
    onCanvas(Label4, 0, 177, 60, 14);
    Label3 = new QLabel(Localized::Label_Name(), Canvas1);
    onCanvas(Label3, 0, 146, 60, 14);
    NameTextField = new QLineEdit(Canvas1);
    onCanvas(NameTextField, 64, 141, 300, 22);
    PushButton1 = new QPushButton(Localized::kNaming(), Canvas1);
    onCanvas(PushButton1, 371, 142, 59, 20);
    Separator1 = new QFrame(Canvas1);
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    onCanvas(Separator1, 16, 126, 414, 4);
    PushButtonSave = new QPushButton(LocalizedMenu::kSave(), Canvas1);
    onCanvas(PushButtonSave, 337, 286, 93, 20);
    PushButtonCancel = new QPushButton(Localized::kCancel(), Canvas1);
    onCanvas(PushButtonCancel, 232, 286, 93, 20);
    RadioButtonPCRE = new QRadioButton(QStringLiteral("PCRE"), Canvas1);
    onCanvas(RadioButtonPCRE, 109, 97, 61, 20);
    RadioButtonPerl = new QRadioButton(QStringLiteral("Perl"), Canvas1);
    onCanvas(RadioButtonPerl, 171, 97, 48, 20);
    NoteTextField = new SuperTextArea(areaAlerts_, Canvas1);
    onCanvas(NoteTextField, 64, 174, 366, 98);

    // The find and replace areas, their labels and Exam sit on the sheet itself, not on Canvas1,
    // so their tops stay fixed while the canvas moves down as the sheet grows.
    findTextArea = new TextAreaFind(areaAlerts_, this);
    findTextArea->setGeometry(64, 18, 366, 30);
    Label1 = new SmallLabel(FindPanelLocalized::kFind(), this);
    Label1->setGeometry(0, 18, 60, 14);
    Label2 = new SmallLabel(FindPanelLocalized::kReplace(), this);
    Label2->setGeometry(0, 56, 60, 14);
    replaceTextArea = new TextAreaFind(areaAlerts_, this);
    replaceTextArea->setGeometry(64, 56, 366, 30);
    PushButtonExam = new QPushButton(Localized::kExam(), this);
    PushButtonExam->setGeometry(16, 41, 44, 15);

    const QFont small = NSFont::getSmallSystemFont();
    for (QLabel* label : std::initializer_list<QLabel*>{Label1, Label2, Label3, Label4}) {
        label->setFont(small);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{
             CheckIgnoreCase, CheckRegEx, RadioButtonPCRE, RadioButtonPerl, PushButtonSave, PushButtonCancel})
        control->setFont(NSFont::getSystemFontDefault());
    PushButton1->setFont(small);
    QFont exam = small;
    // Exam's caption uses the small font at 10 points; fitExam later sizes the button to that
    // caption.
    PointSize::apply(exam, 10);
    PushButtonExam->setFont(exam);
    NoteTextField->setFont(small);

    setFieldColours(NameTextField, kPaleYellow, Qt::black);
    setFieldColours(findTextArea, kPaleYellow, Qt::black);
    setFieldColours(replaceTextArea, Qt::white, Qt::black);
    NameTextField->setAttribute(Qt::WA_MacShowFocusRect, false);
    // A name has no length limit (a line edit's own stops at 32767 characters).
    NameTextField->setMaxLength(std::numeric_limits<int>::max());

    // Designed state: literal mode.
    RadioButtonPCRE->setChecked(true);
    // The engine buttons stay disabled until Use RegEx is ticked, and CheckRegEx_Action enables
    // them.
    RadioButtonPCRE->setEnabled(false);
    RadioButtonPerl->setEnabled(false);
    // Exam shows only in regex mode. Save waits until both a name and a find text exist (see
    // checkSaveEnable).
    PushButtonExam->hide();
    PushButtonSave->setEnabled(false);
    // No default button: Return in a field presses none, Escape none; a focused button takes Return.
    for (QPushButton* button : {PushButton1, PushButtonSave, PushButtonCancel, PushButtonExam}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    connect(CheckRegEx, &QCheckBox::toggled, this, [this] { CheckRegEx_Action(); });
    // Toggling one of the two exclusive radio buttons fires toggled on both. Acting only on the
    // one that turns on keeps each action from running twice.
    connect(RadioButtonPCRE, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RadioButtonPCRE_Action();
    });
    connect(RadioButtonPerl, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RadioButtonPerl_Action();
    });
    connect(NameTextField, &QLineEdit::textChanged, this, [this] { NameTextField_TextChange(); });
    // Only the find area feeds Save's enabling; the replace and note areas may stay empty.
    connect(findTextArea, &QuimbrelTextView::textDidChange, this, [this] { checkSaveEnable(); });
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButtonSave, &QPushButton::clicked, this, [this] { PushButtonSave_Action(); });
    connect(PushButtonCancel, &QPushButton::clicked, this, [this] { PushButtonCancel_Action(); });
    connect(PushButtonExam, &QPushButton::clicked, this, [this] { PushButtonExam_Action(); });
    connect(NoteTextField, &SuperTextArea::Open, this, [this] { NoteTextField->setCoolScrollbar(); });

    // A press in one area leaves the other with a caret only, so one selection shows at a time.
    findTextArea->MouseDown = [this](int, int) {
        shrinkSelection(replaceTextArea);
        return false;
    };
    replaceTextArea->MouseDown = [this](int, int) {
        shrinkSelection(findTextArea);
        return false;
    };
    // The filter takes over Tab in these four fields (see eventFilter); the buttons and check
    // boxes keep the base handling.
    for (QWidget* field :
         std::initializer_list<QWidget*>{NameTextField, findTextArea, replaceTextArea, NoteTextField})
        field->installEventFilter(this);
    // Tab goes as the sheet reads: the find area, Exam at its left below it, the replace area,
    // the options' row, the name and Naming, the note, then Cancel and Save.
    QWidget* const chain[] = {findTextArea,    PushButtonExam,  replaceTextArea,  CheckRegEx,
                              RadioButtonPCRE, RadioButtonPerl, CheckIgnoreCase,  NameTextField,
                              PushButton1,     NoteTextField,   PushButtonCancel, PushButtonSave};
    // Each step links one control to the next, so Tab walks the array in its listed order.
    for (std::size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    // The text areas open (fonts, scrollers) before the sheet's own opening.
    openControls(this);
    // Event_Open runs inside the constructor, so the sheet is already loaded and sized when showOn
    // opens it.
    Event_Open();
}

FormatSheet::~FormatSheet() {
    // The global entry is cleared only while it still points at this sheet, so an editor that took
    // it over keeps it.
    if (Alive::myFormatSheet == this) Alive::myFormatSheet = nullptr;
}

FormatSheet* FormatSheet::showOn(QWidget* parent, qint64 target, FindServices& find) {
    auto* sheet = new FormatSheet(parent, target, find);
    sheet->openSheet();
    return sheet;
}

void FormatSheet::Event_Open() {
    // Registering makes the open editor reachable through Alive::myFormatSheet; Activate sets it
    // again.
    Alive::myFormatSheet = this;
    // The Japanese layout changes positions and widths. It must come before fitExam and the
    // anchors, because both measure the controls' final places.
    if (Localization::isJapanese()) adaptToJapanese();
    fitExam();
    // Right and bottom anchors as the (possibly Japanese) design leaves them.
    anchorToRight(NameTextField, true);
    anchorToRight(PushButton1, false);
    anchorToRight(Separator1, true);
    anchorToRight(PushButtonSave, false);
    anchorToRight(PushButtonCancel, false);
    anchorToRight(NoteTextField, true);
    anchorToRight(findTextArea, true);
    anchorToRight(replaceTextArea, true);

    switch (target_) {
    case R::kFormatPanelRow:
        formatPanel_ = qobject_cast<FormatPanel*>(Alive::myFormatPanel.data());
        // Loads the panel's selected row. If the panel is gone or no row is selected, nothing is
        // loaded.
        if (formatPanel_) loadFromList(formatPanel_->Listbox1, formatPanel_->Listbox1->selectedRow());
        break;
    case R::kStockRow:
        stockPanel_ = qobject_cast<StockPanel*>(Alive::myStockPanel.data());
        if (stockPanel_) loadFromList(stockPanel_->Listbox1, stockPanel_->Listbox1->selectedRow());
        break;
    case R::kNewFormatRow:
        formatPanel_ = qobject_cast<FormatPanel*>(Alive::myFormatPanel.data());
        // A new format row starts from the find panel's texts and options; formatPanel_ is kept
        // for Save.
        loadFromFindPanel();
        break;
    case R::kNewStockItem:
        // stockPanel_ stays unset here; Save gets the stock panel from StockPanel::showPanel.
        loadFromFindPanel();
        break;
    default:
        break;
    }
    // The texts went in without their change events: the name's colour and Save follow them now.
    NameTextField_TextChange();
    checkSaveEnable();
    findTextArea->update();
    replaceTextArea->update();

    // The stored size is first raised to the minimum, then capped at kMaximumSize while still
    // 64-bit, so the int casts get values that fit.
    setMinimumSize(R::kMinimumWidth, R::kMinimumHeight);
    R::raiseToMinimum(forPlefs::pFormatSheetWidth, forPlefs::pFormatSheetHeight);
    resize(int(qMin<qint64>(forPlefs::pFormatSheetWidth, R::kMaximumSize)),
           int(qMin<qint64>(forPlefs::pFormatSheetHeight, R::kMaximumSize)));
    // A hidden window gets its resize event only when shown; the areas fit the size now.
    layoutWidths();
    Event_Resized();
    findTextArea->setFocus(Qt::OtherFocusReason);
}

// Lays the options' row out left to right, each control starting where the previous one ends. Each
// width is the measured caption plus a fixed margin for the box or circle. For example, a caption
// measured at 60 makes CheckRegEx 92 wide and starts PCRE 92 to the right of it.
void FormatSheet::adaptToJapanese() {
    const auto measured = [](QWidget* control, const QString& text) {
        return int(forText::textWidth(text, control->font()));
    };
    const auto place = [](QWidget* control, int left, int width) {
        control->setGeometry(left, control->y(), width, control->height());
    };
    place(CheckRegEx, CheckRegEx->x(), measured(CheckRegEx, FindPanelLocalized::kFindRegEx()) + 32);
    place(RadioButtonPCRE, CheckRegEx->x() + CheckRegEx->width(),
          measured(RadioButtonPCRE, RadioButtonPCRE->text()) + 33);
    // The tooltips show the engine versions as Shell reports them.
    RadioButtonPCRE->setToolTip(QStringLiteral("PCRE ") + Shell::versionPCRE);
    place(RadioButtonPerl, RadioButtonPCRE->x() + RadioButtonPCRE->width(),
          measured(RadioButtonPerl, RadioButtonPerl->text()) + 43);
    RadioButtonPerl->setToolTip(QStringLiteral("Perl ") + Shell::versionPerl);
    place(CheckIgnoreCase, RadioButtonPerl->x() + RadioButtonPerl->width(),
          measured(CheckIgnoreCase, FindPanelLocalized::kFindIgnoreCase()) + 33);
    // The labels' column gives 18 points to the fields.
    for (QWidget* label : std::initializer_list<QWidget*>{Label1, Label2, Label3, Label4})
        place(label, label->x(), label->width() - 18);
    // Each field starts 18 further left and grows by 18, so its right edge stays in place.
    for (QWidget* field :
         std::initializer_list<QWidget*>{findTextArea, replaceTextArea, NameTextField, NoteTextField})
        place(field, field->x() - 18, field->width() + 18);
    // Exam moves 6 left and loses 12 of width; fitExam then grows it again as far as its caption
    // needs.
    place(PushButtonExam, PushButtonExam->x() - 6, PushButtonExam->width() - 12);
}

// The Exam button's caption, drawn in whatever font holds its characters, keeps a little air
// inside the button's frame; the button grows for it (never shrinks) and stays right-aligned under
// the labels' column.
void FormatSheet::fitExam() {
    QPushButton* exam = PushButtonExam;
    QStyleOptionButton option;
    option.initFrom(exam);
    option.text = exam->text();
    // `contents` is the style's inner rectangle at the button's current size; the button's size
    // minus it is the frame the style adds.
    const QRect contents = exam->style()->subElementRect(QStyle::SE_PushButtonContents, &option, exam);
    const QFontMetrics metrics(exam->font());
    constexpr int kAir = 2;
    // Width is the caption's advance plus 4 plus the frame, never below the current width. For
    // example, a caption 30 wide in a 44-wide button with contents 36 gives max(44, 30 + 4 + 8) =
    // 44.
    const int width = qMax(exam->width(), metrics.horizontalAdvance(exam->text()) + 2 * kAir +
                                              exam->width() - contents.width());
    const int height = qMax(exam->height(), metrics.tightBoundingRect(exam->text()).height() + 2 * kAir +
                                                exam->height() - contents.height());
    const int right = Label1->x() + Label1->width();
    // The button's right edge sits on the labels' right edge, and its left is clamped at 0 so a
    // wide button cannot go past the sheet's left.
    exam->setGeometry(qMax(0, right - width), exam->y(), width, height);
}

// Below the find label's text, with the same air as the design's English layout.
int FormatSheet::examTop() const {
    // Never above 41, the design's top; a taller label text pushes Exam down.
    return qMax(41, Label1->y() + Label1->sizeHint().height() + 4);
}

void FormatSheet::loadFromList(ListBoxQB* list, int row) {
    // With no row selected there is nothing to load, and Save will find nothing to write.
    if (!list || row < 0 || row >= list->rows()->count()) return;
    // row_ is recorded only for a valid row; Save writes an existing row back to it.
    row_ = row;
    const R::Fields f = R::fieldsOfRow(list->rows()->cells(row));
    // Options are only ever ticked here. The designed unticked state stands for a false field, and
    // each tick fires its toggled handler, which brings the mode's layout into line.
    if (f.regEx) CheckRegEx->setChecked(true);
    if (f.perl) RadioButtonPerl->setChecked(true);
    NameTextField->setText(f.name);
    findTextArea->setString(f.find);
    replaceTextArea->setString(f.replace);
    if (f.ignoreCase) CheckIgnoreCase->setChecked(true);
    NoteTextField->setString(f.note);
}

void FormatSheet::loadFromFindPanel() {
    auto* find = qobject_cast<FindPanel*>(Alive::myFindPanel.data());
    // Without a find panel the new row starts with empty areas and the designed options.
    if (!find) return;
    if (find->CheckRegEx->isChecked()) CheckRegEx->setChecked(true);
    if (find->CheckIgnoreCase->isChecked()) CheckIgnoreCase->setChecked(true);
    findTextArea->setString(find->findTextArea->string());
    replaceTextArea->setString(find->replaceTextArea->string());
}

void FormatSheet::Activate() {
    Alive::myFormatSheet = this;
}

void FormatSheet::done(int result) {
    if (closed_) return;
    // closed_ lets done run once, so the size is stored and the base done called a single time
    // however often done is reached.
    closed_ = true;
    // Cleared even when it names another row editor: the entry is set again at its activation.
    Alive::myFormatSheet = nullptr;
    // The closing size is stored, and the next editor's Event_Open reads it back.
    forPlefs::pFormatSheetWidth = width();
    forPlefs::pFormatSheetHeight = height();
    SheetWindow::done(result);
}

void FormatSheet::PushButtonCancel_Action() {
    done(QDialog::Rejected);
}

// ---- Modes ---------------------------------------------------------------------------------------

bool FormatSheet::perlInForce() const {
    // Perl counts only while Use RegEx is ticked; with the box unticked the sheet is in literal
    // mode whatever engine button is checked.
    return CheckRegEx->isChecked() && RadioButtonPerl->isChecked();
}

// Unticking with Perl chosen makes `perl` false, which restores the replace area, the ignore-case
// box and the PCRE layout.
void FormatSheet::CheckRegEx_Action() {
    const bool on = CheckRegEx->isChecked();
    const bool perl = perlInForce();
    RadioButtonPCRE->setEnabled(on);
    RadioButtonPerl->setEnabled(on);
    setReplaceTextAreaEnabled(!perl);
    CheckIgnoreCase->setEnabled(!perl);
    PushButtonExam->setVisible(on);
    if (perl)
        SetForPerl();
    else
        SetForPCRE();
}

void FormatSheet::RadioButtonPCRE_Action() {
    // Reached only when PCRE turns on, so the replace area is enabled here.
    setReplaceTextAreaEnabled(RadioButtonPCRE->isChecked());
    CheckIgnoreCase->setEnabled(true);
    SetForPCRE();
}

void FormatSheet::RadioButtonPerl_Action() {
    setReplaceTextAreaEnabled(!RadioButtonPerl->isChecked());
    CheckIgnoreCase->setEnabled(false);
    SetForPerl();
}

void FormatSheet::SetForPCRE() {
    Label1->setVisible(true);
    Label2->setVisible(true);
    replaceTextArea->setVisible(true);
    setTop(PushButtonExam, examTop());
    // The find area grows down to kAreaGap above the replace area.
    setHeight(findTextArea, replaceTextArea->y() - R::kAreaGap - findTextArea->y());
}

void FormatSheet::SetForPerl() {
    Label1->setVisible(false);
    Label2->setVisible(false);
    replaceTextArea->setVisible(false);
    // With the labels hidden, Exam moves up to 23, and the find area reaches down to the replace
    // area's bottom edge, taking its place.
    setTop(PushButtonExam, 23);
    setHeight(findTextArea, replaceTextArea->y() + replaceTextArea->height() - findTextArea->y());
}

void FormatSheet::setReplaceTextAreaEnabled(bool enabled) {
    // The colours follow isEnabled() rather than the argument, so the area also turns grey when an
    // ancestor is disabled.
    replaceTextArea->setEnabled(enabled);
    if (replaceTextArea->isEnabled())
        setFieldColours(replaceTextArea, Qt::white, Qt::black);
    else
        setFieldColours(replaceTextArea, palette().color(QPalette::Window), Qt::gray);
}

void FormatSheet::checkSaveEnable() {
    // Both the find text and the name must be non-empty; a name of only spaces passes here, and
    // Save then passes it through cleanName.
    PushButtonSave->setEnabled(!findTextArea->string().isEmpty() && !NameTextField->text().isEmpty());
}

void FormatSheet::NameTextField_TextChange() {
    // An empty name turns the field pale yellow again; once it has text the field is white.
    setFieldColours(NameTextField, NameTextField->text().isEmpty() ? kPaleYellow : QColor(Qt::white),
                    Qt::black);
    checkSaveEnable();
}

void FormatSheet::PushButton1_Action() {
    // The Perl button is enabled exactly while Use RegEx is ticked.
    const bool perl = RadioButtonPerl->isEnabled() && RadioButtonPerl->isChecked();
    // autoName builds the name from the find and replace texts and the engine in force.
    const QString name = R::autoName(findTextArea->string(), replaceTextArea->string(), perl);
    // Setting the same text is no change for the field; its change handling runs all the same.
    if (NameTextField->text() == name)
        NameTextField_TextChange();
    else
        NameTextField->setText(name);
}

void FormatSheet::PushButtonExam_Action() {
    QString message;
    // The Perl button picks the checker even while Use RegEx is off, but Exam is visible only in
    // regex mode.
    if (RadioButtonPerl->isChecked())
        message = Other::CheckRegExPerl(findTextArea->string());
    else
        message = forRegExMBSGeneral::RegExMBS_CheckSyntax(findTextArea->string(), false);
    // The checker's message is shown in a modal OK alert through the find services' alert sink.
    Other::ShowModalOK(find_.alertSink(), message, QString(), this);
}

// ---- Tab and focus -------------------------------------------------------------------------------

bool FormatSheet::findTextAreaFocused() const {
    return findTextArea->isFocused;
}

bool FormatSheet::replaceTextAreaFocused() const {
    return replaceTextArea->isFocused;
}

bool FormatSheet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab and Backtab count only without Ctrl, Alt or Meta; Shift alone is allowed.
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        const Qt::KeyboardModifiers others = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        // Shift+Tab comes as Backtab; no tab character ever goes into the find, replace and name
        // fields, and only Ctrl+Tab types one into the note.
        if (tab && !(key->modifiers() & others)) {
            // Shift+Tab can also arrive as Tab with the Shift flag, so either counts as backward.
            const bool backward = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            // Only the four filtered fields are watched, and fieldTab handles each of them, so the
            // key never reaches the field.
            if (fieldTab(qobject_cast<QWidget*>(watched), backward)) return true;
        }
        // Ctrl+Tab, with the keypad flag ignored, types a tab into the note when it is editable.
        // The key is consumed either way, so focus stays in the note.
        if (watched == NoteTextField && key->key() == Qt::Key_Tab &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            if (NoteTextField->isEditable()) NoteTextField->editing().typeText(QStringLiteral("\t"));
            return true;
        }
    }
    // A text area reached by Tab comes with its text selected, as a line edit does.
    if (event->type() == QEvent::FocusIn &&
        (watched == findTextArea || watched == replaceTextArea || watched == NoteTextField)) {
        // Only Tab and Backtab focus selects everything; a click or a programmatic focus keeps the
        // current selection.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            if (watched == NoteTextField)
                NoteTextField->selectAll();
            else
                static_cast<TextAreaFind*>(watched)->selectAll();
        }
    }
    return SheetWindow::eventFilter(watched, event);
}

// Tab and Shift+Tab leave a field for the next or previous control in reading order (the replace
// area is passed over while Perl mode hides it); a find or replace area keeps only a caret.
bool FormatSheet::fieldTab(QWidget* field, bool backward) {
    // Any other widget returns false and falls through to the base filter.
    if (field != findTextArea && field != replaceTextArea && field != NameTextField && field != NoteTextField)
        return false;
    // The selection in the area being left shrinks to a caret, so only the newly focused control
    // shows a selection.
    if (field == findTextArea || field == replaceTextArea) shrinkSelection(static_cast<TextAreaFind*>(field));
    // Moves along the chain set in the constructor.
    focusNextPrevChild(!backward);
    return true;
}

// ---- Size ----------------------------------------------------------------------------------------

void FormatSheet::anchorToRight(QWidget* control, bool stretches) {
    // The gap is measured against the designed width, which is why it is taken after the Japanese
    // layout. With a designed width of 450, NameTextField at x 64 and width 300 gets a gap of 86.
    anchors_.append({control, stretches, R::kDesignedWidth - (control->x() + control->width())});
}

void FormatSheet::layoutWidths() {
    // Stretching controls take the width that keeps their right gap, and fixed ones move instead.
    // For example, at a width of 600, NameTextField's gap of 86 makes it 600 - 86 - 64 = 450 wide.
    const int W = width();
    Canvas1->setGeometry(0, height() - R::kCanvasHeight, W, R::kCanvasHeight);
    for (const Anchor& a : std::as_const(anchors_)) {
        if (a.stretches)
            a.control->resize(W - a.rightGap - a.control->x(), a.control->height());
        else
            a.control->move(W - a.rightGap - a.control->width(), a.control->y());
    }
}

void FormatSheet::ResizeTextAreaHeight() {
    // Both areas get the same height from the sheet height, stacked from kFindTop with kAreaGap
    // between them; the labels follow their tops.
    const int h = R::textAreaHeight(height());
    findTextArea->setGeometry(findTextArea->x(), R::kFindTop, findTextArea->width(), h);
    replaceTextArea->setGeometry(replaceTextArea->x(), R::kFindTop + h + R::kAreaGap,
                                 replaceTextArea->width(), h);
    setTop(Label1, findTextArea->y());
    setTop(Label2, replaceTextArea->y());
}

void FormatSheet::Event_Resized() {
    ResizeTextAreaHeight();
    // ResizeTextAreaHeight lays out the PCRE stacking, so in Perl mode the find area is stretched
    // again over the replace area's place.
    if (perlInForce()) SetForPerl();
}

void FormatSheet::resizeEvent(QResizeEvent* event) {
    SheetWindow::resizeEvent(event);
    // Widths come first so the heights are set on the final widths.
    layoutWidths();
    Event_Resized();
}

// ---- Save ----------------------------------------------------------------------------------------

void FormatSheet::PushButtonSave_Action() {
    // The cleaned name is written back, so the field shows what gets saved.
    const QString name = R::cleanName(NameTextField->text());
    if (NameTextField->text() != name) NameTextField->setText(name);

    ListBoxQB* list = nullptr;
    int row = -1;
    switch (target_) {
    case R::kFormatPanelRow:
        // An existing row needs its panel. If the panel is null, the list stays null and Save
        // returns with the sheet still open.
        if (formatPanel_) list = formatPanel_->Listbox1;
        row = row_;
        break;
    case R::kStockRow:
        if (stockPanel_) list = stockPanel_->Listbox1;
        row = row_;
        break;
    case R::kNewStockItem:
        // StockPanel::showPanel supplies the stock panel at Save time, and the row goes into its
        // list.
        stockPanel_ = StockPanel::showPanel(find_);
        list = stockPanel_->Listbox1;
        break;
    case R::kNewFormatRow:
        // A sheet open on the panel would refill the list when it saves: the row waits here.
        if (formatPanel_ && !formatPanel_->hasSheetOpen()) list = formatPanel_->Listbox1;
        break;
    default:
        break;
    }
    // Without a list, Save returns and the sheet stays open.
    if (!list) return;
    ListRows* rows = list->rows();
    if (target_ == R::kNewStockItem || target_ == R::kNewFormatRow) {
        // A new row is appended with a single placeholder cell, selected, and then filled like an
        // existing row.
        rows->addRow({QStringLiteral("empty")});
        row = rows->count() - 1;
        list->setSelectedRow(row);
    }
    // The row the sheet was opened on must still be there.
    if (row < 0 || row >= rows->count()) return;

    R::Fields fields;
    fields.regEx = CheckRegEx->isChecked();
    // The engine is stored from the PCRE button; the two buttons are exclusive and one of them is
    // always checked from the constructor on.
    fields.perl = !RadioButtonPCRE->isChecked();
    fields.ignoreCase = CheckIgnoreCase->isChecked();
    fields.name = name;
    fields.find = findTextArea->string();
    fields.replace = replaceTextArea->string();
    fields.note = NoteTextField->string();
    // cellsToWrite returns cells in column order starting at 0, and each one is written into the
    // row.
    const QStringList cells = R::cellsToWrite(fields);
    for (int column = 0; column < cells.size(); ++column)
        rows->setCell(row, column, cells.at(column));
    // The list's font family is set back to myFont's family after the write, while its other
    // attributes stay as they were.
    QFont font = list->font();
    font.setFamily(list->myFont().family());
    list->setFont(font);

    // Format panel rows mark the panel's set as changed. A new format row is also ticked, with its
    // Use cell set to 1.
    if (target_ == R::kFormatPanelRow || target_ == R::kNewFormatRow) formatPanel_->setDifferentMark();
    if (target_ == R::kNewFormatRow) {
        rows->setCheckBox(row, true);
        rows->setCell(row, C::Use, QStringLiteral("1"));
    }
    // Stock rows always get Use set to 1, and the stock is saved at once.
    if (target_ == R::kStockRow || target_ == R::kNewStockItem) {
        rows->setCell(row, C::Use, QStringLiteral("1"));
        stockPanel_->SaveStock();
    }
    // The sheet closes only after a write; each earlier return leaves it open.
    done(QDialog::Accepted);
}
