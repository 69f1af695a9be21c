// The registry of the one open instance of each panel and sheet.
#pragma once

#include "shared/ui/PanelWindow.h"

#include <QPointer>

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

} // namespace Alive
