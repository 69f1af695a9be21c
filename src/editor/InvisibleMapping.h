// The invisible-character mapping: which characters the text views draw as substitutes, loaded
// from InvisiblesMapping.xml or built from the shipped default text.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace Other {
class AlertSink;
}

namespace Invisible {

// One row: "1" in `use` applies it; codepoint and sub are hexadecimal code points; note is free.
struct MappingRow {
    QString use;
    QString codepoint;
    QString sub;
    QString note;
    bool operator==(const MappingRow&) const = default;
};

// Row number (line index of the default text, or position of the row element in the file) to
// row; numbers of skipped rows are missing. Absent until a read stores a mapping.
extern std::optional<QMap<qint64, MappingRow>> mappingDic;

// Every character that has received a substitute this run, without duplicates; never emptied.
extern QStringList useInvisibleChar;

// Loads the mapping from InvisiblesMapping.xml, or builds it from the default text (and writes
// the file) when the file does not exist. A file that does not read shows "XML error: " and the
// parser's message through `sink` and keeps the mapping as it was; so does a root element without
// children.
void makeMappingDictionary(Other::AlertSink& sink);

// Builds the mapping from the shipped default text and writes the user's file. An empty or
// missing default changes and writes nothing.
void makeDefaultMappingDictionary();

// InvisiblesMapping.xml when it and every folder on its path exist, else empty. Creates nothing.
QString getInvisiblesMappingFile();

// InvisiblesMapping.xml after making each missing folder; empty when the data folder is unknown.
QString makeXMLFileFolderItem();

// The indented file text for the present mapping. Rows with an empty codepoint or sub are removed
// from the mapping and not written; no rows give the empty root element. Empty on an XML error.
QString makeMappingXML();

// Writes the present mapping to InvisiblesMapping.xml, atomically. Nothing is written when the
// text cannot be built. Returns 0 or the errno of a failed write; no message is shown.
int saveMappingFile();

// Keeps the first of equal entries, in order; returns the same list.
QStringList& removeDuplicateMapping(QStringList& list);

// The substitutes of the present mapping's rows in use, in ascending row order, as (code point,
// substitute text); a later entry for the same code point replaces an earlier one. Rows whose
// codepoint or sub does not convert are left out. Each converted codepoint joins
// useInvisibleChar, whose duplicates are then removed.
QList<std::pair<char32_t, QString>> activeSubstitutions();

} // namespace Invisible
