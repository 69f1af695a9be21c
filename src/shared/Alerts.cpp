// Building the shared alerts and showing them through the sink each call is given.
#include "shared/Alerts.h"

#include "shared/Localized.h"

#include <cstdio>

namespace Other {

// Never blocks or asks: the message and the explanation go to standard error as two UTF-8 lines,
// even when the explanation is empty. Answering None means ShowAlertModalYesNo then returns false
// and ShowAlertSaveCancelDiscard returns 1.
AlertButton StandardErrorAlerts::showAlert(const AlertRequest& request) {
    std::fprintf(stderr, "%s\n%s\n", qUtf8Printable(request.message), qUtf8Printable(request.explanation));
    return AlertButton::None;
}

AlertButton showAlert(AlertSink& sink, const AlertRequest& request) {
    return sink.showAlert(request);
}

// Shared by both OK alerts, which differ only in their icon; no cancel or alternate button shows,
// since both flags keep their false defaults.
static AlertRequest okAlert(AlertIcon icon, const QString& message, const QString& explanation, QObject* parent) {
    AlertRequest r;
    r.icon = icon;
    r.actionCaption = QStringLiteral("OK"); // fixed in both languages
    r.message = message;
    r.explanation = explanation;
    r.parent = parent;
    return r;
}

void ShowAlertModalOK(AlertSink& sink, const QString& message, const QString& explanation, QObject* parent) {
    showAlert(sink, okAlert(AlertIcon::Caution, message, explanation, parent));
}

void ShowModalOK(AlertSink& sink, const QString& message, const QString& explanation, QObject* parent) {
    showAlert(sink, okAlert(AlertIcon::None, message, explanation, parent));
}

bool ShowAlertModalYesNo(AlertSink& sink, const QString& actionCaption, const QString& cancelCaption,
                         const QString& message, const QString& explanation, QObject* parent) {
    AlertRequest r;
    r.icon = AlertIcon::Caution;
    r.actionCaption = actionCaption;
    r.cancelCaption = cancelCaption;
    r.showCancel = true;
    r.message = message;
    r.explanation = explanation;
    r.parent = parent;
    // Only the action button counts as yes: Cancel, and the None of a sink without windows, both
    // give false.
    return showAlert(sink, r) == AlertButton::Action;
}

int ShowAlertSaveCancelDiscard(AlertSink& sink, const QString& saveCaption, const QString& message,
                               const QString& explanation, QObject* parent) {
    AlertRequest r;
    r.icon = AlertIcon::Caution;
    r.message = message;
    r.explanation = explanation;
    r.actionCaption = saveCaption;
    r.cancelCaption = Localized::kCancel();
    r.showCancel = true;
    r.alternateCaption = Localized::kDiscardChanges();
    r.showAlternate = true;
    r.parent = parent;
    // Action maps to 0 and Alternate to 2; Cancel and None fall through to 1, so an alert that
    // could not be answered neither saves nor discards.
    switch (showAlert(sink, r)) {
    case AlertButton::Action:
        return 0;
    case AlertButton::Alternate:
        return 2;
    case AlertButton::Cancel:
    case AlertButton::None:
        break;
    }
    return 1;
}

} // namespace Other
