// Failures of the text primitives as alerts.
#include "shared/AlertedTextErrors.h"

#include "shared/Alerts.h"

namespace Other {

void AlertedTextErrors::reportTextError(const QString& message) {
    ShowModalOK(sink_, message, QString());
}

} // namespace Other
