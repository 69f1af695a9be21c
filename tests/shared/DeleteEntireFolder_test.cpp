// Deleting the application support folder: order, links, errors, and the refusal of other folders.
#include "TestSupport.h"
#include "shared/AppSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Creates the application support folder, so each test starts with it present.
QString appFolder() {
    const QString folder = Other::getMyApplicationSupportFolder();
    QDir().mkpath(folder);
    return folder;
}

// lstat and not stat: a link is checked as itself, so a dangling link counts as existing and a
// link to a live target does not count for the target.
bool linkExists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Makes `folder`/x undeletable: immutable when the process may set that flag (root), else its
// folder read-only (permission bits stop other users). Undone when it goes out of scope, so the
// temporary HOME can be removed.
class Undeletable {
public:
    // Writes x first, then tries the immutable flag (delete fails with EPERM); else makes the
    // folder read-only (EACCES). If neither works, expected_ stays 0 and callers skip.
    explicit Undeletable(const QString& folder) : folder_(folder), file_(folder + QStringLiteral("/x")) {
        if (!tovtest::writeFile(file_, "locked")) return;
        if (setImmutable(true)) {
            expected_ = EPERM;
        } else if (::geteuid() != 0 && ::chmod(QFile::encodeName(folder_).constData(), 0555) == 0) {
            readOnly_ = true;
            expected_ = EACCES;
        }
    }
    // Clears only what the constructor set, so the temporary HOME can be removed afterwards.
    ~Undeletable() {
        if (expected_ == EPERM) setImmutable(false);
        if (readOnly_) ::chmod(QFile::encodeName(folder_).constData(), 0755);
    }
    int expectedError() const { return expected_; } // 0: could not be made
    QString file() const { return file_; }

private:
    // Reads the file's flags, sets or clears FS_IMMUTABLE_FL and writes them back; returns false
    // where the file cannot be opened or the file system or privileges refuse either ioctl.
    bool setImmutable(bool on) {
        const int fd = ::open(QFile::encodeName(file_).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }
    QString folder_;
    QString file_;
    int expected_ = 0;
    bool readOnly_ = false;
};
} // namespace

TEST(DeleteEntireFolder, DeletesEverythingButNeverFollowsLinks) {
    const QString root = appFolder();
    const QString outside = tovtest::freshFolder(QStringLiteral("outside"));
    ASSERT_TRUE(tovtest::writeFile(outside + QStringLiteral("/keep.txt"), "keep"));
    ASSERT_TRUE(tovtest::writeFile(root + QStringLiteral("/Theme.xml"), "<a/>"));
    ASSERT_TRUE(tovtest::writeFile(root + QStringLiteral("/.hidden"), "h"));
    ASSERT_TRUE(tovtest::writeFile(root + QStringLiteral("/Sets/one/deep.xml"), "d"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Empty")));
    // A link to a folder, a link to a file and a dangling link: each must be removed as a link,
    // with nothing done to what it points at.
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/folder link")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/keep.txt"), root + QStringLiteral("/Sets/file link")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/gone"), root + QStringLiteral("/dangling")));

    EXPECT_EQ(Other::DeleteEntireFolder(root, false), 0);
    EXPECT_FALSE(linkExists(root));
    EXPECT_EQ(tovtest::readFile(outside + QStringLiteral("/keep.txt")), QByteArray("keep"));
    // Only the program's folder goes; its parent folder "quimbrel" under the data home stays.
    EXPECT_TRUE(QFileInfo(tovtest::dataHome() + QStringLiteral("/quimbrel")).isDir());
}

// A missing folder, a missing folder below it and an empty path all give 0, and none of them
// creates the folder.
TEST(DeleteEntireFolder, MissingFolderGivesZero) {
    const QString root = Other::getMyApplicationSupportFolder();
    ASSERT_FALSE(linkExists(root));
    EXPECT_EQ(Other::DeleteEntireFolder(root, false), 0);
    EXPECT_EQ(Other::DeleteEntireFolder(root + QStringLiteral("/nothing"), true), 0);
    EXPECT_EQ(Other::DeleteEntireFolder(QString(), false), 0);
    EXPECT_FALSE(linkExists(root));
}

TEST(DeleteEntireFolder, RefusesFoldersThatAreNotTheProgramsOwn) {
    const QString root = appFolder();
    ASSERT_TRUE(tovtest::writeFile(root + QStringLiteral("/sub/a.xml"), "a"));
    const QString other = tovtest::freshFolder(QStringLiteral("not ours"));
    ASSERT_TRUE(tovtest::writeFile(other + QStringLiteral("/a.txt"), "a"));
    ASSERT_TRUE(tovtest::writeFile(other + QStringLiteral("/inner/b.txt"), "b"));
    const QString sibling = tovtest::dataHome() + QStringLiteral("/quimbrel/TovarelOther");
    ASSERT_TRUE(tovtest::writeFile(sibling + QStringLiteral("/b.txt"), "b"));
    // A link inside our folder that leads out of it, and a path that climbs out with "..".
    ASSERT_TRUE(QFile::link(other, root + QStringLiteral("/escape")));

    // Another folder, a sibling, the parent, a path through a link leading out, and one climbing
    // out with "..": each gives EPERM and deletes nothing.
    const QString refused[] = {other, sibling, tovtest::dataHome() + QStringLiteral("/quimbrel"),
                               root + QStringLiteral("/escape/inner"),
                               root + QStringLiteral("/../TovarelOther")};
    for (const QString& folder : refused)
        EXPECT_EQ(Other::DeleteEntireFolder(folder, true), EPERM) << qPrintable(folder);
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("/a.txt")));
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("/inner/b.txt")));
    EXPECT_TRUE(QFileInfo::exists(sibling + QStringLiteral("/b.txt")));

    // A link given as the folder itself is not followed either.
    EXPECT_EQ(Other::DeleteEntireFolder(root + QStringLiteral("/escape"), true), ENOTDIR);
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("/a.txt")));

    // A folder below ours, named by a relative path, is ours.
    ASSERT_TRUE(QDir::setCurrent(root));
    EXPECT_EQ(Other::DeleteEntireFolder(QStringLiteral("sub"), false), 0);
    EXPECT_FALSE(linkExists(root + QStringLiteral("/sub")));
}

TEST(DeleteEntireFolder, ContinueOnErrorDeletesTheRest) {
    const QString root = appFolder();
    ASSERT_TRUE(tovtest::writeFile(root + QStringLiteral("/a.xml"), "a"));
    ASSERT_TRUE(tovtest::writeFile(root + QStringLiteral("/z.xml"), "z"));
    ASSERT_TRUE(tovtest::writeFile(root + QStringLiteral("/Later/b.xml"), "b"));
    ASSERT_TRUE(tovtest::writeFile(root + QStringLiteral("/Locked/y.xml"), "y"));
    const Undeletable locked(root + QStringLiteral("/Locked"));
    // Neither the immutable flag nor a read-only folder could be set here, so there is no failure
    // to provoke.
    if (locked.expectedError() == 0) GTEST_SKIP() << "no way to make a file undeletable here";

    // With continue set, the run deletes all the rest and still returns the locked file's error.
    EXPECT_EQ(Other::DeleteEntireFolder(root, true), locked.expectedError());
    EXPECT_TRUE(QFileInfo::exists(locked.file()));
    // Hidden is included so that a leftover hidden entry would also show up in the list.
    const QStringList left = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(left, QStringList{QStringLiteral("Locked")});
}

TEST(DeleteEntireFolder, StopsAtTheFirstErrorWithoutContinue) {
    const QString root = appFolder();
    ASSERT_TRUE(tovtest::writeFile(root + QStringLiteral("/a.xml"), "a"));
    ASSERT_TRUE(tovtest::writeFile(root + QStringLiteral("/z.xml"), "z"));
    ASSERT_TRUE(tovtest::writeFile(root + QStringLiteral("/B Locked/y.xml"), "y"));
    ASSERT_TRUE(tovtest::writeFile(root + QStringLiteral("/C Later/c.xml"), "c"));
    const Undeletable locked(root + QStringLiteral("/B Locked"));
    if (locked.expectedError() == 0) GTEST_SKIP() << "no way to make a file undeletable here";

    // Files go first, then the folders in name order: the locked folder stops the run before the
    // folder after it.
    EXPECT_EQ(Other::DeleteEntireFolder(root, false), locked.expectedError());
    // "z.xml" sorts after "B Locked" but is still gone, since files are deleted before any folder.
    EXPECT_FALSE(linkExists(root + QStringLiteral("/a.xml")));
    EXPECT_FALSE(linkExists(root + QStringLiteral("/z.xml")));
    EXPECT_TRUE(QFileInfo::exists(locked.file()));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/C Later/c.xml")));
}
