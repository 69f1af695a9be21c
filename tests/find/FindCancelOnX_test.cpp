// A runaway search cancelled on a real desktop (xdotool on a virtual X server managed by openbox):
// Find Next and Find Previous of a pattern that backtracks without end, on a large text, are
// ended by Escape typed on the keyboard and by a click on the progress window's Cancel. The
// program answers at once, the selection and the text stay as they were, no alert comes, and keys
// typed afterwards reach the find panel again. Where the engine's match limit stops the search
// first, its alert says that the search took too long, and the one Escape that closes it ends the
// whole command: no wrap-around, no second alert, no "Not found".
//
// The user acts once the progress window is on the screen, from inside the work's pump
// (LongWorkHost's pump hook), so the key or click comes while the search runs whatever the
// machine's speed. The program's windows run in a copy of this test program on the X platform (a
// step).
#include "DesktopSession.h"
#include "TestSupport.h"
#include "XProgram.h"
#include "XStep.h"

#include "app/ui/App.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/Shell.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "fileio/OpenFile.h"
#include "fileio/TextGuess.h"
#include "find/ui/FindBubble.h"
#include "find/ui/FindPanel.h"
#include "shared/EncodingTables.h"
#include "shared/ui/EventFence.h"
#include "shared/ui/LongWorkHost.h"
#include "text/Installed.h"
#include "text/LongWork.h"
#include "text/PcreRegex.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <chrono>

namespace {

const char* const kStepVariable = "TOVAREL_FIND_CANCEL_STEP";

enum class Way { Escape, Cancel, EscapeAtTheAlert };

struct Case {
    const char* name;
    bool previous;
    Way way;
};

const Case kCases[] = {
    {"NextByEscape", false, Way::Escape},
    {"NextByCancel", false, Way::Cancel},
    {"PreviousByEscape", true, Way::Escape},
    {"PreviousByCancel", true, Way::Cancel},
    {"NextAtTheMatchLimit", false, Way::EscapeAtTheAlert},
    {"PreviousAtTheMatchLimit", true, Way::EscapeAtTheAlert},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

constexpr auto kNoProgramEvents =
    QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers | QEventLoop::ExcludeSocketNotifiers;

} // namespace

class FindCancelOnX : public ::testing::TestWithParam<Case> {};

TEST_P(FindCancelOnX, EscapeOrCancelEndsARunawaySearch) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const xstep::DesktopRun run = xstep::runOnDesktop(QStringLiteral("FindCancelOnXStep.Run"), kStepVariable,
                                                      QLatin1String(GetParam().name));
    if (!run.missing.isEmpty()) GTEST_SKIP() << run.missing.toStdString() << " is not installed";
    EXPECT_TRUE(run.step.passed) << run.step.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, FindCancelOnX, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// The step, in a copy of this program on the X platform.
TEST(FindCancelOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable))
        GTEST_SKIP() << "run by FindCancelOnX on its virtual display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const Case* found = xstep::stepCase(kCases, kStepVariable);
    ASSERT_TRUE(found);
    const Case& c = *found;

    // Lines of 28 "a", 4 MiB of them: at each of their positions "(a|aa)+c" tries every way of
    // splitting the rest of the line into "a" and "aa" before it fails, which would take hours.
    // Lines of 60 "a" pass the engine's match limit at the first position.
    const bool atLimit = c.way == Way::EscapeAtTheAlert;
    const QString folder = tovtest::freshFolder(QStringLiteral("find-cancel"));
    const QString file = folder + QStringLiteral("/runaway.txt");
    const QByteArray line = QByteArray(atLimit ? 60 : 28, 'a') + '\n';
    ASSERT_TRUE(tovtest::writeFile(file, line.repeated((4 << 20) / line.size())));
    // A cancel that does not work leaves the search to run until this budget is spent, which then
    // says so in an alert.
    PcreBudget::setAllowance(
        PcreAllowance{std::chrono::seconds(20), 1024, std::nullopt, std::chrono::milliseconds(0)});

    // The text is ASCII: read as UTF-8 without asking the guess scripts.
    const OpenFile::Detector detector{
        [](const QString&) { return EncodingID::NotDetermined; },
        [](const QString&) { return EncodingID::NotDetermined; },
        [](const QString&) { return TextGuess::GuessResult(EncodingID::UTF8); }};
    App::startUp({file}, detector);
    const QPointer<Window1> document = xstep::shownAndActive(QStringLiteral("runaway.txt"));
    ASSERT_TRUE(document);
    QuimbrelTextView* view = document->myTextView;
    const QString text = view->model()->text();
    const TextRange selected{text.size() / 2 + 3, 7};
    view->setSelectedRange(selected.start, selected.length);

    Installed<PanelServices>::get().showFindPanel();
    QPointer<FindPanel> panel = FindPanel::existing();
    ASSERT_TRUE(panel);
    panel->findTextArea->setString(QStringLiteral("(a|aa)+c"));
    panel->CheckRegEx->setChecked(true);
    ASSERT_TRUE(xstep::activate(panel));

    // Once the search's progress window is on the screen, the user presses Escape (the find panel
    // has the keys) or clicks its Cancel; the X server has the key or click when the hook returns,
    // and the pump that called it reads it. At the match limit the user presses Escape in the alert
    // (and in any alert that follows, should the search go on).
    auto* host = dynamic_cast<LongWorkHost*>(&Installed<LongWork::Host>::get());
    ASSERT_TRUE(host);
    const QString meant = QStringLiteral("Finding “(a|aa)+c”…");
    bool acted = false;
    bool offered = false;
    xstep::AlertsSeen alerts;
    alerts.answerEveryWith(QStringLiteral("Escape"));
    host->setPumpHook([&] {
        if (atLimit || acted || !LongWork::current() || LongWork::current()->name() != meant) return;
        QWidget* window = LongWorkHost::progressWindow();
        if (!window || !window->isVisible()) return;
        QElapsedTimer shown;
        shown.start();
        while (!(window->windowHandle() && window->windowHandle()->isExposed()) &&
               shown.elapsed() < tovtest::kPatientMs)
            QCoreApplication::processEvents(kNoProgramEvents, 50);
        acted = true;
        QPushButton* cancel = LongWorkHost::cancelButton(window);
        offered = cancel && cancel->isEnabled();
        if (c.way == Way::Escape) {
            EXPECT_TRUE(xstep::key(QStringLiteral("Escape")));
        } else if (offered) {
            EXPECT_TRUE(xstep::click(cancel));
        }
        EventFence::readThrough(kNoProgramEvents, tovtest::kPatientMs);
    });
    // From the event loop, as the panel's button starts it.
    QTimer::singleShot(0, panel, [panel, c] { c.previous ? panel->findPrevious() : panel->findNext(); });

    ASSERT_TRUE(xstep::spinUntil([&] {
        return (atLimit ? alerts.shown > 0 : acted) && !LongWork::current();
    })) << "the search did not end after the cancel";
    host->setPumpHook({});
    // What the cancel and the end of the work left to come has come before the checks.
    xstep::readThrough();

    if (atLimit) {
        EXPECT_EQ(alerts.shown, 1) << alerts.texts.join(u' ').toStdString();
        EXPECT_TRUE(alerts.texts.contains(QStringLiteral("The search took too long.")))
            << alerts.texts.join(u' ').toStdString();
        EXPECT_TRUE(xstep::spinUntil([&] { return alerts.answered(); })) << alerts.answerState();
        EXPECT_EQ(panel->bubble(), nullptr) << "a bubble came: " << panel->bubble()->text().toStdString();
    } else {
        EXPECT_TRUE(offered) << "the progress window has no Cancel";
        EXPECT_EQ(alerts.shown, 0) << "an alert came: " << alerts.texts.join(u' ').toStdString();
    }
    EXPECT_EQ(xstep::modalShowing(), nullptr);
    EXPECT_EQ(view->selectedRange(), selected);
    EXPECT_EQ(view->model()->text(), text);
    EXPECT_FALSE(view->model()->isModified());
    EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);

    // The program answers: a click in the find field and keys typed there reach it.
    ASSERT_TRUE(xstep::activate(panel));
    ASSERT_TRUE(xstep::clickAt(panel->findTextArea, panel->findTextArea->rect().center()));
    ASSERT_TRUE(xstep::spinUntil([&] { return panel->findTextArea->isFocused; }));
    ASSERT_TRUE(xstep::type(QStringLiteral("xy")));
    EXPECT_TRUE(xstep::spinUntil([&] {
        return panel->findTextArea->string().contains(QStringLiteral("xy"));
    })) << panel->findTextArea->string().toStdString();

    PcreBudget::setAllowance(PcreAllowance{});
    delete panel.data();
    for (Window1* window : App::documentWindows())
        window->closeWithoutAsking();
    xstep::readThrough();
}
