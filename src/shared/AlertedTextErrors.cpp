// Failures of the text primitives as alerts.
#include "shared/AlertedTextErrors.h"

#include "shared/Alerts.h"

namespace Other {

void AlertedTextErrors::reportTextError(const QString& message) {
    AlertRequest request;
    request.actionCaption = QStringLiteral("OK"); // fixed in both languages, as every OK alert
    request.message = message;
    sink_.showAlert(request);
}

} // namespace Other
