// Keeping a data file that failed to read: it is set aside once before anything replaces it.
#pragma once

#include <QString>

namespace Other {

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
