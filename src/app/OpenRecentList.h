// The Open Recent list's rules: pruning, adding, clearing, the submenu's entries and choosing one.
// The widget layer rebuilds File > Open Recent from menuEntries() after every change.
#pragma once

#include "shared/OpenRecent.h"

#include <QList>
#include <QString>

namespace OpenRecent {

// Removes, from the newest down, every entry whose alias no longer resolves to an existing file
// or whose file lies in the Trash. Done before every rebuild of the submenu.
void pruneList(QList<AliasString>& list = arrOpenRecentFile);

// A file was opened, or saved to a file chosen in the save panel: the list is pruned, an entry of
// the same file is taken out, and the file becomes the newest entry. False, with the list only
// pruned, when no alias can be made of the path (the file is gone).
bool addFile(const QString& path, QList<AliasString>& list = arrOpenRecentFile);

// "Clear Menu": the list becomes empty (and is stored empty).
void clearList(QList<AliasString>& list = arrOpenRecentFile);

// One file entry of the submenu: the resolved file and the text shown, its name (plain: a menu
// that reads "&" as a mnemonic mark needs it doubled).
struct RecentEntry {
    QString path;
    QString title;
};

// The file entries of the submenu, newest first. Entries that do not resolve are left out. An
// empty result means the submenu holds only a plain "Clear Menu" item; otherwise the entries are
// followed by a separator and a "Clear Menu" item that calls clearList().
QList<RecentEntry> menuEntries(const QList<AliasString>& list = arrOpenRecentFile);

// What choosing a file entry comes to. The Trash alert has already been shown for InTrash.
enum class Choice {
    Nothing, // the file no longer exists: nothing happens
    Reveal,  // Command (Ctrl) held: show the file in the file manager (Other::ShowInFinder)
    InTrash, // the file lies in the Trash: alerted, not opened, the list unchanged
    Open,    // open the file through the application's open request
};
Choice chooseEntry(const QString& path, bool commandHeld);

// The alert for a document that lies in the Trash and so is not opened; name is its file name.
void showTrashAlert(const QString& name);

} // namespace OpenRecent
