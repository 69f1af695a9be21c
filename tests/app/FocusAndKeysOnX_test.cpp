// Keys and the focus around questions, alerts and sheets, on a virtual X server managed by openbox
// with real input from xdotool: Ctrl+Space (the input method's switch) on the save question of a
// changed document answers nothing, the question stays and the file is not written; after the find
// panel's "RegEx Error" alert the find panel is the active window again and the next keys do not
// reach the document; and with the row editor or an alert open on the find panel, the document
// window activated through the window manager takes the focus and the typed text; with two alerts
// on one document (the find panel's Replace All pressed again while the first shows), the newest
// takes Escape, then the first, and then the find panel has the keys again.
//
// The program's windows run in a copy of this test program on the X platform (a step).
#include "DesktopSession.h"
#include "TestSupport.h"
#include "XProgram.h"
#include "XStep.h"

#include "controls/ui/TextAreaFind.h"
#include "document/ui/Shell.h"
#include "find/ui/FindServices.h"
#include "formatsheets/ui/FormatSheet.h"
#include "shared/ui/AlertDialog.h"
#include "text/Installed.h"
#include "text/MemoryBound.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

namespace {

const char* const kStepVariable = "TOVAREL_FOCUS_KEYS_STEP";

const QByteArray kText = "the text\n";

using xstep::textOf;

// The program launched on a new file holding the text, its window shown and active.
Window1* launchedOnFile(const QString& file) {
    if (!tovtest::writeFile(file, kText)) return nullptr;
    xstep::launchOn(file);
    return xstep::shownAndActive(QFileInfo(file).fileName());
}

// The find panel shown, in its place and active, holding the text typed into its find field. A
// window manager that answers the panel's decoration late has the panel placed again then: a
// click aimed at one of its buttons before that may land beside it once the panel moved.
FindPanel* findPanelHolding(const QString& text) {
    FindPanel* find = xstep::shownFindPanel();
    if (!find || !xstep::activate(find)) return nullptr;
    find->findTextArea->setFocus();
    if (!xstep::type(text) || !xstep::spinUntil([&] { return find->findTextArea->string() == text; }))
        return nullptr;
    if (!xstep::windowManagerDone([find] { return xstep::framesOf({find}); })) return nullptr;
    return find;
}

// The alert that shows now and is the active window, or null.
AlertDialog* activeAlert() {
    auto* alert = qobject_cast<AlertDialog*>(xstep::modalShowing());
    return alert && QApplication::activeWindow() == alert ? alert : nullptr;
}

// The window the window manager holds active (as a user sees it).
bool activeOnX(const QWidget* window) {
    const std::optional<QByteArray> active = desk::runToEnd(
        QStandardPaths::findExecutable(QStringLiteral("xdotool")), {QStringLiteral("getactivewindow")});
    return active && active->trimmed().toULongLong() == qulonglong(window->winId());
}

// Which window is active, for the program and for the window manager: for a failure's message.
QString activeWindows() {
    const QWidget* active = QApplication::activeWindow();
    const std::optional<QByteArray> onX = desk::runToEnd(
        QStandardPaths::findExecutable(QStringLiteral("xdotool")), {QStringLiteral("getactivewindow")});
    return QStringLiteral("the program's is %1 (%2), the window manager's %3")
        .arg(active ? QLatin1String(active->metaObject()->className()) : QLatin1String("none"))
        .arg(active ? qulonglong(active->winId()) : 0)
        .arg(onX ? QString::fromLatin1(onX->trimmed()) : QStringLiteral("unknown"));
}

// The active window for the window manager and the program alike.
bool activeForBoth(const QWidget* window) {
    return QApplication::activeWindow() == window && activeOnX(window);
}

void ctrlSpaceOnTheSaveQuestion(const QString& folder) {
    const QString file = folder + QStringLiteral("/doc.txt");
    QPointer<Window1> document = launchedOnFile(file);
    ASSERT_TRUE(document);
    ASSERT_TRUE(xstep::type(QStringLiteral("x")));
    ASSERT_TRUE(xstep::spinUntil([&] { return document->myTextView->model()->isModified(); }));

    // Ctrl+W asks whether to save, with the focus on Save. The question runs its own event loop:
    // it is acted on from inside that loop.
    ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+w")));
    bool focusOnSave = false;
    bool stayed = false;
    bool written = false;
    ASSERT_TRUE(xstep::actWhenShown(
        []() -> QWidget* { return activeAlert(); },
        [&](QWidget* shown) {
            QPointer<AlertDialog> question = static_cast<AlertDialog*>(shown);
            QWidget* save = question->findChild<QPushButton*>(QStringLiteral("action"));
            focusOnSave = xstep::spinUntil([&] { return question->focusWidget() == save; });
            // Ctrl+Space, then Tab, whose moving of the focus shows that
            // the keys before it were taken.
            if (!xstep::key(QStringLiteral("ctrl+space")) || !xstep::key(QStringLiteral("Tab"))) return false;
            xstep::spinUntil(
                [&] { return !question || !question->isVisible() || question->focusWidget() != save; });
            stayed =
                question && question->isVisible() && question->pressedButton() == Other::AlertButton::None;
            written = tovtest::readFile(file) != kText;
            // Escape cancels: the window stays with its changes.
            return !stayed || xstep::key(QStringLiteral("Escape"));
        }))
        << "no save question";
    EXPECT_TRUE(focusOnSave);
    EXPECT_TRUE(stayed) << "Ctrl+Space answered the question";
    EXPECT_FALSE(written) << "the file was written";
    ASSERT_TRUE(document && document->isVisible());
    EXPECT_TRUE(document->myTextView->model()->isModified());
    EXPECT_TRUE(tovtest::readFile(file) == kText);
    document->closeWithoutAsking();
}

void focusAfterTheRegExAlert(const QString& folder) {
    QPointer<Window1> document = launchedOnFile(folder + QStringLiteral("/doc.txt"));
    ASSERT_TRUE(document);
    QPointer<FindPanel> find = findPanelHolding(QStringLiteral("(abc"));
    ASSERT_TRUE(find);
    find->CheckRegEx->setChecked(true);

    // Next brings the alert; Return closes it.
    ASSERT_TRUE(xstep::click(find->ButtonNext));
    ASSERT_TRUE(xstep::actWhenShown([]() -> QWidget* { return activeAlert(); },
                                    [](QWidget*) { return xstep::key(QStringLiteral("Return")); }))
        << "no alert, or it stays";

    // The find panel is active again, for the window manager too, and takes the next keys: Tab
    // moves its focus from Next, and nothing reached the document.
    EXPECT_TRUE(xstep::spinUntil([&] { return activeForBoth(find); }))
        << "the active window is not the find panel";
    QWidget* focused = find->focusWidget();
    ASSERT_TRUE(xstep::type(QStringLiteral("z")));
    ASSERT_TRUE(xstep::key(QStringLiteral("Tab")));
    EXPECT_TRUE(xstep::spinUntil([&] { return find->focusWidget() != focused; }))
        << "the find panel took no keys";
    EXPECT_EQ(textOf(document), QString::fromUtf8(kText)) << "keys reached the document";
}

// The window manager activates the document (as a task bar or a pager asks it) while a sheet or
// an alert shows on a panel: the document takes the focus and the keys typed next.
void documentTakesTheKeys(Window1* document, const QWidget* onPanel) {
    ASSERT_TRUE(xstep::xdo({QStringLiteral("windowactivate"), QString::number(document->winId())}));
    EXPECT_TRUE(xstep::spinUntil([&] { return QApplication::activeWindow() == document; }))
        << "the active window is " << (QApplication::activeWindow() == onPanel ? "the panel's" : "another");
    ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+Home")));
    ASSERT_TRUE(xstep::type(QStringLiteral("z")));
    EXPECT_TRUE(xstep::spinUntil([&] { return textOf(document).startsWith(u'z'); }))
        << "the document took no keys";
}

void activationWhileTheRowEditorIsOpen(const QString& folder) {
    QPointer<Window1> document = launchedOnFile(folder + QStringLiteral("/doc.txt"));
    ASSERT_TRUE(document);
    QPointer<FindPanel> find = findPanelHolding(QStringLiteral("abc"));
    ASSERT_TRUE(find);

    // The row editor, as the gear's "Save to Stock" opens it: from the event loop.
    QTimer::singleShot(0, find, [find] {
        Installed<FindServices>::get().showRowEditorOnFindPanel(find, 3); // a new stock item
    });
    QPointer<FormatSheet> editor;
    ASSERT_TRUE(xstep::spinUntil([&] {
        editor = find->findChild<FormatSheet*>();
        return editor && editor->isVisible() && QApplication::activeWindow() == editor;
    })) << "the row editor did not show";
    const QString editorText = editor->findTextArea->string();
    documentTakesTheKeys(document, editor);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->findTextArea->string(), editorText) << "keys reached the row editor";
    EXPECT_TRUE(editor->isVisible());
    editor->PushButtonCancel_Action();
    document->closeWithoutAsking();
}

void activationWhileAnAlertIsOpenOnAPanel(const QString& folder) {
    QPointer<Window1> document = launchedOnFile(folder + QStringLiteral("/doc.txt"));
    ASSERT_TRUE(document);
    QPointer<FindPanel> find = findPanelHolding(QStringLiteral("abc"));
    ASSERT_TRUE(find);
    QTimer::singleShot(0, find, [find] {
        Other::ShowAlertModalOK(tovtest::installedAlerts(), QStringLiteral("On the panel"), QString(), find);
    });
    // The alert runs its own event loop: the user acts from inside it.
    ASSERT_TRUE(xstep::actWhenShown([]() -> QWidget* { return activeAlert(); },
                                    [&](QWidget* alert) {
                                        documentTakesTheKeys(document, alert);
                                        // Still on its panel; activated again, it takes Return.
                                        return alert->isVisible() && xstep::activate(alert) &&
                                               xstep::key(QStringLiteral("Return"));
                                    }))
        << "no alert, or it stays";
    EXPECT_EQ(find->findTextArea->string(), QStringLiteral("abc"));
    document->closeWithoutAsking();
}

// A point of `button` that the window `cover` stands over none of, in the button's coordinates
// (the middle of the largest part left free); none when it covers the whole button. A click aimed
// at a covered part goes to the window above it.
std::optional<QPoint> uncoveredPoint(const QWidget* button, const QWidget* cover) {
    const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
    const QRegion free = QRegion(onScreen).subtracted(QRegion(cover->frameGeometry()));
    QRect largest;
    for (const QRect& part : free)
        if (part.width() * part.height() > largest.width() * largest.height()) largest = part;
    if (largest.isEmpty()) return std::nullopt;
    return button->mapFromGlobal(largest.center());
}

void twoAlertsOnTheDocument(const QString& folder) {
    QPointer<Window1> document = launchedOnFile(folder + QStringLiteral("/doc.txt"));
    ASSERT_TRUE(document);
    QPointer<FindPanel> find = findPanelHolding(QStringLiteral("t"));
    ASSERT_TRUE(find);
    find->replaceTextArea->setString(QString(200, u'x'));
    // Replace All's result is then too large for the memory available: it ends with an alert on
    // the document, and the find panel stays usable.
    MemoryBound::setAvailableMemoryForTesting(300);
    const auto alertOnDocument = [&](const QWidget* besides) -> QWidget* {
        auto* alert = qobject_cast<AlertDialog*>(xstep::modalShowing(besides));
        return alert && alert->parentWidget() == document ? alert : nullptr;
    };

    // Each alert runs its own event loop: the user acts from inside them.
    ASSERT_TRUE(xstep::click(find->ButtonReplaceAll));
    bool secondTookEscape = false;
    bool firstActiveAgain = false;
    QString afterTheSecond;
    QString pressedAgain;
    const bool ended = xstep::actWhenShown(
        [&] { return alertOnDocument(nullptr); },
        [&](QWidget* first) {
            // The window manager centres the alert on the document, and it may stand over the
            // panel's button: the click goes where the alert leaves the button free.
            if (!xstep::spinUntil([&] { return activeForBoth(first); }) || !xstep::windowManagerDone([&] {
                    return xstep::framesOf({first, find});
                })) {
                pressedAgain = QStringLiteral("the first alert did not become active and framed");
                return false;
            }
            const std::optional<QPoint> free = uncoveredPoint(find->ButtonReplaceAll, first);
            if (!free) {
                const QRect frame = first->frameGeometry();
                pressedAgain = QStringLiteral("the first alert, at %1,%2 %3x%4, covers Replace All")
                                   .arg(frame.x())
                                   .arg(frame.y())
                                   .arg(frame.width())
                                   .arg(frame.height());
                return false;
            }
            if (!xstep::clickAt(find->ButtonReplaceAll, *free)) return false;
            secondTookEscape =
                xstep::actWhenShown([&] { return alertOnDocument(first); },
                                    [&](QWidget* second) {
                                        return xstep::spinUntil([&] { return activeOnX(second); }) &&
                                               xstep::key(QStringLiteral("Escape"));
                                    });
            firstActiveAgain = secondTookEscape && xstep::spinUntil([&] { return activeForBoth(first); });
            if (!firstActiveAgain)
                afterTheSecond =
                    activeWindows() + QStringLiteral(", the first alert %1").arg(qulonglong(first->winId()));
            return firstActiveAgain && xstep::key(QStringLiteral("Escape"));
        });
    MemoryBound::setAvailableMemoryForTesting(-1);
    EXPECT_TRUE(pressedAgain.isEmpty())
        << "Replace All was not pressed again: " << pressedAgain.toStdString();
    EXPECT_TRUE(secondTookEscape) << "the second alert did not show, or did not take Escape";
    EXPECT_TRUE(firstActiveAgain) << "the first alert is not the active window after the second: "
                                  << afterTheSecond.toStdString();
    ASSERT_TRUE(ended) << "an alert stays";

    // The find panel, active before the alerts, takes the next keys.
    EXPECT_TRUE(xstep::spinUntil([&] { return activeForBoth(find); }))
        << "the active window is not the find panel";
    QWidget* focused = find->focusWidget();
    ASSERT_TRUE(xstep::key(QStringLiteral("Tab")));
    EXPECT_TRUE(xstep::spinUntil([&] { return find->focusWidget() != focused; }))
        << "the find panel took no keys";
    EXPECT_EQ(textOf(document), QString::fromUtf8(kText));
    document->closeWithoutAsking();
}

struct Step {
    const char* name;
    void (*run)(const QString& folder);
};

const Step kSteps[] = {
    {"CtrlSpaceOnTheSaveQuestion", ctrlSpaceOnTheSaveQuestion},
    {"FocusAfterTheRegExAlert", focusAfterTheRegExAlert},
    {"ActivationWhileTheRowEditorIsOpen", activationWhileTheRowEditorIsOpen},
    {"ActivationWhileAnAlertIsOpenOnAPanel", activationWhileAnAlertIsOpenOnAPanel},
    {"TwoAlertsOnTheDocument", twoAlertsOnTheDocument},
};

void PrintTo(const Step& step, std::ostream* out) {
    *out << step.name;
}

} // namespace

class FocusAndKeysOnX : public ::testing::TestWithParam<Step> {};

TEST_P(FocusAndKeysOnX, OnADesktop) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const xstep::DesktopRun run = xstep::runOnDesktop(QStringLiteral("FocusAndKeysOnXStep.Run"),
                                                      kStepVariable, QLatin1String(GetParam().name));
    if (!run.missing.isEmpty()) GTEST_SKIP() << run.missing.toStdString() << " is not installed";
    EXPECT_TRUE(run.step.passed) << run.step.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Steps, FocusAndKeysOnX, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<Step>& info) {
                             return std::string(info.param.name);
                         });

// The step, in a copy of this program on the X platform.
TEST(FocusAndKeysOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable))
        GTEST_SKIP() << "run by FocusAndKeysOnX on its virtual display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString name = qEnvironmentVariable(kStepVariable);
    for (const Step& step : kSteps)
        if (name == QLatin1String(step.name))
            return step.run(tovtest::freshFolder(QStringLiteral("focus-keys")));
    FAIL() << "no step " << name.toStdString();
}
