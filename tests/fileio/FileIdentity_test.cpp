// Whether two paths name the same file: links, equal names in other folders, letter case.
#include "fileio/FileIdentity.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <unistd.h>

namespace {

// Paths are compared by the file they reach: dots are resolved, and hard and symbolic links count
// as the same file. The same content or a name differing only in case counts as a different file.
TEST(FileIdentity, SameFileByInodeAndPath) {
    const QString folder = tovtest::freshFolder(QStringLiteral("identity"));
    const QString a = folder + u"/a/notes.txt";
    const QString b = folder + u"/b/notes.txt";
    const QString upper = folder + u"/a/Notes.txt";
    ASSERT_TRUE(tovtest::writeFile(a, "one"));
    ASSERT_TRUE(tovtest::writeFile(b, "one"));
    // Writing three distinct files requires a case-sensitive filesystem.
    ASSERT_TRUE(tovtest::writeFile(upper, "one"));
    const QString hard = folder + u"/hard.txt";
    // POSIX link() creates a hard link and returns 0 on success; QFile::link makes a symbolic
    // link.
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(hard).constData()), 0);
    const QString soft = folder + u"/soft.txt";
    ASSERT_TRUE(QFile::link(a, soft));
    // This path is never created, so it is compared only as a normalized path.
    const QString missing = folder + u"/gone.txt";

    struct Case {
        const char* name;
        QString x, y;
        bool same;
    };
    const Case cases[] = {
        {"itself", a, a, true},
        {"through dots", a, folder + u"/b/../a/./notes.txt", true},
        {"hard link", a, hard, true},
        {"symbolic link", soft, a, true},
        {"equal names in other folders", a, b, false},
        {"names differing in case", a, upper, false},
        {"missing, same path", missing, folder + u"/a/../gone.txt", true},
        {"missing and existing", missing, a, false},
        {"empty", QString(), a, false},
        {"both empty", QString(), QString(), false},
    };
    // Checking both orders requires sameFile to be symmetric.
    for (const Case& c : cases) {
        EXPECT_EQ(FileIdentity::sameFile(c.x, c.y), c.same) << c.name;
        EXPECT_EQ(FileIdentity::sameFile(c.y, c.x), c.same) << c.name;
    }
}

} // namespace
