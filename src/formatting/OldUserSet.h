// Importing the user sets of the previous version: one ".vornset" text file per set in the folder
// "トヴァレル" beside the program's own application support folder.
#pragma once

#include "formatting/Formatting.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace Other {
class AlertSink;
}

namespace forOldUserSet {

// What the import needs of the formatting panel it is started from; the panel implements it.
class ImportTarget {
public:
    virtual ~ImportTarget() = default;
    // Appends an item named `name` to the panel's set pop-up menu ("-" shows as a separator) with
    // `rows` as its tag. The panel's current set and row list stay as they are.
    virtual void appendSetItem(const QString& name, const QList<Formatting::RowClass>& rows) = 0;
    // The window the completion alert is a sheet of.
    virtual QObject* alertParent() = 0;
};

// $XDG_DATA_HOME/quimbrel/トヴァレル, whether it exists or not; empty when the data folder is unknown.
QString oldUserSetFolder();

// The old folder's items whose names end with ".vornset" (letter case ignored), as absolute paths
// in the Finder's order of their names. Empty when the folder does not exist.
QStringList oldUserSetFiles();

// Whether the old folder holds at least one item named like an old set file.
bool isHaveOldUserSet();

// The present row kind of an old kind code (letter case ignored); empty for a code the old version
// did not have.
QString kindOLDtoNEW(const QString& code);

// One old set file read into a set without an id: line 1 its name, each further line one row of
// seven TAB-separated fields. Nothing for an empty file and for one that cannot be read as UTF-8
// text (a folder named like a set file, a file without read permission, bytes that are not UTF-8).
std::optional<Formatting::SetClass> ReadOldUserset(const QString& path);

// The whole import: a separator and every old set that reads are appended to Formatting::ALL and to
// the panel's set pop-up menu, each with an id no other set has; "UserSet" rows that name a set of
// the same import then run that set by its id; Formatting.xml is saved and an alert on the panel
// tells how many sets were imported (the save's messages and the alert shown through `sink`). A
// missing or empty old folder changes and shows nothing. Returns the number of sets imported (the
// separator not counted), or -1 when nothing was done.
int ImportOldUserSet(Other::AlertSink& sink, ImportTarget* panel);

} // namespace forOldUserSet
