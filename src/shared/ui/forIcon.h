// A file's icon as the desktop shows it, sharp at screen scales 1 and 2.
#pragma once

#include <QIcon>
#include <QString>

namespace forIcon {

// The icon of the file at `path` with two pixmaps, size × size and 2·size × 2·size pixels. A null
// icon for an empty path, a file that does not exist or a size below 1.
QIcon GetIcon(const QString& path, int size);

} // namespace forIcon
