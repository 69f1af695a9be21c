// Export and import of one checkup item through the file dialogs.
#pragma once

#include "checkup/Checkup.h"

#include <optional>

class QWidget;

namespace Checkup {

// Asks where to save (the item's name plus ".duzezi" proposed) and writes the exchange file.
// Cancelling does nothing.
void CheckupClassExport(const CheckupClass& item, QWidget* parent);
// Asks for an exchange file and reads its item; nothing when cancelled or unreadable.
std::optional<CheckupClass> CheckupClassImport(QWidget* parent);

} // namespace Checkup
