// Return presses the button that has the focus, on a virtual X server managed by openbox with real
// keys from xdotool: in the close question of a changed document, the encoding question of a file
// guessed as Shift JIS and the question before overwriting a file changed on disk, Tab (or
// Shift+Tab) walks to each button, which then shows as the default one and no other does, and
// Return or the keypad's Enter presses it, as the file written or left, the window closed or
// kept and the encoding the opening is given show.
//
// The program's windows run in a copy of this test program on the X platform (a step).
#include "DesktopSession.h"
#include "TestSupport.h"
#include "XProgram.h"
#include "XStep.h"

#include "fileio/EncodingAlert.h"
#include "shared/ui/AlertDialog.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

namespace {

const char* const kStepVariable = "TOVAREL_RETURN_ON_FOCUSED_STEP";

const QByteArray kText = "the text\n";

// The question that shows now and is the active window, or null.
QWidget* activeQuestion() {
    auto* alert = qobject_cast<AlertDialog*>(xstep::modalShowing());
    return alert && QApplication::activeWindow() == alert ? alert : nullptr;
}

// One way through a question: the keys that move the focus from where it starts, the button they
// reach (by its name in the alert), and the key that presses it.
struct Way {
    const char* keys; // space-separated xdotool keys; empty: the focus stays where it starts
    const char* reached;
    const char* press;
};

// Walks the way in the question that shows, from inside its event loop: the focus reaches the
// button, which alone shows as the default, then the key presses it. Failures are added to
// `failures`; false when the question did not show or did not close.
bool walk(const Way& way, QStringList& failures) {
    return xstep::actWhenShown(activeQuestion, [&](QWidget* question) {
        const auto focusedName = [question] {
            return question->focusWidget() ? question->focusWidget()->objectName()
                                           : QStringLiteral("nothing");
        };
        const QStringList keys = QString::fromLatin1(way.keys).split(u' ', Qt::SkipEmptyParts);
        for (const QString& key : keys) {
            const QWidget* before = question->focusWidget();
            if (!xstep::key(key) || !xstep::spinUntil([&] { return question->focusWidget() != before; })) {
                failures << QStringLiteral("%1 left the focus on %2").arg(key, focusedName());
                return false;
            }
        }
        if (!xstep::spinUntil([&] { return focusedName() == QLatin1String(way.reached); })) {
            failures << QStringLiteral("the focus is on %1, not %2")
                            .arg(focusedName(), QLatin1String(way.reached));
            return false;
        }
        QStringList defaults;
        for (const QPushButton* button : question->findChildren<QPushButton*>())
            if (button->isVisible() && button->isDefault()) defaults << button->objectName();
        if (defaults != QStringList{QLatin1String(way.reached)})
            failures << QStringLiteral("with the focus on %1 the default look is on %2")
                            .arg(QLatin1String(way.reached), defaults.join(u','));
        return xstep::key(QLatin1String(way.press));
    });
}

QString describe(const Way& way) {
    return QStringLiteral("[%1] to %2, %3")
        .arg(QLatin1String(way.keys), QLatin1String(way.reached), QLatin1String(way.press));
}

// ---- The close question of a changed document --------------------------------------------------

// Save (the default, focused at first), Don't Save and Cancel, as Tab reaches them. Save writes
// the file and keeps the window; Don't Save closes it unwritten; Cancel keeps it unwritten.
const struct {
    Way way;
    bool saved;
    bool closed;
} kCloseCases[] = {
    {{"", "action", "Return"}, true, false},
    {{"Tab", "alternate", "Return"}, false, true},
    {{"Tab Tab", "cancel", "Return"}, false, false},
    {{"shift+Tab", "cancel", "KP_Enter"}, false, false},
    {{"Tab Tab Tab", "action", "KP_Enter"}, true, false},
    {{"shift+Tab shift+Tab", "alternate", "KP_Enter"}, false, true},
};

void closeQuestion(const QString& folder) {
    xstep::launch();
    int n = 0;
    for (const auto& c : kCloseCases) {
        SCOPED_TRACE(describe(c.way).toStdString());
        const QString file = folder + QStringLiteral("/close-%1.txt").arg(++n);
        ASSERT_TRUE(tovtest::writeFile(file, kText));
        xstep::openInNewWindow(file);
        QPointer<Window1> document = xstep::shownAndActive(QFileInfo(file).fileName());
        ASSERT_TRUE(document);
        ASSERT_TRUE(xstep::type(QStringLiteral("x")));
        ASSERT_TRUE(xstep::spinUntil([&] { return document->myTextView->model()->isModified(); }));
        ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+w")));
        QStringList failures;
        EXPECT_TRUE(walk(c.way, failures)) << "no close question, or it stays";
        EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("; ")).toStdString();
        // The answer is carried out before the question's handler returns.
        xstep::readThrough();
        EXPECT_EQ(!document || !document->isVisible(), c.closed) << "the window closed or stayed wrongly";
        EXPECT_EQ(tovtest::readFile(file) != kText, c.saved)
            << "the file is: " << tovtest::readFile(file).constData();
        if (document) document->closeWithoutAsking();
    }
}

// ---- The encoding question of a file guessed as Shift JIS --------------------------------------

// CP932 (the default, focused at first), Cancel and MacJapanese, as Tab reaches them: the answer
// the opening reads the file with (empty: the file is not opened).
const struct {
    Way way;
    const char* answer;
} kEncodingCases[] = {
    {{"", "action", "Return"}, "CP932"},
    {{"Tab", "alternate", "Return"}, ""},
    {{"Tab Tab", "cancel", "Return"}, "MacJapanese"},
    {{"shift+Tab", "cancel", "KP_Enter"}, "MacJapanese"},
    {{"Tab Tab Tab", "action", "KP_Enter"}, "CP932"},
};

// The question as the opening asks it, through the program's alerts. (Asked from the opening's
// long work, it runs while no timer of this step fires, and could not be walked from inside.)
void encodingQuestion(const QString& folder) {
    xstep::launch();
    const QString file = folder + QStringLiteral("/sjis.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "\x83\x65\x83\x4C\x83\x58\x83\x67\n"));
    for (const auto& c : kEncodingCases) {
        SCOPED_TRACE(describe(c.way).toStdString());
        std::optional<QString> answer;
        // Asked from the event loop, as the opening asks it: the question runs its own loop.
        QTimer::singleShot(0, qApp, [&] {
            answer = EncodingAlert::ShowAlertEncodingSJIS(tovtest::installedAlerts(), file);
        });
        QStringList failures;
        EXPECT_TRUE(walk(c.way, failures)) << "no encoding question, or it stays";
        EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("; ")).toStdString();
        xstep::readThrough();
        ASSERT_TRUE(answer.has_value()) << "the question did not return";
        EXPECT_EQ(answer->toStdString(), c.answer);
    }
}

// ---- The question before overwriting a file changed on disk -------------------------------------

// Cancel (the default, focused at first) and Overwrite.
const struct {
    Way way;
    bool overwritten;
} kChangedCases[] = {
    {{"", "cancel", "Return"}, false},
    {{"Tab", "action", "Return"}, true},
    {{"shift+Tab", "action", "KP_Enter"}, true},
    {{"Tab Tab", "cancel", "KP_Enter"}, false},
};

void changedOnDiskQuestion(const QString& folder) {
    const QByteArray elsewhere = "written by another program\n";
    xstep::launch();
    int n = 0;
    for (const auto& c : kChangedCases) {
        SCOPED_TRACE(describe(c.way).toStdString());
        const QString file = folder + QStringLiteral("/changed-%1.txt").arg(++n);
        ASSERT_TRUE(tovtest::writeFile(file, kText));
        xstep::openInNewWindow(file);
        QPointer<Window1> document = xstep::shownAndActive(QFileInfo(file).fileName());
        ASSERT_TRUE(document);
        ASSERT_TRUE(xstep::type(QStringLiteral("x")));
        ASSERT_TRUE(xstep::spinUntil([&] { return document->myTextView->model()->isModified(); }));
        ASSERT_TRUE(tovtest::writeFile(file, elsewhere));
        ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+s")));
        QStringList failures;
        EXPECT_TRUE(walk(c.way, failures)) << "no overwrite question, or it stays";
        EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("; ")).toStdString();
        xstep::readThrough();
        const QByteArray onDisk = tovtest::readFile(file);
        EXPECT_EQ(onDisk == elsewhere, !c.overwritten) << "the file is: " << onDisk.constData();
        if (c.overwritten) {
            EXPECT_EQ(onDisk, "x" + kText);
        }
        ASSERT_TRUE(document);
        document->closeWithoutAsking();
    }
}

struct Step {
    const char* name;
    void (*run)(const QString& folder);
};

const Step kSteps[] = {
    {"CloseQuestion", closeQuestion},
    {"EncodingQuestion", encodingQuestion},
    {"ChangedOnDiskQuestion", changedOnDiskQuestion},
};

void PrintTo(const Step& step, std::ostream* out) {
    *out << step.name;
}

} // namespace

class ReturnOnFocusedButtonOnX : public ::testing::TestWithParam<Step> {};

TEST_P(ReturnOnFocusedButtonOnX, OnADesktop) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const xstep::DesktopRun run = xstep::runOnDesktop(QStringLiteral("ReturnOnFocusedButtonOnXStep.Run"),
                                                      kStepVariable, QLatin1String(GetParam().name));
    if (!run.missing.isEmpty()) GTEST_SKIP() << run.missing.toStdString() << " is not installed";
    EXPECT_TRUE(run.step.passed) << run.step.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Steps, ReturnOnFocusedButtonOnX, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<Step>& info) {
                             return std::string(info.param.name);
                         });

// The step, in a copy of this program on the X platform.
TEST(ReturnOnFocusedButtonOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable))
        GTEST_SKIP() << "run by ReturnOnFocusedButtonOnX on its virtual display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString name = qEnvironmentVariable(kStepVariable);
    for (const Step& step : kSteps)
        if (name == QLatin1String(step.name))
            return step.run(tovtest::freshFolder(QStringLiteral("return-on-focused")));
    FAIL() << "no step " << name.toStdString();
}
