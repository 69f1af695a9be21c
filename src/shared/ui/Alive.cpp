// Storage of the panel registry and the Input menu's focus test.
#include "shared/ui/Alive.h"

InputAblePanel::~InputAblePanel() = default;

namespace Alive {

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

static const InputAblePanel* inputAble(const QPointer<PanelWindow>& window) {
    if (!window || !window->IsFrontmost) return nullptr;
    return dynamic_cast<const InputAblePanel*>(window.data());
}

bool IsFrontmostInputAblePanel() {
    if (const InputAblePanel* find = inputAble(myFindPanel)) {
        if (find->findTextAreaFocused()) return true;
        if (find->replaceTextAreaFocused()) return true;
    }
    if (const InputAblePanel* sheet = inputAble(myFormatSheet))
        return sheet->findTextAreaFocused() || sheet->replaceTextAreaFocused();
    return false;
}

} // namespace Alive
