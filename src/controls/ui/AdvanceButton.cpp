// The advance button.
#include "controls/ui/AdvanceButton.h"

#include "shared/BundleResources.h"

// Hands SettingButton the Advance and DMAdvance pictures; everything else comes from
// SettingButton.
AdvanceButton::AdvanceButton(QWidget* parent)
    : SettingButton(&BundleResources::Advance, &BundleResources::DMAdvance, parent) {}
