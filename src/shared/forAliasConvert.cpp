// Alias records of our own: a magic word, a version, the device and inode, and the canonical path.
// Resolving tries the path first (a file saved by renaming a new file into place keeps its path
// but not its inode), then looks in the old folder for the same device and inode (a rename).
#include "shared/forAliasConvert.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>

namespace forAliasConvert {
namespace {
constexpr char kMagic[4] = {'Q', 'M', 'B', 'A'};
constexpr quint8 kVersion = 1;

struct Record {
    quint64 device = 0;
    quint64 inode = 0;
    QString path;
};

bool statPath(const QString& path, struct stat* st) { return ::lstat(QFile::encodeName(path).constData(), st) == 0; }

bool decode(const AliasString& alias, Record* out) {
    if (alias.size() < 4 + 1 + 16 + 4 || !alias.startsWith(QByteArray(kMagic, 4))) return false;
    QDataStream in(alias.mid(4));
    in.setByteOrder(QDataStream::LittleEndian);
    quint8 version = 0;
    quint32 pathLength = 0;
    in >> version >> out->device >> out->inode >> pathLength;
    if (in.status() != QDataStream::Ok || version != kVersion) return false;
    const qsizetype offset = 4 + 1 + 16 + 4;
    if (qsizetype(pathLength) != alias.size() - offset) return false;
    out->path = QString::fromUtf8(alias.constData() + offset, pathLength);
    return !out->path.isEmpty();
}

// The entry of `folder` with the given device and inode, without following links.
QString findByInode(const QString& folder, quint64 device, quint64 inode) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return {};
    QString found;
    while (dirent* entry = ::readdir(dir)) {
        if (quint64(entry->d_ino) != inode) continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (name == QLatin1String(".") || name == QLatin1String("..")) continue;
        const QString candidate = folder + QLatin1Char('/') + name;
        struct stat st {};
        if (statPath(candidate, &st) && quint64(st.st_dev) == device && quint64(st.st_ino) == inode) {
            found = candidate;
            break;
        }
    }
    ::closedir(dir);
    return found;
}
} // namespace

AliasString toAliasString(const QString& path) {
    if (path.isEmpty()) return {};
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty()) return {};
    struct stat st {};
    if (::stat(QFile::encodeName(canonical).constData(), &st) != 0) return {};
    const QByteArray pathBytes = canonical.toUtf8();
    QByteArray out(kMagic, 4);
    QDataStream s(&out, QIODevice::Append);
    s.setByteOrder(QDataStream::LittleEndian);
    s << kVersion << quint64(st.st_dev) << quint64(st.st_ino) << quint32(pathBytes.size());
    out.append(pathBytes);
    return out;
}

QString toFolderitem(const AliasString& alias) {
    if (alias.isEmpty()) return {};
    Record r;
    if (!decode(alias, &r)) return {};
    if (QFileInfo::exists(r.path)) return r.path;
    const QString folder = QFileInfo(r.path).absolutePath();
    return findByInode(folder, r.device, r.inode);
}

} // namespace forAliasConvert
