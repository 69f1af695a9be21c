// Tool panels: the close box hides unless the program quits, the real close stores the frame and
// ends the panel, the stored frame is raised to the minimum size, and the shell's hooks are used.
#include "shared/ui/ToolPanel.h"
#include "shared/ui/ToolPanelServices.h"
#include "shared/ui/WindowEx.h"
#include "shared/ui/WindowOrder.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Frame {
    qint64 y = 100, x = 140, width = 300, height = 220;
    ToolPanel::FrameSetting setting() { return {&y, &x, &width, &height}; }
};

class TestPanel : public ToolPanel {
public:
    TestPanel(Frame& frame, QSize minimum) : ToolPanel(frame.setting()) {
        setMinimumSize(minimum);
        placeAtStoredFrame();
    }
    QList<QString> events;

protected:
    bool Event_CancelClose(bool quitting) override {
        events << (quitting ? QStringLiteral("cancel-close quitting") : QStringLiteral("cancel-close"));
        return ToolPanel::Event_CancelClose(quitting);
    }
    void Event_Close() override { events << QStringLiteral("close"); }
};

// The shell's answers for one test: whether the program quits, and the panels given shortcuts.
struct ShellProbe : ToolPanelServices {
    bool quitting = false;
    QList<QWidget*> givenShortcuts;
    ToolPanelServices* previous = &Installed<ToolPanelServices>::get();
    ShellProbe() { Installed<ToolPanelServices>::install(this); }
    ~ShellProbe() override { Installed<ToolPanelServices>::install(previous); }
    bool isQuitting() override { return quitting; }
    void addMenuShortcutsToPanel(QWidget* panel) override { givenShortcuts << panel; }
    QMenuBar* makePanelMenuBar(QWidget* panel) override { return previous->makePanelMenuBar(panel); }
};

void deleteLaterNow() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int mainScreenHeight() {
    return QGuiApplication::primaryScreen()->geometry().height();
}

} // namespace

TEST(ToolPanel, AToolWindowOfTheFloatingKindWithTheMenuShortcuts) {
    ShellProbe shell;
    Frame frame;
    TestPanel panel(frame, {100, 100});
    EXPECT_EQ(panel.windowType(), Qt::Tool);
    EXPECT_EQ(panel.parentWidget(), nullptr);
    EXPECT_EQ(WindowOrder::windowsOfKind(WindowOrder::Kind::Floating), (QList<QWidget*>{&panel}));
    EXPECT_EQ(shell.givenShortcuts, (QList<QWidget*>{&panel}));
}

TEST(ToolPanel, CloseBoxAndEscapeOnlyHideUnlessQuitting) {
    ShellProbe shell;
    Frame frame;
    QPointer<TestPanel> panel = new TestPanel(frame, {100, 100});
    panel->show();
    panel->move(60, 70);

    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_TRUE(panel->isVisible()) << "Escape is no close request";
    EXPECT_FALSE(panel->close());
    deleteLaterNow();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->events, (QList<QString>{"cancel-close"}));
    EXPECT_EQ(frame.x, 140) << "hiding stores nothing";

    // Shown again, it is where it was.
    panel->show();
    EXPECT_EQ(panel->frameGeometry().topLeft(), QPoint(60, 70));
    panel->hide();

    // The quit closes even a hidden panel for real: the frame is stored, then the panel ends.
    shell.quitting = true;
    EXPECT_TRUE(panel->close());
    EXPECT_EQ(panel->events, (QList<QString>{"cancel-close", "cancel-close quitting", "close"}));
    EXPECT_EQ(frame.x, 60);
    EXPECT_EQ(frame.y, mainScreenHeight() - (70 + panel->frameGeometry().height()));
    EXPECT_EQ(frame.width, 300);
    EXPECT_EQ(frame.height, 220);
    deleteLaterNow();
    EXPECT_FALSE(panel);
}

TEST(ToolPanel, WithoutAQuitTestTheCloseBoxAlwaysHides) {
    Frame frame;
    TestPanel panel(frame, {100, 100});
    panel.show();
    EXPECT_FALSE(panel.close());
    EXPECT_FALSE(panel.isVisible());
}

// The stored frame is the outer frame with its origin at the main screen's bottom-left; a stored
// size below the minimum is raised in the preferences too.
TEST(ToolPanel, OpensAtTheStoredFrameRaisedToTheMinimum) {
    const struct {
        qint64 width, height;
        QSize minimum;
        qint64 storedWidth, storedHeight;
    } cases[] = {
        {300, 220, {280, 200}, 300, 220},
        {200, 300, {280, 370}, 280, 370},
        {500, 150, {280, 200}, 500, 200},
    };
    for (const auto& c : cases) {
        Frame frame;
        frame.width = c.width;
        frame.height = c.height;
        TestPanel panel(frame, c.minimum);
        EXPECT_EQ(frame.width, c.storedWidth) << c.width;
        EXPECT_EQ(frame.height, c.storedHeight) << c.height;
        panel.show();
        // The stored size is the outer frame's, title bar and borders included; the content never
        // becomes smaller than the minimum.
        const QRect outer = panel.frameGeometry();
        const QSize decoration = outer.size() - panel.size();
        const QSize expected =
            QSize(int(c.storedWidth), int(c.storedHeight)).expandedTo(c.minimum + decoration);
        EXPECT_EQ(outer.size(), expected);
        EXPECT_EQ(outer.left(), 140);
        EXPECT_EQ(outer.top(), mainScreenHeight() - (100 + int(c.storedHeight)));
    }
}

TEST(ToolPanel, ARealCloseStoresTheFrameItOpenedAtUnchanged) {
    ShellProbe shell;
    shell.quitting = true;
    for (const bool shown : {true, false}) {
        Frame frame;
        QPointer<TestPanel> panel = new TestPanel(frame, {100, 100});
        if (shown) panel->show();
        EXPECT_TRUE(panel->close());
        EXPECT_EQ(frame.y, 100) << shown;
        EXPECT_EQ(frame.x, 140) << shown;
        EXPECT_EQ(frame.width, 300) << shown;
        EXPECT_EQ(frame.height, 220) << shown;
        deleteLaterNow();
        EXPECT_FALSE(panel);
    }
}
