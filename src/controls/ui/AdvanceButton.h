// The button of the sheets that manage saved themes and formatting sets: the settings button's
// design with the advance picture.
#pragma once

#include "controls/ui/SettingButton.h"

class AdvanceButton : public SettingButton {
    Q_OBJECT
public:
    explicit AdvanceButton(QWidget* parent = nullptr);
};
