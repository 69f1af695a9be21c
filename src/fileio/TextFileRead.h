// The module TextFileRead: reads a whole file in one encoding and returns its text.
#pragma once

#include <QString>

namespace TextFileRead {

enum class ReadStatus {
    OK,         // the text was read and decoded
    Unreadable, // no file given, the file does not exist or cannot be read
    NotValid,   // the bytes are not valid in the encoding (nothing is substituted)
};

struct ReadResult {
    ReadStatus status = ReadStatus::Unreadable;
    QString text; // empty unless status is OK

    bool ok() const { return status == ReadStatus::OK; }
};

// UTF-8 (also used for ASCII). A leading byte-order mark stays in the text as U+FEFF, so that a
// save as UTF-8 gives the same bytes back.
ReadResult ReadUTF8(const QString& file);
// UTF-16 little-endian or big-endian; one leading byte-order mark is dropped (a save writes its own).
ReadResult ReadUTF16LE(const QString& file);
ReadResult ReadUTF16BE(const QString& file);
// MacJapanese, read in process.
ReadResult ReadMacJapanese(const QString& file);
// CP932, now read in process (no outside converter is run).
ReadResult ReadCP932(const QString& file);

} // namespace TextFileRead
