// The theme panel window: its controls and layout, the live editing of the working copy and the
// gear menu (the font list is in ThemePanelFontList.cpp).
#include "themepanel/ui/ThemePanel.h"

#include "controls/ui/ColorWellNEW.h"
#include "controls/ui/ListBoxGeneral.h"
#include "controls/ui/SettingButton.h"
#include "document/ui/Shell.h"
#include "document/ui/ThemeApply.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/AliveTheme.h"
#include "shared/Appearance.h"
#include "shared/Localization.h"
#include "shared/Localized.h"
#include "shared/LocalizedMenu.h"
#include "shared/forPlefs.h"
#include "shared/ui/Alive.h"
#include "text/NSFont.h"
#include "text/PointSize.h"
#include "themepanel/FontMenu.h"
#include "themepanel/ThemePanelRules.h"
#include "themepanel/ui/ColorPanel.h"
#include "themepanel/ui/ThemeSheets.h"
#include "themepanel/ui/UpDownArrows.h"
#include "themes/Theme.h"
#include "themes/ThemeFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// A QPointer becomes null once the panel is destroyed, so existing() then returns null and
// instance() builds a new panel.
QPointer<ThemePanel> thePanel;

// layOut measures every resize from this designed size. At the designed size, the controls sit
// exactly at their placed rectangles.
constexpr int kDesignedWidth = 290;
constexpr int kDesignedHeight = 500;
// The y of the difference mark, counted from below the menu bar.
constexpr int kMarkTop = 49;

// Edges a control follows when the panel is resized.
enum Follows : int { Left = 1, Top = 2, Right = 4, Bottom = 8 };

// The stepper behind each UpDownArrows control.
using ThemePanelRules::Stepper;

// The active palette's highlight colour. The Selection well shows it while the system colour is in
// use, and it is written into the working copy when that box is ticked.
QColor systemSelectionColour() {
    return QApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

} // namespace

// The panel is built and opened only when none exists. Later calls ignore both arguments and
// return the same panel.
ThemePanel* ThemePanel::instance(ThemeServices& themes, FontMenu::FillObserver* fontFill) {
    if (!thePanel) {
        thePanel = new ThemePanel(themes, fontFill);
        // Event_Open runs after the constructor, so the controls exist before they are filled.
        thePanel->Event_Open();
    }
    return thePanel;
}

ThemePanel* ThemePanel::existing() {
    return thePanel;
}

// Because instance() already shows a new panel, setIsVisible(true) is what loads the current theme
// and raises the window for an existing one.
void ThemePanel::showPanel(ThemeServices& themes, FontMenu::FillObserver* fontFill) {
    ThemePanel* panel = instance(themes, fontFill);
    ToolPanel::bringToFront(panel);
    panel->setIsVisible(true);
}

// ToolPanel is given the four stored preferences, in the order y, x, width, height.
ThemePanel::ThemePanel(ThemeServices& themes, FontMenu::FillObserver* fontFill)
    : ToolPanel({&forPlefs::pThemePanelY, &forPlefs::pThemePanelX, &forPlefs::pThemePanelWidth,
                 &forPlefs::pThemePanelHeight}),
      themes_(themes), fontFill_(fontFill) {
    setObjectName(QStringLiteral("ThemePanel"));
    setWindowTitle(Localized::kThemeSetting());
    // A close box and a minimize button; no zoom.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(false);
    resize(kDesignedWidth, kDesignedHeight);
    // The minimum of 275 by 400 is below the designed 290 by 500, so layOut's offsets can go
    // negative and shrink or shift the controls.
    setMinimumSize(275, 400);
    setMaximumSize(32000, 32000);
    buildControls();
}

ThemePanel::~ThemePanel() = default;

void ThemePanel::buildControls() {
    // Records a control's designed rectangle and the edges it follows, and reparents the control.
    // No geometry is set here; layOut applies it. The flags go in the Anchor field order: right,
    // left, bottom, top.
    const auto place = [this](QWidget* control, int left, int top, int width, int height, int follows) {
        control->setParent(this);
        anchors_.append({control, QRect(left, top, width, height), bool(follows & Right),
                         bool(follows & Left), bool(follows & Bottom), bool(follows & Top)});
    };
    const auto label = [](const QString& text) {
        auto* l = new QLabel(text);
        return l;
    };
    // Controls with only Left and Top never move or resize. Controls with Top and Right keep their
    // width and slide with the right edge.
    const int lt = Left | Top;
    const int tr = Top | Right;

    PopupMenuTheme = new QComboBox;
    place(PopupMenuTheme, 12, 14, 242, 20, Left | Top | Right);
    ColorWellText = new ColorWellNEW;
    place(ColorWellText, 12, 62, 44, 21, lt);
    Label1 = label(Localized::kText());
    place(Label1, 61, 62, 67, 20, lt);
    ColorWellBackground = new ColorWellNEW;
    place(ColorWellBackground, 12, 92, 44, 21, lt);
    Label2 = label(Localized::kBackground());
    place(Label2, 61, 92, 88, 20, lt);
    ColorWellCursor = new ColorWellNEW;
    place(ColorWellCursor, 12, 122, 44, 21, lt);
    Label6 = label(Localized::kCursor());
    place(Label6, 61, 122, 88, 20, lt);
    ColorWellInvisibles = new ColorWellNEW;
    place(ColorWellInvisibles, 12, 182, 44, 21, lt);
    Label4 = label(Localized::kInvisibles());
    place(Label4, 61, 182, 67, 20, lt);
    CheckBoxShowInvisibles = new QCheckBox(Localized::kShow());
    place(CheckBoxShowInvisibles, 150, 184, 113, 20, lt);
    CheckBoxShowTabLines = new QCheckBox(Localized::kShow());
    place(CheckBoxShowTabLines, 129, 215, 134, 20, lt);
    ColorWellTabLines = new ColorWellNEW;
    place(ColorWellTabLines, 12, 213, 44, 21, lt);
    Label5 = label(Localized::kTabStops());
    place(Label5, 60, 213, 67, 20, lt);
    CheckBoxSystemColor = new QCheckBox(Localized::kSystemColor());
    place(CheckBoxSystemColor, 129, 154, 134, 20, lt);
    ColorWellSelection = new ColorWellNEW;
    place(ColorWellSelection, 12, 152, 44, 21, lt);
    Label3 = label(Localized::kSelection());
    place(Label3, 60, 152, 67, 20, lt);
    Separator2 = new QFrame;
    Separator2->setFrameShape(QFrame::HLine);
    Separator2->setFrameShadow(QFrame::Sunken);
    // Follows Left and Right, so the separator stretches with the panel's width.
    place(Separator2, 12, 244, 266, 4, Left | Top | Right);
    LabelLineSpacing = label(QStringLiteral("Line Spacing: 5.0"));
    LabelLineSpacing->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(LabelLineSpacing, 134, 61, 128, 20, tr);
    LabelTabWidth = label(QStringLiteral("Tab Width: 4"));
    LabelTabWidth->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(LabelTabWidth, 161, 91, 101, 20, tr);
    PopupMenuTabBase = new QComboBox;
    PopupMenuTabBase->addItems({QStringLiteral("1/2em"), QStringLiteral("1em"), QStringLiteral("Space")});
    PopupMenuTabBase->setCurrentIndex(0);
    PopupMenuTabBase->setFont(NSFont::getSmallSystemFont());
    // The designed 14 points are too low for the desktop's pop-up; it keeps its top and grows down.
    place(PopupMenuTabBase, 206, 122, 73, 20, tr);
    UpDownArrowsLineSpacing = new UpDownArrows;
    place(UpDownArrowsLineSpacing, 266, 59, 13, 23, tr);
    UpDownArrowsTabWidth = new UpDownArrows;
    place(UpDownArrowsTabWidth, 266, 89, 13, 23, tr);
    // The font field only displays the current font and size. It cannot be focused, has no context
    // menu, and eventFilter swallows its mouse events.
    TextFieldFont = new QLineEdit;
    TextFieldFont->setReadOnly(true);
    TextFieldFont->setAlignment(Qt::AlignCenter);
    TextFieldFont->setFocusPolicy(Qt::NoFocus);
    TextFieldFont->setContextMenuPolicy(Qt::NoContextMenu);
    {
        // A fixed white base with black text, whatever the current palette or appearance.
        QPalette p = TextFieldFont->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, Qt::black);
        TextFieldFont->setPalette(p);
    }
    // Routes this field's events through ThemePanel::eventFilter.
    TextFieldFont->installEventFilter(this);
    place(TextFieldFont, 12, 258, 249, 22, Left | Top | Right);
    UpDownArrowsFontSize = new UpDownArrows;
    place(UpDownArrowsFontSize, 266, 256, 13, 23, tr);
    Listbox1 = new ListBoxGeneral;
    Listbox1->setSelectionMode(QAbstractItemView::SingleSelection);
    Listbox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Listbox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Listbox1->setDragEnabled(false);
    Listbox1->setAcceptDrops(false);
    Listbox1->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The rows are drawn in the small system font, not in the fonts they name.
    Listbox1->setFont(NSFont::getSmallSystemFont());
    Listbox1->setRowHeight(15);
    // At x -1 and 292 wide, the list overhangs the designed 290 width by one pixel on each side.
    // Following all four edges, it stretches in both directions.
    place(Listbox1, -1, 289, 292, 165, Left | Top | Right | Bottom);
    ControlFontSearch = new QLineEdit;
    ControlFontSearch->setClearButtonEnabled(true);
    ControlFontSearch->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Pinned to the bottom and stretched sideways. It has no Top flag, so its height stays 20
    // while it slides with the bottom edge.
    place(ControlFontSearch, 12, 464, 267, 20, Left | Right | Bottom);
    UpDownArrowsInvisibles = new UpDownArrows;
    place(UpDownArrowsInvisibles, 131, 181, 13, 23, lt);
    SettingButton1 = new SettingButton;
    place(SettingButton1, 262, 15, 20, 20, tr);

    // The labels of the Cursor, Selection, Invisibles and Tab Stops rows fit their texts.
    for (QLabel* l : {Label6, Label3, Label4, Label5})
        for (Anchor& a : anchors_)
            if (a.control == l) a.designed.setWidth(l->sizeHint().width());

    // Handlers. The controls whose value code also sets are wired to the user's own actions
    // (activated, clicked), so filling the panel runs none of them.
    connect(PopupMenuTheme, &QComboBox::activated, this, [this] { PopupMenuTheme_Change(); });
    // Each lambda captures its own well so that colorWellAction knows which one fired.
    for (ColorWellNEW* well : colorWells())
        connect(well, &ColorWellNEW::Action, this, [this, well] { colorWellAction(well); });
    connect(CheckBoxShowInvisibles, &QCheckBox::clicked, this, [this] { CheckBoxShowInvisibles_Action(); });
    connect(CheckBoxShowTabLines, &QCheckBox::clicked, this, [this] { CheckBoxShowTabLines_Action(); });
    connect(CheckBoxSystemColor, &QCheckBox::clicked, this, [this] { CheckBoxSystemColor_Action(); });
    connect(PopupMenuTabBase, &QComboBox::activated, this, [this] { PopupMenuTabBase_Change(); });
    // Pairs each stepper control with its ThemePanelRules stepper. The stepper travels as an int
    // and stepperAction converts it back.
    const struct {
        UpDownArrows* control;
        Stepper stepper;
    } steppers[] = {{UpDownArrowsLineSpacing, Stepper::LineSpacing},
                    {UpDownArrowsTabWidth, Stepper::TabWidth},
                    {UpDownArrowsFontSize, Stepper::FontSize},
                    {UpDownArrowsInvisibles, Stepper::Invisibles}};
    for (const auto& s : steppers) {
        // The int form of the stepper is what the lambdas below capture.
        const int which = int(s.stepper);
        connect(s.control, &UpDownArrows::Up, this, [this, which] { stepperAction(which, true); });
        connect(s.control, &UpDownArrows::Down, this, [this, which] { stepperAction(which, false); });
    }
    // Runs whenever text is selected, for example by keyboard, and undoes the selection at once.
    connect(TextFieldFont, &QLineEdit::selectionChanged, this, [this] {
        // The field never shows a selection and keeps its caret at the start.
        if (TextFieldFont->hasSelectedText()) TextFieldFont->deselect();
        if (TextFieldFont->cursorPosition() != 0) TextFieldFont->setCursorPosition(0);
    });
    connect(Listbox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Listbox1_Change(); });
    // The search runs for the whole text: on Return, and when the field is cleared.
    connect(ControlFontSearch, &QLineEdit::returnPressed, this, [this] { ControlFontSearch_Action(); });
    // Typing does not search on every keystroke; only emptying the field, for example with its
    // clear button, reruns the search.
    connect(ControlFontSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty()) ControlFontSearch_Action();
    });
    connect(SettingButton1, &SettingButton::Action, this, [this] { SettingButton1_Action(); });

    // followKeys sets the Tab chain and key handling, then layOut gives every control its first
    // geometry.
    followKeys();
    layOut();
}

// Example: at width 330 and height 600 with no menu bar, dx = 40 and dy = 100. PopupMenuTheme
// widens from 242 to 282, SettingButton1 moves from x 262 to 302, Listbox1 grows from 165 to 265
// high, and ControlFontSearch moves from y 464 to 564.
void ThemePanel::layOut() {
    // Below the menu bar while one shows.
    const int top = menuBarHeight();
    const int dx = width() - kDesignedWidth;
    // The menu bar's height is taken off, so the designed height counts only the area below it. At
    // 400 high with no menu bar, dy = -100 and Listbox1 is 65 high.
    const int dy = height() - top - kDesignedHeight;
    for (const Anchor& a : anchors_) {
        // Every rectangle is first shifted down by the menu bar's height.
        QRect r = a.designed.translated(0, top);
        if (a.right && a.left)
            r.setWidth(r.width() + dx);
        else if (a.right)
            r.translate(dx, 0);
        if (a.bottom && a.top)
            r.setHeight(r.height() + dy);
        else if (a.bottom)
            r.translate(0, dy);
        a.control->setGeometry(r);
    }
}

// After every resize, the anchors are re-applied.
void ThemePanel::resizeEvent(QResizeEvent* event) {
    ToolPanel::resizeEvent(event);
    layOut();
}

// mIsOpening stays true throughout. This makes PopupMenuTheme_Change and popupSetSelectedIndex
// apply no theme while the pop-up and controls are being filled.
void ThemePanel::Event_Open() {
    mIsOpening = true;
    Alive::myThemePanel = this;
    // The three check boxes and the Invisibles stepper move 4 pixels right in the designed
    // geometry. Event_Open runs once per panel, so the shift is applied only once.
    if (Localization::isJapanese()) {
        for (Anchor& a : anchors_)
            if (a.control == CheckBoxShowInvisibles || a.control == CheckBoxShowTabLines ||
                a.control == CheckBoxSystemColor || a.control == UpDownArrowsInvisibles)
                a.designed.translate(4, 0);
        layOut();
    }
    placeAtStoredFrame();
    // The panel is visible when created; the loading sheet shows on it.
    show();
    // The pop-up is filled before ReflectTheme, so showTheme can select the saved entry the
    // working copy derives from.
    fillPopupFromThemes();
    makeFontList();
    ReflectTheme();
    mIsOpening = false;
}

// Adds one pop-up row per Theme::ALL entry, so row i stays entry i. A null entry gives an empty
// row, and popupAddRow turns a "-" name into a separator.
void ThemePanel::fillPopupFromThemes() {
    popupRemoveAllRows();
    for (const Theme::ThemePtr& theme : Theme::ALL)
        popupAddRow(theme ? theme->Name : QString());
}

// The colour panel is closed either way. When quitting, the method returns false. Otherwise it
// only hides the panel and returns true.
bool ThemePanel::Event_CancelClose(bool quitting) {
    ColorPanel::Close();
    if (quitting) return false;
    setIsVisible(false);
    return true;
}

void ThemePanel::Event_Close() {
    // Clears the global only if it still points at this panel.
    if (Alive::myThemePanel == this) Alive::myThemePanel = nullptr;
}

void ThemePanel::paintEvent(QPaintEvent* event) {
    ToolPanel::paintEvent(event);
    QPainter g(this);
    // Grey when the working copy matches the selected saved theme (darker in dark appearance), and
    // red otherwise.
    const QColor colour = mIsSame
                              ? (Appearance::isDark() ? QColor(0x66, 0x66, 0x66) : QColor(0xC0, 0xC0, 0xC0))
                              : QColor(0xEE, 0x22, 0x0C);
    // One device pixel thick, whatever the display's scale.
    const double pixel = 1.0 / devicePixelRatioF();
    g.fillRect(QRectF(0, menuBarHeight() + kMarkTop, width(), pixel), colour);
}

bool ThemePanel::eventFilter(QObject* watched, QEvent* event) {
    // Key presses on any filtered control go to keyPressOnControl first, and are consumed when it
    // reports them handled.
    if (event->type() == QEvent::KeyPress && keyPressOnControl(watched, static_cast<QKeyEvent*>(event)))
        return true;
    // A click in the font field does nothing: no caret, no selection.
    if (watched == TextFieldFont) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            return true;
        default:
            break;
        }
    }
    return ToolPanel::eventFilter(watched, event);
}

// ---- Visibility and the theme shown ----

void ThemePanel::setIsVisible(bool value) {
    // Showing the panel reloads a fresh working copy of the current theme. Hiding it closes the
    // colour panel first.
    mIsVisible = value;
    if (value)
        ReflectTheme();
    else
        ColorPanel::Close();
    setVisible(value);
}

void ThemePanel::ReflectTheme() {
    // The source is chosen in order: the current document window's view theme, then the last
    // window theme, then the default theme, and finally a newly made default.
    Theme::ThemePtr source;
    if (Shell::w && Shell::w->myTextView && Shell::w->myTextView->sc)
        source = Shell::w->myTextView->sc;
    else if (AliveTheme::LastWindowThemeClass)
        source = AliveTheme::LastWindowThemeClass;
    else
        source =
            AliveTheme::DefaultThemeClass ? AliveTheme::DefaultThemeClass : Theme::makeDefaultThemeClass();
    // The panel always edits a child copy, so nothing touches the source until the copy is
    // applied.
    sc = Theme::makeNewThemeClassChild(*source);
    Theme::SetTheme(Shell::w, themes_, sc, false, true, false);
    ColorWellText->SetValue(false);
}

// The previous mIsOpening is saved and restored, so a call made during Event_Open leaves it true
// for the rest of opening.
void ThemePanel::showTheme(const Theme::ThemePtr& theme) {
    if (!theme) return;
    const bool wasOpening = mIsOpening;
    mIsOpening = true;
    sc = Theme::makeNewThemeClassChild(*theme);

    // The saved theme the copy derives from; the first entry when none does.
    int index = -1;
    // The parent IDs are compared ignoring case. With three entries and no match, the index is 0;
    // with no entries, it is -1.
    if (!Theme::ALL.isEmpty()) {
        index = 0;
        for (int i = 0; i < Theme::ALL.size(); ++i)
            if (Theme::ALL[i] &&
                Theme::ALL[i]->ParentThemeID.compare(sc->ParentThemeID, Qt::CaseInsensitive) == 0) {
                index = i;
                break;
            }
    }
    // The pop-up can have fewer rows than Theme::ALL; an index without a row selects nothing.
    if (index >= PopupMenuTheme->count()) index = -1;
    {
        const QSignalBlocker block(PopupMenuTheme);
        PopupMenuTheme->setCurrentIndex(index);
    }
    for (ColorWellNEW* well : colorWells())
        well->Set(forNSColor::ColorToNSColor(*Theme::colorOfTarget(*sc, targetOfWell(well))), 5);
    {
        const QSignalBlocker block(PopupMenuTabBase);
        // The stored base is clamped to the pop-up's three rows. Example: a value of 5 selects row
        // 2, Space.
        PopupMenuTabBase->setCurrentIndex(int(std::clamp<qint64>(sc->TabWidthBase, 0, 2)));
    }
    for (auto [box, value] : {std::pair{CheckBoxShowInvisibles, sc->ShowInvisibles},
                              std::pair{CheckBoxShowTabLines, sc->ShowTabLines},
                              std::pair{CheckBoxSystemColor, sc->SelectColorUseSystem}}) {
        const QSignalBlocker block(box);
        box->setChecked(value);
    }
    // Greys the Selection well and its label to match the copy's system-colour flag.
    showSystemColorState(sc->SelectColorUseSystem);
    setFontInfo(NSFont::getNSFont(sc->FontName, sc->FontSize));
    setLabelLineSpacing(double(sc->LineSpacing));
    setLabelTabWidth(sc->TabWidthCount);
    // After all controls are filled, the font list selection and the difference mark are brought
    // up to date.
    selectFontList();
    setDifferentMark();
    mIsOpening = wasOpening;
}

// wellOfTarget returns null outside 0 to 5, so an unknown target or an empty working copy does
// nothing.
void ThemePanel::showColor(int target) {
    ColorWellNEW* well = wellOfTarget(target);
    if (!well || !sc) return;
    const bool wasOpening = mIsOpening;
    mIsOpening = true;
    well->Set(forNSColor::ColorToNSColor(*Theme::colorOfTarget(*sc, target)), 5);
    setDifferentMark();
    mIsOpening = wasOpening;
}

// ---- Display operations ----

void ThemePanel::setLabelLineSpacing(double value) {
    LabelLineSpacing->setText(ThemePanelRules::lineSpacingLabel(value));
}

void ThemePanel::setLabelTabWidth(qint64 count) {
    LabelTabWidth->setText(ThemePanelRules::tabWidthLabel(count));
}

void ThemePanel::setFontInfo(const QFont& font) {
    // The display name comes from the PostScript name. When none is found, the family name is used
    // instead.
    QString name = FontMenu::displayNameOf(NSFont::postScriptName(font));
    if (name.isEmpty()) name = font.family();
    TextFieldFont->setText(ThemePanelRules::fontInfoText(name, PointSize::of(font)));
    // The caret goes to the start, so a long text shows its beginning.
    TextFieldFont->setCursorPosition(0);
}

void ThemePanel::setDifferentMark() {
    const int index = PopupMenuTheme->currentIndex();
    // With no valid selected entry or no working copy, mIsSame keeps its last value.
    if (index < 0 || index >= Theme::ALL.size() || !Theme::ALL[index] || !sc) return;
    mIsSame = ThemePanelRules::isSameTheme(*sc, *Theme::ALL[index]);
    // Repaints so the mark line takes the new colour.
    update();
}

// ---- The common step ----

void ThemePanel::CommonValueChanged() {
    // Applies the edited copy to the current window, then compares it again with the selected
    // saved theme.
    if (!sc) return;
    Theme::SetTheme(Shell::w, themes_, sc, true, false, false);
    setDifferentMark();
    // With no document window open, the copy is kept as the last window theme, so a later
    // ReflectTheme starts from it.
    if (!Shell::w) AliveTheme::LastWindowThemeClass = sc;
}

// ---- The theme pop-up ----

void ThemePanel::PopupMenuTheme_Change() {
    // Ignored while opening. Otherwise the chosen saved theme gets a fresh child copy, which is
    // applied.
    if (mIsOpening) return;
    const int index = PopupMenuTheme->currentIndex();
    if (index < 0 || index >= Theme::ALL.size() || !Theme::ALL[index]) return;
    sc = Theme::makeNewThemeClassChild(*Theme::ALL[index]);
    Theme::SetTheme(Shell::w, themes_, sc, true, true, true);
}

int ThemePanel::popupRowCount() const {
    return PopupMenuTheme->count();
}

int ThemePanel::popupSelectedIndex() const {
    return PopupMenuTheme->currentIndex();
}

QString ThemePanel::popupText() const {
    const int index = PopupMenuTheme->currentIndex();
    // An empty string when nothing is selected.
    return index < 0 ? QString() : PopupMenuTheme->itemText(index);
}

void ThemePanel::popupRemoveAllRows() {
    const QSignalBlocker block(PopupMenuTheme);
    PopupMenuTheme->clear();
}

void ThemePanel::popupAddRow(const QString& name) {
    const QSignalBlocker block(PopupMenuTheme);
    // A separator still takes its row, so that row i stays entry i of the theme list.
    if (name == QLatin1String("-"))
        PopupMenuTheme->insertSeparator(PopupMenuTheme->count());
    else
        PopupMenuTheme->addItem(name);
}

void ThemePanel::popupSetSelectedIndex(int index) {
    {
        const QSignalBlocker block(PopupMenuTheme);
        // An index at or past the row count selects nothing.
        PopupMenuTheme->setCurrentIndex(index < PopupMenuTheme->count() ? index : -1);
    }
    // Unless opening, the new selection is applied at once through the pop-up handler.
    if (!mIsOpening) PopupMenuTheme_Change();
}

// ---- Colour wells ----

QList<ColorWellNEW*> ThemePanel::colorWells() const {
    return {ColorWellText,      ColorWellBackground, ColorWellCursor,
            ColorWellSelection, ColorWellInvisibles, ColorWellTabLines};
}

int ThemePanel::targetOfWell(const ColorWellNEW* well) const {
    const QList<ColorWellNEW*> wells = colorWells();
    // Example: ColorWellSelection gives 3.
    const qsizetype i = wells.indexOf(const_cast<ColorWellNEW*>(well));
    return i < 0 ? Theme::TargetNone : int(i); // the wells are in target order
}

ColorWellNEW* ThemePanel::wellOfTarget(int target) const {
    const QList<ColorWellNEW*> wells = colorWells();
    return target >= 0 && target < wells.size() ? wells[target] : nullptr;
}

bool ThemePanel::IsAnyColorWellPressed() const {
    const QList<ColorWellNEW*> wells = colorWells();
    // A well's Value() is true while it is pressed.
    return std::any_of(wells.begin(), wells.end(), [](const ColorWellNEW* w) { return w->Value(); });
}

void ThemePanel::releaseColorWells() {
    for (ColorWellNEW* well : colorWells())
        well->SetValue(false);
}

void ThemePanel::colorWellAction(ColorWellNEW* well) {
    // Pressing a well releases the others, so at most one is pressed. The colour panel then opens
    // on that well's target and colour, or on Color() when there is no working copy.
    if (well->Value()) {
        for (ColorWellNEW* other : colorWells())
            if (other != well) other->SetValue(false);
        const int target = targetOfWell(well);
        ColorPanel::Show(themes_, target, sc ? *Theme::colorOfTarget(*sc, target) : Color());
    } else if (!IsAnyColorWellPressed()) {
        ColorPanel::Close();
    }
}

// Only the first pressed well is sent to the colour panel; without one, nothing happens.
void ThemePanel::setPressedColorWellToColorPanel() {
    for (ColorWellNEW* well : colorWells()) {
        if (!well->Value()) continue;
        const int target = targetOfWell(well);
        ColorPanel::Show(themes_, target, sc ? *Theme::colorOfTarget(*sc, target) : Color());
        return;
    }
}

// ---- Check boxes ----

void ThemePanel::CheckBoxShowInvisibles_Action() {
    if (!sc) return;
    sc->ShowInvisibles = CheckBoxShowInvisibles->isChecked();
    CommonValueChanged();
}

void ThemePanel::CheckBoxShowTabLines_Action() {
    if (!sc) return;
    sc->ShowTabLines = CheckBoxShowTabLines->isChecked();
    CommonValueChanged();
}

void ThemePanel::showSystemColorState(bool useSystem) {
    // While the system colour is used, the Selection well is disabled and shows the system
    // highlight. Its label turns grey, or otherwise takes the panel's text colour.
    ColorWellSelection->SetEnabled(!useSystem);
    if (useSystem) ColorWellSelection->Set(systemSelectionColour(), 4);
    QPalette p = Label3->palette();
    p.setColor(QPalette::WindowText,
               useSystem ? QColor(0x6C, 0x6C, 0x6C) : palette().color(QPalette::WindowText));
    Label3->setPalette(p);
}

void ThemePanel::CheckBoxSystemColor_Action() {
    if (!sc) return;
    const bool useSystem = CheckBoxSystemColor->isChecked();
    showSystemColorState(useSystem);
    sc->SelectColorUseSystem = useSystem;
    // Unticking leaves SelectColor at the last system colour written here.
    if (useSystem) sc->SelectColor = forNSColor::NSColorToColor(systemSelectionColour());
    CommonValueChanged();
}

// ---- Tab unit and steppers ----

void ThemePanel::PopupMenuTabBase_Change() {
    if (!sc) return;
    // The row index 0 to 2 is stored as the tab base.
    sc->TabWidthBase = PopupMenuTabBase->currentIndex();
    CommonValueChanged();
}

void ThemePanel::stepperAction(int which, bool up) {
    if (!sc) return;
    const auto stepper = Stepper(which);
    // When step reports false, no label is refreshed and nothing is applied.
    if (!ThemePanelRules::step(*sc, stepper, up)) return;
    switch (stepper) {
    case Stepper::LineSpacing:
        setLabelLineSpacing(double(sc->LineSpacing));
        break;
    case Stepper::TabWidth:
        setLabelTabWidth(sc->TabWidthCount);
        break;
    case Stepper::FontSize:
        setFontInfo(NSFont::getNSFont(sc->FontName, sc->FontSize));
        break;
    // The Invisibles stepper has no label on the panel.
    case Stepper::Invisibles:
        break;
    }
    CommonValueChanged();
}

// ---- The gear menu ----

void ThemePanel::SettingButton1_Action() {
    // The tags are kept in each action's data and read back from the chosen action. The menu order
    // is independent of the tag values.
    enum Tag { SaveAs = 0, Save = 1, Manage = 2, ChangeName = 4 };
    const int selectedIndex = popupSelectedIndex();
    const bool selected = selectedIndex >= 0;
    const Theme::ThemePtr entry =
        selected && selectedIndex < Theme::ALL.size() ? Theme::ALL[selectedIndex] : nullptr;
    // The default theme is judged from the selected entry's ID and the pop-up text.
    const bool isDefault = ThemePanelRules::isDefaultTheme(entry ? entry->ID : QString(), popupText());
    QMenu menu(this);
    const auto add = [&menu](const QString& text, int tag, bool enabled) {
        QAction* item = menu.addAction(text);
        item->setData(tag);
        item->setEnabled(enabled);
    };
    // Save needs a selected, non-default entry that the copy differs from. Change Name needs an
    // unchanged copy of a non-default entry. Manage needs at least one row.
    add(LocalizedMenu::kSave(), Save, !mIsSame && selected && !isDefault);
    add(LocalizedMenu::kSaveAS() + QStringLiteral("..."), SaveAs, true);
    add(Localized::kChangeSetNameMenu(), ChangeName, popupRowCount() > 0 && mIsSame && !isDefault);
    menu.addSeparator();
    add(Localized::kManageMenu(), Manage, popupRowCount() > 0);

    QAction* chosen = SettingButton1->popUpMenu(&menu);
    // Null when the menu is dismissed without a choice.
    if (!chosen) return;
    switch (chosen->data().toInt()) {
    case Save: {
        const int i = popupSelectedIndex();
        // Without a selected entry there is nothing to save over, and the default theme stays.
        if (isDefault || i < 0 || i >= Theme::ALL.size() || !Theme::ALL[i] || !sc) return;
        // The entry is replaced by a new saved theme under the same name, built from the copy. The
        // copy takes its parent ID so that it derives from the replacement.
        const Theme::ThemePtr saved = Theme::makeNewThemeClassParent(Theme::ALL[i]->Name, *sc);
        Theme::ALL[i] = saved;
        sc->ParentThemeID = saved->ParentThemeID;
        // Reselecting runs PopupMenuTheme_Change when not opening, which gives a fresh copy of the
        // saved entry, so the mark shows them as the same.
        popupSetSelectedIndex(i);
        // Writes the updated list of saved themes to the XML file, passing themes_.alertSink().
        Theme::SaveThemeXMLFile(themes_.alertSink());
        break;
    }
    case SaveAs:
        // Mode 0 of the name sheet stores the working copy as a new saved theme.
        ThemeSheets::showThemeNameSheet(*this, themes_, 0);
        break;
    case ChangeName:
        // Mode 1 renames the saved theme selected in the pop-up.
        ThemeSheets::showThemeNameSheet(*this, themes_, 1);
        break;
    case Manage:
        ThemeSheets::showThemeManageSheet(*this, themes_);
        break;
    default:
        break;
    }
}
