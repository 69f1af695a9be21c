// Atomic file replacement on real files: permissions, attributes, links, the in-place cases and
// failures that leave the old file untouched.
#include "TestSupport.h"
#include "shared/AtomicWrite.h"
#include "shared/ExtendedAttributes.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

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
    if (::geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root (the in-place write is tested above)";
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
