// Reading the program's own data files, and keeping one that failed to read: it is set aside once
// before anything replaces it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace Other {

// The largest data file the program reads. Its own files are far smaller; anything larger was
// not written by it, and reading it whole could take all the memory there is.
inline constexpr qint64 kDataFileSizeLimit = qint64(64) * 1024 * 1024;

// Whether `path` (after following symbolic links) is a regular file of at most
// kDataFileSizeLimit bytes. A FIFO would hold the launch until something writes to it, and a
// device such as /dev/zero never ends: neither is ever opened for reading. False with the reason
// in `error` (when given) otherwise, or when the path cannot be examined.
bool isReadableDataFile(const QString& path, QString* error = nullptr);

// The whole of a data file that passes isReadableDataFile, read from the file that was examined
// (a file swapped in meanwhile or grown past the limit is refused too). std::nullopt, with the
// reason in `error` (when given), when it does not pass or cannot be read. Every reader of the
// program's own files goes through this or, for a file another library opens itself,
// isReadableDataFile.
std::optional<QByteArray> readDataFile(const QString& path, QString* error = nullptr);

// Remembers that the file at `path` could not be read, for the next setAsideUnreadableFile.
void noteUnreadableFile(const QString& path);

// Before a write replaces `path`: when it was noted as unreadable and still exists, renames it to
// "<name>.unreadable-<yyyyMMdd-HHmmss>" beside it (a later second when that name is taken) and
// forgets the note. Returns 0, or the errno of a failed rename, in which case the caller must not
// write: the unreadable file is never overwritten.
int setAsideUnreadableFile(const QString& path);

// Whether `path` is noted as unreadable and not yet set aside.
bool isNotedUnreadable(const QString& path);

} // namespace Other
