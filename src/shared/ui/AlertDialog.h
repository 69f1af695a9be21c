// The shared alert dialog: an optional caution icon, a bold message, a smaller explanation and up
// to three buttons in a fixed order, and the alert sink that shows the shared alerts with it.
#pragma once

#include "shared/Alerts.h"

#include <QDialog>

class QPushButton;

// Buttons from left to right: alternate, then (at the right) cancel and action. The action button
// is the default (the cancel button, when the request makes it the default) and has the focus at
// first; Return presses the button that has the focus, which shows as the default one while it
// has it (ButtonKeys::install); the cancel button answers Escape, and in a one-button alert Escape
// presses its only button. Closing the window through the window manager counts as the cancel
// button when there is one, else as the action button, so a one-button alert always ends with its
// only answer. The window has a title and no minimize or maximize button; it has a close button
// only when it has a cancel button. Child widgets are named "icon", "message", "explanation",
// "action", "cancel" and "alternate"; buttons the request does not show are hidden.
class AlertDialog : public QDialog {
    Q_OBJECT
public:
    // With a parent the alert is window-modal on the parent's window (a sheet), otherwise
    // application-modal; with `sheet` false it is application-modal on the parent's window. On a
    // window that stays above the others the alert stays above too, so that it never hides
    // behind its own window.
    explicit AlertDialog(const Other::AlertRequest& request, QWidget* parent = nullptr, bool sheet = true);

    // Brings the application to the front, shows the alert and waits until it is dismissed; the
    // window that was active before it is then active again, when it still shows, or the alert
    // that was already open on the same window, below this one.
    Other::AlertButton run();

    // The button that dismissed the alert; None while it is open.
    Other::AlertButton pressedButton() const { return pressed_; }

public Q_SLOTS:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void finish(Other::AlertButton button);

    QPushButton* action_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* alternate_ = nullptr;
    bool hasCancel_ = false;
    bool hasAlternate_ = false;
    Other::AlertButton pressed_ = Other::AlertButton::None;
};

// Shows every shared alert as an AlertDialog: a sheet of the window of the request's parent
// widget, or application-modal without one, then on the request's window or else the program's
// front window (a document window before a tool panel), transient for it.
class WidgetAlertSink : public Other::AlertSink {
public:
    Other::AlertButton showAlert(const Other::AlertRequest& request) override;
};
