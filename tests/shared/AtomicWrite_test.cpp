// Atomic file replacement on real files: permissions, owner, ACL, attributes, links, the in-place
// cases with their backup, failures and killed saves that leave the old bytes, other users' files
// saved by an unprivileged user, and the stale temporary files of killed saves.
#include "PaintCounter.h"
#include "TestSupport.h"
#include "shared/AtomicWrite.h"
#include "shared/ExtendedAttributes.h"
#include "text/LongWork.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <linux/magic.h>
#include <random>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
struct stat statOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}
} // namespace

TEST(AtomicWrite, NewFileGetsTheBytesAndUsualPermissions) {
    const QString dir = tovtest::freshFolder(QStringLiteral("aw-new"));
    const QString file = dir + QStringLiteral("/new.xml");
    ASSERT_EQ(writeFileAtomically(file, "<a/>"), 0);
    EXPECT_EQ(tovtest::readFile(file), QByteArray("<a/>"));
    EXPECT_EQ(statOf(file).st_mode & 07777, 0666 & ~currentUmask());

    ASSERT_EQ(writeFileAtomically(file, QByteArray()), 0); // empty content is content too
    EXPECT_EQ(QFile(file).size(), 0);

    // A name at the file system's length limit still gets its temporary file.
    const QString longName = dir + QLatin1Char('/') + QString(255, QLatin1Char('n'));
    ASSERT_EQ(writeFileAtomically(longName, "long"), 0);
    ASSERT_EQ(writeFileAtomically(longName, "longer"), 0);
    EXPECT_EQ(tovtest::readFile(longName), QByteArray("longer"));
    EXPECT_EQ(entries(dir),
              (QStringList{QStringLiteral("new.xml"), QString(255, QLatin1Char('n'))})); // no temporary left
}

TEST(AtomicWrite, ReplacementKeepsPermissionsAndUserAttributes) {
    const QString dir = tovtest::freshFolder(QStringLiteral("aw-keep"));
    const QString file = dir + QStringLiteral("/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "old text that is longer"));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    const int xattr = XAttr::set(file, "user.com.apple.TextEncoding", "utf-8;134217984");
    if (xattr == ENOTSUP) GTEST_SKIP() << "the test file system keeps no user attributes";
    ASSERT_EQ(xattr, 0);
    ASSERT_EQ(XAttr::set(file, "user.second", QByteArray("\x00\x01", 2)), 0);
    const ino_t before = statOf(file).st_ino;

    ASSERT_EQ(writeFileAtomically(file, "new"), 0);
    EXPECT_EQ(tovtest::readFile(file), QByteArray("new"));
    EXPECT_NE(statOf(file).st_ino, before); // replaced by rename, not written in place
    EXPECT_EQ(statOf(file).st_mode & 07777, mode_t(0640));
    EXPECT_EQ(XAttr::get(file, "user.com.apple.TextEncoding"), QByteArray("utf-8;134217984"));
    EXPECT_EQ(XAttr::get(file, "user.second"), QByteArray("\x00\x01", 2));
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("doc.txt")});
}

// In long work the rename and the folder's sync run on another thread while the work's window
// paints: the file is replaced all the same.
TEST(AtomicWrite, AReplacementInLongWorkIsExact) {
    const QString dir = tovtest::freshFolder(QStringLiteral("aw-long"));
    const QString file = dir + QStringLiteral("/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "old text"));
    const ino_t before = statOf(file).st_ino;
    const QByteArray bytes(3 << 20, 'n');
    int code = -1;
    tovtest::PaintCounter counter;
    LongWork::run(counter, QStringLiteral("Save"), false, [&] { code = writeFileAtomically(file, bytes); });
    ASSERT_EQ(code, 0);
    EXPECT_EQ(tovtest::readFile(file), bytes);
    EXPECT_NE(statOf(file).st_ino, before);
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("doc.txt")});
}

namespace {
// How many of this process's descriptors refer to the file `st` describes.
int descriptorsOf(const struct stat& st) {
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& name : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat held {};
        if (::stat(QFile::encodeName(fds.filePath(name)).constData(), &held) == 0 &&
            held.st_ino == st.st_ino && held.st_dev == st.st_dev)
            ++count;
    }
    return count;
}
} // namespace

TEST(AtomicWrite, TheReplacedFileIsLetGoOnceReplaced) {
    // The replaced file's last reference is dropped after the rename, off the save's way: nothing
    // keeps it, and its space, once the save has ended, whether the save replaced it or failed to.
    const QString dir = tovtest::freshFolder(QStringLiteral("aw-let-go"));
    const QString file = dir + QStringLiteral("/doc.txt");
    for (int save = 0; save < 3; ++save) {
        ASSERT_TRUE(tovtest::writeFile(file, QByteArray(100000, char('a' + save))));
        const struct stat old = statOf(file);
        const QByteArray bytes(200000, char('n' + save));
        ASSERT_EQ(writeFileAtomically(file, bytes), 0);
        EXPECT_EQ(tovtest::readFile(file), bytes);
        EXPECT_NE(statOf(file).st_ino, old.st_ino);
        EXPECT_TRUE(tovtest::waitUntil([&] { return descriptorsOf(old) == 0; }, tovtest::kPatientMs));
        EXPECT_EQ(entries(dir), QStringList{QStringLiteral("doc.txt")});
    }
    // A save that fails before the rename holds nothing either.
    const struct stat kept = statOf(file);
    int code{};
    ASSERT_TRUE(tovtest::withFileSizeLimit(4096, [&] {
        code = writeFileAtomically(file, QByteArray(10000, 'x'));
    }));
    EXPECT_EQ(code, EFBIG);
    EXPECT_EQ(descriptorsOf(kept), 0);
}

TEST(AtomicWrite, HardLinkedFileIsWrittenInPlace) {
    const QString dir = tovtest::freshFolder(QStringLiteral("aw-hard"));
    const QString file = dir + QStringLiteral("/doc.txt");
    const QString other = dir + QStringLiteral("/other name.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "a much longer old text"));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
    const ino_t before = statOf(file).st_ino;

    ASSERT_EQ(writeFileAtomically(file, "short"), 0);
    EXPECT_EQ(tovtest::readFile(file), QByteArray("short"));
    EXPECT_EQ(tovtest::readFile(other), QByteArray("short"));
    EXPECT_EQ(statOf(file).st_ino, before);
    EXPECT_EQ(entries(dir), (QStringList{QStringLiteral("doc.txt"), QStringLiteral("other name.txt")}));
}

TEST(AtomicWrite, SymbolicLinksAreWrittenThrough) {
    const QString dir = tovtest::freshFolder(QStringLiteral("aw-link"));
    QDir().mkpath(dir + QStringLiteral("/real"));
    const QString target = dir + QStringLiteral("/real/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(target, "old"));
    const struct {
        const char* link;
        const char* pointsTo;
    } links[] = {
        {"/absolute.txt", nullptr}, {"/relative.txt", "real/doc.txt"}, {"/chain.txt", "relative.txt"}};
    for (const auto& l : links) {
        const QString link = dir + QLatin1String(l.link);
        ASSERT_EQ(::symlink(l.pointsTo ? l.pointsTo : QFile::encodeName(target).constData(),
                            QFile::encodeName(link).constData()),
                  0);
        const QByteArray bytes = QByteArray("through ") + l.link;
        ASSERT_EQ(writeFileAtomically(link, bytes), 0) << l.link;
        EXPECT_TRUE(S_ISLNK(statOf(link).st_mode)) << l.link;
        EXPECT_EQ(tovtest::readFile(target), bytes);
    }
    // A dangling link makes its target.
    const QString dangling = dir + QStringLiteral("/dangling.txt");
    ASSERT_EQ(::symlink("real/made.txt", QFile::encodeName(dangling).constData()), 0);
    ASSERT_EQ(writeFileAtomically(dangling, "made"), 0);
    EXPECT_TRUE(S_ISLNK(statOf(dangling).st_mode));
    EXPECT_EQ(tovtest::readFile(dir + QStringLiteral("/real/made.txt")), QByteArray("made"));
    EXPECT_EQ(entries(dir + QStringLiteral("/real")),
              (QStringList{QStringLiteral("doc.txt"), QStringLiteral("made.txt")}));
}

TEST(AtomicWrite, InPlaceWriteCutsTheOldTail) {
    const QString dir = tovtest::freshFolder(QStringLiteral("aw-inplace"));
    const QString file = dir + QStringLiteral("/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "0123456789"));
    const ino_t before = statOf(file).st_ino;
    ASSERT_EQ(writeFileInPlace(file, "abc"), 0);
    EXPECT_EQ(tovtest::readFile(file), QByteArray("abc"));
    ASSERT_EQ(writeFileInPlace(file, "a longer text than before"), 0);
    EXPECT_EQ(tovtest::readFile(file), QByteArray("a longer text than before"));
    EXPECT_EQ(statOf(file).st_ino, before);
    EXPECT_EQ(writeFileInPlace(dir + QStringLiteral("/missing.txt"), "x"), ENOENT);
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("doc.txt")});
}

TEST(AtomicWrite, FolderWithoutNewFilesWritesInPlace) {
    if (::geteuid() == 0) return tovtest::runThisTestAsNobody(); // permission bits do not stop root
    const QString dir = tovtest::freshFolder(QStringLiteral("aw-rofolder"));
    const QString file = dir + QStringLiteral("/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "old"));
    const ino_t before = statOf(file).st_ino;
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0555), 0);
    const int code = writeFileAtomically(file, "new");
    ::chmod(QFile::encodeName(dir).constData(), 0755);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(tovtest::readFile(file), QByteArray("new"));
    EXPECT_EQ(statOf(file).st_ino, before);

    // A file the user may not write is not replaced.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    EXPECT_EQ(writeFileAtomically(file, "newer"), EACCES);
    EXPECT_EQ(tovtest::readFile(file), QByteArray("new"));
}

TEST(AtomicWrite, FailuresLeaveTheOldFileAndNoTemporary) {
    const QString dir = tovtest::freshFolder(QStringLiteral("aw-fail"));
    EXPECT_EQ(writeFileAtomically(dir + QStringLiteral("/no folder/doc.txt"), "x"), ENOENT);
    EXPECT_EQ(writeFileAtomically(QString(), "x"), EINVAL);
    QDir().mkpath(dir + QStringLiteral("/a folder"));
    EXPECT_EQ(writeFileAtomically(dir + QStringLiteral("/a folder"), "x"), EISDIR);
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("a folder")});

    // A write that fails half way (the file size limit) keeps the old file byte for byte and does
    // not go on to write in place.
    const QString file = dir + QStringLiteral("/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "old bytes"));
    int code{};
    ASSERT_TRUE(tovtest::withFileSizeLimit(4096, [&] {
        code = writeFileAtomically(file, QByteArray(10000, 'x'));
    }));
    EXPECT_EQ(code, EFBIG);
    EXPECT_EQ(tovtest::readFile(file), QByteArray("old bytes"));
    EXPECT_EQ(entries(dir), (QStringList{QStringLiteral("a folder"), QStringLiteral("doc.txt")}));
}

TEST(AtomicWrite, InPlaceWriteThatDoesNotFitKeepsEveryOldByte) {
    // A hard-linked file is written in place; a longer text that the disk (here the file size
    // limit) cannot hold fails before any old byte is overwritten.
    const QString dir = tovtest::freshFolder(QStringLiteral("aw-inplace-full"));
    const QString file = dir + QStringLiteral("/doc.txt");
    const QString other = dir + QStringLiteral("/other.txt");
    const QByteArray old(3000, 'o');
    ASSERT_TRUE(tovtest::writeFile(file, old));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
    int linked{};
    int direct{};
    ASSERT_TRUE(tovtest::withFileSizeLimit(4096, [&] {
        linked = writeFileAtomically(file, QByteArray(10000, 'n'));
        direct = writeFileInPlace(file, QByteArray(10000, 'n'));
    }));
    EXPECT_EQ(linked, EFBIG);
    EXPECT_EQ(direct, EFBIG);
    EXPECT_EQ(tovtest::readFile(file), old);
    EXPECT_EQ(tovtest::readFile(other), old);
}

namespace {
// Who may use a file: owner, group, mode, inode.
struct Who {
    uid_t uid;
    gid_t gid;
    mode_t mode;
    ino_t inode;
};
Who whoOf(const QString& path) {
    const struct stat st = statOf(path);
    return {st.st_uid, st.st_gid, mode_t(st.st_mode & 07777), st.st_ino};
}

// A POSIX access ACL in the kernel's extended-attribute form: version 2, then (tag, permissions, id).
QByteArray aclValue(std::initializer_list<std::tuple<quint16, quint16, quint32>> entries) {
    QByteArray value;
    auto put = [&value](quint32 number, int bytes) {
        for (int i = 0; i < bytes; ++i)
            value.append(char((number >> (8 * i)) & 0xff));
    };
    put(2, 4);
    for (const auto& [tag, permissions, id] : entries) {
        put(tag, 2);
        put(permissions, 2);
        put(id, 4);
    }
    return value;
}
constexpr quint32 kNoId = 0xffffffff;

// Whether the file holds exactly these bytes, compared where the system keeps them (a big file is
// not copied for that).
bool holds(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool same = ::fstat(fd, &st) == 0 && st.st_size == bytes.size();
    if (same && !bytes.isEmpty()) {
        void* mapped = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
        same = mapped != MAP_FAILED && std::memcmp(mapped, bytes.constData(), size_t(bytes.size())) == 0;
        if (mapped != MAP_FAILED) ::munmap(mapped, size_t(st.st_size));
    }
    ::close(fd);
    return same;
}
enum AclTag : quint16 {
    AclUserObj = 0x01,
    AclUser = 0x02,
    AclGroupObj = 0x04,
    AclMask = 0x10,
    AclOther = 0x20
};
} // namespace

TEST(AtomicWrite, ReplacementKeepsOwnerGroupAndAcl) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    const QString dir = tovtest::freshFolder(QStringLiteral("aw-owner"));
    const QString owned = dir + QStringLiteral("/owned.txt");
    ASSERT_TRUE(tovtest::writeFile(owned, "old"));
    ASSERT_EQ(::chown(QFile::encodeName(owned).constData(), 4321, 4322), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(owned).constData(), 0604), 0);
    const Who before = whoOf(owned);
    ASSERT_EQ(writeFileAtomically(owned, "new"), 0);
    const Who after = whoOf(owned);
    EXPECT_EQ(tovtest::readFile(owned), QByteArray("new"));
    EXPECT_NE(after.inode, before.inode); // root may give a new file away: it is replaced
    EXPECT_EQ(after.uid, uid_t(4321));
    EXPECT_EQ(after.gid, gid_t(4322));
    EXPECT_EQ(after.mode, mode_t(0604));

    // user:4321:rw-, the group only r--, the mask rw- (which the mode's group bits show).
    const QString shared = dir + QStringLiteral("/shared.txt");
    ASSERT_TRUE(tovtest::writeFile(shared, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0640), 0);
    const QByteArray acl = aclValue({{AclUserObj, 6, kNoId},
                                     {AclUser, 6, 4321},
                                     {AclGroupObj, 4, kNoId},
                                     {AclMask, 6, kNoId},
                                     {AclOther, 0, kNoId}});
    const int set = XAttr::set(shared, "system.posix_acl_access", acl);
    if (set == ENOTSUP) GTEST_SKIP() << "the test file system keeps no ACLs";
    ASSERT_EQ(set, 0);
    const std::optional<QByteArray> given = XAttr::get(shared, "system.posix_acl_access");
    ASSERT_TRUE(given.has_value());
    ASSERT_EQ(writeFileAtomically(shared, "new"), 0);
    EXPECT_EQ(tovtest::readFile(shared), QByteArray("new"));
    EXPECT_EQ(XAttr::get(shared, "system.posix_acl_access"), given);
    EXPECT_EQ(whoOf(shared).mode, mode_t(0660));
    EXPECT_EQ(entries(dir), (QStringList{QStringLiteral("owned.txt"), QStringLiteral("shared.txt")}));
}

// Another user's file, saved by an unprivileged user: it stays that user's file, written in place,
// in an open folder, in a sticky one (where it could not be replaced at all) and in one that takes
// no new files (where no backup can be made either: the old bytes wait in memory).
TEST(AtomicWrite, OtherUsersFileIsWrittenInPlace) {
    const QByteArray childFile = qgetenv("TOVAREL_TEST_WRITE_AS_OTHER_USER");
    if (!childFile.isEmpty()) { // the unprivileged user's part, in a process started below
        EXPECT_EQ(writeFileAtomically(QFile::decodeName(childFile), "new text by another user"), 0);
        return;
    }
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) GTEST_SKIP() << "setpriv is not installed";
    if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root to be made";
    for (const mode_t folderMode : {mode_t(0777), mode_t(01777), mode_t(0755)}) {
        SCOPED_TRACE(folderMode);
        QTemporaryDir folder(QDir::tempPath() +
                             QStringLiteral("/aw-other-XXXXXX")); // outside the private HOME
        ASSERT_TRUE(folder.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), folderMode), 0);
        const QString file = folder.path() + QStringLiteral("/doc.txt");
        ASSERT_TRUE(tovtest::writeFile(file, "the old text of root's file"));
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
        const Who before = whoOf(file);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TOVAREL_TEST_WRITE_AS_OTHER_USER"), file);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(setpriv, {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                              QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                              QStringLiteral("--gtest_filter=AtomicWrite.OtherUsersFileIsWrittenInPlace")});
        ASSERT_TRUE(child.waitForFinished(tovtest::kPatientMs));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();

        EXPECT_EQ(tovtest::readFile(file), QByteArray("new text by another user"));
        const Who after = whoOf(file);
        EXPECT_EQ(after.uid, before.uid);
        EXPECT_EQ(after.gid, before.gid);
        EXPECT_EQ(after.mode, before.mode);
        EXPECT_EQ(after.inode, before.inode);
        EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("doc.txt")}); // no backup, no temporary
    }
}

TEST(AtomicWrite, FailedInPlaceWritePutsTheOldBytesBack) {
    // Hard-linked files, written in place, with a write that the file-size limit stops part way.
    const struct {
        const char* what;
        qsizetype oldSize;
        qsizetype newSize;
        long limit;
    } cases[] = {
        // No backup fits under the limit, so the old bytes wait in memory; the new text is shorter,
        // so nothing can be reserved and the write stops after its first 4096 bytes.
        {"old bytes in memory", 10000, 8000, 4096},
        // The backup fits; the longer text's write stops at the limit.
        {"old bytes in a backup", 3000, 10000, 6000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = tovtest::freshFolder(QStringLiteral("aw-putback"));
        const QString file = dir + QStringLiteral("/doc.txt");
        const QString other = dir + QStringLiteral("/other.txt");
        const QByteArray old(c.oldSize, 'o');
        ASSERT_TRUE(tovtest::writeFile(file, old));
        ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
        int linked{};
        int direct{};
        ASSERT_TRUE(tovtest::withFileSizeLimit(c.limit, [&] {
            linked = writeFileAtomically(file, QByteArray(c.newSize, 'n'));
            direct = writeFileInPlace(file, QByteArray(c.newSize, 'n'));
        }));
        EXPECT_EQ(linked, EFBIG);
        EXPECT_EQ(direct, EFBIG);
        EXPECT_EQ(tovtest::readFile(file), old);
        EXPECT_EQ(tovtest::readFile(other), old);
        EXPECT_EQ(entries(dir), (QStringList{QStringLiteral("doc.txt"), QStringLiteral("other.txt")}));
    }
}

TEST(AtomicWrite, InPlaceWriteKeepsAnEarlierBackup) {
    // A backup left by a crash may hold the only good copy: a later save leaves it alone.
    const QString dir = tovtest::freshFolder(QStringLiteral("aw-earlier"));
    const QString file = dir + QStringLiteral("/doc.txt");
    const QString earlier = file + QLatin1String(kInPlaceBackupSuffix);
    ASSERT_TRUE(tovtest::writeFile(file, "old"));
    ASSERT_TRUE(tovtest::writeFile(earlier, "from before a crash"));
    ASSERT_EQ(writeFileInPlace(file, "new"), 0);
    EXPECT_EQ(tovtest::readFile(file), QByteArray("new"));
    EXPECT_EQ(tovtest::readFile(earlier), QByteArray("from before a crash"));
    EXPECT_EQ(entries(dir),
              (QStringList{QStringLiteral("doc.txt"), QStringLiteral("doc.txt.tovarel-backup")}));
}

// A process saving a hard-linked 20 MiB file in place is killed at random moments. Afterwards the
// file holds all its old bytes or all its new ones, or else the backup beside it holds all the old.
TEST(AtomicWrite, KilledInPlaceSaveLosesNothing) {
    // Memory-backed when the machine has it: a kill is not a power loss, so the page cache is what
    // counts, and the runs stay quick.
    QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                             ? QStringLiteral("/dev/shm/aw-kill-XXXXXX")
                             : tovtest::homeDir() + QStringLiteral("/aw-kill-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.path() + QStringLiteral("/doc.txt");
    const QString link = folder.path() + QStringLiteral("/link.txt");
    const QString backup = file + QLatin1String(kInPlaceBackupSuffix);
    const QByteArray oldBytes(20 << 20, 'o');
    const QByteArray newBytes((20 << 20) - 1000, 'n');
    ASSERT_TRUE(tovtest::writeFile(file, oldBytes));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);

    // Starts the save in a child process; its pid.
    auto startSave = [&] {
        const pid_t pid = ::fork();
        if (pid == 0) ::_exit(writeFileAtomically(file, newBytes) == 0 ? 0 : 1);
        return pid;
    };
    auto resetFolder = [&] {
        for (const QString& name : entries(folder.path()))
            if (name != QLatin1String("doc.txt") && name != QLatin1String("link.txt"))
                QFile::remove(folder.path() + QLatin1Char('/') + name);
        // Through the same inode: the link sees it too.
        return holds(file, oldBytes) || tovtest::writeFile(file, oldBytes);
    };

    // One save left to finish tells how long a save takes here.
    QElapsedTimer timer;
    timer.start();
    const pid_t calibration = startSave();
    ASSERT_GT(calibration, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(calibration, &status, 0), calibration);
    const qint64 saveMicroseconds = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(holds(link, newBytes));
    ASSERT_EQ(entries(folder.path()), (QStringList{QStringLiteral("doc.txt"), QStringLiteral("link.txt")}));

    std::mt19937 random(13);
    int killed = 0, damaged = 0, heldByBackup = 0;
    constexpr int kRuns = 50;
    for (int run = 0; run < kRuns; ++run) {
        ASSERT_TRUE(resetFolder());
        const pid_t pid = startSave();
        ASSERT_GT(pid, 0);
        ::usleep(useconds_t(std::uniform_int_distribution<qint64>(0, saveMicroseconds)(random)));
        ::kill(pid, SIGKILL);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFSIGNALED(status)) ++killed;
        if (holds(file, oldBytes) || holds(file, newBytes)) continue;
        if (holds(backup, oldBytes))
            ++heldByBackup;
        else
            ++damaged;
    }
    std::cout << "in-place saves: " << kRuns << ", killed during the save: " << killed
              << ", file mixed with the old bytes in the backup: " << heldByBackup << ", damaged: " << damaged
              << '\n';
    EXPECT_EQ(damaged, 0);
    EXPECT_GT(killed, 0);
}

TEST(AtomicWrite, AttributeChangesWithTheBytes) {
    const QString dir = tovtest::freshFolder(QStringLiteral("aw-attribute"));
    const QString file = dir + QStringLiteral("/doc.txt");
    const QString other = dir + QStringLiteral("/other.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "old"));
    const QByteArray name = "user.com.apple.TextEncoding";
    const int set = XAttr::set(file, name, "cp932;1056");
    if (set == ENOTSUP) GTEST_SKIP() << "the test file system keeps no user attributes";
    ASSERT_EQ(set, 0);
    for (const bool hardLinked : {false, true}) { // replaced, then written in place
        SCOPED_TRACE(hardLinked);
        if (hardLinked) {
            ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
        }
        ASSERT_EQ(
            writeFileAtomically(file, "utf-8 text", AttributeChange{name, QByteArray("utf-8;134217984")}), 0);
        EXPECT_EQ(XAttr::get(file, name), QByteArray("utf-8;134217984"));
        ASSERT_EQ(writeFileAtomically(file, "no label", AttributeChange{name, std::nullopt}), 0);
        EXPECT_EQ(XAttr::get(file, name), std::nullopt);
        ASSERT_EQ(
            writeFileAtomically(file, "labelled again", AttributeChange{name, QByteArray("cp932;1056")}), 0);
        EXPECT_EQ(XAttr::get(file, name), QByteArray("cp932;1056"));
    }
    // A new file gets it too.
    const QString made = dir + QStringLiteral("/made.txt");
    ASSERT_EQ(writeFileAtomically(made, "x", AttributeChange{name, QByteArray("us-ascii;1536")}), 0);
    EXPECT_EQ(XAttr::get(made, name), QByteArray("us-ascii;1536"));
}

TEST(AtomicWrite, RemovesItsOwnStaleTemporaryFiles) {
    const QString dir = tovtest::freshFolder(QStringLiteral("aw-stale"));
    const QString file = dir + QStringLiteral("/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "old"));
    const struct {
        const char* name;
        bool stale;    // unchanged for an hour
        bool expected; // still there after the save
    } leftovers[] = {
        {".doc.txt.tmp-1a2b3c", true, false}, // left by a killed save: removed
        {".doc.txt.tmp-4d5e6f", false, true}, // just made: a save may be writing it
        {".doc.txt.tmp-7g8h9i", true, true},  // locked below: a live save holds it
        {".doc.txt.tmp-XYZ", true, true},     // not a name the program makes
        {".other.txt.tmp-1a2b3c", true, true}, {"doc.txt.tmp-1a2b3c", true, true},
        {".doc.txt.tmp-dir", true, true}, // a folder
        {".doc.txt.tmp-lnk", true, true}, // a symbolic link
    };
    int locked = -1;
    for (const auto& l : leftovers) {
        const QByteArray path = QFile::encodeName(dir) + '/' + l.name;
        if (path.endsWith("dir"))
            ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
        else if (path.endsWith("lnk"))
            ASSERT_EQ(::symlink("doc.txt", path.constData()), 0);
        else
            ASSERT_TRUE(tovtest::writeFile(QFile::decodeName(path), "half a text"));
        if (path.endsWith("7g8h9i")) {
            locked = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(::flock(locked, LOCK_EX), 0);
        }
        if (l.stale) {
            const struct timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), anHourAgo, AT_SYMLINK_NOFOLLOW), 0);
        }
    }
    ASSERT_EQ(writeFileAtomically(file, "new"), 0);
    ::close(locked);
    QStringList expected{QStringLiteral("doc.txt")};
    for (const auto& l : leftovers)
        if (l.expected) expected.append(QLatin1String(l.name));
    expected.sort();
    EXPECT_EQ(entries(dir), expected);
}

namespace {
// The bytes as parts of the given size.
ByteParts inParts(const QByteArray& bytes, qsizetype size) {
    return [bytes, size](const BytePart& part) {
        for (qsizetype at = 0; at < bytes.size(); at += size)
            if (const int code = part(bytes.constData() + at, std::min(size, bytes.size() - at))) return code;
        return 0;
    };
}
} // namespace

TEST(AtomicWrite, BytesInPartsReplaceOrWriteInPlaceAsWholeBytesDo) {
    // A new file, a replaced file and a hard-linked file written in place get every part in order.
    const QString dir = tovtest::freshFolder(QStringLiteral("aw-parts"));
    const QString file = dir + QStringLiteral("/doc.txt");
    const QString other = dir + QStringLiteral("/other.txt");
    QByteArray bytes;
    for (int i = 0; bytes.size() < 100000; ++i)
        bytes += QByteArray::number(i) + '\n';
    ASSERT_EQ(writeFileAtomically(file, inParts(bytes, 7)), 0);
    EXPECT_EQ(tovtest::readFile(file), bytes);
    ASSERT_EQ(writeFileAtomically(file, inParts(bytes.left(500), 1000)), 0);
    EXPECT_EQ(tovtest::readFile(file), bytes.left(500));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
    ASSERT_EQ(writeFileAtomically(file, inParts(bytes, 4096)), 0);
    EXPECT_EQ(tovtest::readFile(other), bytes);
    EXPECT_EQ(entries(dir), (QStringList{QStringLiteral("doc.txt"), QStringLiteral("other.txt")}));
}

TEST(AtomicWrite, PartsThatFailLeaveTheOldFile) {
    // The maker of the parts stops with its own code after some parts have been written: the old
    // file keeps its bytes, in place or not, and no new file is left behind.
    const QString dir = tovtest::freshFolder(QStringLiteral("aw-parts-fail"));
    const QString file = dir + QStringLiteral("/doc.txt");
    const QByteArray old("old bytes");
    ASSERT_TRUE(tovtest::writeFile(file, old));
    const ByteParts failing = [](const BytePart& part) {
        const QByteArray some(5000, 'n');
        if (const int code = part(some.constData(), some.size())) return code;
        return EILSEQ;
    };
    EXPECT_EQ(writeFileAtomically(file, failing), EILSEQ);
    EXPECT_EQ(tovtest::readFile(file), old);
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("doc.txt")});
    const QString other = dir + QStringLiteral("/other.txt");
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
    EXPECT_EQ(writeFileAtomically(file, failing), EILSEQ);
    EXPECT_EQ(tovtest::readFile(file), old);
    EXPECT_EQ(tovtest::readFile(other), old);
}

namespace {
constexpr qsizetype kBlock = 4096;

// `total` bytes that differ from block to block, in parts whose sizes take `sizes` in turn. Each
// part's memory lies `shift` bytes past the place in a block its first byte takes in the file.
struct ShiftedParts {
    QByteArray bytes;
    std::vector<qsizetype> sizes;
    qsizetype shift = 0;

    ShiftedParts(qsizetype total, std::vector<qsizetype> partSizes, qsizetype partShift)
        : bytes(total, Qt::Uninitialized), sizes(std::move(partSizes)), shift(partShift) {
        std::mt19937 generator{unsigned(total)};
        for (char& c : bytes)
            c = char(generator());
    }

    ByteParts parts() const {
        return [this](const BytePart& part) {
            const qsizetype most = *std::max_element(sizes.begin(), sizes.end());
            std::vector<char> memory(std::size_t(most + 3 * kBlock));
            const auto first = reinterpret_cast<std::uintptr_t>(memory.data());
            char* const block = memory.data() + (kBlock - qsizetype(first % kBlock));
            std::size_t turn = 0;
            for (qsizetype at = 0; at < bytes.size(); ++turn) {
                const qsizetype size = std::min(sizes[turn % sizes.size()], bytes.size() - at);
                char* const data = block + (at + shift) % kBlock;
                std::memcpy(data, bytes.constData() + at, std::size_t(size));
                if (const int code = part(data, size)) return code;
                at += size;
            }
            return 0;
        };
    }
};

// How many of the file's pages in [from, to) are in the page cache.
qsizetype cachedPages(const QString& file, qsizetype from, qsizetype to) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::size_t length = std::size_t(statOf(file).st_size);
    void* const map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return -1;
    std::vector<unsigned char> resident((length + std::size_t(page) - 1) / std::size_t(page));
    qsizetype count = -1;
    if (::mincore(map, length, resident.data()) == 0) {
        count = 0;
        for (qsizetype i = from / page; i < to / page; ++i)
            count += resident[std::size_t(i)] & 1;
    }
    ::munmap(map, length);
    return count;
}
} // namespace

TEST(AtomicWrite, LargeFilesInPartsOfEveryPlaceAndSizeAreExactAndStayInThePageCache) {
    // Parts whose memory lies where their bytes lie in a block and parts that lie elsewhere, a file
    // ending a byte short of a block or a byte past one, parts of every size. The file has every
    // byte, and, written through the page cache, all of it is still there after the save, for
    // whatever reads it next.
    constexpr qsizetype kMiB = 1 << 20;
    const QString dir = tovtest::freshFolder(QStringLiteral("aw-parts"));
    const QString file = dir + QStringLiteral("/doc.txt");
    const long page = ::sysconf(_SC_PAGESIZE);
    const struct {
        qsizetype total;
        std::vector<qsizetype> sizes;
        qsizetype shift;
    } cases[] = {
        {4 * kMiB - 1, {kMiB}, 0},
        {4 * kMiB, {kMiB}, 0},
        {4 * kMiB + 1, {kMiB}, 0},
        {4 * kMiB + 1, {kMiB - 1}, 0},
        {10 * kMiB, {10 * kMiB}, 0},
        {10 * kMiB, {10 * kMiB}, 100},
        {10 * kMiB + kBlock - 1, {kBlock - 1, kBlock + 1, 3 * kMiB + 5}, 0},
        {10 * kMiB + kBlock - 1, {kBlock - 1, kBlock + 1, 3 * kMiB + 5}, 1},
        {10 * kMiB + kBlock + 1, {65537}, 2049},
        {10 * kMiB + kBlock + 1, {kMiB + kBlock}, 0},
        {10 * kMiB + 1, {1, 10 * kMiB}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 bytes, parts of %2…, shifted %3")
                         .arg(c.total)
                         .arg(c.sizes.front())
                         .arg(c.shift)
                         .toStdString());
        ASSERT_TRUE(tovtest::writeFile(file, "old bytes"));
        const ShiftedParts parts(c.total, c.sizes, c.shift);
        ASSERT_EQ(writeFileAtomically(file, parts.parts()), 0);
        // Before the file is read back; the file's last page, whole or not, counts too.
        EXPECT_EQ(cachedPages(file, 0, c.total + page - 1), (c.total + page - 1) / page);
        EXPECT_TRUE(tovtest::readFile(file) == parts.bytes);
        EXPECT_EQ(entries(dir), QStringList{QStringLiteral("doc.txt")});
    }
}

TEST(AtomicWrite, TheReplacedFileLeavesThePageCacheBeforeTheNewBytesNeedPages) {
    // The old file, on the disk and read into the cache, is replaced by one of the same size and by
    // a smaller one: its pages are given back before the first new byte is written, and the new
    // file has every byte, all of it in the cache.
    constexpr qsizetype kMiB = 1 << 20;
    const QString dir = tovtest::freshFolder(QStringLiteral("aw-give-back"));
    struct statfs where {};
    ASSERT_EQ(::statfs(QFile::encodeName(dir).constData(), &where), 0);
    // On a file system in memory the pages are the file itself.
    if (where.f_type == TMPFS_MAGIC || where.f_type == RAMFS_MAGIC) GTEST_SKIP() << "a file system in memory";
    const QString file = dir + QStringLiteral("/doc.txt");
    const long page = ::sysconf(_SC_PAGESIZE);
    for (const qsizetype newSize : {8 * kMiB, kMiB + 1}) {
        SCOPED_TRACE(newSize);
        const QByteArray old(8 * kMiB, 'o');
        ASSERT_TRUE(tovtest::writeFile(file, old));
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::fsync(fd), 0);
        ::close(fd);
        ASSERT_TRUE(tovtest::readFile(file) == old);
        ASSERT_EQ(cachedPages(file, 0, old.size()), old.size() / page);
        const ShiftedParts parts(newSize, {kMiB}, 0);
        qsizetype oldCachedAtFirstPart = -1;
        const ByteParts bytes = [&](const BytePart& part) {
            // The name is still the old file's.
            oldCachedAtFirstPart = cachedPages(file, 0, old.size());
            return parts.parts()(part);
        };
        ASSERT_EQ(writeFileAtomically(file, bytes), 0);
        EXPECT_EQ(oldCachedAtFirstPart, 0);
        EXPECT_EQ(cachedPages(file, 0, newSize + page - 1), (newSize + page - 1) / page);
        EXPECT_TRUE(tovtest::readFile(file) == parts.bytes);
        EXPECT_EQ(entries(dir), QStringList{QStringLiteral("doc.txt")});
    }
}

TEST(AtomicWrite, FailuresAmongTheWritesOfALargeFileLeaveTheOldFile) {
    // A file size limit reached among the writes of a large file, and a maker of the parts that stops after
    // megabytes of them: the old file keeps its bytes and no new file is left behind.
    constexpr qsizetype kMiB = 1 << 20;
    const QString dir = tovtest::freshFolder(QStringLiteral("aw-parts-fail"));
    const QString file = dir + QStringLiteral("/doc.txt");
    const QByteArray old("old bytes");
    ASSERT_TRUE(tovtest::writeFile(file, old));
    for (const qsizetype shift : {qsizetype(0), qsizetype(7)}) {
        const ShiftedParts parts(10 * kMiB, {kMiB + 3}, shift);
        int code{};
        ASSERT_TRUE(tovtest::withFileSizeLimit(long(6 * kMiB + 5),
                                               [&] { code = writeFileAtomically(file, parts.parts()); }));
        EXPECT_EQ(code, EFBIG);
        EXPECT_EQ(tovtest::readFile(file), old);
        EXPECT_EQ(entries(dir), QStringList{QStringLiteral("doc.txt")});
        const ByteParts stopping = [&parts](const BytePart& part) {
            int calls = 0;
            return parts.parts()([&](const char* data, qint64 size) {
                if (const int failed = part(data, size)) return failed;
                return ++calls == 7 ? EILSEQ : 0;
            });
        };
        EXPECT_EQ(writeFileAtomically(file, stopping), EILSEQ);
        EXPECT_EQ(tovtest::readFile(file), old);
        EXPECT_EQ(entries(dir), QStringList{QStringLiteral("doc.txt")});
    }
}
