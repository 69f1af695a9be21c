// Formatting.xml (with the shipped DefaultFormatting.xml in its place while the user has none),
// RecentFormatting.xml and CharacterClasses.xml.
#pragma once

#include "formatting/Formatting.h"

#include <QList>
#include <QString>

namespace Other {
class AlertSink;
}

// Each reading and writing below shows its messages through the `sink` it is given.
namespace Formatting {

// The user's files in the application support folder (made when missing); empty when there is
// no such folder. The files themselves are neither made nor tested.
QString getFormattingFile();
QString getRecentFormattingFile();
QString getCharClassFile();
// DefaultFormatting.xml in the Resources folder.
QString getDefaultFormattingFile();

// Replaces ALL with the sets of the user's file, or of the shipped defaults when the user has no
// file (which are then saved as the user's file). A zero-byte file or a root without children
// gives no sets; a file that does not read shows "XML error: " and gives none.
void ReadFormattingXML(Other::AlertSink& sink);

// Writes ALL to the user's file as built (no indentation), or deletes the file when ALL is empty
// so that the next read takes the defaults again. A file that failed to read is set aside first,
// never overwritten or deleted. Returns false after the "XML error: " or "Save error: " message.
bool SaveFormattingXML(Other::AlertSink& sink);

// Writes the recent file from the formatting panel's state: the selected set's name and id with
// the rows whose kind is not empty. No rows (or no selected set) gives a file of zero bytes.
bool saveRecentFormattingSet(Other::AlertSink& sink, const SetClass* selected, const QList<RowClass>& rows);

// Reads the user's CharacterClasses.xml into the classes in force: each child of the root whose
// name is one of the five class elements (letter case ignored; a later one wins) sets its class
// from its "charClass" attribute, missing → empty. A class the file does not name keeps its value.
// A missing or zero-byte file changes nothing and shows nothing; a file that does not read shows
// "XML error: " and is set aside before the next write replaces it.
void getCharClassSetting(Other::AlertSink& sink);

// Writes the five classes in force to the user's CharacterClasses.xml as built (no indentation):
// the root "CharacterClass" and the five class elements in order, each with its "charClass".
// Returns false after the "XML error: " or "Save error: " message, the old file then unchanged.
bool saveCharClassFile(Other::AlertSink& sink);

} // namespace Formatting
