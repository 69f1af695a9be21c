// The shared alerts and the request that ends the application. The core only describes an alert;
// the alert sink it is given shows it: every function that may show one takes the sink as an
// argument, and the panels, windows and openings get it from the interfaces their makers give them
// (their alertSink()). The application answers those with the sink it has installed at the moment
// of the call (a dialog in the program, the standard error in a program without windows, a
// recorder in tests); only the application and the tests read that holder.
#pragma once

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

// A sink that shows each alert through the alertSink() that `services` answers at that moment:
// what an object that keeps a sink for its life (a text view, a save sheet) is given by a maker
// that holds such services, so that every alert reaches the sink of the moment, never one that
// has gone since the object was made. `services` outlives it.
template <class Services> class AlertsThrough final : public AlertSink {
public:
    explicit AlertsThrough(Services& services) : services_(services) {}
    AlertButton showAlert(const AlertRequest& request) override {
        return services_.alertSink().showAlert(request);
    }

private:
    Services& services_;
};

// The sink of a program without windows (a test that records no alert, a benchmark, the command
// line, a launch before its dialogs): the alert is written to the standard error and answered None.
class StandardErrorAlerts : public AlertSink {
public:
    AlertButton showAlert(const AlertRequest& request) override;
};

// Shows any alert through `sink` (subsystems build their own multi-button dialogs with it).
AlertButton showAlert(AlertSink& sink, const AlertRequest& request);

// Each of these shows its alert through `sink`.
// Caution alert with one "OK" button.
void ShowAlertModalOK(AlertSink& sink, const QString& message, const QString& explanation,
                      QObject* parent = nullptr);
// Plain alert (no icon) with one "OK" button.
void ShowModalOK(AlertSink& sink, const QString& message, const QString& explanation,
                 QObject* parent = nullptr);
// Caution alert with an action and a cancel button; true only when the action button closed it.
bool ShowAlertModalYesNo(AlertSink& sink, const QString& actionCaption, const QString& cancelCaption,
                         const QString& message, const QString& explanation, QObject* parent = nullptr);
// Caution alert asking whether to save edits before they are left: the action button (Save, under
// `saveCaption`), Cancel, and Discard Changes. 0 Save, 1 Cancel (also when dismissed otherwise),
// 2 Discard Changes.
int ShowAlertSaveCancelDiscard(AlertSink& sink, const QString& saveCaption, const QString& message,
                               const QString& explanation, QObject* parent = nullptr);

} // namespace Other
