// The file record: its defaults, and its file kept as alias data across a rename.
#include "shared/FileClass.h"
#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(FileClass, NewRecordHoldsTheDefaults) {
    const FileClass fc;
    EXPECT_EQ(fc.useEncodingID, -1);
    EXPECT_EQ(fc.LinebreaksID, -1);
    EXPECT_TRUE(fc.isGuessedEncoding);
    EXPECT_FALSE(fc.HasBOM);
    EXPECT_FALSE(fc.HasEA);
    EXPECT_FALSE(fc.isPleinText);
    EXPECT_FALSE(fc.useUserSpecifiedEncoding);
    EXPECT_TRUE(fc.Extention.isEmpty());
    EXPECT_TRUE(fc.File().isEmpty());
    EXPECT_TRUE(fc.fileAlias().isEmpty());
}

TEST(FileClass, KeepsItsFileAcrossARenameAndForgetsAMissingOne) {
    const QString dir = tovtest::freshFolder(QStringLiteral("fileclass"));
    const QString path = dir + QStringLiteral("/メモ.txt");
    ASSERT_TRUE(tovtest::writeFile(path, "text"));

    FileClass fc;
    fc.setFile(path);
    EXPECT_EQ(fc.File(), path);

    const QString moved = dir + QStringLiteral("/renamed.txt");
    ASSERT_TRUE(QFile::rename(path, moved));
    EXPECT_EQ(fc.File(), moved);

    ASSERT_TRUE(QFile::remove(moved));
    EXPECT_TRUE(fc.File().isEmpty());

    fc.setFile(dir + QStringLiteral("/never-there.txt"));
    EXPECT_TRUE(fc.fileAlias().isEmpty());
    EXPECT_TRUE(fc.File().isEmpty());
}
