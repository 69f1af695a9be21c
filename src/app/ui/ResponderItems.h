// The menu commands that act on whatever is in front: File > Close on the active window, Select All
// and the standard editing commands (Undo, Redo, Cut, Copy, Paste, Delete) on the focused control.
#pragma once

#include <QString>

class QObject;

namespace ResponderItems {

// Keeps, while `owner` lives, the control that had the focus before a menu bar took it for its
// keys (Alt, F10), so that the editing items act on that control and not on the menu bar.
void followFocus(QObject* owner);

// A window is active that Close can close.
bool canClose();
// Asks the active window to close; a document window is closed without the save question while
// Alt is held. False when no window is active.
bool performClose();

// The focused control can select all its content.
bool canSelectAll();
bool selectAll();

// The standard editing items by entry name: "EditUndo", "EditRedo", "EditCut", "EditCopy",
// "EditPaste", "EditClear". Enabled while the focused control can carry the command out now.
bool canEdit(const QString& name);
bool edit(const QString& name);

} // namespace ResponderItems
