// The shell's care of panels and new windows, offscreen: the shortcuts of a rebuilt menu from a
// panel, a minimized panel brought back by its command, where a new document window goes, the
// window an alert of an opened file comes on, and an alert that comes while a panel opens.
#include "TestSupport.h"
#include "app/ui/App.h"
#include "app/ui/MainMenuBar.h"
#include "document/ui/Window1.h"
#include "shared/Alerts.h"
#include "shared/ui/AlertDialog.h"
#include "shared/ui/ToolPanel.h"
#include "shared/ui/WindowEx.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A stored frame smaller than the size the panel is laid out for.
struct Frame {
    qint64 y = 300, x = 140, width = 260, height = 300;
};

class TestPanel : public ToolPanel {
public:
    explicit TestPanel(Frame& frame, bool alertWhileOpening = false)
        : ToolPanel({&frame.y, &frame.x, &frame.width, &frame.height}) {
        setMinimumSize(100, 100);
        resize(330, 450);
        placeAtStoredFrame();
        if (alertWhileOpening)
            Other::ShowAlertModalOK(tovtest::installedAlerts(),
                                    QStringLiteral("Recent state was not reproduced."),
                                    QStringLiteral("There was no recent formatting set."), this);
    }
};

void activate(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, tovtest::kPatientMs));
}

} // namespace

// Window Group and View > Themes are rebuilt while the program runs; their shortcuts work from a
// panel as the fixed ones do, for items made before and after the panel, and no longer once the
// item has gone.
TEST(PanelCare, RebuiltMenuShortcutsWorkFromAPanel) {
    tovtest::RecordingAlertSink alerts;
    App::startUp({});
    QMenu* groups = MainMenuBar::menu(QStringLiteral("WindowGroup"));
    ASSERT_TRUE(groups);
    int first = 0, second = 0;
    QAction* before = groups->addAction(QStringLiteral("Before"));
    before->setShortcut(QKeySequence(QStringLiteral("Ctrl+1")));
    QObject::connect(before, &QAction::triggered, [&] { ++first; });
    Frame frame;
    TestPanel panel(frame);
    QAction* after = groups->addAction(QStringLiteral("After"));
    after->setShortcut(QKeySequence(QStringLiteral("Ctrl+2")));
    QObject::connect(after, &QAction::triggered, [&] { ++second; });
    activate(&panel);

    QTest::keyClick(&panel, Qt::Key_1, Qt::ControlModifier);
    QTest::keyClick(&panel, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    groups->removeAction(after);
    EXPECT_FALSE(panel.actions().contains(after));
    QTest::keyClick(&panel, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(second, 1);
    delete after;
}

// Without a document window a panel shows the shared menu bar above its controls (the window
// grows upward, its bottom edge stays) and the rebuilt menus' shortcuts still work from it; a new
// document window takes the bar back and the panel its own frame.
TEST(PanelCare, WithoutDocumentWindowsAPanelShowsTheMenuBar) {
    tovtest::RecordingAlertSink alerts;
    App::startUp({});
    Frame frame;
    TestPanel panel(frame);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, tovtest::kPatientMs));
    const QRect before = panel.frameGeometry();
    EXPECT_FALSE(panel.shownMenuBar());

    ASSERT_TRUE(App::w);
    App::w->closeWithoutAsking();
    ASSERT_TRUE(App::documentWindows().isEmpty());
    QMenuBar* bar = panel.shownMenuBar();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->actions().size(), MainMenuBar::topMenus().size());
    EXPECT_EQ(bar->geometry().top(), 0);
    EXPECT_EQ(panel.frameGeometry().bottom(), before.bottom());
    EXPECT_EQ(panel.frameGeometry().height(), before.height() + bar->height());
    const WindowPlacement::StoredFrame own = WindowEx::storedFrameOf(&panel);
    EXPECT_EQ(own.height - bar->height(), before.height());

    int chosen = 0;
    QAction* group = MainMenuBar::menu(QStringLiteral("WindowGroup"))->addAction(QStringLiteral("Mine"));
    group->setShortcut(QKeySequence(QStringLiteral("Ctrl+1")));
    QObject::connect(group, &QAction::triggered, [&] { ++chosen; });
    activate(&panel);
    QTest::keyClick(&panel, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(chosen, 1);

    QTest::keyClick(&panel, Qt::Key_N, Qt::ControlModifier); // File > New
    EXPECT_EQ(App::documentWindows().size(), 1);
    EXPECT_FALSE(panel.shownMenuBar());
    EXPECT_EQ(panel.frameGeometry(), before);
}

// Showing a minimized panel by its command restores it and makes it the active window.
TEST(PanelCare, AMinimizedPanelShownAgainIsRestoredAndActive) {
    Frame frame;
    TestPanel panel(frame);
    activate(&panel);
    panel.setWindowState(panel.windowState() | Qt::WindowMinimized);
    ASSERT_TRUE(panel.isMinimized());
    ToolPanel::bringToFront(&panel);
    EXPECT_FALSE(panel.isMinimized());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&panel, tovtest::kPatientMs));
}

// A new document window stands down and right of the current one by the height of its title bar
// (the frame's top edge; the usual height where there is none), and starts again at the screen's
// edge where it would leave the screen.
TEST(PanelCare, NewDocumentWindowsCascadeWithinTheScreen) {
    tovtest::RecordingAlertSink alerts;
    App::startUp({});
    Window1* first = App::w;
    ASSERT_TRUE(first);
    WindowEx::SetWindowBounds(first, 100, 120, 300, 200);
    ASSERT_EQ(first->frameGeometry(), QRect(100, 120, 300, 200));
    const int titleBar = first->geometry().top() - first->frameGeometry().top();
    const int step = titleBar > 0 ? titleBar : 22;
    Window1* second = App::createNewWindow();
    EXPECT_EQ(second->frameGeometry(), QRect(100 + step, 120 + step, 300, 200));

    // In the screen's bottom-right corner: the next one would leave it on both sides.
    const QRect area = second->screen()->availableGeometry();
    WindowEx::SetWindowBounds(second, area.right() - 299, area.bottom() - 199, 300, 200);
    ASSERT_EQ(second->frameGeometry().bottomRight(), area.bottomRight());
    Window1* third = App::createNewWindow();
    EXPECT_EQ(third->frameGeometry(), QRect(area.left(), area.top(), 300, 200));
}

// The alert of a special character found at opening comes on the window of that file, not on the
// window in front.
TEST(PanelCare, TheCheckupAlertComesOnTheOpenedFilesWindow) {
    tovtest::RecordingAlertSink alerts(Other::AlertButton::Cancel);
    App::startUp({});
    Window1* opened = App::w;
    Window1* front = App::createNewWindow();
    ASSERT_NE(opened, front);
    opened->ShowAlertWarning();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].parent, opened);
}

// An alert that comes while a panel opens waits for the panel to stand at its stored frame, and
// comes on it; the frame stays the stored one.
TEST(PanelCare, AnAlertWhileAPanelOpensComesOnThePanelAtItsFrame) {
    Other::AlertSink* previous = &Installed<Other::AlertSink>::get();
    WidgetAlertSink dialogs;
    Installed<Other::AlertSink>::install(&dialogs);
    QPointer<QWidget> alertParent;
    bool parentShown = false;
    QSize parentSize;
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* alert = qobject_cast<AlertDialog*>(window);
            if (!alert || !alert->isVisible()) continue;
            alertParent = alert->parentWidget();
            parentShown = alertParent && alertParent->isVisible();
            parentSize = alertParent ? alertParent->frameGeometry().size() : QSize();
            alert->findChild<QPushButton*>(QStringLiteral("action"))->click();
            answer.stop();
        }
    });
    answer.start();
    Frame frame;
    auto* panel = new TestPanel(frame, true);
    answer.stop();
    Installed<Other::AlertSink>::install(previous);

    EXPECT_EQ(alertParent, panel);
    EXPECT_TRUE(parentShown);
    EXPECT_EQ(parentSize, QSize(260, 300));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->frameGeometry().size(), QSize(260, 300));
    const WindowPlacement::StoredFrame kept = WindowEx::storedFrameOf(panel);
    EXPECT_EQ(kept.width, 260);
    EXPECT_EQ(kept.height, 300);
    EXPECT_EQ(kept.x, 140);
    EXPECT_EQ(kept.y, 300);
    delete panel;
}
