// File references kept as alias data: found again by path, or after a rename by device and inode.
#pragma once

#include <QByteArray>
#include <QString>

// The bytes of one alias record; empty means no file. Never shown, never decoded as text.
using AliasString = QByteArray;

namespace forAliasConvert {

// The alias of an existing file or folder (absolute path); empty for an empty path or a missing file.
AliasString toAliasString(const QString& path);

// The absolute path the alias resolves to, or empty when it no longer resolves.
QString toFolderitem(const AliasString& alias);

} // namespace forAliasConvert
