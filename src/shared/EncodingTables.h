// The module EncodingSetting: the codes of text encodings and line breaks, their names, the items of
// the encoding pop-ups, and the record of the choices a save is made with.
#pragma once

#include "shared/EncodingID.h"
#include "shared/LineBreakID.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace EncodingSetting {

// One item of a pop-up menu; a separator has no title and the code Auto.
struct MenuItem {
    QString title;
    bool isSeparator = false;
    EncodingID encodingID = EncodingID::Auto;

    bool operator==(const MenuItem&) const = default;
};

// The ten items of every encoding pop-up for opening, separators included.
QList<MenuItem> OpenEncodingMenu();
// The eleven items of every encoding pop-up for saving, separators included.
QList<MenuItem> SaveEncodingMenu();
// The items of every line-break pop-up: "LF", "CRLF", "CR" and the "keep" text; index = LineBreakID.
QStringList LineBreakMenu();

// The display name of a code; empty for NotDetermined and for every code without one.
QString EncodingIDToName(EncodingID id);
// The code an encoding name stands for, ignoring letter case, nothing trimmed; NotDetermined for
// unknown names.
EncodingID EncodingNameToEncodingID(const QString& name);

// Item index <-> code. An index of a separator, or outside the list, gives Auto; a code without an
// item gives index 0 (the Auto item).
EncodingID OpenPopupMenuID2EncodingID(qint64 index);
qint64 OpenEncodingID2PopupMenuID(EncodingID id);
EncodingID SavePopupMenuID2EncodingID(qint64 index);
qint64 SaveEncodingID2PopupMenuID(EncodingID id);

// The choices a save is made with. The program holds one record that every document window shares
// and the save panel changes; held in memory only, Auto, LF and false at launch.
struct SaveChoices {
    EncodingID encodingID = EncodingID::Auto; // the next save's encoding; Auto keeps the file's own
    LineBreakID lineBreaksID = LineBreakID::LF; // the next save's line breaks
    bool addEA = false;                       // the next save writes the encoding attribute, else removes it
};

} // namespace EncodingSetting
