// The shared alerts and the request that ends the application. The core only describes an alert;
// the installed alert sink (Installed<Other::AlertSink>: a dialog in the program, the standard
// error in a program without windows, a recorder in tests) shows it.
#pragma once

#include "text/Installed.h"

#include <QObject>
#include <QString>

namespace Other {

enum class AlertIcon { None, Caution };
enum class AlertButton { None, Action, Cancel, Alternate };

struct AlertRequest {
    AlertIcon icon = AlertIcon::None;
    QString message;      // the first, emphasised line
    QString explanation;  // the smaller text under it
    QString actionCaption; // default button, answers Return
    QString cancelCaption; // answers Escape
    QString alternateCaption;
    bool showCancel = false;
    bool showAlternate = false;
    // The cancel button is the default in the action button's place: Return answers it too, and
    // the action needs a click (for an action that loses data).
    bool cancelIsDefault = false;
    // The window the alert is a sheet of; none makes it application-modal.
    QObject* parent = nullptr;
    // The window an application-modal alert belongs to: it stands on that window and above it.
    // None: the program's front window, when there is one.
    QObject* window = nullptr;
};

class AlertSink {
public:
    virtual ~AlertSink() = default;
    // Shows the alert, blocks until it is dismissed and returns the button that closed it.
    virtual AlertButton showAlert(const AlertRequest& request) = 0;
};

// The sink of a program without windows (a test that records no alert, a benchmark, the command
// line, a launch before its dialogs): the alert is written to the standard error and answered None.
class StandardErrorAlerts : public AlertSink {
public:
    AlertButton showAlert(const AlertRequest& request) override;
};

// Shows any alert through the installed sink (subsystems build their own multi-button dialogs with
// it). The failures the text primitives report go through it too, as alerts with an OK button.
AlertButton showAlert(const AlertRequest& request);

// Caution alert with one "OK" button.
void ShowAlertModalOK(const QString& message, const QString& explanation, QObject* parent = nullptr);
// Plain alert (no icon) with one "OK" button.
void ShowModalOK(const QString& message, const QString& explanation, QObject* parent = nullptr);
// Caution alert with an action and a cancel button; true only when the action button closed it.
bool ShowAlertModalYesNo(const QString& actionCaption, const QString& cancelCaption, const QString& message,
                         const QString& explanation, QObject* parent = nullptr);
// Caution alert asking whether to save edits before they are left: the action button (Save, under
// `saveCaption`), Cancel, and Discard Changes. 0 Save, 1 Cancel (also when dismissed otherwise),
// 2 Discard Changes.
int ShowAlertSaveCancelDiscard(const QString& saveCaption, const QString& message, const QString& explanation,
                               QObject* parent = nullptr);

} // namespace Other
