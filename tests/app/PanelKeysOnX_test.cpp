// The keys stay with the panel a user works in, on a virtual X server managed by openbox with real
// input from xdotool: after a sheet opened on a panel closes (the row editor from the find panel,
// the formatting and theme panels' managing sheets, the checkup item sheet), the panel is the
// active window again with the focus where it was, and the next keys reach it, not the document;
// the same after a file dialog opened from a panel's or a sheet's gear (Export…, Import…) closes,
// after the open dialog, the save sheet or the window-group sheet opened on the document by a
// shortcut typed in the find panel closes, after Save As… typed in the find, formatting, checkup
// and theme panels saved by Return (the saved window comes to the front), and after the colour
// panel opened from a theme panel's colour well closes by Escape;
// a checkup hit chosen from the keyboard (the first Down chooses the first hit) selects its text in
// the document while the checkup panel keeps the keys, so that the next Tab reaches the panel's
// Delete button and types nothing into the document.
//
// The program's windows run in a copy of this test program on the X platform (a step).
#include "DesktopSession.h"
#include "TestSupport.h"
#include "XProgram.h"
#include "XStep.h"

#include "app/ui/AppLinks.h"
#include "checkup/Checkup.h"
#include "checkup/ui/CheckupPanel.h"
#include "checkup/ui/CheckupServices.h"
#include "checkup/ui/CheckupSheet.h"
#include "checkup/ui/ContainerResult.h"
#include "checkup/ui/ContainerSetting.h"
#include "controls/ListRows.h"
#include "controls/ui/AdvanceButton.h"
#include "controls/ui/ColorWellNEW.h"
#include "controls/ui/ListBoxGeneral.h"
#include "controls/ui/ManagingSheet.h"
#include "controls/ui/SettingButton.h"
#include "controls/ui/SheetListBox.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/Shell.h"
#include "find/ui/FindServices.h"
#include "formatpanel/ui/FormatPanel.h"
#include "formatpanel/ui/FormatPanelServices.h"
#include "formatsheets/ui/FormatManageSheet.h"
#include "formatsheets/ui/FormatSheet.h"
#include "shared/Localized.h"
#include "shared/ui/QtParts.h"
#include "text/Installed.h"
#include "themepanel/ui/ThemeManageSheet.h"
#include "themepanel/ui/ThemePanel.h"
#include "themepanel/ui/ThemeSheets.h"
#include "windowgroups/ui/RegisterFrameSheet.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

const char* const kStepVariable = "TOVAREL_PANEL_KEYS_STEP";

const QByteArray kText = "the text\n";

using xstep::textOf;

Window1* launchedOnFile(const QString& file) {
    if (!tovtest::writeFile(file, kText)) return nullptr;
    xstep::launchOn(file);
    return xstep::shownAndActive(QFileInfo(file).fileName());
}

// The window the window manager holds active (as a user sees it).
bool activeOnX(const QWidget* window) {
    const std::optional<QByteArray> active = desk::runToEnd(
        QStandardPaths::findExecutable(QStringLiteral("xdotool")), {QStringLiteral("getactivewindow")});
    return active && active->trimmed().toULongLong() == qulonglong(window->winId());
}

bool activeForBoth(const QWidget* window) {
    return QApplication::activeWindow() == window && activeOnX(window);
}

QString activeWindowName() {
    const QWidget* active = QApplication::activeWindow();
    return active ? QLatin1String(active->metaObject()->className()) : QStringLiteral("none");
}

// The panel that `current` finds once it shows, made the active window; null when it does not come.
template <typename Current> auto activePanel(Current current) -> decltype(current()) {
    decltype(current()) panel = nullptr;
    if (!xstep::spinUntil([&] { return (panel = current()) && panel->isVisible(); }) ||
        !xstep::activate(panel))
        return nullptr;
    return panel;
}

// ---- After a sheet on a panel ------------------------------------------------------------------

// The sheet of type S on `panel` once it is the active window.
template <typename S> S* activeSheetOn(QWidget* panel) {
    S* sheet = nullptr;
    return xstep::spinUntil([&] {
        sheet = panel->findChild<S*>();
        return sheet && sheet->isVisible() && QApplication::activeWindow() == sheet;
    })
               ? sheet
               : nullptr;
}

// The panel active, the focus on `control`.
bool focusOn(QWidget* panel, QWidget* control) {
    if (!xstep::activate(panel)) return false;
    control->setFocus(Qt::TabFocusReason);
    return xstep::spinUntil([&] { return QApplication::focusWidget() == control; });
}

// Space on the focused gear opens its menu, which runs its own event loop: from inside it, Down
// until the item of that text is the active one, then Return chooses it.
bool chooseFromGear(const QString& item) {
    if (!xstep::key(QStringLiteral("space"))) return false;
    return xstep::actWhenShown([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
                               [&](QWidget* shown) {
                                   auto* menu = static_cast<QMenu*>(shown);
                                   for (int i = 0; i < menu->actions().size(); ++i) {
                                       const QAction* before = menu->activeAction();
                                       if (!xstep::key(QStringLiteral("Down")) ||
                                           !xstep::spinUntil([&] { return menu->activeAction() != before; }))
                                           return false;
                                       if (menu->activeAction()->text() == item)
                                           return xstep::key(QStringLiteral("Return"));
                                   }
                                   return false;
                               });
}

// A window the keys opened on a panel or on a panel's sheet (a sheet, a file dialog), the window
// that is to have the keys again once it closes, and the opened window's buttons.
struct OpenedSheet {
    QWidget* panel = nullptr; // the window it stands on: the panel, or the sheet a file dialog came from
    QWidget* sheet = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* save = nullptr;
    std::function<void()> putAway; // hides what is left open afterwards
};

// What the row does once its window shows and is active; called from whatever event loop runs
// then (a file dialog runs its own, inside the command that opened it).
using Then = std::function<void(const OpenedSheet&)>;

// The gear's Save to Stock, with a text in the find field.
void rowEditorFromFindGear(const Then& then) {
    FindPanel* find = xstep::shownFindPanel();
    if (!find) return;
    find->findTextArea->setString(QStringLiteral("two"));
    if (!focusOn(find, find->SettingButton1) || !chooseFromGear(Localized::kSaveToStock())) return;
    FormatSheet* editor = activeSheetOn<FormatSheet>(find);
    if (!editor) return;
    then({find, editor, editor->PushButtonCancel, nullptr, [find] { find->hide(); }});
}

FormatManageSheet* manageSheetOnFormatPanel() {
    Installed<PanelServices>::get().showFormatPanel();
    FormatPanel* format = activePanel(&FormatPanel::current);
    if (!format || !focusOn(format, format->SettingButton1) || !chooseFromGear(Localized::kManageMenu()))
        return nullptr;
    return activeSheetOn<FormatManageSheet>(format);
}

void manageSheetFromFormatGear(const Then& then) {
    if (FormatManageSheet* sheet = manageSheetOnFormatPanel())
        then({FormatPanel::current(), sheet, sheet->CancelButton, sheet->SaveButton,
              [] { FormatPanel::current()->hide(); }});
}

// The theme panel shown, its font list read (a sheet shows while it is).
ThemePanel* shownThemePanel() {
    Installed<PanelServices>::get().showThemePanel();
    ThemePanel* theme = nullptr;
    return xstep::spinUntil([&] {
        theme = ThemePanel::existing();
        return theme && theme->isVisible() && !xstep::modalShowing() && theme->Listbox1->rows()->count() > 0;
    })
               ? theme
               : nullptr;
}

ThemeManageSheet* manageSheetOnThemePanel() {
    ThemePanel* theme = shownThemePanel();
    if (!theme || !focusOn(theme, theme->SettingButton1) || !chooseFromGear(Localized::kManageMenu()))
        return nullptr;
    return activeSheetOn<ThemeManageSheet>(theme);
}

void manageSheetFromThemeGear(const Then& then) {
    if (ThemeManageSheet* sheet = manageSheetOnThemePanel())
        then({ThemePanel::existing(), sheet, sheet->CancelButton, sheet->SaveButton,
              [] { ThemePanel::existing()->hide(); }});
}

// Return on the first item of the list opens its sheet, as a double-click does.
void itemSheetFromCheckupList(const Then& then) {
    Installed<PanelServices>::get().showCheckupPanel();
    Checkup::CheckupPanel* checkup = activePanel(&Checkup::CheckupPanel::current);
    ListBoxGeneral* list = checkup ? checkup->ContainerSetting1->ListBox1 : nullptr;
    if (!list || list->rows()->count() == 0) return;
    list->setSelectedRow(0);
    if (!focusOn(checkup, list) || !xstep::key(QStringLiteral("Return"))) return;
    if (auto* sheet = activeSheetOn<Checkup::CheckupSheet>(checkup))
        then({checkup, sheet, sheet->PushButton2, sheet->SaveButton, [checkup] { checkup->hide(); }});
}

// ---- File dialogs from a panel's or a sheet's gear -----------------------------------------------

// Calls `then` with the window `find` gives once it shows and is active, from whatever event loop
// runs then: armed before the keys that open it, it acts inside the loop of a dialog that runs its
// own.
class WhenShown : public QObject {
public:
    WhenShown(QWidget* holder, std::function<QWidget*()> find, std::function<void()> putAway, Then then)
        : holder_(holder), find_(std::move(find)), putAway_(std::move(putAway)), then_(std::move(then)) {
        connect(&poll_, &QTimer::timeout, this, [this] {
            QWidget* window = find_();
            if (!window || !window->isVisible() || QApplication::activeWindow() != window) return;
            poll_.stop();
            shown = window;
            auto* buttons = window->findChild<QDialogButtonBox*>();
            then_({holder_, window, buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr, nullptr,
                   putAway_});
        });
        poll_.start(5);
    }
    QPointer<QWidget> shown;
    bool over() const { return !poll_.isActive() && (!shown || !shown->isVisible()); }

private:
    QPointer<QWidget> holder_;
    std::function<QWidget*()> find_;
    std::function<void()> putAway_;
    Then then_;
    QTimer poll_;
};

QWidget* activeFileDialog() {
    return qobject_cast<QFileDialog*>(QApplication::activeWindow());
}

// The gear of `holder` (focused) chooses `item`, which opens a file dialog.
void fileDialogFromGear(QWidget* holder, QWidget* gear, const QString& item,
                        const std::function<void()>& putAway, const Then& then) {
    if (!holder || !focusOn(holder, gear)) return;
    const WhenShown dialog(holder, activeFileDialog, putAway, then);
    // The menu's choice runs the dialog: this returns once both are done.
    chooseFromGear(item);
    xstep::spinUntil([&] { return dialog.over(); });
}

// A panel shown, and the control of it that has the focus when keys open a window from it.
struct FocusedPanel {
    QWidget* panel = nullptr;
    QWidget* control = nullptr;
};

FocusedPanel findPanelGear() {
    FindPanel* find = xstep::shownFindPanel();
    return {find, find ? find->SettingButton1 : nullptr};
}

FocusedPanel formatPanelGear() {
    Installed<PanelServices>::get().showFormatPanel();
    FormatPanel* format = activePanel(&FormatPanel::current);
    return {format, format ? format->SettingButton1 : nullptr};
}

FocusedPanel checkupPanelGear() {
    Installed<PanelServices>::get().showCheckupPanel();
    Checkup::CheckupPanel* checkup = activePanel(&Checkup::CheckupPanel::current);
    return {checkup, checkup ? checkup->ContainerSetting1->SettingButton1 : nullptr};
}

FocusedPanel themePanelGear() {
    ThemePanel* theme = shownThemePanel();
    return {theme, theme ? theme->SettingButton1 : nullptr};
}

FocusedPanel themePanelTextWell() {
    ThemePanel* theme = shownThemePanel();
    return {theme, theme ? theme->ColorWellText : nullptr};
}

// Keys typed in a panel open a window: on the document (a file dialog, a sheet, by a shortcut),
// or of the panel's own (the colour panel, by Space on a colour well).
void fromPanel(FocusedPanel (*shown)(), const char* keys, QWidget* (*find)(), const Then& then) {
    const FocusedPanel at = shown();
    if (!at.panel || !focusOn(at.panel, at.control)) return;
    QWidget* panel = at.panel;
    const WhenShown opened(
        panel, find, [panel] { panel->hide(); }, then);
    if (xstep::key(QLatin1String(keys))) xstep::spinUntil([&] { return opened.over(); });
}

void openFromFindPanel(const Then& then) {
    fromPanel(findPanelGear, "ctrl+o", activeFileDialog, then);
}

void saveAsFromFindPanel(const Then& then) {
    fromPanel(findPanelGear, "ctrl+shift+s", activeFileDialog, then);
}

void saveAsFromFormatPanel(const Then& then) {
    fromPanel(formatPanelGear, "ctrl+shift+s", activeFileDialog, then);
}

void saveAsFromCheckupPanel(const Then& then) {
    fromPanel(checkupPanelGear, "ctrl+shift+s", activeFileDialog, then);
}

void saveAsFromThemePanel(const Then& then) {
    fromPanel(themePanelGear, "ctrl+shift+s", activeFileDialog, then);
}

void registerSheetFromFindPanel(const Then& then) {
    fromPanel(
        findPanelGear, "ctrl+alt+r", [] { return static_cast<QWidget*>(RegisterFrameSheet::current()); },
        then);
}

void colourPanelFromThemeWell(const Then& then) {
    fromPanel(
        themePanelTextWell, "space",
        [] { return static_cast<QWidget*>(qobject_cast<QColorDialog*>(QApplication::activeWindow())); },
        then);
}

void checkupFileDialog(const QString& item, const Then& then) {
    Installed<PanelServices>::get().showCheckupPanel();
    Checkup::CheckupPanel* checkup = activePanel(&Checkup::CheckupPanel::current);
    if (!checkup) return;
    checkup->ContainerSetting1->ListBox1->setSelectedRow(0); // Export… exports the selected item
    fileDialogFromGear(
        checkup, checkup->ContainerSetting1->SettingButton1, item, [checkup] { checkup->hide(); }, then);
}

void exportFromCheckupGear(const Then& then) {
    checkupFileDialog(Localized::kExportMenu(), then);
}

void importFromCheckupGear(const Then& then) {
    checkupFileDialog(Localized::kImportMenu(), then);
}

// Sheet and panel put away once the dialog is done.
void putAwaySheet(QPointer<ManagingSheet> sheet, QWidget* panel) {
    if (sheet) sheet->CancelButton->click();
    xstep::spinUntil([&] { return !sheet || !sheet->isVisible(); });
    panel->hide();
}

void exportFromThemeSheetGear(const Then& then) {
    QPointer<ManagingSheet> sheet = manageSheetOnThemePanel();
    if (!sheet) return;
    sheet->findChild<SheetListBox*>()->setSelectedRow(0); // Export… exports the selected theme
    fileDialogFromGear(
        sheet, sheet->SettingButton1, Localized::kExportMenu(),
        [sheet] { putAwaySheet(sheet, ThemePanel::existing()); }, then);
}

void importFromSetSheetGear(const Then& then) {
    QPointer<ManagingSheet> sheet = manageSheetOnFormatPanel();
    if (!sheet) return;
    fileDialogFromGear(
        sheet, sheet->SettingButton1, Localized::kImportMenu(),
        [sheet] { putAwaySheet(sheet, FormatPanel::current()); }, then);
}

// SaveByReturn: a new name in the save sheet's name field, then Return, and the save done.
enum class Closing { Escape, ReturnOnCancel, ReturnOnSave, SaveByReturn };

const struct {
    const char* name;
    void (*open)(const Then& then);
    Closing closing;
    bool keepsFocus; // the focus stays where it was (the theme panel reads its themes afresh)
} kClosedSheets[] = {
    // The row editor takes no Escape: it has no cancel button.
    {"row editor from the find panel's gear, Return on Cancel", rowEditorFromFindGear,
     Closing::ReturnOnCancel, true},
    {"managing sheet from the formatting panel's gear, Escape", manageSheetFromFormatGear, Closing::Escape,
     true},
    {"managing sheet from the formatting panel's gear, Return on Save", manageSheetFromFormatGear,
     Closing::ReturnOnSave, true},
    {"managing sheet from the theme panel's gear, Escape", manageSheetFromThemeGear, Closing::Escape, false},
    {"item sheet from the checkup list, Escape", itemSheetFromCheckupList, Closing::Escape, true},
    {"item sheet from the checkup list, Return on Cancel", itemSheetFromCheckupList, Closing::ReturnOnCancel,
     true},
    {"Export… from the checkup panel's gear, Escape", exportFromCheckupGear, Closing::Escape, true},
    {"Import… from the checkup panel's gear, Return on Cancel", importFromCheckupGear,
     Closing::ReturnOnCancel, true},
    {"Export… from the theme managing sheet's gear, Escape", exportFromThemeSheetGear, Closing::Escape, true},
    {"Import… from the set managing sheet's gear, Return on Cancel", importFromSetSheetGear,
     Closing::ReturnOnCancel, true},
    // Opened by a command given in a panel, on the document: the keys go back to the panel.
    {"Open… by its shortcut in the find panel, Escape", openFromFindPanel, Closing::Escape, true},
    {"Save As… by its shortcut in the find panel, Return on Cancel", saveAsFromFindPanel,
     Closing::ReturnOnCancel, true},
    {"window-group sheet by its shortcut in the find panel, Escape", registerSheetFromFindPanel,
     Closing::Escape, true},
    // Confirmed, the save ends with the window in front, and the keys stay with the panel.
    {"Save As… by its shortcut in the find panel, saved by Return", saveAsFromFindPanel,
     Closing::SaveByReturn, true},
    {"Save As… by its shortcut in the formatting panel, saved by Return", saveAsFromFormatPanel,
     Closing::SaveByReturn, true},
    {"Save As… by its shortcut in the checkup panel, saved by Return", saveAsFromCheckupPanel,
     Closing::SaveByReturn, true},
    {"Save As… by its shortcut in the theme panel, saved by Return", saveAsFromThemePanel,
     Closing::SaveByReturn, true},
    // A window without a parent, which the window manager would give no window back.
    {"colour panel by Space on the theme panel's well, Escape", colourPanelFromThemeWell, Closing::Escape,
     true},
};

// Types a name not used yet into the save sheet's name field, Return saves under it: true once the
// document has been saved and the window manager has done what the save asked of it.
bool saveByReturn(const OpenedSheet& opened, Window1* document) {
    static int saves = 0;
    QLineEdit* name = QtParts::fileDialogNameField(qobject_cast<QFileDialog*>(opened.sheet));
    if (!name) return false;
    const QString saved = QStringLiteral("saved-%1.txt").arg(++saves);
    name->setFocus(Qt::TabFocusReason);
    name->setText(saved);
    QPointer<QWidget> sheet = opened.sheet;
    return xstep::spinUntil([&] { return name->hasFocus(); }) && xstep::key(QStringLiteral("Return")) &&
           xstep::spinUntil(
               [&] { return (!sheet || !sheet->isVisible()) && document->windowTitle() == saved; }) &&
           xstep::windowManagerDone([&] {
               return xstep::framesOf({document, opened.panel});
           });
}

// Closes the opened window by the row's key, then Tab at once, as a user types on: Tab moves the
// focus of the window it stands on, and would put a tab into the document.
void closeThenTab(Closing closing, bool keepsFocus, const OpenedSheet& opened, Window1* document) {
    QPointer<QWidget> sheet = opened.sheet;
    // Where the window below has its focus while the sheet shows; it has it there again.
    QWidget* focused = opened.panel->focusWidget();
    if (closing == Closing::Escape) {
        ASSERT_TRUE(xstep::key(QStringLiteral("Escape")));
    } else if (closing == Closing::SaveByReturn) {
        ASSERT_TRUE(saveByReturn(opened, document)) << "not saved";
        xstep::readThrough();
    } else {
        QPushButton* button = closing == Closing::ReturnOnSave ? opened.save : opened.cancel;
        ASSERT_TRUE(button);
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(xstep::spinUntil([&] { return button->hasFocus(); }));
        ASSERT_TRUE(xstep::key(QStringLiteral("Return")));
    }
    ASSERT_TRUE(xstep::spinUntil([&] { return !sheet || !sheet->isVisible(); })) << "the sheet stays";
    ASSERT_TRUE(xstep::key(QStringLiteral("Tab")));
    EXPECT_TRUE(xstep::spinUntil([&] { return activeForBoth(opened.panel); }))
        << "the active window is " << activeWindowName().toStdString() << ", not the one it stood on";
    if (keepsFocus) {
        EXPECT_TRUE(xstep::spinUntil([&] { return opened.panel->focusWidget() != focused; }))
            << "the window it stood on took no Tab";
    }
    xstep::readThrough();
    EXPECT_EQ(textOf(document), QString::fromUtf8(kText)) << "the key reached the document";
}

void keysBackAfterASheet(const QString& folder) {
    QPointer<Window1> document = launchedOnFile(folder + QStringLiteral("/doc.txt"));
    ASSERT_TRUE(document);
    for (const auto& row : kClosedSheets) {
        SCOPED_TRACE(row.name);
        bool opened = false;
        std::function<void()> putAway;
        row.open([&](const OpenedSheet& sheet) {
            opened = true;
            putAway = sheet.putAway;
            closeThenTab(row.closing, row.keepsFocus, sheet, document);
        });
        ASSERT_TRUE(opened) << "the keys opened no sheet";
        if (putAway) putAway();
        ASSERT_TRUE(xstep::spinUntil([&] { return !xstep::modalShowing(); })) << "a sheet stays";
        ASSERT_TRUE(xstep::activate(document));
    }
    document->closeWithoutAsking();
}

// ---- A checkup hit chosen from the keyboard ----------------------------------------------------

void checkupHitFromTheKeyboard(const QString& folder) {
    QPointer<Window1> document = launchedOnFile(folder + QStringLiteral("/doc.txt"));
    ASSERT_TRUE(document);
    // Two zero-width spaces to find (put in after the opening, whose own checkup would alert).
    const QString text = QStringLiteral("ab\u200Bcd\u200Bef\n");
    document->myTextView->setString(text);
    Installed<PanelServices>::get().showCheckupPanel();
    QPointer<Checkup::CheckupPanel> checkup = activePanel(&Checkup::CheckupPanel::current);
    ASSERT_TRUE(checkup);
    checkup->CheckupStart();
    ASSERT_EQ(checkup->TargetWin, document);
    // The zero-width characters' item, whose hits fill the results.
    int item = -1;
    for (int i = 0; i < Checkup::ALL.size(); ++i)
        if (Checkup::ALL.at(i).Name == QStringLiteral("ZeroWidthCharacters")) item = i;
    ASSERT_GE(item, 0);
    checkup->ContainerSetting1->ListBox1->setSelectedRow(item);
    QTableView* hits = checkup->ContainerResult1->Listbox1;
    ASSERT_TRUE(xstep::spinUntil([&] { return hits->model()->rowCount() == 2; }))
        << "the hits are not listed";
    ASSERT_TRUE(xstep::activate(checkup));

    // Tab to the hits, then Down, as a keyboard user chooses a hit: the first Down chooses the
    // first hit, the next the second, each selected in the document as a click selects it.
    hits->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(xstep::spinUntil([&] { return hits->hasFocus(); }));
    for (const qint64 start : {2, 5}) {
        SCOPED_TRACE(start);
        ASSERT_TRUE(xstep::key(QStringLiteral("Down")));
        EXPECT_TRUE(xstep::spinUntil([&] {
            const TextRange selected = document->myTextView->selectedRange();
            return selected.start == start && selected.length == 1;
        })) << "the hit is not selected in the document: the selection starts at "
            << document->myTextView->selectedRange().start;
    }
    xstep::readThrough();
    EXPECT_TRUE(xstep::spinUntil([&] { return activeForBoth(checkup); }))
        << "the active window is " << activeWindowName().toStdString() << ", not the checkup panel";

    // The next Tab reaches the Delete button and leaves the selected hit as it was.
    ASSERT_TRUE(xstep::key(QStringLiteral("Tab")));
    EXPECT_TRUE(xstep::spinUntil([&] { return checkup->ContainerResult1->DeleteButton->hasFocus(); }))
        << "Tab did not reach Delete";
    xstep::readThrough();
    EXPECT_EQ(textOf(document), text) << "the keys reached the document";
    checkup->hide();
    document->closeWithoutAsking();
}

struct Step {
    const char* name;
    void (*run)(const QString& folder);
};

const Step kSteps[] = {
    {"KeysBackAfterASheet", keysBackAfterASheet},
    {"CheckupHitFromTheKeyboard", checkupHitFromTheKeyboard},
};

void PrintTo(const Step& step, std::ostream* out) {
    *out << step.name;
}

} // namespace

class PanelKeysOnX : public ::testing::TestWithParam<Step> {};

TEST_P(PanelKeysOnX, OnADesktop) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const xstep::DesktopRun run = xstep::runOnDesktop(QStringLiteral("PanelKeysOnXStep.Run"), kStepVariable,
                                                      QLatin1String(GetParam().name));
    if (!run.missing.isEmpty()) GTEST_SKIP() << run.missing.toStdString() << " is not installed";
    EXPECT_TRUE(run.step.passed) << run.step.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Steps, PanelKeysOnX, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<Step>& info) {
                             return std::string(info.param.name);
                         });

// The step, in a copy of this program on the X platform.
TEST(PanelKeysOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable))
        GTEST_SKIP() << "run by PanelKeysOnX on its virtual display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString name = qEnvironmentVariable(kStepVariable);
    for (const Step& step : kSteps)
        if (name == QLatin1String(step.name))
            return step.run(tovtest::freshFolder(QStringLiteral("panel-keys")));
    FAIL() << "no step " << name.toStdString();
}
