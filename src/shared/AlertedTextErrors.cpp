// Failures of the text primitives as alerts.
#include "shared/AlertedTextErrors.h"

#include "shared/Alerts.h"
#include "shared/Localized.h"
#include "shared/LongWorkLocalized.h"

namespace Other {

// A message that does not begin with regexFailureLabel() comes back unchanged; one that does keeps
// everything after that label, only the label becoming Localized::kRegExError().
QString shownTextError(const QString& message) {
    const QString label = regexFailureLabel();
    if (!message.startsWith(label)) return message;
    return Localized::kRegExError() + QStringView(message).sliced(label.size());
}

void AlertedTextErrors::reportTextError(const QString& message) {
    ShowModalOK(sink_, shownTextError(message), QString());
}

// The engine's own message is dropped: the alert shows only the localized too-long text, with no
// explanation.
void AlertedTextErrors::reportSearchTooLong(const QString&) {
    ShowModalOK(sink_, LongWorkLocalized::kAlertSearchTookTooLong(), QString());
}

} // namespace Other
