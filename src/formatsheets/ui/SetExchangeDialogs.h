// Export and import of one formatting set through the file dialogs of the set-managing sheet.
#pragma once

#include "formatting/Formatting.h"

#include <QStringList>

#include <functional>

class FormatPanelServices;
class QWidget;

namespace SetExchangeDialogs {

// Asks for a file name (non-native save dialog, window-modal on `sheet`, the proposed safe name)
// and writes `set` there as a .set file; errors are shown to the user through the alertSink() of
// `services` once the file is chosen. Returns at once: the file is written when the user has
// chosen it; cancelling does nothing.
void exportSet(QWidget* sheet, Formatting::SetPtr set, FormatPanelServices& services);

// Asks for a .set file (window-modal on `sheet`), reads its first set and, when it has rows,
// hands it to `add` with an id made unique against Formatting::ALL and `takenIds`; a file that
// does not read is shown through the alertSink() of `services`. Returns at once; `add` runs after
// the user has chosen a file, never when the dialog is cancelled or the file holds no set.
void importSet(QWidget* sheet, QStringList takenIds, FormatPanelServices& services,
               std::function<void(Formatting::SetPtr)> add);

} // namespace SetExchangeDialogs
