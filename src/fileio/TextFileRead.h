// The module TextFileRead: reads a whole file in one encoding and returns its text.
#pragma once

#include <QString>

namespace TextFileRead {

enum class ReadStatus {
    OK,         // the text was read and decoded
    Unreadable, // no file given, the file does not exist or cannot be read
    NotValid,   // the bytes are not valid in the encoding (nothing is substituted)
    TooLarge,   // the file holds more than largestOpenableSize(): nothing was kept of it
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

// Every reader takes the file to its end, whatever size the file system tells: files such as those
// of /proc tell 0 and still hold text.

// The most memory that opening a file takes, per byte of the file: the bytes read, the decoded
// text, and the document window's copy of it with its line layout, at their peak together
// (measured on 200 MiB files in UTF-8, CP932 and UTF-16, with the window's layout of every line).
inline constexpr qint64 kMemoryPerFileByte = 6;

// The memory the program can still take: the system's available memory and free swap, within the
// process's address-space limit and its control group's limit. The figure set by
// setAvailableMemoryForTesting when one is set.
qint64 availableMemory();
// -1 goes back to measuring.
void setAvailableMemoryForTesting(qint64 bytes);

// The largest file that opening takes: availableMemory() / kMemoryPerFileByte. A larger one is
// refused before it is read, so that opening it cannot run the program out of memory.
qint64 largestOpenableSize();

} // namespace TextFileRead
