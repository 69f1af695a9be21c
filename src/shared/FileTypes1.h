// The application's file types: the exchange files of themes, formatting sets and checkup items,
// plain text, XML and any file, with the name filters of the file dialogs.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace FileTypes1 {

struct FileType {
    QString Name;       // what a dialog filter shows
    QString Extensions; // ";"-separated, each with its dot (".txt;.text"); empty = any
    QString MacType;    // classic four-character codes, "????" = any
    QString MacCreator;
    QString MIMEType;
    QString UTI;
    QString ConformsTo;
    bool Imported = true;
};

const FileType& Theme();
const FileType& txt();
const FileType& FormattingSet();
const FileType& Checkup();
const FileType& xml();
const FileType& Any();

// The six types in the order above.
const QList<FileType>& all();

// The glob patterns of the type's extensions ("*.txt", "*.text"); "*" for a type without one.
QStringList patterns(const FileType& type);

// The QFileDialog name filter of the type: its name and its patterns ("Theme File (*.theme)").
QString nameFilter(const FileType& type);

} // namespace FileTypes1
