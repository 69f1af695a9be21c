// The formatting panel's hook for the character class sheet.
#include "formatsheets/ui/CharClassLinks.h"

#include "formatpanel/ui/FormatPanel.h"
#include "formatsheets/ui/CharClassSheet.h"
#include "shared/ui/Alive.h"

#include <QPointer>

namespace CharClassLinks {

void install() {
    FormatPanel::sheets.charClassSheet = [](FormatPanel* panel) {
        // One sheet at a time: an open one is brought forward instead.
        if (QWidget* open = Alive::myCharClassSheet.data()) {
            open->raise();
            open->activateWindow();
            return;
        }
        auto* sheet = new CharClassSheet(panel);
        sheet->openSheet([panel = QPointer<FormatPanel>(panel)](int) {
            if (panel) panel->setDifferentMark();
        });
    };
}

} // namespace CharClassLinks
