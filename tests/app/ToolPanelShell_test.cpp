// What the shell gives the tool panels: the menu bar's shortcuts while a panel is active, commands
// that reach the current document window, and the quit that closes every panel for real, hidden
// ones too, after the document windows.
#include "TestSupport.h"
#include "app/ui/App.h"
#include "app/ui/AppInternal.h"
#include "document/ui/Window1.h"
#include "shared/ui/ToolPanel.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Frame {
    qint64 y = 100, x = 140, width = 300, height = 220;
};

class TestPanel : public ToolPanel {
public:
    explicit TestPanel(Frame& frame) : ToolPanel({&frame.y, &frame.x, &frame.width, &frame.height}) {
        setMinimumSize(100, 100);
        placeAtStoredFrame();
    }
    // The document windows still open when the panel closed for real; -1 until then.
    qsizetype documentsAtClose = -1;

protected:
    void Event_Close() override { documentsAtClose = App::documentWindows().size(); }
};

} // namespace

TEST(ToolPanelShell, ShortcutsAndCommandsReachTheCurrentDocumentWindow) {
    tovtest::RecordingAlertSink alerts;
    App::startUp({});
    ASSERT_EQ(App::documentWindows().size(), 1);
    Frame frame;
    TestPanel panel(frame);
    panel.show();
    QApplication::setActiveWindow(&panel);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel, tovtest::kPatientMs));
    EXPECT_EQ(App::keyDocumentWindow(), App::w.data());

    QTest::keyClick(&panel, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(App::documentWindows().size(), 2) << "File > New, from the panel";
}

TEST(ToolPanelShell, QuitClosesEveryPanelForRealAfterTheDocumentWindows) {
    tovtest::RecordingAlertSink alerts;
    App::startUp({});
    Frame shownFrame, hiddenFrame;
    QPointer<TestPanel> shown = new TestPanel(shownFrame);
    QPointer<TestPanel> hidden = new TestPanel(hiddenFrame);
    for (TestPanel* panel : {shown.data(), hidden.data()}) {
        panel->show();
        panel->move(60, 70);
    }
    EXPECT_FALSE(hidden->close()) << "the close box only hides";
    ASSERT_FALSE(hidden->isVisible());

    App::quit();
    ASSERT_TRUE(shown && hidden);
    EXPECT_EQ(shown->documentsAtClose, 0);
    EXPECT_EQ(hidden->documentsAtClose, 0);
    EXPECT_EQ(shownFrame.x, 60);
    EXPECT_EQ(hiddenFrame.x, 60) << "a hidden panel stores its frame too";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(hidden);
}
