// Reading and replacing the XML files the program keeps its data in, with the messages the user
// sees when that fails and the keeping of a file that did not read.
#pragma once

#include "shared/XmlDocument.h"

#include <QByteArray>
#include <QString>

namespace Other {
class AlertSink;
}

namespace DataFile {

// Whose file a read takes.
enum class Source {
    // One of the program's own data files, which a later save replaces: when it does not read it is
    // noted, so that the save sets it aside first instead of overwriting it.
    OwnData,
    // A file the program never replaces (a shipped default, a file the user chose to import).
    Other,
};

// The one way every XML file is read: the parsed document in the file at `path`, or a null
// document after the "XML error: " message, shown through `sink` (the file cannot be opened or
// read, or does not parse).
XmlDocument read(Other::AlertSink& sink, const QString& path, Source source);

// A data file that falls back on its shipped default: the user's file when it exists (read as
// OwnData), else the default (read as Other). `doc` is null when neither exists, when the file
// has zero bytes (an empty list) or when it did not read (reported by `read` through `sink`).
struct UserOrDefault {
    XmlDocument doc;
    bool usersFile = false;
};
UserOrDefault readUserOrDefault(Other::AlertSink& sink, const QString& usersPath, const QString& defaultPath);

// The one way a data file is replaced: sets aside a file noted as unreadable, then writes `bytes`
// atomically. Returns 0 or an errno value (ENOENT for an empty path); the old file is then as it was.
int write(const QString& path, const QByteArray& bytes);

// The plain message boxes of a failed read or build ("XML error: " + the message) and of a failed
// write ("Save error: " + the errno value in decimal), with the file below (its path, and for a
// write the system's reason) when one is given, shown through `sink`.
void reportXmlError(Other::AlertSink& sink, const QString& message, const QString& path = QString());
void reportSaveError(Other::AlertSink& sink, int code, const QString& path = QString());

} // namespace DataFile
