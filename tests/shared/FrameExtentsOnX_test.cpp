// The decoration asked of a real window manager (openbox on a virtual X server) before a window is
// shown: the first window placed in a stored frame has that frame from the start, and its content
// never shrinks once the window manager decorates it.
//
// The step runs in a copy of this test program on the X platform (this process is offscreen),
// started by the parent test with the step's name in its environment.
#include "TestSupport.h"
#include "shared/WindowPlacement.h"
#include "shared/ui/FrameExtents.h"
#include "shared/ui/WindowEx.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr int kTimeoutMs = 20000; // a safety net only: every wait ends at its own event
const char* const kStepVariable = "TOVAREL_FRAME_EXTENTS_STEP";

// A program run to its end: its standard output, or nothing when it failed.
std::optional<QByteArray> output(const QString& program, const QStringList& arguments,
                                 const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(kTimeoutMs) || process.exitCode() != 0) return std::nullopt;
    return process.readAllStandardOutput();
}

struct Started {
    QProcess process;
    ~Started() {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished();
    }
};

} // namespace

TEST(FrameExtentsOnX, TheFirstWindowHasItsStoredFrameFromTheStart) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    QString tools[3];
    const char* names[] = {"Xvfb", "openbox", "xprop"};
    for (int i = 0; i < 3; ++i) {
        tools[i] = QStandardPaths::findExecutable(QLatin1String(names[i]));
        if (tools[i].isEmpty()) GTEST_SKIP() << names[i] << " is not installed";
    }
    Started xvfb;
    xvfb.process.start(tools[0],
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    QByteArray number;
    while (!number.contains('\n')) {
        ASSERT_TRUE(xvfb.process.waitForReadyRead(kTimeoutMs)) << "Xvfb did not start";
        number += xvfb.process.readAllStandardOutput();
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(number.trimmed()));
    environment.insert(QStringLiteral("HOME"), tovtest::freshFolder(QStringLiteral("home")));
    Started openbox;
    openbox.process.setProcessEnvironment(environment);
    openbox.process.start(tools[1], {QStringLiteral("--sm-disable")});
    ASSERT_TRUE(tovtest::waitUntil(
        [&] {
            const std::optional<QByteArray> supported =
                output(tools[2], {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTED")}, environment);
            return supported && supported->contains("_NET_REQUEST_FRAME_EXTENTS");
        },
        kTimeoutMs))
        << "the window manager did not start";

    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QString::fromLatin1(kStepVariable), QStringLiteral("1"));
    QProcess step;
    step.setProcessEnvironment(environment);
    // Earlier tests of this program may have left it in a folder since removed.
    step.setWorkingDirectory(QCoreApplication::applicationDirPath());
    step.setProcessChannelMode(QProcess::MergedChannels);
    step.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=FrameExtentsOnXStep.Run")});
    ASSERT_TRUE(step.waitForFinished(3 * kTimeoutMs));
    const QByteArray said = step.readAll();
    EXPECT_TRUE(step.exitCode() == 0 && said.contains("[  PASSED  ] 1 test") && !said.contains("SKIPPED"))
        << said.toStdString();
}

TEST(FrameExtentsOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "run by FrameExtentsOnX on its display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QWidget window;
    const WindowPlacement::StoredFrame frame{150, 120, 500, 300}; // y, x, width, height
    WindowEx::applyStoredFrame(&window, frame);
    const QSize placed = window.size();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kTimeoutMs));
    ASSERT_TRUE(
        tovtest::waitUntil([&] { return window.frameGeometry().size() != window.size(); }, kTimeoutMs))
        << "the window was never decorated";
    QTest::qWait(200); // a placement made again once the frame is known would have come by now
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
        QTest::qWait(200);
        EXPECT_EQ(WindowEx::storedFrameOf(&panel), panelFrame) << "round " << round;
    }
    // Asked again for another window not shown yet, the window manager answers the same.
    QWidget another;
    const std::optional<QMargins> told = FrameExtents::request(&another);
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(QSize(told->left() + told->right(), told->top() + told->bottom()), decoration);
    EXPECT_EQ(window.geometry().topLeft() - window.frameGeometry().topLeft(),
              QPoint(told->left(), told->top()));
}
