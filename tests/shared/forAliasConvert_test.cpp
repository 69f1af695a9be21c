// Alias strings: made of existing files only, resolved by path, then by inode after a rename.
#include "shared/forAliasConvert.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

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

    // A rename inside the folder is followed by device and inode.
    const QString renamed = dir + QStringLiteral("/renamed.txt");
    ASSERT_TRUE(QFile::rename(file, renamed));
    EXPECT_EQ(forAliasConvert::toFolderitem(alias), renamed);

    ASSERT_TRUE(QFile::remove(renamed));
    EXPECT_TRUE(forAliasConvert::toFolderitem(alias).isEmpty());
}

TEST(forAliasConvert, FoldersHaveAliasesToo) {
    const QString dir = tovtest::freshFolder(QStringLiteral("alias-folder"));
    const AliasString alias = forAliasConvert::toAliasString(dir);
    ASSERT_FALSE(alias.isEmpty());
    EXPECT_EQ(forAliasConvert::toFolderitem(alias), QDir(dir).canonicalPath());
}
