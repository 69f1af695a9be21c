// Storage of the panel registry.
#include "shared/ui/Alive.h"

namespace Alive {

// Gives each panel and sheet one guarded pointer that starts out null; QPointer resets it to null
// by itself once the window it points to is destroyed.
QPointer<PanelWindow> myPrefsWindow;
QPointer<PanelWindow> myThemePanel;
QPointer<PanelWindow> myThemeNameSheet;
QPointer<PanelWindow> myThemeManageSheet;
QPointer<PanelWindow> myFindPanel;
QPointer<PanelWindow> myStockPanel;
QPointer<PanelWindow> myCheckupPanel;
QPointer<PanelWindow> myCheckupSheet;
QPointer<PanelWindow> myCodepointPanel;
QPointer<PanelWindow> myFormatPanel;
QPointer<PanelWindow> myFormatSheet;
QPointer<PanelWindow> myFormatNameSheet;
QPointer<PanelWindow> myFormatManageSheet;
QPointer<PanelWindow> myCharClassSheet;
QPointer<PanelWindow> myInfoSheet;

} // namespace Alive
