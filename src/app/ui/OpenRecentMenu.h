// File > Open Recent: the submenu rebuilt from the recent-files list, and its entries' actions.
#pragma once

#include <QString>

namespace OpenRecent {

// A file was opened, or saved to a file chosen in the save panel: it becomes the newest entry and
// the submenu is rebuilt. An empty `file` empties the list ("Clear Menu"); the submenu then holds
// only a plain "Clear Menu" item.
void SetOpenRecentMenu(const QString& file);

// Prunes the list (files gone or in the Trash) and rebuilds the submenu.
void RefrashOpenRecentMenu();

// Removes every item of the submenu, from the last to the first.
void DeleteAllOpenRecentMenu();

// A file entry was chosen: Ctrl held shows the file in the file manager, a file in the Trash is
// refused with an alert, any other existing file is opened.
void OpenRecentMenuItem_Action(const QString& file);

} // namespace OpenRecent
