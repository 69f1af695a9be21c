// The Input menu's command: which character an item inserts, and which text receives it.
#pragma once

#include <QString>

namespace InputMenu {

// The character an Input item's text names: the first "U+" is taken out and the hex digits up to
// the first blank are converted ("U+00A0  No-Break Space" gives U+00A0). Empty when the text
// names no character. Read from the text the menu shows, in either language.
QString characterOf(const QString& itemText);

// The state of a window with a find and a replace field (the find panel, the row editor).
struct FieldsWindow {
    bool open = false;
    bool key = false;
    bool findFocused = false;
    bool replaceFocused = false;
};

struct InputState {
    FieldsWindow findPanel;
    FieldsWindow rowEditor;
    bool documentKey = false; // a current document window exists and is the key window
};

enum class Target { None, FindPanelFind, FindPanelReplace, RowEditorFind, RowEditorReplace, Document };

// The text that receives the character. A key find panel decides alone, also when neither of its
// fields has the focus (no target then); else a key row editor; else a key document window.
Target chooseTarget(const InputState& state);

} // namespace InputMenu
