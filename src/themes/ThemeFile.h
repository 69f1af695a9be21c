// The theme files: Theme.xml with the saved themes, the shipped DefaultTheme.xml, and ".theme"
// files holding one exported theme. All are read by element position.
#pragma once

#include "shared/ThemeClass.h"
#include "shared/XmlDocument.h"

#include <QString>

namespace Other {
class AlertSink;
}

// Each reading and writing below shows its messages through the `sink` it is given.
namespace Theme {

// Theme.xml in the application support folder; every missing folder of the path is made first.
QString getThemesFile();
// DefaultTheme.xml in the Resources folder, whether or not it exists.
QString getDefaultThemesFile();

// Replaces ALL with the themes of Theme.xml, or of DefaultTheme.xml when Theme.xml does not
// exist. A zero-byte file is an empty list. A file that does not read shows "XML error: " and the
// parser's message and leaves ALL empty; Theme.xml is then set aside before the next write.
void ReadThemeXMLFile(Other::AlertSink& sink);

// Writes the whole of ALL to Theme.xml, unindented (zero bytes for an empty list), replacing the
// file atomically. Returns true when written; otherwise it has shown "XML error: " or
// "Save error: " with the errno value, and the old file is unchanged.
bool SaveThemeXMLFile(Other::AlertSink& sink);

// Writes one theme as an indented ".theme" file. An empty path writes nothing. Returns true when
// written; otherwise it has shown "XML error: " or (on writing) "Save error: ".
bool SaveThemeXMLFileSingle(Other::AlertSink& sink, const QString& path, const ThemeClass& theme);

// The first theme of a ".theme" file as a new record, IDs as stored; nothing when the root has no
// element child, and nothing after "XML error: " when the file does not read.
ThemePtr ReadThemeXMLFileSingle(Other::AlertSink& sink, const QString& path);

// One theme as a "set" element of 18 field elements, and back. Reading goes by position: a
// missing or empty field element leaves the field at its zero value, extra ones are ignored.
XmlElement ThemeToSetElement(const ThemeClass& theme);
ThemePtr SetElementToTheme(const XmlElement& set);

} // namespace Theme
