// The kind menu's Alt-held items on a real desktop: under openbox, Alt pressed and released on the
// keyboard while the menu is open shows and hides them, with no Alt+click, which openbox takes
// for moving windows.
#include "DesktopSession.h"
#include "LowerLinksStandIn.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "controls/ListRows.h"
#include "controls/ui/ListBoxQB.h"
#include "controls/ui/SettingButton.h"
#include "formatpanel/ui/FormatPanel.h"
#include "formatting/FormattingFile.h"
#include "shared/ui/EventFence.h"
#include "shared/ui/ToolPanel.h"

#include <QApplication>
#include <QMenu>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const char* const kStepVariable = "TOVAREL_KIND_MENU_STEP";

// Presses or releases the real Alt key on the display.
bool altKey(const QString& xdotool, const char* action) {
    return desk::runToEnd(xdotool, {QString::fromLatin1(action), QStringLiteral("alt")}).has_value();
}

} // namespace

TEST(KindMenuAltOnX, AltOnTheKeyboardShowsAndHidesTheItemsOfTheOpenMenu) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const desk::Tools tools = desk::findTools({"Xvfb", "openbox", "xprop", "xdotool"});
    if (!tools.missing.isEmpty()) GTEST_SKIP() << tools.missing.toStdString() << " is not installed";
    desk::VirtualDisplay x;
    ASSERT_TRUE(x.start(tools[0]));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), x.display);
    desk::Started windowManager;
    ASSERT_TRUE(desk::startOpenbox(windowManager, tools[1], tools[2], environment));
    const desk::StepRun run = desk::runStep(QStringLiteral("KindMenuAltOnXStep.Run"), kStepVariable,
                                            QStringLiteral("menu"), x.display);
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

// The step, in a copy of this program on the X platform: a double-click without Alt opens the
// menu; the keyboard's Alt then shows the items and its release hides them.
TEST(KindMenuAltOnXStep, Run) {
    if (qEnvironmentVariable(kStepVariable).isEmpty()) GTEST_SKIP() << "run by KindMenuAltOnX on its display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotool.isEmpty());
    auto set = std::make_shared<Formatting::SetClass>();
    set->setname = QStringLiteral("A");
    set->id = QStringLiteral("2020-01-01 00:00:01");
    Formatting::RowClass row;
    row.kind = QStringLiteral("non-RegEx");
    row.name = QStringLiteral("a to b");
    row.use = QStringLiteral("1");
    set->arrRow = {row};
    Formatting::ALL = {set};
    ASSERT_TRUE(Formatting::SaveFormattingXML(tovtest::installedAlerts()));
    Formatting::ALL.clear();
    bool quitting = false;
    tovtest::LowerLinksStandIn links;
    links.quitting = [&quitting] { return quitting; };
    links.menuShortcuts = [](QWidget*) {};
    auto* panel = new FormatPanel(links, links);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, desk::kTimeoutMs));

    QList<bool> shown;
    links.menu = [&](QMenu* menu, const QPoint& at) -> QAction* {
        QAction* item = nullptr;
        for (QAction* action : menu->actions())
            if (QMenu* sub = action->menu())
                for (QAction* inner : sub->actions())
                    if (inner->data() == QVariant(27)) item = inner;
        if (!item) return nullptr;
        menu->popup(at);
        if (!QTest::qWaitForWindowExposed(menu, desk::kTimeoutMs)) return nullptr;
        // Whatever the X server held for the program when the menu showed (the state of the keys
        // among it) has been handled before the item is looked at.
        EventFence::readThrough(QEventLoop::AllEvents, desk::kTimeoutMs);
        shown << item->isVisible();
        if (altKey(xdotool, "keydown"))
            shown << tovtest::waitUntil([item] { return item->isVisible(); }, desk::kTimeoutMs);
        if (altKey(xdotool, "keyup"))
            shown << !tovtest::waitUntil([item] { return !item->isVisible(); }, desk::kTimeoutMs);
        shown << menu->isVisible();
        menu->hide();
        return nullptr;
    };
    const QRect first = panel->Listbox1->visualRect(panel->Listbox1->rows()->index(0, 0));
    QTest::mouseDClick(panel->Listbox1->viewport(), Qt::LeftButton, {}, first.center());
    links.menu = {};
    // Hidden at first, shown with Alt down, hidden again with Alt up; the menu stayed open.
    EXPECT_EQ(shown, (QList<bool>{false, true, false, true}));
    quitting = true;
    delete panel;
}
