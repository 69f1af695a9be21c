// The preferences window's Open page lists the checkup items too; what the checkup windows need of
// it, so that either list follows the other's changes.
#pragma once

namespace Checkup {

// The preferences window implements this (it is reached through Alive::myPrefsWindow).
class CheckupItemsPage {
public:
    virtual ~CheckupItemsPage() = default;
    // Rebuilds the page's list of checkup items from Checkup::ALL: one row per item in list order,
    // ticked exactly when its Use is "1". It writes nothing, and the ticks it sets are not the
    // user's, so it never rebuilds the checkup panel's list in turn.
    virtual void SetList() = 0;
};

// After every change of the items made in the checkup panel or its item sheet: the preferences
// window's page rebuilds its list, when that window is open.
void refreshPrefsItemsPage();

} // namespace Checkup
