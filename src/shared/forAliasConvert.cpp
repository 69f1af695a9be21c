// Alias records of our own: a magic word, a version, the device and inode, the birth time, and the
// canonical path. Resolving tries the path first (a file saved by renaming a new file into place
// keeps its path but not its inode), then looks in the old folder for the same device and inode
// (a rename). Linux hands a freed inode number to the next new file at once, so the inode alone
// does not prove identity: that fallback is taken only when the record and the found file both
// carry a birth time and the two are equal (birth times come from a coarse clock: only a file born
// within the same few milliseconds as the deleted one could pass). Version 1 records have no birth
// time and resolve by path only.
#include "shared/forAliasConvert.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace forAliasConvert {
namespace {
constexpr char kMagic[4] = {'Q', 'M', 'B', 'A'};
constexpr quint8 kVersionInodeOnly = 1; // still read: stored preferences hold these
constexpr quint8 kVersion = 2;
constexpr quint8 kHasBirthTime = 0x01;

struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
    bool hasBirthTime = false;
    qint64 birthSeconds = 0;
    quint32 birthNanoseconds = 0;
};

struct Record {
    Identity id;
    QString path;
};

// Device, inode and (when the file system keeps one) birth time of `path`, not following a link.
bool identify(const QString& path, Identity* out) {
    struct statx sx {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &sx) != 0)
        return false;
    out->device = quint64(makedev(sx.stx_dev_major, sx.stx_dev_minor));
    out->inode = sx.stx_ino;
    out->hasBirthTime = (sx.stx_mask & STATX_BTIME) != 0;
    out->birthSeconds = out->hasBirthTime ? qint64(sx.stx_btime.tv_sec) : 0;
    out->birthNanoseconds = out->hasBirthTime ? sx.stx_btime.tv_nsec : 0;
    return true;
}

// The same file only when both sides know the birth time and it matches.
bool sameFile(const Identity& a, const Identity& b) {
    return a.device == b.device && a.inode == b.inode && a.hasBirthTime && b.hasBirthTime
        && a.birthSeconds == b.birthSeconds && a.birthNanoseconds == b.birthNanoseconds;
}

bool decode(const AliasString& alias, Record* out) {
    if (alias.size() < 4 + 1 || !alias.startsWith(QByteArray(kMagic, 4))) return false;
    QDataStream in(alias.mid(4));
    in.setByteOrder(QDataStream::LittleEndian);
    quint8 version = 0;
    quint32 pathLength = 0;
    in >> version >> out->id.device >> out->id.inode;
    qsizetype offset = 4 + 1 + 16 + 4;
    if (version == kVersion) {
        quint8 flags = 0;
        in >> flags >> out->id.birthSeconds >> out->id.birthNanoseconds;
        out->id.hasBirthTime = (flags & kHasBirthTime) != 0;
        offset += 1 + 8 + 4;
    } else if (version != kVersionInodeOnly) {
        return false;
    }
    in >> pathLength;
    if (in.status() != QDataStream::Ok) return false;
    if (qsizetype(pathLength) != alias.size() - offset) return false;
    out->path = QString::fromUtf8(alias.constData() + offset, pathLength);
    return !out->path.isEmpty();
}

// The entry of `folder` that is the file `wanted`, without following links.
QString findSameFile(const QString& folder, const Identity& wanted) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return {};
    QString found;
    while (dirent* entry = ::readdir(dir)) {
        if (quint64(entry->d_ino) != wanted.inode) continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (name == QLatin1String(".") || name == QLatin1String("..")) continue;
        const QString candidate = folder + QLatin1Char('/') + name;
        Identity seen {};
        if (identify(candidate, &seen) && sameFile(wanted, seen)) {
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
    Identity id;
    if (!identify(canonical, &id)) return {};
    const QByteArray pathBytes = canonical.toUtf8();
    QByteArray out(kMagic, 4);
    QDataStream s(&out, QIODevice::Append);
    s.setByteOrder(QDataStream::LittleEndian);
    s << kVersion << id.device << id.inode << quint8(id.hasBirthTime ? kHasBirthTime : 0) << id.birthSeconds
      << id.birthNanoseconds << quint32(pathBytes.size());
    out.append(pathBytes);
    return out;
}

QString toFolderitem(const AliasString& alias) {
    if (alias.isEmpty()) return {};
    Record r;
    if (!decode(alias, &r)) return {};
    if (QFileInfo::exists(r.path)) return r.path;
    if (!r.id.hasBirthTime) return {};
    const QString folder = QFileInfo(r.path).absolutePath();
    return findSameFile(folder, r.id);
}

} // namespace forAliasConvert
