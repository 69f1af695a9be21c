// Atomic file replacement: a synced temporary file renamed into place, or an in-place write for
// hard-linked files and folders that refuse new files.
#include "shared/AtomicWrite.h"
#include "shared/ExtendedAttributes.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Follows a chain of symbolic links to the path that really holds the bytes. A dangling link gives
// the path it points to, so that the write creates the file there and the link stays.
int resolveLinks(const QByteArray& path, QByteArray* out) {
    QByteArray current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *out = current;
            return 0;
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.constData(), target, sizeof target);
        if (length < 0) return errno;
        if (length >= ssize_t(sizeof target)) return ENAMETOOLONG;
        QByteArray next(target, length);
        if (!next.startsWith('/')) {
            const qsizetype slash = current.lastIndexOf('/');
            next.prepend(slash < 0 ? QByteArray() : current.left(slash + 1));
        }
        current = next;
    }
    return ELOOP;
}

int writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += written;
        left -= written;
    }
    return 0;
}

// Makes a new, empty file beside `target`, named after it with a random suffix.
int createTemporary(const QByteArray& target, mode_t mode, QByteArray* name, int* fd) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.left(slash + 1);
    // Cut a long name so that the suffix still fits the file system's limit on one name.
    const QByteArray base = (slash < 0 ? target : target.mid(slash + 1)).left(200);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray suffix = QByteArray::number(QRandomGenerator::global()->generate(), 36);
        *name = folder + '.' + base + ".tmp-" + suffix;
        *fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (*fd >= 0) return 0;
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// Gives the new file what the old one had: permission bits, group and user.* attributes. The group
// and the attributes are kept where the system allows it; their loss does not fail the write.
int copyMetadata(int fd, const QByteArray& target, const struct stat& old) {
    if (::fchmod(fd, old.st_mode & 07777) != 0) return errno;
    struct stat now {};
    if (::fstat(fd, &now) == 0 && now.st_gid != old.st_gid) {
        if (::fchown(fd, uid_t(-1), old.st_gid) == 0) (void)::fchmod(fd, old.st_mode & 07777);
    }
    const QString targetName = QFile::decodeName(target);
    for (const QByteArray& name : XAttr::listUser(targetName)) {
        const std::optional<QByteArray> value = XAttr::get(targetName, name);
        if (value) (void)::fsetxattr(fd, name.constData(), value->constData(), size_t(value->size()), 0);
    }
    return 0;
}

void syncFolderOf(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

int inPlace(const QByteArray& target, const QByteArray& bytes) {
    const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    // A longer text first reserves its room beyond the old end: a full disk or a size limit then
    // stops the save before a single old byte is overwritten. Writing over the old bytes before
    // cutting the length keeps the blocks the file already has.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        ::close(fd);
        return code;
    }
    const off_t oldSize = st.st_size;
    if (off_t(bytes.size()) > oldSize) {
        const int code = ::posix_fallocate(fd, oldSize, off_t(bytes.size()) - oldSize);
        // A file system that cannot reserve room (EOPNOTSUPP, EINVAL) is written as before.
        if (code == ENOSPC || code == EFBIG || code == EDQUOT || code == EIO) {
            (void)::ftruncate(fd, oldSize); // the old length, should the reservation have grown it
            ::close(fd);
            return code;
        }
    }
    int code = writeAll(fd, bytes);
    if (code == 0 && ::ftruncate(fd, off_t(bytes.size())) != 0) code = errno;
    if (code == 0 && ::fsync(fd) != 0) code = errno;
    if (::close(fd) != 0 && code == 0) code = errno;
    return code;
}

} // namespace

int writeFileInPlace(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty()) return EINVAL;
    QByteArray target;
    if (const int code = resolveLinks(QFile::encodeName(path), &target)) return code;
    return inPlace(target, bytes);
}

int writeFileAtomically(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty()) return EINVAL;
    QByteArray target;
    if (const int code = resolveLinks(QFile::encodeName(path), &target)) return code;

    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (!exists && errno != ENOENT) return errno;
    if (exists && S_ISDIR(old.st_mode)) return EISDIR;
    if (exists && !S_ISREG(old.st_mode)) return EINVAL;
    // As a save file does: a file the user may not write is not replaced behind its back.
    if (exists && ::access(target.constData(), W_OK) != 0) return errno;
    if (exists && old.st_nlink > 1) return inPlace(target, bytes);

    QByteArray temporary;
    int fd = -1;
    // A new file gets the usual permissions (the umask applies); a replacement starts private and
    // takes the old file's bits once its bytes are in.
    int code = createTemporary(target, exists ? 0600 : 0666, &temporary, &fd);
    if (code != 0) {
        const bool folderRefuses = code == EACCES || code == EPERM;
        if (exists && folderRefuses) return inPlace(target, bytes); // the file itself is writable (above)
        return code;
    }
    code = writeAll(fd, bytes);
    if (code == 0 && exists) code = copyMetadata(fd, target, old);
    if (code == 0 && ::fsync(fd) != 0) code = errno;
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code == 0 && ::rename(temporary.constData(), target.constData()) != 0) code = errno;
    if (code != 0) {
        ::unlink(temporary.constData());
        return code;
    }
    syncFolderOf(target);
    return 0;
}
