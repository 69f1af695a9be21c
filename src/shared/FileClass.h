// The file record of one document: which file it belongs to, what that file was like when the
// document last read or wrote it, and how its bytes were or will be encoded.
#pragma once

#include "shared/EncodingID.h"
#include "shared/LineBreakID.h"

#include <QString>

class FileClass {
public:
    EncodingID useEncodingID = EncodingID::NotDetermined; // the encoding the text was read with or saved in
    bool HasBOM = false;             // the file starts with a byte-order mark
    bool HasEA = false;              // the file carries the text-encoding extended attribute
    bool isGuessedEncoding = true;   // the encoding was guessed rather than known
    bool isPleinText = false;        // read or written as plain text
    LineBreakID LinebreaksID = LineBreakID::NotDetermined; // the line breaks the last save wrote
    bool useUserSpecifiedEncoding = false; // the user chose the encoding for opening
    QString Extention;               // the file name's extension

    // What a file on disk is: which file (device and inode) and which state of it (size and
    // modification time). Another program's write changes the size or the time, or puts a new
    // file in its place; the time alone may not show a change within the clock's granularity.
    struct DiskState {
        bool exists = false; // false: nothing was at the path
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedSeconds = 0;
        qint64 modifiedNanoseconds = 0;

        bool sameFile(const DiskState& other) const {
            return exists && other.exists && device == other.device && inode == other.inode;
        }
        friend bool operator==(const DiskState&, const DiskState&) = default;
    };
    // The state of the file at `path` now (links followed: the bytes are the target's).
    static DiskState diskStateOf(const QString& path);

    // The document's file (absolute, its links resolved when it was set), or empty. It is kept as
    // a path: a file renamed, moved or deleted on disk leaves the record naming the path it had,
    // where a save writes. Whether a file is there now is the caller's test.
    QString File() const { return mFile; }
    // Stores the file and its state now (taken before the document reads it, and after the
    // document wrote it); a file that does not exist is stored as no file.
    void setFile(const QString& path);
    // The file's state when setFile took it.
    const DiskState& diskState() const { return mDiskState; }

private:
    QString mFile;
    DiskState mDiskState;
};
