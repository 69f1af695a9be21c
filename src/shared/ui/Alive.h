// The registry of the one open instance of each panel and sheet, and the test whether a find or
// replace field of the frontmost panel can take a character from the Input menu.
#pragma once

#include "shared/ui/PanelWindow.h"

#include <QPointer>

// The find panel and the row editor each have a find and a replace text area; the Input menu
// needs to know whether one of them has the keyboard focus.
class InputAblePanel {
public:
    virtual ~InputAblePanel();
    virtual bool findTextAreaFocused() const = 0;
    virtual bool replaceTextAreaFocused() const = 0;
};

namespace Alive {

// Each window sets its own entry in its open event and empties it in its close event. An entry
// empties itself when its window is destroyed.
extern QPointer<PanelWindow> myPrefsWindow;
extern QPointer<PanelWindow> myThemePanel;
extern QPointer<PanelWindow> myThemeNameSheet;
extern QPointer<PanelWindow> myThemeManageSheet;
extern QPointer<PanelWindow> myFindPanel;
extern QPointer<PanelWindow> myStockPanel;
extern QPointer<PanelWindow> myCheckupPanel;
extern QPointer<PanelWindow> myCheckupSheet;
extern QPointer<PanelWindow> myCodepointPanel;
extern QPointer<PanelWindow> myFormatPanel;
extern QPointer<PanelWindow> myFormatSheet;
extern QPointer<PanelWindow> myFormatNameSheet;
extern QPointer<PanelWindow> myFormatManageSheet;
extern QPointer<PanelWindow> myCharClassSheet;
extern QPointer<PanelWindow> myInfoSheet;

// True when the find panel, or else the row editor, is the active window and its find or
// replace text area has the keyboard focus. A registered window that is not active is not asked.
bool IsFrontmostInputAblePanel();

} // namespace Alive
