// Replacing a file's bytes so that a failure or a crash never leaves a half-written file behind.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// One extended attribute that belongs to the new bytes (the text-encoding attribute): it changes
// together with them, on the new file before it takes the old one's name, or right after the bytes
// are synced when the file is written in place. A file system without such attributes does not fail
// the write.
struct AttributeChange {
    QByteArray name;
    std::optional<QByteArray> value; // none: the attribute is removed
};

// The name a backup of an in-place write takes beside the file: "NAME.tovarel-backup" (then
// "NAME.tovarel-backup-2" … while older ones, left by a crash, are still there).
inline constexpr char kInPlaceBackupSuffix[] = ".tovarel-backup";

// Writes `bytes` as the whole content of the file at `path` and returns 0 or an errno value.
//
// The bytes go to a new file in the same folder, which first gets the old file's owner and group,
// permission bits, POSIX ACL and user.* extended attributes, then the bytes (synced), and is renamed
// over the old file; a failure removes the new file and leaves the old one byte for byte. A symbolic
// link is written through: its target gets the bytes, the link stays. The file is written in place
// instead (writeFileInPlace) when a new file cannot take the old one's place with all it had: the
// file has other hard links (they must see the new bytes), the folder does not let a new file be
// made, the owner, group or ACL cannot be given to a new file (another user's file), or the folder
// is sticky and neither it nor the file is ours. That is decided before any byte is written; a
// failed write or rename never falls back to writing in place. An existing file the user may not
// write is left alone (EACCES). The program's own stale temporary files beside the file, left by a
// save that was killed, are removed first. A file replaced, or one whose bytes begin to be written
// over, counts as a change (MemoryBound::noteChange).
int writeFileAtomically(const QString& path, const QByteArray& bytes,
                        const std::optional<AttributeChange>& attribute = std::nullopt);

// Bytes given part by part, for content too large to be held whole: the function calls `part`
// with each piece in order and returns 0, or the first non-zero code `part` returned (an errno
// value of the write), stopping there.
using BytePart = std::function<int(const char* data, qint64 size)>;
using ByteParts = std::function<int(const BytePart& part)>;

// The same write with the bytes given in parts: each part goes to the new file as it comes, so
// that no copy of the whole content is made. The in-place write, which must know every byte before
// the first old one changes, gathers them first. The bytes go through the page cache.
int writeFileAtomically(const QString& path, const ByteParts& bytes,
                        const std::optional<AttributeChange>& attribute = std::nullopt);

// The in-place write: the old bytes are first copied, with the file's attributes, to a synced
// backup beside the file (kInPlaceBackupSuffix) where the folder takes new files, else held in
// memory; then the new bytes are written over the file from its start, cut to their length and
// synced, the attribute change is made, and the backup is removed. A failed write puts the old bytes
// back and removes the backup; a crash leaves the backup. The file must exist and be readable and
// writable. Returns 0 or an errno value.
int writeFileInPlace(const QString& path, const QByteArray& bytes,
                     const std::optional<AttributeChange>& attribute = std::nullopt);

// Makes a write beyond the process's file-size limit (RLIMIT_FSIZE) fail with EFBIG, which the saves
// report like any failed write, instead of SIGXFSZ ending the process with the user's edits. The
// program calls it first thing at start-up.
void failWritesOverFileSizeLimit();
