// The file record's file, kept as alias data.
#include "shared/FileClass.h"

QString FileClass::File() const {
    if (mFileAlias.isEmpty()) return {};
    return forAliasConvert::toFolderitem(mFileAlias);
}

void FileClass::setFile(const QString& path) { mFileAlias = forAliasConvert::toAliasString(path); }
