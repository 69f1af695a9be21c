// Keeping the preferences window's list of checkup items in step.
#include "checkup/ui/CheckupPrefsPage.h"

#include "shared/ui/Alive.h"

namespace Checkup {

void refreshPrefsItemsPage() {
    if (auto* page = dynamic_cast<CheckupItemsPage*>(Alive::myPrefsWindow.data())) page->SetList();
}

} // namespace Checkup
