// Whether two paths name the same file: the test every "is this file already open" walk uses.
#pragma once

#include <QString>

namespace FileIdentity {

// True when both paths name the same file: the same device and inode (so a hard link or a symbolic
// link to a file is that file), else equal canonical paths, compared case-sensitively. A path that
// names nothing on disk is compared by its cleaned absolute form. An empty path is no file.
bool sameFile(const QString& a, const QString& b);

} // namespace FileIdentity
