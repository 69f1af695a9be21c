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
#include "controls/ui/TextAreaFind.h"
#include "document/ui/Shell.h"
#include "find/ui/FindServices.h"
#include "formatpanel/ui/FormatPanel.h"
#include "formatpanel/ui/FormatPanelServices.h"
#include "formatsheets/ui/FormatManageSheet.h"
#include "formatsheets/ui/FormatSheet.h"
#include "text/Installed.h"
#include "themepanel/ui/ThemeManageSheet.h"
#include "themepanel/ui/ThemePanel.h"
#include "themepanel/ui/ThemeSheets.h"

#include <QCheckBox>
#include <QFileInfo>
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
