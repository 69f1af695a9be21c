// Replacing a file's bytes so that a failure never leaves a half-written file behind.
#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` as the whole content of the file at `path` and returns 0 or an errno value.
//
// The bytes go to a new file in the same folder, which is synced, given the old file's permission
// bits, group and user.* extended attributes, and renamed over the old file; a failure removes the
// new file and leaves the old one byte for byte. A symbolic link is written through: its target
// gets the bytes, the link stays. Two cases write into the existing file instead, after the bytes
// are ready: the file has other hard links (they must see the new bytes), or the folder does not let
// a new file be made while the file itself is writable. A failed write or rename never falls back
// to writing in place. An existing file the user may not write is left alone (EACCES).
int writeFileAtomically(const QString& path, const QByteArray& bytes);

// The in-place write used in those two cases: reserves the room a longer text needs (a full disk
// or a size limit fails here, before any old byte changes), writes over the existing file from its
// start, cuts it to the new length and syncs it. The file must exist. Returns 0 or an errno value.
int writeFileInPlace(const QString& path, const QByteArray& bytes);
