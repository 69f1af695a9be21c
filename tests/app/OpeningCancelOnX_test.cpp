// Escape pressed on a real keyboard (xdotool on a virtual X server managed by openbox) while a
// file opens: during the reading of a large file it ends the opening, no window shows the file and
// the document in front keeps its text; during a slow checkup of the opened text it ends only the
// checkup, the file opens and no alert comes.
//
// The key is pressed at the first pump of the work it is meant for (LongWorkHost's pump hook), so
// it comes while that work runs whatever the machine's speed. The program's windows run in a copy
// of this test program on the X platform (a step).
#include "DesktopSession.h"
#include "TestSupport.h"
#include "XProgram.h"
#include "XStep.h"

#include "app/ui/App.h"
#include "checkup/Checkup.h"
#include "document/ui/Window1.h"
#include "editor/TextModel.h"
#include "editor/ui/QuimbrelTextView.h"
#include "fileio/OpenFile.h"
#include "fileio/TextGuess.h"
#include "shared/EncodingTables.h"
#include "shared/ui/EventFence.h"
#include "shared/ui/LongWorkHost.h"
#include "text/LongWork.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const char* const kStepVariable = "TOVAREL_OPENING_CANCEL_STEP";

struct Case {
    const char* name;
    bool duringCheckup; // else during the reading
    // No window of the program has the keyboard focus when the opening begins (as at launch): the
    // opening's progress window must take the keys for Escape to reach the program.
    bool withoutWindows = false;
};

const Case kCases[] = {
    {"EscapeWhileReading", false},
    {"EscapeWhileChecking", true},
    {"EscapeWhileReadingWithoutWindows", false, true},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

} // namespace

class OpeningCancelOnX : public ::testing::TestWithParam<Case> {};

TEST_P(OpeningCancelOnX, EscapeStopsTheOpeningOrItsCheckup) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const xstep::DesktopRun run = xstep::runOnDesktop(QStringLiteral("OpeningCancelOnXStep.Run"),
                                                      kStepVariable, QLatin1String(GetParam().name));
    if (!run.missing.isEmpty()) GTEST_SKIP() << run.missing.toStdString() << " is not installed";
    EXPECT_TRUE(run.step.passed) << run.step.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Moments, OpeningCancelOnX, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// The step, in a copy of this program on the X platform.
TEST(OpeningCancelOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable))
        GTEST_SKIP() << "run by OpeningCancelOnX on its virtual display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const Case* found = xstep::stepCase(kCases, kStepVariable);
    ASSERT_TRUE(found);
    const Case& c = *found;

    const QString folder = tovtest::freshFolder(QStringLiteral("opening-cancel"));
    const QString file = folder + QStringLiteral("/doc.txt");
    const QString opened = folder + QStringLiteral("/opened.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "small\n"));
    // Large enough to be read for a while; for the checkup, one line of 400,000 characters that the
    // item below searches from every position to the line's end.
    const QByteArray bytes = c.duringCheckup ? QByteArray(400'000, 'a') + '\n' : QByteArray(24 << 20, 'a');
    ASSERT_TRUE(tovtest::writeFile(opened, bytes));

    // The texts are ASCII: read as UTF-8 without asking the guess scripts.
    const OpenFile::Detector detector{
        [](const QString&) { return EncodingID::NotDetermined; },
        [](const QString&) { return EncodingID::NotDetermined; },
        [](const QString&) { return TextGuess::GuessResult(EncodingID::UTF8); }};
    App::startUp({file}, detector);
    // Only the checkup case has an item: a cancel that failed would otherwise check a large text.
    Checkup::ALL.clear();
    if (c.duringCheckup)
        Checkup::ALL = {{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("Slow"),
                         QStringLiteral("a(?=[^\\n]*q)")}};
    const QPointer<Window1> document = xstep::shownAndActive(QStringLiteral("doc.txt"));
    ASSERT_TRUE(document);
    if (c.withoutWindows) {
        // Hidden, not closed: the program would quit without a window.
        document->hide();
        ASSERT_TRUE(xstep::spinUntil([&] { return !QApplication::activeWindow(); }));
        // The window is due at the first pump, so that the key comes while the file is read.
        LongWork::setShowAfterMs(0);
    }

    // At the first pump of the work meant, the user presses Escape; the X server has the key when
    // the hook returns, and the pump that called it reads it.
    auto* host = dynamic_cast<LongWorkHost*>(&Installed<LongWork::Host>::get());
    ASSERT_TRUE(host);
    const QString meant =
        (c.duringCheckup ? QStringLiteral("Checking “%1”…") : QStringLiteral("Opening “%1”…"))
            .arg(QStringLiteral("opened.txt"));
    bool pressed = false;
    LongWork::setPumpIntervalMs(0);
    host->setPumpHook([&] {
        // Only while the work can still be cancelled: its last pumps come once it writes.
        if (pressed || !LongWork::current() || LongWork::current()->name() != meant ||
            !LongWork::current()->cancellable())
            return;
        if (c.withoutWindows) {
            // The user presses the key once the window is there, where the window manager puts the
            // focus: on the progress window when it takes it, else on no window of the program.
            QWidget* window = LongWorkHost::progressWindow();
            if (!window || !window->isVisible()) return;
            QElapsedTimer shown;
            shown.start();
            while (QApplication::activeWindow() != window && shown.elapsed() < tovtest::kPatientMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers |
                                                    QEventLoop::ExcludeSocketNotifiers,
                                                50);
        }
        pressed = true;
        EXPECT_TRUE(xstep::key(QStringLiteral("Escape")));
        // The key is read within this pump: a loaded machine may otherwise end the reading before
        // another pump comes, and the key is then dropped with the ended work's leftovers.
        EventFence::readThrough(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers |
                                    QEventLoop::ExcludeSocketNotifiers,
                                tovtest::kPatientMs);
    });
    xstep::AlertsSeen alerts;
    // From the event loop, as a request to open comes.
    QTimer::singleShot(0, [opened] { App::Event_OpenDocument({opened}); });

    ASSERT_TRUE(xstep::spinUntil([&] { return pressed && !LongWork::current(); }))
        << "the work did not end after Escape";
    host->setPumpHook({});
    LongWork::setPumpIntervalMs(50);
    LongWork::setShowAfterMs(1000);
    // What the key and the end of the work left to come has come before the checks.
    xstep::readThrough();

    EXPECT_EQ(xstep::modalShowing(), nullptr);
    EXPECT_EQ(alerts.shown, 0) << "an alert came";
    if (!c.withoutWindows) {
        ASSERT_TRUE(document && document->isVisible());
    }
    Window1* shown = xstep::windowTitled(QStringLiteral("opened.txt"));
    if (c.withoutWindows) {
        EXPECT_EQ(shown, nullptr) << "Escape did not reach the opening";
    } else if (c.duringCheckup) {
        ASSERT_TRUE(xstep::spinUntil([&] {
            return (shown = xstep::windowTitled(QStringLiteral("opened.txt")));
        })) << "the file did not open";
        EXPECT_EQ(shown->myTextView->model()->text(), QString::fromLatin1(bytes));
        EXPECT_FALSE(shown->AlertTimer->isActive());
    } else {
        EXPECT_EQ(shown, nullptr) << "the cancelled opening shows the file";
        EXPECT_EQ(document->myTextView->model()->text(), QStringLiteral("small\n"));
    }
    EXPECT_FALSE(LongWork::current());
    Checkup::ALL.clear();
    for (Window1* window : App::documentWindows())
        window->closeWithoutAsking();
    xstep::readThrough();
}
