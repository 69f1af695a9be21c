// Alerts, questions and sheets stand on their own window and above it, whatever its level: with a
// document window floating (above other windows), the panels stay above it, an alert of a panel or
// of the document comes above both, an application-modal question that names its document is
// transient for that document (not for the program's hidden leader window) and placed on it, and a
// sheet of the floating document comes above it. Read back from openbox's stacking order on a
// virtual X server.
//
// The step runs in a copy of this test program on the X platform (this process is offscreen).
#include "DesktopSession.h"
#include "TestSupport.h"
#include "XStep.h"
#include "shared/Alerts.h"
#include "shared/ui/AlertDialog.h"
#include "shared/ui/SheetWindow.h"
#include "shared/ui/ToolPanel.h"
#include "shared/ui/WindowHints.h"
#include "shared/ui/WindowOrder.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

namespace {

const char* const kStepVariable = "TOVAREL_ALERT_STACKING_STEP";
constexpr int kTimeoutMs = desk::kTimeoutMs; // a safety net only: every wait ends at its own event

QString xprop() {
    return QStandardPaths::findExecutable(QStringLiteral("xprop"));
}

QList<qulonglong> stacking() {
    return desk::stackingOrder(xprop(), QProcessEnvironment::systemEnvironment());
}

qulonglong idOf(const QWidget* window) {
    return qulonglong(window->winId());
}

QList<qulonglong> transientFor(const QWidget* window) {
    return desk::propertyNumbers(xprop(), {QStringLiteral("-id"), QString::number(idOf(window))},
                                 "WM_TRANSIENT_FOR", QProcessEnvironment::systemEnvironment());
}

// Whether the windows are stacked in this order, bottom first (others may lie between them).
bool stackedInOrder(const QList<const QWidget*>& windows) {
    const QList<qulonglong> order = stacking();
    qsizetype last = -1;
    for (const QWidget* window : windows) {
        const qsizetype at = order.indexOf(idOf(window));
        if (at <= last) return false;
        last = at;
    }
    return true;
}

struct Frame {
    qint64 y = 0, x = 0, width = 0, height = 0;
    ToolPanel::FrameSetting setting() { return {&y, &x, &width, &height}; }
};

class Panel : public ToolPanel {
public:
    explicit Panel(Frame& frame) : ToolPanel(frame.setting()) {}
};

// A document window as the program floats it: its level changed as it stands.
void setFloating(QWidget* document, bool on) {
    Qt::WindowFlags flags = document->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    document->overrideWindowFlags(flags);
    document->windowHandle()->setFlags(flags);
    WindowHints::followDocumentLevels();
}

bool statesAbove(const QWidget* window) {
    const std::optional<QByteArray> out = desk::runToEnd(
        xprop(), {QStringLiteral("-id"), QString::number(idOf(window)), QStringLiteral("_NET_WM_STATE")});
    return out && out->contains("_NET_WM_STATE_ABOVE");
}

// Shows an alert through the program's alert sink and checks it while it is up.
void whileAlertIsUp(const std::function<void()>& show, const std::function<void(QWidget* alert)>& check) {
    QTimer::singleShot(0, [check] {
        QWidget* alert = nullptr;
        tovtest::waitUntil(
            [&] {
                alert = QApplication::activeModalWidget();
                return alert && alert->isVisible();
            },
            kTimeoutMs);
        if (!alert || !QTest::qWaitForWindowExposed(alert, kTimeoutMs)) {
            ADD_FAILURE() << "no alert is up";
            if (alert) alert->close();
            return;
        }
        check(alert);
        QTest::keyClick(alert, Qt::Key_Escape);
        if (alert->isVisible()) QTest::keyClick(alert, Qt::Key_Return);
    });
    show();
}

} // namespace

TEST(AlertStackingOnX, AlertsAndPanelsStayAboveAFloatingDocument) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const xstep::DesktopRun run =
        xstep::runOnDesktop(QStringLiteral("AlertStackingOnXStep.Run"), kStepVariable, QStringLiteral("alerts"));
    if (!run.missing.isEmpty()) GTEST_SKIP() << run.missing.toStdString() << " is not installed";
    EXPECT_TRUE(run.step.passed) << run.step.output.toStdString();
}

// The step, in a copy of this program on the X platform.
TEST(AlertStackingOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable))
        GTEST_SKIP() << "run by AlertStackingOnX on its virtual display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    WidgetAlertSink dialogs;
    Installed<Other::AlertSink>::install(&dialogs);

    // A document window, floating, over most of the screen, and a panel that was shown before it
    // floated.
    QWidget document;
    WindowOrder::registerWindow(&document, WindowOrder::Kind::Document);
    document.setGeometry(300, 200, 700, 500);
    document.show();
    Frame frame;
    Panel panel(frame);
    panel.setGeometry(40, 80, 300, 200);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&document, kTimeoutMs));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, kTimeoutMs));
    setFloating(&document, true);
    document.raise();
    document.activateWindow();
    EXPECT_TRUE(
        tovtest::waitUntil([&] { return statesAbove(&document) && statesAbove(&panel); }, kTimeoutMs));
    EXPECT_TRUE(tovtest::waitUntil(
        [&] {
            return stackedInOrder({&document, &panel});
        },
        kTimeoutMs))
        << "the panel stays above the floating document";

    // An alert of the panel: on the panel, above the panel and the document.
    whileAlertIsUp(
        [&] {
            Other::ShowAlertModalOK(tovtest::installedAlerts(), QStringLiteral("Panel alert"), QString(),
                                    &panel);
        },
        [&](QWidget* alert) {
            EXPECT_EQ(transientFor(alert), QList<qulonglong>{idOf(&panel)});
            EXPECT_TRUE(tovtest::waitUntil(
                [&] {
                    return stackedInOrder({&document, &panel, alert});
                },
                kTimeoutMs));
        });

    // An alert of the document (a sheet of it), and the document's application-modal question:
    // both transient for the document, on it and above it.
    for (bool sheet : {true, false}) {
        SCOPED_TRACE(sheet ? "sheet alert" : "application-modal question");
        whileAlertIsUp(
            [&] {
                Other::AlertRequest r;
                r.message = QStringLiteral("Do you want to save the changes?");
                r.actionCaption = QStringLiteral("Save");
                r.cancelCaption = QStringLiteral("Cancel");
                r.showCancel = true;
                (sheet ? r.parent : r.window) = &document;
                Other::showAlert(tovtest::installedAlerts(), r);
            },
            [&](QWidget* alert) {
                EXPECT_EQ(alert->windowModality(), sheet ? Qt::WindowModal : Qt::ApplicationModal);
                EXPECT_EQ(transientFor(alert), QList<qulonglong>{idOf(&document)});
                EXPECT_TRUE(document.frameGeometry().contains(alert->frameGeometry().center()));
                EXPECT_TRUE(tovtest::waitUntil(
                    [&] {
                        return stackedInOrder({&document, alert});
                    },
                    kTimeoutMs));
            });
    }

    // An application-modal alert that names no window stands on the front document window.
    whileAlertIsUp(
        [&] { Other::ShowModalOK(tovtest::installedAlerts(), QStringLiteral("Shift JIS"), QString()); },
        [&](QWidget* alert) {
            EXPECT_EQ(transientFor(alert), QList<qulonglong>{idOf(&document)});
            EXPECT_TRUE(tovtest::waitUntil([&] { return stackedInOrder({&document, alert}); }, kTimeoutMs));
        });

    // A sheet of the floating document comes above it.
    auto* sheet = new SheetWindow(&document);
    sheet->resize(240, 120);
    sheet->openSheet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet, kTimeoutMs));
    EXPECT_TRUE(tovtest::waitUntil([&] { return stackedInOrder({&document, sheet}); }, kTimeoutMs));
    sheet->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // No longer floating, or hidden while floating: the panel floats above the program's windows
    // only, as before.
    setFloating(&document, false);
    EXPECT_TRUE(tovtest::waitUntil([&] { return !statesAbove(&panel); }, kTimeoutMs));
    setFloating(&document, true);
    EXPECT_TRUE(tovtest::waitUntil([&] { return statesAbove(&panel); }, kTimeoutMs));
    document.hide();
    EXPECT_TRUE(tovtest::waitUntil([&] { return !statesAbove(&panel); }, kTimeoutMs));
}
