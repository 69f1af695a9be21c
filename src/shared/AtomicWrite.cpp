// Atomic file replacement: a temporary file that takes the old file's owner, permissions, ACL and
// attributes and then its bytes, renamed into place; or, for the files a new file cannot replace, an
// in-place write whose old bytes stay in a backup until the new ones are synced.
#include "shared/AtomicWrite.h"
#include "shared/ExtendedAttributes.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr char kTemporaryMark[] = ".tmp-";
constexpr char kAclAttribute[] = "system.posix_acl_access";
// A temporary file that has not changed for this long and that no save holds locked was left by a
// save that was killed.
constexpr time_t kStaleAfterSeconds = 120;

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

QByteArray folderOf(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
}

// The start of the name of every temporary file made for `target`: ".NAME.tmp-", the name cut so
// that the random suffix still fits the file system's limit on one name.
QByteArray temporaryPrefix(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    return '.' + (slash < 0 ? target : target.mid(slash + 1)).left(200) + kTemporaryMark;
}

// The random suffix of a temporary file's name: a number in base 36.
bool isTemporarySuffix(const QByteArray& suffix) {
    if (suffix.isEmpty() || suffix.size() > 13) return false;
    return std::all_of(suffix.begin(), suffix.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

// Writes `size` bytes at `offset`; `done` receives the end of what reached the file.
// fsync(): 0 or its errno. Putting a large file on a busy disk may take seconds, which long work
// spends keeping its window painted.
int syncFile(int fd) {
    int code = 0;
    LongWork::besidePainting([fd, &code] { code = ::fsync(fd) != 0 ? errno : 0; });
    return code;
}

int writeAt(int fd, const char* data, qint64 size, qint64 offset, qint64* done = nullptr) {
    qint64 at = 0;
    int code = 0;
    while (at < size) {
        // A few megabytes at a time: long work keeps its window painted between them.
        LongWork::keepPainting();
        const ssize_t written =
            ::pwrite(fd, data + at, size_t(std::min<qint64>(size - at, 8 << 20)), off_t(offset + at));
        if (written < 0) {
            if (errno == EINTR) continue;
            code = errno;
            break;
        }
        at += written;
    }
    if (done) *done = offset + at;
    return code;
}

// Copies the first `length` bytes of one file over the first bytes of another.
int copyBytes(int from, int to, qint64 length) {
    off_t in = 0;
    off_t out = 0;
    bool kernelCopy = true;
    QByteArray buffer;
    while (out < length) {
        if (kernelCopy) {
            const ssize_t n = ::copy_file_range(from, &in, to, &out, size_t(length - out), 0);
            if (n > 0) continue;
            if (n == 0) return EIO; // the source is shorter than it was
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
            kernelCopy = false; // a file system that cannot: by reading and writing
        }
        if (buffer.isEmpty()) buffer.resize(1 << 20);
        const ssize_t n =
            ::pread(from, buffer.data(), size_t(std::min<qint64>(length - out, buffer.size())), out);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        if (const int code = writeAt(to, buffer.constData(), n, out)) return code;
        out += n;
    }
    return 0;
}

// Makes a new, empty file beside `target` under a temporary name. It is locked for as long as the
// descriptor is open, which tells a later save that a live process is still writing it.
int createTemporary(const QByteArray& target, mode_t mode, int flags, QByteArray* name, int* fd) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray prefix = (slash < 0 ? QByteArray() : target.left(slash + 1)) + temporaryPrefix(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = prefix + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        *fd = ::open(name->constData(), flags | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (*fd >= 0) {
            (void)::flock(*fd, LOCK_EX | LOCK_NB);
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// Removes what saves of `target` that were killed left beside it: files named as its temporary
// files are, that are regular files, unchanged for a while and locked by no live save.
void removeStaleTemporaries(const QByteArray& target) {
    const QByteArray prefix = temporaryPrefix(target);
    const int folder = ::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    QList<QByteArray> candidates;
    if (DIR* listing = ::fdopendir(::fcntl(folder, F_DUPFD_CLOEXEC, 0))) {
        while (const dirent* entry = ::readdir(listing)) {
            const QByteArray name(entry->d_name);
            if (name.startsWith(prefix) && isTemporarySuffix(name.mid(prefix.size())))
                candidates.append(name);
        }
        ::closedir(listing);
    }
    const time_t now = ::time(nullptr);
    for (const QByteArray& name : candidates) {
        struct stat seen {};
        if (::fstatat(folder, name.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode))
            continue;
        if (now - seen.st_mtime < kStaleAfterSeconds) continue; // a save may have just made it
        const int fd =
            ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        struct stat still {};
        if (::fstat(fd, &opened) == 0 && opened.st_ino == seen.st_ino && opened.st_dev == seen.st_dev &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folder, name.constData(), &still, AT_SYMLINK_NOFOLLOW) == 0 &&
            still.st_ino == seen.st_ino && still.st_dev == seen.st_dev)
            (void)::unlinkat(folder, name.constData(), 0);
        ::close(fd);
    }
    ::close(folder);
}

// What a file is besides its bytes: owner, group, mode and access ACL (none: the file has none).
struct Identity {
    struct stat st {};
    std::optional<QByteArray> acl;
};

// Reads the access ACL; 0, or the errno value when there may be one that cannot be read.
int readAcl(const QByteArray& target, std::optional<QByteArray>* acl) {
    int error = 0;
    *acl = XAttr::get(QFile::decodeName(target), kAclAttribute, &error);
    // ENOSYS: some user-space file systems answer so for attributes they do not keep at all.
    return (*acl || error == ENODATA || error == ENOTSUP || error == ENOSYS) ? 0 : error;
}

// Gives a new file, before any byte goes in, the identity of `target` and its user.* attributes.
// With `required`, the first part that cannot be given ends it with its errno value (the file is
// then written in place, which keeps all of it); otherwise every part is tried. The user.*
// attributes never fail it: a file system may keep fewer of them.
int giveIdentity(int fd, const QByteArray& target, const Identity& old, bool required) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return errno;
    if (now.st_uid != old.st.st_uid || now.st_gid != old.st.st_gid) {
        if (::fchown(fd, now.st_uid == old.st.st_uid ? uid_t(-1) : old.st.st_uid,
                     now.st_gid == old.st.st_gid ? gid_t(-1) : old.st.st_gid) != 0 &&
            required)
            return errno;
    }
    if (::fchmod(fd, old.st.st_mode & 07777) != 0 && required) return errno;
    // The ACL goes over as it is: its mask is not the group's permission and must not become it. An
    // ACL the new file inherited from the folder's default was not the old file's.
    const int acl = old.acl ? XAttr::set(fd, kAclAttribute, *old.acl) : XAttr::remove(fd, kAclAttribute);
    if (acl != 0 && required) return acl;
    const QString targetName = QFile::decodeName(target);
    for (const QByteArray& name : XAttr::listUser(targetName)) {
        const std::optional<QByteArray> value = XAttr::get(targetName, name);
        if (value) (void)XAttr::set(fd, name, *value);
    }
    return 0;
}

void applyAttributeChange(int fd, const std::optional<AttributeChange>& attribute) {
    if (!attribute) return;
    // A hint for other programs: a file system without user attributes does not fail the write.
    if (attribute->value)
        (void)XAttr::set(fd, attribute->name, *attribute->value);
    else
        (void)XAttr::remove(fd, attribute->name);
}

void syncFolderOf(const QByteArray& target) {
    const int fd = ::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// rename() of the temporary file over the target, then the folder's sync: 0 or rename's errno.
// The old file's blocks are freed by the rename and the sync waits for the disk, which for a large
// file may take a while: long work keeps its window painted meanwhile.
int renameAndSync(const QByteArray& temporary, const QByteArray& target) {
    int code = 0;
    LongWork::besidePainting([&] {
        if (::rename(temporary.constData(), target.constData()) != 0) {
            code = errno;
            return;
        }
        syncFolderOf(target);
    });
    return code;
}

// A reference to the file about to be replaced (a descriptor that neither reads nor writes), or
// -1: held across the rename, the file's last reference goes with closeLater() instead of inside
// the rename.
int holdOpen(const QByteArray& target, const struct stat& old) {
    const int fd = ::open(target.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_ino != old.st_ino || st.st_dev != old.st_dev)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Lets the page cache drop the pages of the file about to be replaced (those on the disk already;
// others start on their way there), before the new bytes need pages: the new bytes then take the
// pages just given back, as a file cut short and written again does. Fresh pages cost more: on a
// virtual machine that hands free memory back to its host, several times the copy into them, each
// page fetched again from the host. The old bytes stay on the disk, the file stays until the rename.
void giveBackCachedPages(const QByteArray& target) {
    const int fd = ::open(target.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return; // a file the user may write but not read keeps its pages until the rename
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// Closes the replaced file's descriptor on a thread of its own. With the last reference the file
// system frees the file's blocks (and whatever of its pages the cache still held), which for a large
// file on a disk told of freed blocks takes about as long as writing the new one did: the save has
// ended by then.
void closeLater(int fd) {
    if (fd < 0) return;
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (...) {
        ::close(fd); // no thread to be had: here, then
    }
}

// The folder is sticky and neither it nor the file belongs to this user: the file cannot be
// replaced by another (the rename is refused), only written.
bool stickyAndNotOurs(const QByteArray& target, const struct stat& old) {
    struct stat folder {};
    if (::stat(folderOf(target).constData(), &folder) != 0 || !(folder.st_mode & S_ISVTX)) return false;
    const uid_t user = ::geteuid();
    return old.st_uid != user && folder.st_uid != user;
}

// Where the old bytes wait while a file is written in place: a backup file beside it, or memory.
struct OldBytes {
    QByteArray backupName;
    int backupFd = -1;
    QByteArray memory;

    // Gives the backup a name that no earlier backup (left by a crash) has; never replaces one.
    static int nameBackup(const QByteArray& temporary, const QByteArray& target, QByteArray* name) {
        for (int n = 1; n <= 100; ++n) {
            *name = target + kInPlaceBackupSuffix + (n == 1 ? QByteArray() : '-' + QByteArray::number(n));
            if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, name->constData(), RENAME_NOREPLACE) ==
                0)
                return 0;
            if (errno == EEXIST) continue;
            if (errno != EINVAL && errno != ENOSYS) return errno;
            // A file system without that kind of rename: a new hard link does not replace either.
            if (::link(temporary.constData(), name->constData()) == 0) {
                ::unlink(temporary.constData());
                return 0;
            }
            if (errno != EEXIST) return errno;
        }
        return EEXIST;
    }

    // Copies the file's bytes and attributes to a synced backup beside it; 0 or the errno value why
    // none could be made (the folder takes no new files, the disk is full …).
    int makeBackup(int fd, const QByteArray& target, const Identity& old) {
        QByteArray temporary;
        int copy = -1;
        int code = createTemporary(target, 0600, O_RDWR, &temporary, &copy);
        if (code != 0) return code;
        code = copyBytes(fd, copy, old.st.st_size);
        if (code == 0) (void)giveIdentity(copy, target, old, false);
        if (code == 0) code = syncFile(copy);
        if (code == 0) code = nameBackup(temporary, target, &backupName);
        if (code != 0) {
            ::unlink(temporary.constData());
            ::close(copy);
            backupName.clear();
            return code;
        }
        syncFolderOf(target); // the backup's name is on disk before the first old byte changes
        backupFd = copy;
        return 0;
    }

    int holdInMemory(int fd, qint64 size) {
        try {
            memory = QByteArray(qsizetype(size), Qt::Uninitialized);
        } catch (const std::bad_alloc&) {
            return ENOMEM;
        }
        for (qint64 at = 0; at < size;) {
            const ssize_t n = ::pread(fd, memory.data() + at, size_t(size - at), off_t(at));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
            if (n == 0) return EIO;
            at += n;
        }
        return 0;
    }

    // Writes the old bytes back over the first `extent` bytes (what the failed write reached) and
    // gives the file its old length.
    int putBack(int fd, qint64 extent, qint64 oldSize) const {
        const qint64 length = std::min(extent, oldSize);
        int code =
            backupFd >= 0 ? copyBytes(backupFd, fd, length) : writeAt(fd, memory.constData(), length, 0);
        if (code == 0 && ::ftruncate(fd, off_t(oldSize)) != 0) code = errno;
        if (code == 0) code = syncFile(fd);
        return code;
    }

    // The new bytes are safe (or the old ones are back): the backup goes.
    void discard() {
        if (backupFd < 0) return;
        ::unlink(backupName.constData());
        ::close(backupFd);
        backupFd = -1;
    }

    // The file may hold neither: the backup stays for the user.
    void keep() {
        if (backupFd >= 0) ::close(backupFd);
        backupFd = -1;
    }
};

int inPlace(const QByteArray& target, const QByteArray& bytes,
            const std::optional<AttributeChange>& attribute) {
    const int fd = ::open(target.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno;
    Identity old;
    if (::fstat(fd, &old.st) != 0) {
        const int code = errno;
        ::close(fd);
        return code;
    }
    (void)readAcl(target, &old.acl); // the backup's copy of it; the file keeps its own anyway
    const qint64 oldSize = old.st.st_size;
    const qint64 newSize = bytes.size();

    OldBytes kept;
    if (kept.makeBackup(fd, target, old) != 0) {
        if (const int code = kept.holdInMemory(fd, oldSize)) {
            ::close(fd);
            return code;
        }
    }
    // A longer text first reserves its room beyond the old end, keeping the length: a full disk then
    // stops the save before a single old byte is overwritten, and a crash leaves no zeros behind.
    if (newSize > oldSize &&
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, off_t(oldSize), off_t(newSize - oldSize)) != 0) {
        const int code = errno;
        // A file system that cannot reserve room (EOPNOTSUPP, EINVAL) is written all the same.
        if (code == ENOSPC || code == EDQUOT || code == EFBIG || code == EIO) {
            (void)::ftruncate(fd, off_t(oldSize)); // gives back what was reserved
            kept.discard();
            ::close(fd);
            return code;
        }
    }
    // From here on the file changes, whatever happens next.
    MemoryBound::noteChange();
    qint64 extent = 0;
    int code = writeAt(fd, bytes.constData(), newSize, 0, &extent);
    if (code == 0) {
        extent = std::max(newSize, oldSize); // from here on every old byte may be gone
        if (::ftruncate(fd, off_t(newSize)) != 0) code = errno;
    }
    if (code == 0) code = syncFile(fd);
    if (code != 0) {
        if (kept.putBack(fd, extent, oldSize) == 0)
            kept.discard();
        else
            kept.keep();
        ::close(fd);
        return code;
    }
    applyAttributeChange(fd, attribute);
    // Writing may have cleared the set-user-ID and set-group-ID bits.
    if (old.st.st_mode & (S_ISUID | S_ISGID)) (void)::fchmod(fd, old.st.st_mode & 07777);
    if (::close(fd) != 0) {
        kept.keep();
        return errno;
    }
    kept.discard();
    return 0;
}

} // namespace

int writeFileInPlace(const QString& path, const QByteArray& bytes,
                     const std::optional<AttributeChange>& attribute) {
    if (path.isEmpty()) return EINVAL;
    QByteArray target;
    if (const int code = resolveLinks(QFile::encodeName(path), &target)) return code;
    removeStaleTemporaries(target);
    return inPlace(target, bytes, attribute);
}

namespace {

// The parts handed to `part`; memory that runs out while they are made fails the write as ENOMEM,
// leaving the old file as any failed write does.
int partsTo(const ByteParts& bytes, const BytePart& part) {
    try {
        return bytes(part);
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
}

// The in-place write of bytes given in parts: all of them first (unless they are at hand whole),
// then the write. The bytes gathered may take the memory available when gathering began, past
// which the write fails as ENOMEM before the file is touched.
int inPlaceGathered(const QByteArray& target, const ByteParts& bytes, const QByteArray* whole,
                    const std::optional<AttributeChange>& attribute) {
    if (whole) return inPlace(target, *whole, attribute);
    QByteArray gathered;
    const qint64 most = MemoryBound::availableMemory();
    const int code = partsTo(bytes, [&gathered, most](const char* data, qint64 size) {
        if (gathered.size() + size > most) return ENOMEM;
        try {
            gathered.append(data, qsizetype(size));
        } catch (const std::bad_alloc&) {
            return ENOMEM;
        }
        return 0;
    });
    return code != 0 ? code : inPlace(target, gathered, attribute);
}

// writeFileAtomically of the parts, `whole` being the same bytes in one piece when they are.
int replaceFile(const QString& path, const ByteParts& bytes, const QByteArray* whole,
                const std::optional<AttributeChange>& attribute) {
    if (path.isEmpty()) return EINVAL;
    QByteArray target;
    if (const int code = resolveLinks(QFile::encodeName(path), &target)) return code;

    Identity old;
    const bool exists = ::stat(target.constData(), &old.st) == 0;
    if (!exists && errno != ENOENT) return errno;
    if (exists && S_ISDIR(old.st.st_mode)) return EISDIR;
    if (exists && !S_ISREG(old.st.st_mode)) return EINVAL;
    // As a save file does: a file the user may not write is not replaced behind its back.
    if (exists && ::access(target.constData(), W_OK) != 0) return errno;
    removeStaleTemporaries(target);

    // Whether a new file can take the old one's place with everything it had is decided here,
    // before any byte is written.
    if (exists && (old.st.st_nlink > 1 || readAcl(target, &old.acl) != 0 || stickyAndNotOurs(target, old.st)))
        return inPlaceGathered(target, bytes, whole, attribute);

    QByteArray temporary;
    int fd = -1;
    // A new file gets the usual permissions (the umask applies); a replacement starts private and
    // takes the old file's identity before its bytes go in.
    int code = createTemporary(target, exists ? 0600 : 0666, O_WRONLY, &temporary, &fd);
    if (code != 0) {
        const bool folderRefuses = code == EACCES || code == EPERM;
        if (exists && folderRefuses)
            return inPlaceGathered(target, bytes, whole, attribute); // the file itself is writable
        return code;
    }
    if (exists && giveIdentity(fd, target, old, true) != 0) {
        // Another user's file, or an ACL that this file system or user cannot give a new file.
        ::close(fd);
        ::unlink(temporary.constData());
        return inPlaceGathered(target, bytes, whole, attribute);
    }
    applyAttributeChange(fd, attribute);
    if (exists) giveBackCachedPages(target);
    // Through the page cache, as every other writer's bytes go: whatever reads the file next (this
    // program opening it again, a diff, a compiler) finds it there instead of on the disk.
    qint64 at = 0;
    code = partsTo(bytes, [fd, &at](const char* data, qint64 size) {
        const int failed = writeAt(fd, data, size, at);
        at += size;
        return failed;
    });
    // Writing may have cleared the set-user-ID and set-group-ID bits.
    if (code == 0 && exists && (old.st.st_mode & (S_ISUID | S_ISGID)))
        (void)::fchmod(fd, old.st.st_mode & 07777);
    if (code == 0) code = syncFile(fd);
    if (::close(fd) != 0 && code == 0) code = errno;
    const int replaced = code == 0 && exists ? holdOpen(target, old.st) : -1;
    if (code == 0) code = renameAndSync(temporary, target);
    if (code == 0) MemoryBound::noteChange(); // the file holds the new bytes
    closeLater(replaced);
    if (code != 0) {
        ::unlink(temporary.constData());
        return code;
    }
    return 0;
}

} // namespace

int writeFileAtomically(const QString& path, const QByteArray& bytes,
                        const std::optional<AttributeChange>& attribute) {
    return replaceFile(
        path, [&bytes](const BytePart& part) { return part(bytes.constData(), bytes.size()); }, &bytes,
        attribute);
}

int writeFileAtomically(const QString& path, const ByteParts& bytes,
                        const std::optional<AttributeChange>& attribute) {
    return replaceFile(path, bytes, nullptr, attribute);
}

void failWritesOverFileSizeLimit() {
    std::signal(SIGXFSZ, SIG_IGN);
}
