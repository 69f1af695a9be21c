// Whether a file lies in a trash: the path pieces and the XDG home trash.
#include "TestSupport.h"
#include "shared/FileUtilities.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(IsInTrash, PathPiecesAndHomeTrash) {
    const QString base = tovtest::freshFolder(QStringLiteral("trash"));
    const struct {
        const char* relative; // created below `base`, except the XDG cases
        bool inTrash;
    } cases[] = {
        {"/.Trash/a.txt", true},
        {"/.trash/a.txt", true},
        {"/Volume/.TRASHES/501/a.txt", true},
        {"/mount/.Trash-1000/files/a.txt", true},
        {"/.Trash", true},
        {"/Trash/a.txt", false},
        {"/.Trashcan/a.txt", false},
        {"/my.Trash/a.txt", false},
        {"/plain/a.txt", false},
    };
    for (const auto& c : cases) {
        const QString path = base + QString::fromUtf8(c.relative);
        if (path.endsWith(QLatin1String(".txt")))
            ASSERT_TRUE(tovtest::writeFile(path, "x"));
        else
            ASSERT_TRUE(QDir().mkpath(path));
        EXPECT_EQ(Other::IsInTrash(path), c.inTrash) << c.relative;
    }

    // The XDG home trash, also when reached through a link to one of its folders.
    const QString trashed = tovtest::dataHome() + QStringLiteral("/Trash/files/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(trashed, "x"));
    EXPECT_TRUE(Other::IsInTrash(trashed));
    ASSERT_TRUE(QFile::link(tovtest::dataHome() + QStringLiteral("/Trash/files"),
                            base + QStringLiteral("/files link")));
    EXPECT_TRUE(Other::IsInTrash(base + QStringLiteral("/files link/doc.txt")));
    // A link outside the trash that points into it is not itself in the trash.
    ASSERT_TRUE(QFile::link(trashed, base + QStringLiteral("/to trashed.txt")));
    EXPECT_FALSE(Other::IsInTrash(base + QStringLiteral("/to trashed.txt")));
    ASSERT_TRUE(tovtest::writeFile(tovtest::dataHome() + QStringLiteral("/Trashy/doc.txt"), "x"));
    EXPECT_FALSE(Other::IsInTrash(tovtest::dataHome() + QStringLiteral("/Trashy/doc.txt")));
}

TEST(IsInTrash, EmptyAndMissingAreNot) {
    EXPECT_FALSE(Other::IsInTrash(QString()));
    const QString base = tovtest::freshFolder(QStringLiteral("trash-missing"));
    EXPECT_FALSE(Other::IsInTrash(base + QStringLiteral("/.Trash/gone.txt")));
    EXPECT_FALSE(Other::IsInTrash(tovtest::dataHome() + QStringLiteral("/Trash/files/gone.txt")));
}
