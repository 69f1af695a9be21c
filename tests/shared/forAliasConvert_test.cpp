// Alias strings: made of existing files only, resolved by path, then after a rename by inode and birth time.
#include "shared/forAliasConvert.h"
#include "TestSupport.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

namespace {
struct Born {
    quint64 inode = 0;
    bool hasBirthTime = false;
    qint64 seconds = 0;
    quint32 nanoseconds = 0;
    bool sameBirth(const Born& o) const { return seconds == o.seconds && nanoseconds == o.nanoseconds; }
};

Born born(const QString& path) {
    struct statx sx {};
    Born b;
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_INO | STATX_BTIME, &sx) != 0) return b;
    b.inode = sx.stx_ino;
    b.hasBirthTime = (sx.stx_mask & STATX_BTIME) != 0;
    b.seconds = sx.stx_btime.tv_sec;
    b.nanoseconds = sx.stx_btime.tv_nsec;
    return b;
}

// A record as earlier versions wrote it: no birth time.
AliasString versionOneRecord(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    const QByteArray pathBytes = path.toUtf8();
    QByteArray out("QMBA", 4);
    QDataStream s(&out, QIODevice::Append);
    s.setByteOrder(QDataStream::LittleEndian);
    s << quint8(1) << quint64(st.st_dev) << quint64(st.st_ino) << quint32(pathBytes.size());
    out.append(pathBytes);
    return out;
}
} // namespace

TEST(forAliasConvert, EmptyAndMissingGiveEmpty) {
    EXPECT_TRUE(forAliasConvert::toAliasString(QString()).isEmpty());
    EXPECT_TRUE(forAliasConvert::toFolderitem(AliasString()).isEmpty());
    const QString dir = tovtest::freshFolder(QStringLiteral("alias-missing"));
    EXPECT_TRUE(forAliasConvert::toAliasString(dir + QStringLiteral("/nothing.txt")).isEmpty());
    // Bytes that are not one of our records resolve to nothing.
    EXPECT_TRUE(forAliasConvert::toFolderitem(QByteArray("garbage bytes that are no alias")).isEmpty());
    EXPECT_TRUE(forAliasConvert::toFolderitem(QByteArray("QMBA\x01", 5)).isEmpty());
}

TEST(forAliasConvert, RoundTripRenameAndDeletion) {
    const QString dir = tovtest::freshFolder(QStringLiteral("alias-roundtrip"));
    const QString file = dir + QStringLiteral("/文書 one.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "x"));
    const AliasString alias = forAliasConvert::toAliasString(file);
    ASSERT_FALSE(alias.isEmpty());
    EXPECT_EQ(forAliasConvert::toFolderitem(alias), file);

    // Survives Base64 text unchanged, byte for byte.
    EXPECT_EQ(QByteArray::fromBase64(alias.toBase64()), alias);

    // A rename inside the folder is followed by device, inode and birth time; a file system
    // without birth times leaves only the path, and the renamed file is not found.
    const QString renamed = dir + QStringLiteral("/renamed.txt");
    ASSERT_TRUE(QFile::rename(file, renamed));
    if (born(renamed).hasBirthTime)
        EXPECT_EQ(forAliasConvert::toFolderitem(alias), renamed);
    else
        EXPECT_TRUE(forAliasConvert::toFolderitem(alias).isEmpty());

    ASSERT_TRUE(QFile::remove(renamed));
    EXPECT_TRUE(forAliasConvert::toFolderitem(alias).isEmpty());
}

TEST(forAliasConvert, FoldersHaveAliasesToo) {
    const QString dir = tovtest::freshFolder(QStringLiteral("alias-folder"));
    const AliasString alias = forAliasConvert::toAliasString(dir);
    ASSERT_FALSE(alias.isEmpty());
    EXPECT_EQ(forAliasConvert::toFolderitem(alias), QDir(dir).canonicalPath());
}

TEST(forAliasConvert, VersionOneRecordsResolveByPathOnly) {
    const QString dir = tovtest::freshFolder(QStringLiteral("alias-v1"));
    const QString file = dir + QStringLiteral("/古い.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "x"));
    const AliasString alias = versionOneRecord(QFileInfo(file).canonicalFilePath());
    EXPECT_EQ(forAliasConvert::toFolderitem(alias), QFileInfo(file).canonicalFilePath());
    // Nothing proves a renamed file with that inode is the same one, so it is not taken.
    ASSERT_TRUE(QFile::rename(file, dir + QStringLiteral("/renamed.txt")));
    EXPECT_TRUE(forAliasConvert::toFolderitem(alias).isEmpty());
}

TEST(forAliasConvert, NewFileReusingADeletedFilesInodeIsNotTaken) {
    const QString dir = tovtest::freshFolder(QStringLiteral("alias-reuse"));
    const QString gone = dir + QStringLiteral("/gone.txt");
    const QString probe = dir + QStringLiteral("/probe.txt");
    const QString other = dir + QStringLiteral("/other.txt");
    for (int attempt = 0; attempt < 200; ++attempt) {
        ASSERT_TRUE(tovtest::writeFile(gone, "document"));
        const Born old = born(gone);
        const AliasString alias = forAliasConvert::toAliasString(gone);
        ASSERT_FALSE(alias.isEmpty());
        // File systems stamp birth times from a coarse clock: let it move past the old file's
        // birth, as it has for any document a person had open, before the new file is made.
        for (int spin = 0; old.hasBirthTime && spin < 1000000; ++spin) {
            ASSERT_TRUE(tovtest::writeFile(probe, ""));
            const bool moved = !born(probe).sameBirth(old);
            ASSERT_TRUE(QFile::remove(probe));
            if (moved) break;
        }
        ASSERT_TRUE(QFile::remove(gone));
        ASSERT_TRUE(tovtest::writeFile(other, "unrelated"));
        const Born fresh = born(other);
        if (fresh.inode == old.inode && !(old.hasBirthTime && fresh.sameBirth(old))) {
            EXPECT_TRUE(forAliasConvert::toFolderitem(alias).isEmpty()) << "attempt " << attempt;
            return;
        }
        ASSERT_TRUE(QFile::remove(other));
    }
    std::printf("inode numbers were not reused here within 200 tries; nothing to check\n");
    GTEST_SKIP() << "the file system did not hand a freed inode number to the next file";
}
