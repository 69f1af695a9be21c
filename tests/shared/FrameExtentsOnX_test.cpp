// The decoration asked of a real window manager (openbox on a virtual X server) before a window is
// shown: the first window placed in a stored frame has that frame from the start, and its content
// never shrinks once the window manager decorates it. A window manager that answers too late for
// the placement still ends with the window where it was placed.
//
// The steps run in a copy of this test program on the X platform (this process is offscreen),
// started by the parent test with the step's name in its environment.
#include "DesktopSession.h"
#include "TestSupport.h"
#include "XStep.h"
#include "shared/WindowPlacement.h"
#include "shared/ui/FrameExtents.h"
#include "shared/ui/WindowEx.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <signal.h>

namespace {

constexpr int kTimeoutMs = desk::kTimeoutMs; // a safety net only: every wait ends at its own event
const char* const kStepVariable = "TOVAREL_FRAME_EXTENTS_STEP";
const char* const kWindowManagerVariable = "TOVAREL_FRAME_EXTENTS_WM"; // the window manager's process id

// Runs the step `step` on a fresh virtual display managed by openbox.
void runOnDesktop(const QString& step) {
    const desk::Tools tools = desk::findTools({"Xvfb", "openbox", "xprop"});
    if (!tools.missing.isEmpty()) GTEST_SKIP() << tools.missing.toStdString() << " is not installed";
    desk::VirtualDisplay x;
    ASSERT_TRUE(x.start(tools[0])) << "Xvfb did not start";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), x.display);
    environment.insert(QStringLiteral("HOME"), tovtest::freshFolder(QStringLiteral("home")));
    // The window manager lists what it supports as soon as it starts, before it has read its
    // settings and theme; it sets the work area once it manages the screen, and answers from then on.
    desk::Started openbox;
    ASSERT_TRUE(desk::startOpenbox(openbox, tools[1], tools[2], environment))
        << "the window manager did not start";
    const std::optional<QByteArray> supported = desk::runToEnd(
        tools[2], {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTED")}, environment, kTimeoutMs);
    ASSERT_TRUE(supported && supported->contains("_NET_REQUEST_FRAME_EXTENTS"));

    QProcessEnvironment extra;
    extra.insert(QStringLiteral("HOME"), environment.value(QStringLiteral("HOME")));
    extra.insert(QString::fromLatin1(kWindowManagerVariable), QString::number(openbox.process.processId()));
    const desk::StepRun run =
        desk::runStep(QStringLiteral("FrameExtentsOnXStep.Run"), kStepVariable, step, x.display, extra);
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

// The window manager stopped (as a machine too busy to let it answer in time), until the holder
// goes or `resume` is called.
class StoppedWindowManager {
public:
    StoppedWindowManager() : pid_(qEnvironmentVariableIntValue(kWindowManagerVariable)) {
        if (pid_ <= 0 || ::kill(pid_, SIGSTOP) != 0) {
            pid_ = 0;
            return;
        }
        // The signal takes effect a moment later: nothing may reach the window manager before.
        stopped_ = tovtest::waitUntil([&] { return state() == 'T'; }, kTimeoutMs);
    }
    ~StoppedWindowManager() { resume(); }
    StoppedWindowManager(const StoppedWindowManager&) = delete;
    StoppedWindowManager& operator=(const StoppedWindowManager&) = delete;
    bool stopped() const { return stopped_; }
    void resume() {
        if (pid_ > 0) ::kill(pid_, SIGCONT);
        pid_ = 0;
    }

private:
    // The process state from /proc: the letter after the command's closing parenthesis.
    char state() const {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid_));
        if (!stat.open(QIODevice::ReadOnly)) return '?';
        const QByteArray line = stat.readAll();
        const qsizetype end = line.lastIndexOf(')');
        return end >= 0 && end + 2 < line.size() ? line.at(end + 2) : '?';
    }
    int pid_ = 0;
    bool stopped_ = false;
};

// A window placed at the top-left corner while the window manager could not answer what its frame
// will be: the answer comes after the placement, before the window shows or only once it shows,
// and either way the window's frame ends 18 pixels inside the corner with its content kept.
void placedBeforeALateAnswer() {
    const struct Case {
        const char* what;
        bool answerReadBeforeShow;
    } cases[] = {{"answer read before the show", true}, {"answer read only after the show", false}};
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Case& c : cases) {
        QWidget window;
        window.resize(600, 400);
        {
            StoppedWindowManager stopped;
            ASSERT_TRUE(stopped.stopped()) << c.what << ": the window manager did not stop";
            WindowEx::SetCornerTopLeft(&window, 18);
            stopped.resume();
            if (c.answerReadBeforeShow) {
                ASSERT_TRUE(tovtest::waitUntil([&] { return window.frameGeometry() != window.geometry(); },
                                               kTimeoutMs))
                    << c.what << ": the window manager never answered";
            }
        }
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kTimeoutMs)) << c.what;
        ASSERT_TRUE(
            tovtest::waitUntil([&] { return window.frameGeometry().size() != window.size(); }, kTimeoutMs))
            << c.what << ": the window was never decorated";
        ASSERT_TRUE(xstep::windowManagerDone([&] { return xstep::framesOf({&window}); })) << c.what;
        EXPECT_EQ(window.frameGeometry().topLeft(), area.topLeft() + QPoint(18, 18)) << c.what;
        EXPECT_EQ(window.size(), QSize(600, 400)) << c.what;
    }
}

// The first window placed in a stored frame, and tool windows placed as the panels are.
void storedFrames() {
    QWidget window;
    const WindowPlacement::StoredFrame frame{150, 120, 500, 300}; // y, x, width, height
    WindowEx::applyStoredFrame(&window, frame);
    const QSize placed = window.size();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kTimeoutMs));
    ASSERT_TRUE(
        tovtest::waitUntil([&] { return window.frameGeometry().size() != window.size(); }, kTimeoutMs))
        << "the window was never decorated";
    ASSERT_TRUE(xstep::windowManagerDone([&] { return xstep::framesOf({&window}); }));
    const QSize decoration = window.frameGeometry().size() - window.size();
    EXPECT_GT(decoration.height(), 0);
    EXPECT_EQ(window.size(), placed) << "the content changed once the window was decorated";
    EXPECT_EQ(WindowEx::storedFrameOf(&window), frame);
    // A tool window placed as the panels are (stored frame, then kept on the screen) stays put
    // once decorated, each time.
    for (int round = 0; round < 3; ++round) {
        QWidget panel(nullptr, Qt::Tool);
        const WindowPlacement::StoredFrame panelFrame{400 - 40 * round, 500, 300, 450};
        WindowEx::applyStoredFrame(&panel, panelFrame);
        WindowEx::AdjustWindow(&panel);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, kTimeoutMs));
        ASSERT_TRUE(
            tovtest::waitUntil([&] { return panel.frameGeometry().size() != panel.size(); }, kTimeoutMs));
        ASSERT_TRUE(xstep::windowManagerDone([&] { return xstep::framesOf({&window, &panel}); }));
        EXPECT_EQ(WindowEx::storedFrameOf(&panel), panelFrame) << "round " << round;
    }
    // Asked again for another window not shown yet, the window manager answers the same.
    // A loaded machine may keep the answer past the request's own wait: asked again, the answer
    // that came meanwhile is read.
    QWidget another;
    std::optional<QMargins> told;
    ASSERT_TRUE(
        tovtest::waitUntil([&] { return (told = FrameExtents::request(&another)).has_value(); }, kTimeoutMs));
    EXPECT_EQ(QSize(told->left() + told->right(), told->top() + told->bottom()), decoration);
    EXPECT_EQ(window.geometry().topLeft() - window.frameGeometry().topLeft(),
              QPoint(told->left(), told->top()));
}

} // namespace

TEST(FrameExtentsOnX, TheFirstWindowHasItsStoredFrameFromTheStart) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    runOnDesktop(QStringLiteral("stored"));
}

TEST(FrameExtentsOnX, AWindowPlacedBeforeALateAnswerEndsInItsPlace) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    runOnDesktop(QStringLiteral("late"));
}

TEST(FrameExtentsOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "run by FrameExtentsOnX on its display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString step = qEnvironmentVariable(kStepVariable);
    if (step == QStringLiteral("late"))
        placedBeforeALateAnswer();
    else
        storedFrames();
}
