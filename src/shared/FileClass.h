// The file record of one document: which file it belongs to and how its bytes were or will be
// encoded.
#pragma once

#include "shared/forAliasConvert.h"

#include <QString>

class FileClass {
public:
    qint64 useEncodingID = -1;       // EncodingID the text was read with or saved in; -1 not determined
    bool HasBOM = false;             // the file starts with a byte-order mark
    bool HasEA = false;              // the file carries the text-encoding extended attribute
    bool isGuessedEncoding = true;   // the encoding was guessed rather than known
    bool isPleinText = false;        // read or written as plain text
    qint64 LinebreaksID = -1;        // LineBreakID found on opening or used for saving; -1 not determined
    bool useUserSpecifiedEncoding = false; // the user chose the encoding for opening
    QString Extention;               // the file name's extension

    // The document's file (absolute path), resolved from the stored alias at every call: empty
    // when there is none or it no longer resolves. Whether the file exists is the caller's test.
    QString File() const;
    // Stores the alias of the file; a file that does not exist is stored as no file.
    void setFile(const QString& path);

    const AliasString& fileAlias() const { return mFileAlias; }

private:
    AliasString mFileAlias;
};
