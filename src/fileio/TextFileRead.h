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
    QString text;            // empty unless status is OK
    qint64 size = 0;         // TooLarge: the bytes the file holds, as far as they were counted
    qint64 memoryNeeded = 0; // TooLarge: what opening it would take (memoryToOpen)

    bool ok() const { return status == ReadStatus::OK; }
};

// UTF-8 (also used for ASCII). A leading byte-order mark stays in the text as U+FEFF, so that a
// save as UTF-8 gives the same bytes back.
ReadResult ReadUTF8(const QString& file);
// A large file is read on all cores unless this is set false (to test the reading in order, in
// blocks for UTF-8, that stands in when the file changes while it is read, and on a single core).
void setReadInParallelForTesting(bool parallel);
// UTF-16 little-endian or big-endian; one leading byte-order mark is dropped (a save writes its own).
ReadResult ReadUTF16LE(const QString& file);
ReadResult ReadUTF16BE(const QString& file);
// MacJapanese, read in process.
ReadResult ReadMacJapanese(const QString& file);
// CP932, now read in process (no outside converter is run).
ReadResult ReadCP932(const QString& file);

// Every reader takes the file to its end, whatever size the file system tells: files such as those
// of /proc tell 0 and still hold text. Inside long work (the opening) the readers poll between
// pieces of the file: a cancel throws LongWork::Cancelled, nothing kept of the file.

// The memory that opening a file takes at its peak, the program's own start aside: per byte of the
// file (the bytes read, the decoded text and the document window's copy of it), and per line (the
// window lays out every line). Measured as the peak resident size of the program opening files
// until it was idle: 2.9 bytes per byte for 200 MiB of ASCII in lines of 90 characters, 2.7 for
// CP932, 2.2 for Japanese UTF-8 and 2.0 for UTF-16; 8.1 per byte for a file of nothing but line
// breaks and 4.4 for lines of two characters, which puts about 5.5 bytes on each line.
inline constexpr qint64 kMemoryPerFileByte = 3;
inline constexpr qint64 kMemoryPerLine = 6;

// What opening `bytes` bytes in `lines` lines takes.
qint64 memoryToOpen(qint64 bytes, qint64 lines);

// The memory the program can still take (MemoryBound::availableMemory, which the commands that
// build whole texts measure too), and the figure that stands for it in tests (-1: measured again).
qint64 availableMemory();
void setAvailableMemoryForTesting(qint64 bytes);

// The largest file that opening takes: availableMemory() / kMemoryPerFileByte. A larger one is
// refused before it is read, so that opening it cannot run the program out of memory; one that
// fits is refused by the readers when its lines make memoryToOpen larger than the memory
// available, before anything but its text is made (its text fits within the largest size).
// The readers that decode a large file part by part as they count it stop decoding once the lines
// counted so far pass the memory available, and keep nothing of the text.
qint64 largestOpenableSize();

} // namespace TextFileRead
