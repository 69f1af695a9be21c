// What the theme sheets (naming, managing) use of the theme panel that opens them, so the sheets
// never depend on the panel's widgets.
#pragma once

#include "shared/ThemeClass.h"

#include <QString>

class QWidget;

namespace ThemePanelHost {

class Host {
public:
    virtual ~Host() = default;

    // The window the sheets attach to (window-modal).
    virtual QWidget* sheetParent() = 0;

    // The pop-up of saved themes: one row per Theme::ALL entry in the same order; a row named "-"
    // is a separator.
    virtual int popupRowCount() const = 0;
    virtual int popupSelectedIndex() const = 0; // -1: none
    virtual QString popupText() const = 0;      // the selected row's text; empty without one
    virtual void popupRemoveAllRows() = 0;
    virtual void popupAddRow(const QString& name) = 0;
    // Selects a row (-1: none). Unless isOpening is set this runs the pop-up's change handling
    // exactly as the user's choice of that row would.
    virtual void popupSetSelectedIndex(int index) = 0;

    // While set, the pop-up's change handling does nothing.
    virtual bool isOpening() const = 0;
    virtual void setOpening(bool opening) = 0;

    // The panel's working copy of the theme it edits.
    virtual Theme::ThemePtr workingCopy() const = 0;
    // Compares the working copy with the saved theme selected in the pop-up and redraws the mark.
    virtual void setDifferentMark() = 0;
};

} // namespace ThemePanelHost
