// The action of the Tools > Input items: the character an item names goes into the find panel's or
// the row editor's focused field, or into the current document when its window is active.
#pragma once

#include <QString>

namespace InputMenuActions {

// True when the find panel, or else the row editor, is the active window and its find or replace
// text area has the keyboard focus. A registered window that is not active is not asked.
bool IsFrontmostInputAblePanel();

// The Input items are enabled: a find or replace field of the find panel or the row editor has the
// focus, or the current document window is the active window.
bool isEnabled();

// Inserts the character that `itemText` (the text the menu shows) names into the chosen field or
// document, replacing the selection as one undoable edit, leaves the caret after it and starts a
// new undo step. Does nothing when no field or document qualifies.
void Event_Action(const QString& itemText);

} // namespace InputMenuActions
