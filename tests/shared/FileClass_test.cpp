// The file record: its defaults, its file kept as a path across a rename, and the file's state on disk.
#include "shared/FileClass.h"
#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

TEST(FileClass, NewRecordHoldsTheDefaults) {
    const FileClass fc;
    EXPECT_EQ(fc.useEncodingID, EncodingID::NotDetermined);
    EXPECT_EQ(fc.LinebreaksID, LineBreakID::NotDetermined);
    EXPECT_TRUE(fc.isGuessedEncoding);
    EXPECT_FALSE(fc.HasBOM);
    EXPECT_FALSE(fc.HasEA);
    EXPECT_FALSE(fc.isPleinText);
    EXPECT_FALSE(fc.useUserSpecifiedEncoding);
    EXPECT_TRUE(fc.Extention.isEmpty());
    EXPECT_TRUE(fc.File().isEmpty());
    // With no file set, File() is empty and the disk state reports that nothing exists.
    EXPECT_FALSE(fc.diskState().exists);
}

TEST(FileClass, KeepsItsPathAcrossARenameAndStoresNoMissingFile) {
    const QString dir = tovtest::freshFolder(QStringLiteral("fileclass"));
    const QString path = dir + QStringLiteral("/メモ.txt");
    ASSERT_TRUE(tovtest::writeFile(path, "text"));

    FileClass fc;
    fc.setFile(path);
    EXPECT_EQ(fc.File(), path);

    // The record names the path it took, not wherever the file went.
    const QString moved = dir + QStringLiteral("/renamed.txt");
    ASSERT_TRUE(QFile::rename(path, moved));
    // The record keeps the path it was given, even after the file is renamed and then deleted.
    // Whether a file exists is judged only when setFile runs.
    EXPECT_EQ(fc.File(), path);
    ASSERT_TRUE(QFile::remove(moved));
    EXPECT_EQ(fc.File(), path);

    fc.setFile(dir + QStringLiteral("/never-there.txt"));
    // setFile on a path that does not exist leaves File() empty instead of storing the path.
    EXPECT_TRUE(fc.File().isEmpty());
    EXPECT_FALSE(fc.diskState().exists);
}

TEST(FileClass, DiskStateTellsFileSizeAndTime) {
    const QString dir = tovtest::freshFolder(QStringLiteral("diskstate"));
    const QString path = dir + QStringLiteral("/a.txt");
    ASSERT_TRUE(tovtest::writeFile(path, "abc"));
    // The first entry (access time) is UTIME_OMIT, so it stays as it was. The second sets the
    // modification time to 1000000000 s and 123456789 ns, so the exact nanoseconds can be checked.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    struct stat st {};
    // stat gives the device and inode numbers the record must report.
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);

    FileClass fc;
    fc.setFile(path);
    const FileClass::DiskState& state = fc.diskState();
    EXPECT_TRUE(state.exists);
    EXPECT_EQ(state.device, quint64(st.st_dev));
    EXPECT_EQ(state.inode, quint64(st.st_ino));
    // 3 is the byte count of "abc".
    EXPECT_EQ(state.size, 3);
    EXPECT_EQ(state.modifiedSeconds, 1000000000);
    EXPECT_EQ(state.modifiedNanoseconds, 123456789);
    EXPECT_EQ(FileClass::diskStateOf(path), state);

    // Through a symbolic link: the target's state.
    const QString link = dir + QStringLiteral("/link.txt");
    ASSERT_TRUE(QFile::link(path, link));
    // Through the link, the target's device, inode, size and time are reported, so the link and
    // the file count as the same file.
    EXPECT_EQ(FileClass::diskStateOf(link), state);
    EXPECT_TRUE(FileClass::diskStateOf(link).sameFile(state));

    EXPECT_FALSE(FileClass::diskStateOf(dir + QStringLiteral("/none.txt")).exists);
    EXPECT_FALSE(FileClass::diskStateOf(QString()).exists);
    // Two default states do not count as the same file, so an absent file never matches another
    // absent one.
    EXPECT_FALSE(FileClass::DiskState().sameFile(FileClass::DiskState()));
}
