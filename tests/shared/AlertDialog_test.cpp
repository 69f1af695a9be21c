// The shared alerts shown as dialogs: buttons, captions, icon, keys, sheets, modality, and the window
// active again after an alert.
#include "shared/ui/AlertDialog.h"

#include "TestSupport.h"
#include "app/ui/AppLinks.h"
#include "shared/ui/WindowOrder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using Other::AlertButton;

namespace {

constexpr int kTimeoutMs = tovtest::kPatientMs; // only a fault waits this long

// Looks up by object name among all descendants, which is how the tests reach the dialog's buttons
// and labels.
QPushButton* buttonOf(QWidget* dialog, const char* name) {
    return dialog->findChild<QPushButton*>(name);
}
QLabel* labelOf(QWidget* dialog, const char* name) {
    return dialog->findChild<QLabel*>(name);
}

// Runs `show`, which blocks on an alert, and acts on the alert with `drive` once it is up.
void whileAlertIsUp(const std::function<void(AlertDialog*)>& drive, const std::function<void()>& show) {
    // Queued before show(), so the timer fires inside the alert's own event loop once the blocking
    // call has started it.
    QTimer::singleShot(0, [drive] {
        QApplication::processEvents(); // let the alert take the activation
        auto* dialog = qobject_cast<AlertDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no alert is up";
            // Closing whatever other modal widget is up lets the blocking show() return instead of
            // waiting forever.
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        drive(dialog);
    });
    // show() must block in a nested event loop. Otherwise the queued lambda runs after it returns
    // and finds no alert.
    show();
}

// The key goes to the focused widget, falling back to the dialog when nothing has focus, as a real
// key press would. sendEvent delivers it before press returns.
void press(AlertDialog* dialog, int key) {
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

class AlertDialogTest : public ::testing::Test {
protected:
    // Installs a sink that shows alerts as dialogs. TearDown puts the app's default sink back
    // before dialogs_ is destroyed with the fixture.
    void SetUp() override { Installed<Other::AlertSink>::install(&dialogs_); }
    void TearDown() override { Installed<Other::AlertSink>::install(&App::defaults().alerts); }
    WidgetAlertSink dialogs_;
};

// A Caution alert with the action and cancel buttons both shown. No cancelIsDefault is set, so the
// action button is the default.
Other::AlertRequest yesNoRequest() {
    Other::AlertRequest r;
    r.icon = Other::AlertIcon::Caution;
    r.message = QStringLiteral("Delete the settings?");
    r.actionCaption = QStringLiteral("Delete and Quit");
    r.cancelCaption = QStringLiteral("Cancel");
    r.showCancel = true;
    return r;
}

// Cancel as the default, as before an action that loses data.
Other::AlertRequest cancelDefaultRequest() {
    Other::AlertRequest r = yesNoRequest();
    r.actionCaption = QStringLiteral("Overwrite");
    r.cancelIsDefault = true;
    return r;
}

// Only an action caption, so no cancel button is shown and the icon is left as AlertRequest's
// default.
Other::AlertRequest okRequest() {
    Other::AlertRequest r;
    r.actionCaption = QStringLiteral("OK");
    r.message = QStringLiteral("Done.");
    return r;
}

} // namespace

TEST_F(AlertDialogTest, SharedAlertsButtonsCaptionsAndIcons) {
    // Values are copied while the dialog is up, before the click on the action button ends it, and
    // compared once show() has returned.
    struct Seen {
        bool icon = false, cancel = false, alternate = false, actionDefault = false;
        QString action, cancelCaption, message, explanation;
    };
    struct Case {
        const char* name;
        std::function<bool()> show;
        bool icon, cancel;
        const char* action;
        const char* cancelCaption;
    } cases[] = {
        {"ShowAlertModalOK",
         [] {
             Other::ShowAlertModalOK(tovtest::installedAlerts(), QStringLiteral("<b>The message</b>"),
                                     QStringLiteral("The explanation"));
             return true;
         },
         true, false, "OK", ""},
        {"ShowModalOK",
         [] {
             Other::ShowModalOK(tovtest::installedAlerts(), QStringLiteral("<b>The message</b>"),
                                QStringLiteral("The explanation"));
             return true;
         },
         false, false, "OK", ""},
        {"ShowAlertModalYesNo",
         [] {
             return Other::ShowAlertModalYesNo(tovtest::installedAlerts(), QStringLiteral("Delete and Quit"),
                                               QStringLiteral("Cancel"), QStringLiteral("<b>The message</b>"),
                                               QStringLiteral("The explanation"));
         },
         true, true, "Delete and Quit", "Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        bool result = false;
        whileAlertIsUp(
            [&seen](AlertDialog* d) {
                // The icon counts as shown only when the label would be visible in the dialog and
                // holds a pixmap.
                seen.icon = labelOf(d, "icon")->isVisibleTo(d) && !labelOf(d, "icon")->pixmap().isNull();
                seen.cancel = buttonOf(d, "cancel")->isVisibleTo(d);
                seen.alternate = buttonOf(d, "alternate")->isVisibleTo(d);
                seen.action = buttonOf(d, "action")->text();
                seen.cancelCaption = buttonOf(d, "cancel")->text();
                seen.actionDefault = buttonOf(d, "action")->isDefault();
                seen.message = labelOf(d, "message")->text();
                seen.explanation = labelOf(d, "explanation")->text();
                // Markup in the message is shown literally as plain text. The boldness comes from
                // the label's font, not from the tags.
                EXPECT_EQ(labelOf(d, "message")->textFormat(), Qt::PlainText);
                EXPECT_TRUE(labelOf(d, "message")->font().bold());
                buttonOf(d, "action")->click();
            },
            [&] { result = c.show(); });
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.cancel, c.cancel);
        EXPECT_FALSE(seen.alternate);
        EXPECT_TRUE(seen.actionDefault);
        EXPECT_EQ(seen.action, QString::fromUtf8(c.action));
        // The cancel caption is compared only where the cancel button shows.
        if (c.cancel) {
            EXPECT_EQ(seen.cancelCaption, QString::fromUtf8(c.cancelCaption));
        }
        EXPECT_EQ(seen.message, QStringLiteral("<b>The message</b>"));
        EXPECT_EQ(seen.explanation, QStringLiteral("The explanation"));
        // The two OK cases' lambdas return true themselves. Only the yes/no case tests a real
        // answer from the alert.
        EXPECT_TRUE(result); // the action button answers yes
    }
}

TEST_F(AlertDialogTest, KeysAndWindowCloseChooseTheButton) {
    enum Act {
        Return,
        Escape,
        ReturnWithCancelFocused,
        ReturnWithActionFocused,
        Close,
        ClickCancel,
        ClickAction
    };
    struct Case {
        const char* name;
        Other::AlertRequest request;
        Act act;
        AlertButton expected;
    } cases[] = {
        {"Return presses the action button", yesNoRequest(), Return, AlertButton::Action},
        {"Escape presses the cancel button", yesNoRequest(), Escape, AlertButton::Cancel},
        {"Return presses the focused cancel button", yesNoRequest(), ReturnWithCancelFocused,
         AlertButton::Cancel},
        {"the cancel button", yesNoRequest(), ClickCancel, AlertButton::Cancel},
        {"closing counts as cancel", yesNoRequest(), Close, AlertButton::Cancel},
        {"closing a one-button alert counts as its button", okRequest(), Close, AlertButton::Action},
        {"Return on a one-button alert", okRequest(), Return, AlertButton::Action},
        {"Return presses a default cancel button", cancelDefaultRequest(), Return, AlertButton::Cancel},
        {"Escape presses a default cancel button", cancelDefaultRequest(), Escape, AlertButton::Cancel},
        {"Return presses the focused action beside a default cancel button", cancelDefaultRequest(),
         ReturnWithActionFocused, AlertButton::Action},
        {"the action beside a default cancel button takes a click", cancelDefaultRequest(), ClickAction,
         AlertButton::Action},
    };
    // Each case runs one showAlert. The drive lambda acts on the live dialog, and the returned
    // button is compared afterwards.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlertButton answer = AlertButton::None;
        whileAlertIsUp(
            [&c](AlertDialog* d) {
                switch (c.act) {
                case Return:
                    press(d, Qt::Key_Return);
                    break;
                case Escape:
                    press(d, Qt::Key_Escape);
                    break;
                case ReturnWithCancelFocused:
                    // processEvents applies the focus change before Return is sent to focusWidget.
                    buttonOf(d, "cancel")->setFocus();
                    QApplication::processEvents();
                    press(d, Qt::Key_Return);
                    break;
                case ReturnWithActionFocused:
                    buttonOf(d, "action")->setFocus();
                    QApplication::processEvents();
                    press(d, Qt::Key_Return);
                    break;
                case Close:
                    // Closing answers Cancel when a cancel button is shown, and Action on a
                    // one-button alert.
                    d->close();
                    break;
                case ClickCancel:
                    buttonOf(d, "cancel")->click();
                    break;
                case ClickAction:
                    buttonOf(d, "action")->click();
                    break;
                }
            },
            [&] { answer = Other::showAlert(tovtest::installedAlerts(), c.request); });
        EXPECT_EQ(answer, c.expected);
    }

    // The yes/no alert answers false for everything but its action button.
    for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
        // The starting value is the opposite of the expected answer, so a call that never assigned
        // it would fail.
        bool yes = !(key == Qt::Key_Return);
        whileAlertIsUp([key](AlertDialog* d) { press(d, key); },
                       [&] {
                           yes = Other::ShowAlertModalYesNo(tovtest::installedAlerts(), QStringLiteral("Yes"),
                                                            QStringLiteral("No"), QStringLiteral("m"),
                                                            QStringLiteral("e"));
                       });
        EXPECT_EQ(yes, key == Qt::Key_Return);
    }
}

TEST_F(AlertDialogTest, EscapePressesTheOnlyButtonOfAOneButtonAlert) {
    AlertButton pressedByEscape = AlertButton::None;
    AlertButton answer = AlertButton::None;
    whileAlertIsUp(
        [&](AlertDialog* d) {
            press(d, Qt::Key_Escape);
            // Read right after Escape, before the Enter below could change which button is
            // recorded as pressed.
            pressedByEscape = d->pressedButton();
            if (d->isVisible()) press(d, Qt::Key_Enter); // ends the alert all the same
        },
        [&] { answer = Other::showAlert(tovtest::installedAlerts(), okRequest()); });
    EXPECT_EQ(pressedByEscape, AlertButton::Action);
    EXPECT_EQ(answer, AlertButton::Action);
}

// The user was in a panel when an alert came on the document window (a sheet of it, or an
// application-modal alert standing on it): the panel is the active window again afterwards.
TEST_F(AlertDialogTest, TheWindowActiveBeforeAnAlertIsActiveAfterIt) {
    // Only the document is registered with the window order. The panel is a plain unregistered
    // window.
    QWidget document;
    WindowOrder::registerWindow(&document, WindowOrder::Kind::Document);
    document.setGeometry(100, 100, 400, 300);
    document.show();
    QWidget panel;
    panel.setGeometry(600, 100, 200, 200);
    // The first pass passes the document as parent, so the alert is a sheet. The second passes no
    // parent, so the alert is application-modal.
    for (bool sheet : {true, false}) {
        SCOPED_TRACE(sheet ? "sheet of the document" : "application-modal alert on the document");
        panel.show();
        panel.activateWindow();
        // Activation goes through the window system and is not immediate, so it is waited for.
        ASSERT_TRUE(tovtest::waitUntil([&] { return QApplication::activeWindow() == &panel; }, kTimeoutMs));
        whileAlertIsUp(
            [](AlertDialog* d) {
                EXPECT_EQ(QApplication::activeWindow(), d);
                press(d, Qt::Key_Return);
            },
            [&] {
                Other::ShowModalOK(tovtest::installedAlerts(), QStringLiteral("m"), QStringLiteral("e"),
                                   sheet ? &document : nullptr);
            });
        EXPECT_TRUE(tovtest::waitUntil([&] { return QApplication::activeWindow() == &panel; }, kTimeoutMs))
            << "the active window is " << (QApplication::activeWindow() ? "another" : "none");
    }
    // A window that went while the alert showed is not brought back.
    panel.activateWindow();
    ASSERT_TRUE(tovtest::waitUntil([&] { return QApplication::activeWindow() == &panel; }, kTimeoutMs));
    // The panel is hidden while the alert is up. Giving activation back afterwards must not show
    // it again.
    whileAlertIsUp(
        [&panel](AlertDialog* d) {
            panel.hide();
            press(d, Qt::Key_Return);
        },
        [&] { Other::ShowModalOK(tovtest::installedAlerts(), QStringLiteral("m"), QStringLiteral("e")); });
    EXPECT_FALSE(panel.isVisible());
    // The document is a local object, so it is removed from the window order before it is
    // destroyed.
    WindowOrder::unregisterWindow(&document);
}

// Order from left to right: alternate, cancel, action.
TEST_F(AlertDialogTest, ThreeButtonsInTheirFixedOrder) {
    Other::AlertRequest r = yesNoRequest();
    r.alternateCaption = QStringLiteral("Don’t Save");
    r.showAlternate = true;
    AlertButton answer = AlertButton::None;
    whileAlertIsUp(
        [](AlertDialog* d) {
            QPushButton* alternate = buttonOf(d, "alternate");
            QPushButton* cancel = buttonOf(d, "cancel");
            QPushButton* action = buttonOf(d, "action");
            EXPECT_LT(alternate->geometry().right(), cancel->geometry().left());
            EXPECT_LT(cancel->geometry().right(), action->geometry().left());
            EXPECT_TRUE(action->isDefault());
            // autoDefault is off on every button, so focusing one does not make it the default by
            // QPushButton's own rule. The action button stays the declared default.
            EXPECT_FALSE(cancel->autoDefault());
            EXPECT_FALSE(alternate->autoDefault());
            EXPECT_FALSE(action->autoDefault());
            alternate->click();
        },
        [&] { answer = Other::showAlert(tovtest::installedAlerts(), r); });
    EXPECT_EQ(answer, AlertButton::Alternate);
}

// The widget named is a child. The sheet goes on its top-level window and is window-modal.
// `returned` staying false inside drive proves the call blocks.
TEST_F(AlertDialogTest, SheetOfAWindowIsWindowModalAndBlocks) {
    QWidget top;
    auto* inner = new QWidget(&top);
    top.resize(400, 300);
    top.show();
    bool returned = false;
    whileAlertIsUp(
        [&](AlertDialog* d) {
            EXPECT_FALSE(returned);
            EXPECT_EQ(d->windowModality(), Qt::WindowModal);
            EXPECT_EQ(d->parentWidget(), &top); // the window of the widget named
            EXPECT_EQ(QApplication::activeWindow(), d);
            press(d, Qt::Key_Escape);
        },
        [&] {
            // Escape answers No, so the yes/no call returns false.
            EXPECT_FALSE(Other::ShowAlertModalYesNo(tovtest::installedAlerts(), QStringLiteral("Yes"),
                                                    QStringLiteral("No"), QStringLiteral("m"),
                                                    QStringLiteral("e"), inner));
            returned = true;
        });
    EXPECT_TRUE(returned);

    // Without a parent the alert is application-modal and comes to the front of the other windows.
    whileAlertIsUp(
        [](AlertDialog* d) {
            EXPECT_EQ(d->windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(d->parentWidget(), nullptr);
            EXPECT_EQ(QApplication::activeWindow(), d);
            press(d, Qt::Key_Return);
        },
        [] { Other::ShowModalOK(tovtest::installedAlerts(), QStringLiteral("m"), QStringLiteral("e")); });
}

// The answer starts as Action, so an alert that kept its answer or never returned would fail.
// Deleting the parent while the alert runs must end it with None.
TEST_F(AlertDialogTest, ParentWindowGoingAwayEndsTheAlert) {
    auto* top = new QWidget;
    top->show();
    AlertButton answer = AlertButton::Action;
    Other::AlertRequest r = yesNoRequest();
    r.parent = top;
    whileAlertIsUp([top](AlertDialog*) { delete top; },
                   [&] { answer = Other::showAlert(tovtest::installedAlerts(), r); });
    EXPECT_EQ(answer, AlertButton::None);
}

// Each request is built with and without a parent. A close box appears only on the alert that has
// a cancel button.
TEST_F(AlertDialogTest, WindowAsksForATitleAndNoMinimizeOrMaximize) {
    const struct {
        Other::AlertRequest request;
        bool closeButton;
    } cases[] = {{okRequest(), false}, {yesNoRequest(), true}};
    for (const auto& c : cases) {
        QWidget owner;
        for (QWidget* parent : {static_cast<QWidget*>(nullptr), &owner}) {
            // Built directly and never run, so the flags are read without a modal loop.
            AlertDialog dialog(c.request, parent);
            const Qt::WindowFlags flags = dialog.windowFlags();
            // WindowType_Mask separates the window type from the hint bits tested below.
            EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
            EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
            EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
            EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
            EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
            EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), c.closeButton)
                << c.request.message.toStdString();
            EXPECT_EQ(dialog.parentWidget(), parent);
        }
    }
}
