// The keys stay with the panel a user works in, on a virtual X server managed by openbox with real
// input from xdotool: after a sheet opened on a panel closes (the row editor from the find panel,
// the formatting and theme panels' managing sheets, the checkup item sheet), the panel is the
// active window again with the focus where it was, and the next keys reach it, not the document;
// a checkup hit chosen from the keyboard selects its text in the document while the checkup panel
// keeps the keys, so that the next Tab reaches the panel's Delete button and types nothing into the
// document.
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
#include "controls/ui/ListBoxGeneral.h"
#include "controls/ui/ManagingSheet.h"
#include "controls/ui/SettingButton.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/Shell.h"
#include "find/ui/FindServices.h"
#include "formatpanel/ui/FormatPanel.h"
#include "formatpanel/ui/FormatPanelServices.h"
#include "formatsheets/ui/FormatManageSheet.h"
#include "formatsheets/ui/FormatSheet.h"
#include "shared/Localized.h"
#include "text/Installed.h"
#include "themepanel/ui/ThemeManageSheet.h"
#include "themepanel/ui/ThemePanel.h"
#include "themepanel/ui/ThemeSheets.h"

#include <QCheckBox>
#include <QFileInfo>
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

// A panel whose sheet the keys opened, the control of the panel that had the focus then, the sheet,
// and its buttons.
struct OpenedSheet {
    QWidget* panel = nullptr;
    QWidget* focused = nullptr;
    QWidget* sheet = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* save = nullptr;
};

// The gear's Save to Stock, with a text in the find field.
OpenedSheet rowEditorFromFindGear() {
    FindPanel* find = xstep::shownFindPanel();
    if (!find) return {};
    find->findTextArea->setString(QStringLiteral("two"));
    if (!focusOn(find, find->SettingButton1) || !chooseFromGear(Localized::kSaveToStock())) return {};
    FormatSheet* editor = activeSheetOn<FormatSheet>(find);
    if (!editor) return {};
    return {find, find->SettingButton1, editor, editor->PushButtonCancel, nullptr};
}

OpenedSheet manageSheetFromFormatGear() {
    Installed<PanelServices>::get().showFormatPanel();
    FormatPanel* format = activePanel(&FormatPanel::current);
    if (!format || !focusOn(format, format->SettingButton1) || !chooseFromGear(Localized::kManageMenu()))
        return {};
    auto* sheet = activeSheetOn<FormatManageSheet>(format);
    if (!sheet) return {};
    return {format, format->SettingButton1, sheet, sheet->CancelButton, sheet->SaveButton};
}

OpenedSheet manageSheetFromThemeGear() {
    Installed<PanelServices>::get().showThemePanel();
    ThemePanel* theme = nullptr;
    // Shown, its font list read (a sheet shows while it is).
    if (!xstep::spinUntil([&] {
            theme = ThemePanel::existing();
            return theme && theme->isVisible() && !xstep::modalShowing() &&
                   theme->Listbox1->rows()->count() > 0;
        }) ||
        !focusOn(theme, theme->SettingButton1) || !chooseFromGear(Localized::kManageMenu()))
        return {};
    auto* sheet = activeSheetOn<ThemeManageSheet>(theme);
    if (!sheet) return {};
    return {theme, theme->SettingButton1, sheet, sheet->CancelButton, sheet->SaveButton};
}

// Return on the first item of the list opens its sheet, as a double-click does.
OpenedSheet itemSheetFromCheckupList() {
    Installed<PanelServices>::get().showCheckupPanel();
    Checkup::CheckupPanel* checkup = activePanel(&Checkup::CheckupPanel::current);
    ListBoxGeneral* list = checkup ? checkup->ContainerSetting1->ListBox1 : nullptr;
    if (!list || list->rows()->count() == 0) return {};
    list->setSelectedRow(0);
    if (!focusOn(checkup, list) || !xstep::key(QStringLiteral("Return"))) return {};
    auto* sheet = activeSheetOn<Checkup::CheckupSheet>(checkup);
    if (!sheet) return {};
    return {checkup, list, sheet, sheet->PushButton2, sheet->SaveButton};
}

enum class Closing { Escape, ReturnOnCancel, ReturnOnSave };

const struct {
    const char* name;
    OpenedSheet (*open)();
    Closing closing;
    bool keepsFocus; // the panel's focus stays where it was (the theme panel reads its themes afresh)
} kClosedSheets[] = {
    // The row editor takes no Escape: it has no cancel button.
    {"row editor from the find panel's gear, Return on Cancel", rowEditorFromFindGear, Closing::ReturnOnCancel,
     true},
    {"managing sheet from the formatting panel's gear, Escape", manageSheetFromFormatGear, Closing::Escape, true},
    {"managing sheet from the formatting panel's gear, Return on Save", manageSheetFromFormatGear,
     Closing::ReturnOnSave, true},
    {"managing sheet from the theme panel's gear, Escape", manageSheetFromThemeGear, Closing::Escape, false},
    {"item sheet from the checkup list, Escape", itemSheetFromCheckupList, Closing::Escape, true},
    {"item sheet from the checkup list, Return on Cancel", itemSheetFromCheckupList, Closing::ReturnOnCancel,
     true},
};

void keysBackAfterASheet(const QString& folder) {
    QPointer<Window1> document = launchedOnFile(folder + QStringLiteral("/doc.txt"));
    ASSERT_TRUE(document);
    for (const auto& row : kClosedSheets) {
        SCOPED_TRACE(row.name);
        const OpenedSheet opened = row.open();
        ASSERT_TRUE(opened.sheet) << "the keys opened no sheet";
        QPointer<QWidget> sheet = opened.sheet;
        if (row.closing == Closing::Escape) {
            ASSERT_TRUE(xstep::key(QStringLiteral("Escape")));
        } else {
            QPushButton* button = row.closing == Closing::ReturnOnSave ? opened.save : opened.cancel;
            button->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(xstep::spinUntil([&] { return button->hasFocus(); }));
            ASSERT_TRUE(xstep::key(QStringLiteral("Return")));
        }
        ASSERT_TRUE(xstep::spinUntil([&] { return !sheet || !sheet->isVisible(); })) << "the sheet stays";
        // The next key at once, as a user types on: Tab moves the panel's focus, and would put a
        // tab into the document.
        ASSERT_TRUE(xstep::key(QStringLiteral("Tab")));
        EXPECT_TRUE(xstep::spinUntil([&] { return activeForBoth(opened.panel); }))
            << "the active window is " << activeWindowName().toStdString() << ", not the panel";
        if (row.keepsFocus) {
            EXPECT_TRUE(xstep::spinUntil([&] { return opened.panel->focusWidget() != opened.focused; }))
                << "the panel took no Tab";
        }
        xstep::readThrough();
        EXPECT_EQ(textOf(document), QString::fromUtf8(kText)) << "the key reached the document";
        opened.panel->hide();
        ASSERT_TRUE(xstep::activate(document));
    }
    document->closeWithoutAsking();
}

// ---- A checkup hit chosen from the keyboard ----------------------------------------------------

void checkupHitFromTheKeyboard(const QString& folder) {
    QPointer<Window1> document = launchedOnFile(folder + QStringLiteral("/doc.txt"));
    ASSERT_TRUE(document);
    // A zero-width space to find (put in after the opening, whose own checkup would alert).
    const QString text = QStringLiteral("ab\u200Bcd\n");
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
    ASSERT_TRUE(xstep::spinUntil([&] { return hits->model()->rowCount() == 1; })) << "no hit listed";
    ASSERT_TRUE(xstep::activate(checkup));

    // Tab to the hits, then Down and Space, as a keyboard user chooses a hit.
    hits->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(xstep::spinUntil([&] { return hits->hasFocus(); }));
    ASSERT_TRUE(xstep::key(QStringLiteral("Down")));
    ASSERT_TRUE(xstep::key(QStringLiteral("space")));
    EXPECT_TRUE(xstep::spinUntil([&] {
        const TextRange selected = document->myTextView->selectedRange();
        return selected.start == 2 && selected.length == 1;
    })) << "the hit is not selected in the document";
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
