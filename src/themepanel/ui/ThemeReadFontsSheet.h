// The sheet that tells the user the font list is loading, shown on the theme panel while the font
// cache is filled.
#pragma once

#include "shared/ui/SheetWindow.h"

class ThemeReadFontsSheet : public SheetWindow {
    Q_OBJECT
public:
    explicit ThemeReadFontsSheet(QWidget* parent);

    // Shows the sheet and paints it at once: the fill that follows keeps the event loop busy.
    void showNow();
};
