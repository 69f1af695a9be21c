// Failures of the text primitives as alerts.
#include "shared/AlertedTextErrors.h"

#include "shared/Alerts.h"
#include "shared/LongWorkLocalized.h"

namespace Other {

void AlertedTextErrors::reportTextError(const QString& message) {
    ShowModalOK(sink_, message, QString());
}

void AlertedTextErrors::reportSearchTooLong(const QString&) {
    ShowModalOK(sink_, LongWorkLocalized::kAlertSearchTookTooLong(), QString());
}

} // namespace Other
