// The file record's file and the state of that file on disk.
#include "shared/FileClass.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

FileClass::DiskState FileClass::diskStateOf(const QString& path) {
    DiskState state;
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return state;
    state.exists = true;
    state.device = quint64(st.st_dev);
    state.inode = quint64(st.st_ino);
    state.size = qint64(st.st_size);
    state.modifiedSeconds = qint64(st.st_mtim.tv_sec);
    state.modifiedNanoseconds = qint64(st.st_mtim.tv_nsec);
    return state;
}

void FileClass::setFile(const QString& path) {
    // The state first: a change made while the path is resolved shows as a change later, never
    // the other way round.
    const DiskState state = diskStateOf(path);
    const QString canonical = path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || !state.exists) {
        mFile.clear();
        mDiskState = DiskState();
        return;
    }
    mFile = canonical;
    mDiskState = state;
}
