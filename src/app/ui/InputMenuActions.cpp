// Tools > Input: choosing the field or document that receives the character, and inserting it.
#include "app/ui/InputMenuActions.h"

#include "app/InputMenu.h"
#include "app/ui/App.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "editor/ui/forNSTextViewOps.h"
#include "shared/ui/Alive.h"

#include <QApplication>
#include <QInputMethodEvent>

namespace InputMenuActions {
namespace {

InputMenu::FieldsWindow fieldsOf(PanelWindow* panel) {
    InputMenu::FieldsWindow state;
    if (!panel) return state;
    state.open = true;
    state.key = panel->isActiveWindow();
    state.findFocused = panel->findTextAreaFocused();
    state.replaceFocused = panel->replaceTextAreaFocused();
    return state;
}

// Puts the character in place of the selection as typed text goes in (so it joins the typing
// just before it), the caret right after it, and ends the undo step there.
void insertInto(QWidget* target, const QString& character) {
    if (auto* view = qobject_cast<QuimbrelTextView*>(target)) {
        if (!view->isEditable()) return;
        const TextRange range = forNSTextView::insertTextSelection(view, character);
        view->setSelectedRange(range.end(), 0);
        view->model()->breakUndoCoalescing();
        return;
    }
    // A field of another kind takes it as committed input, as typing would give it.
    QInputMethodEvent event;
    event.setCommitString(character);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

bool IsFrontmostInputAblePanel() {
    const auto frontmost = [](const QPointer<PanelWindow>& window) {
        return window && window->IsFrontmost ? window.data() : nullptr;
    };
    if (const PanelWindow* find = frontmost(Alive::myFindPanel)) {
        if (find->findTextAreaFocused()) return true;
        if (find->replaceTextAreaFocused()) return true;
    }
    if (const PanelWindow* sheet = frontmost(Alive::myFormatSheet))
        return sheet->findTextAreaFocused() || sheet->replaceTextAreaFocused();
    return false;
}

bool isEnabled() {
    return IsFrontmostInputAblePanel() || (App::w && App::w->isActiveWindow());
}

void Event_Action(const QString& itemText) {
    InputMenu::InputState state;
    state.findPanel = fieldsOf(Alive::myFindPanel);
    state.rowEditor = fieldsOf(Alive::myFormatSheet);
    state.documentKey = App::w && App::w->isActiveWindow();

    QWidget* target = nullptr;
    switch (InputMenu::chooseTarget(state)) {
    case InputMenu::Target::None:
        return;
    case InputMenu::Target::Document:
        target = App::w ? App::w->myTextView : nullptr;
        break;
    // The focused field of the active panel is the focus widget itself.
    case InputMenu::Target::FindPanelFind:
    case InputMenu::Target::FindPanelReplace:
    case InputMenu::Target::RowEditorFind:
    case InputMenu::Target::RowEditorReplace:
        target = QApplication::focusWidget();
        break;
    }
    const QString character = InputMenu::characterOf(itemText);
    if (!target || character.isEmpty()) return;
    insertInto(target, character);
}

} // namespace InputMenuActions
