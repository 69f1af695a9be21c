// The application support folder that holds the user's XML files, its deletion, and the text form
// of Booleans in the theme files.
#pragma once

#include <QString>

namespace Other {

// $XDG_DATA_HOME/quimbrel/<executable name without blanks>. The data folder and "quimbrel" are
// created when missing; the application's own folder is not, so the result may not exist yet.
// Empty when the data folder cannot be found or made.
QString getMyApplicationSupportFolder();

// The same path, worked out without making any folder; empty when the data folder is unknown.
QString applicationSupportFolderPath();

// The path of the user's data file `name` in that folder, which is made when missing (a failure
// shows itself when the file is written); empty when the data folder is unknown.
QString userDataFile(const QString& name);

// Deletes a folder with everything in it: its files (in name order), then its sub-folders the same
// way, then the folder itself. Symbolic links are deleted as links, never followed; a path that is
// itself a link (or a file) gives ENOTDIR. Returns 0 or the first error code (errno). With
// continueOnError false it stops at the first failure; with it true it deletes what it can and
// leaves the folder. A missing folder gives 0. Only the application support folder and folders
// below it are deleted: any other folder gives EPERM and stays whole.
int DeleteEntireFolder(const QString& folder, bool continueOnError);

// "true" or "false".
QString BooleanToString(bool value);
// True only for "true" in any letter case.
bool StringToBoolean(const QString& text);

} // namespace Other
