// Export and import of one checkup item through the file dialogs.
#pragma once

#include "checkup/Checkup.h"

#include <optional>

class QWidget;

namespace Other {
class AlertSink;
}

namespace Checkup {

// Asks where to save (the item's name plus ".duzezi" proposed) and writes the exchange file, a
// failure shown through `sink`. Cancelling does nothing.
void CheckupClassExport(Other::AlertSink& sink, const CheckupClass& item, QWidget* parent);
// Asks for an exchange file and reads its item; nothing when cancelled or unreadable (the
// message shown through `sink`).
std::optional<CheckupClass> CheckupClassImport(Other::AlertSink& sink, QWidget* parent);

} // namespace Checkup
