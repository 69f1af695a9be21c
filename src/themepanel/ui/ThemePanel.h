// The theme panel: the floating panel in which the user edits the current document window's theme
// live (colours, switches, spacing, tabs, font and size), picks a saved theme and saves, renames or
// manages saved themes from its gear menu.
#pragma once

#include "shared/ThemeClass.h"
#include "shared/ui/ToolPanel.h"
#include "themepanel/FontMenu.h"
#include "themepanel/ui/ColorPanel.h"
#include "themepanel/ui/ThemePanelHost.h"

#include <QFont>
#include <QList>

class ColorWellNEW;
class ListBoxGeneral;
class QCheckBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class SettingButton;
class ThemeServices;
class UpDownArrows;

class ThemePanel : public ToolPanel, public ThemePanelHost::Host, public ColorPanel::Owner {
    Q_OBJECT
public:
    // The one panel: the existing one, or a new one, opened at once (visible), that reaches the
    // current document window's theme, the colour panel and View > Themes through `themes` and
    // tells `fontFill` (when given) whenever it fills the font cache. An existing panel keeps what
    // it was made with.
    static ThemePanel* instance(ThemeServices& themes, FontMenu::FillObserver* fontFill = nullptr);
    // The panel while it exists, else null; never makes one.
    static ThemePanel* existing();
    // The commands that show the panel: show the window (made on first use, as by instance), then
    // IsVisible.
    static void showPanel(ThemeServices& themes, FontMenu::FillObserver* fontFill = nullptr);

    ~ThemePanel() override;

    // The working copy every control writes into; empty until the first theme is shown.
    Theme::ThemePtr sc;

    // Whether the panel counts as shown; setting it loads the current theme (true) or closes the
    // colour panel (false), then shows or hides the window.
    bool IsVisible() const { return mIsVisible; }
    void setIsVisible(bool value);

    bool isSame() const { return mIsSame; }

    // Display operations.
    virtual void setLabelLineSpacing(double value);
    virtual void setLabelTabWidth(qint64 count);
    virtual void setFontInfo(const QFont& font);
    virtual void selectFontList();
    void setDifferentMark() override;
    virtual void setPressedColorWellToColorPanel();

    // Applies sc to the current document window and recomputes the mark.
    void CommonValueChanged();
    // Loads a fresh working copy of the current theme into the panel.
    void ReflectTheme();
    bool IsAnyColorWellPressed() const;
    void makeFontList();
    void SearchFont(const QString& text);

    // Fills every control from `theme` (Theme::SetTheme's panel step): no handler that writes sc
    // or applies a theme runs meanwhile.
    void showTheme(const Theme::ThemePtr& theme);
    // The well of a colour-panel target shows sc's colour; then the mark (Theme::SetColor).
    void showColor(int target);
    // Releases all six colour wells (the colour panel closed).
    void releaseColorWells();
    void colorPanelClosed() override { releaseColorWells(); }

    // The gear menu, as its click builds it; tests pick from it.
    void SettingButton1_Action();

    // ThemePanelHost::Host
    QWidget* sheetParent() override { return this; }
    int popupRowCount() const override;
    int popupSelectedIndex() const override;
    QString popupText() const override;
    void popupRemoveAllRows() override;
    void popupAddRow(const QString& name) override;
    void popupSetSelectedIndex(int index) override;
    bool isOpening() const override { return mIsOpening; }
    void setOpening(bool opening) override { mIsOpening = opening; }
    Theme::ThemePtr workingCopy() const override { return sc; }

    // The controls, in creation (and Tab) order.
    QComboBox* PopupMenuTheme;
    ColorWellNEW* ColorWellText;
    QLabel* Label1;
    ColorWellNEW* ColorWellBackground;
    QLabel* Label2;
    ColorWellNEW* ColorWellCursor;
    QLabel* Label6;
    ColorWellNEW* ColorWellInvisibles;
    QLabel* Label4;
    QCheckBox* CheckBoxShowInvisibles;
    QCheckBox* CheckBoxShowTabLines;
    ColorWellNEW* ColorWellTabLines;
    QLabel* Label5;
    QCheckBox* CheckBoxSystemColor;
    ColorWellNEW* ColorWellSelection;
    QLabel* Label3;
    QFrame* Separator2;
    QLabel* LabelLineSpacing;
    QLabel* LabelTabWidth;
    QComboBox* PopupMenuTabBase;
    UpDownArrows* UpDownArrowsLineSpacing;
    UpDownArrows* UpDownArrowsTabWidth;
    QLineEdit* TextFieldFont;
    UpDownArrows* UpDownArrowsFontSize;
    ListBoxGeneral* Listbox1;
    QLineEdit* ControlFontSearch;
    UpDownArrows* UpDownArrowsInvisibles;
    SettingButton* SettingButton1;

    // The PostScript name of the cached font on a row of the font list; empty for none.
    QString fontOfRow(int row) const;

protected:
    bool Event_CancelClose(bool quitting) override;
    void Event_Close() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Scrolls the font list so that `row` is its fourth visible row (the first rows: from the top).
    void showAsFourthVisibleRow(int row);
    ThemePanel(ThemeServices& themes, FontMenu::FillObserver* fontFill);
    void Event_Open();
    void buildControls();
    void layOut();
    // Puts the controls in the Tab chain in reading order and lets the self-drawn ones take keys:
    // Space and Return press a colour well, Up and Down step a stepper.
    void followKeys();
    bool keyPressOnControl(QObject* watched, const QKeyEvent* key);

    // Handlers.
    void PopupMenuTheme_Change();
    void colorWellAction(ColorWellNEW* well);
    void CheckBoxShowInvisibles_Action();
    void CheckBoxShowTabLines_Action();
    void CheckBoxSystemColor_Action();
    void PopupMenuTabBase_Change();
    void stepperAction(int stepper, bool up);
    void Listbox1_Change();
    void ControlFontSearch_Action();

    // What the system-colour box shows besides its tick: the Selection well off, its label grey.
    void showSystemColorState(bool useSystem);
    QList<ColorWellNEW*> colorWells() const;
    int targetOfWell(const ColorWellNEW* well) const;
    ColorWellNEW* wellOfTarget(int target) const;
    void addFontRow(int cacheIndex);
    void fillPopupFromThemes();

    ThemeServices& themes_;
    FontMenu::FillObserver* const fontFill_;
    bool mIsOpening = false;
    bool mIsSame = true;
    bool mIsVisible = true;
    // Cache index of each font-list row.
    QList<int> rowFonts_;
    // Designed geometry of each control and the edges it follows.
    struct Anchor {
        QWidget* control;
        QRect designed;
        bool right;  // locked to the right edge
        bool left;   // locked to the left edge (with right: stretches)
        bool bottom; // locked to the bottom edge
        bool top;    // locked to the top edge (with bottom: stretches)
    };
    QList<Anchor> anchors_;
    QList<QWidget*> keyControls_; // the self-drawn controls given keys
};
