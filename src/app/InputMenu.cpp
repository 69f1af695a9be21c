// The Input menu's command, apart from the widgets that receive the character.
#include "app/InputMenu.h"

#include "shared/forCodePoint.h"

namespace InputMenu {

QString characterOf(const QString& itemText) {
    QString text = itemText;
    const qsizetype prefix = text.indexOf(QLatin1String("U+"));
    // Only the first "U+" is removed, wherever it stands; text without one is passed on whole, so
    // "2002 En Space" gives the same digits "2002".
    if (prefix >= 0) text.remove(prefix, 2);
    const qsizetype blank = text.indexOf(u' ');
    // Without a blank, all the remaining text goes to the conversion.
    if (blank >= 0) text.truncate(blank);
    return forCodePoint::CodepointToCharacter(text);
}

Target chooseTarget(const InputState& state) {
    const auto fields = [](const FieldsWindow& w, Target find, Target replace) {
        // When both fields claim the focus, find wins; neither gives None, and the caller returns
        // that None rather than trying the next window.
        return w.findFocused ? find : w.replaceFocused ? replace : Target::None;
    };
    if (state.findPanel.open && state.findPanel.key)
        return fields(state.findPanel, Target::FindPanelFind, Target::FindPanelReplace);
    if (state.rowEditor.open && state.rowEditor.key)
        return fields(state.rowEditor, Target::RowEditorFind, Target::RowEditorReplace);
    return state.documentKey ? Target::Document : Target::None;
}

} // namespace InputMenu
