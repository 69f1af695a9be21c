// Whether a file lies in a trash, and showing a file in the desktop's file manager.
#pragma once

#include <QString>

namespace Other {

// True for an existing file below a trash folder: a path piece ".Trash" or ".Trashes" in any letter
// case, a ".Trash-<uid>" folder at the top of a mount, or the home trash $XDG_DATA_HOME/Trash. False
// for an empty path or a file that does not exist.
bool IsInTrash(const QString& path);

// Asks the file manager to show the file selected (org.freedesktop.FileManager1 on the session
// bus); when no file manager answers, opens the folder that holds the file. Returns at once; does
// nothing for an empty path or a file that does not exist.
void ShowInFinder(const QString& path);

} // namespace Other
