// File icons: none for missing files, two pixmap sizes for existing ones.
#include "TestSupport.h"
#include "shared/ui/forIcon.h"

#include <QFile>
#include <gtest/gtest.h>

// The file is created and then removed, so the path is well formed but points at nothing. Both
// this and an empty path give a null icon.
TEST(forIcon, MissingFilesHaveNoIcon) {
    EXPECT_TRUE(forIcon::GetIcon(QString(), 16).isNull());
    const QString dir = tovtest::freshFolder(QStringLiteral("icon-missing"));
    const QString file = dir + QStringLiteral("/deleted.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "x"));
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_TRUE(forIcon::GetIcon(file, 16).isNull());
}

// For a file and a folder alike, each requested size yields exactly two pixmap sizes, in this
// order: the size and its double. For example, 16 gives 16×16 and 32×32, for device pixel ratios
// 1.0 and 2.0.
TEST(forIcon, ExistingFilesAndFoldersHaveTwoSizes) {
    const QString dir = tovtest::freshFolder(QStringLiteral("icon"));
    const QString file = dir + QStringLiteral("/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "x"));
    for (const QString& path : {file, dir}) {
        for (const int size : {16, 32}) {
            const QIcon icon = forIcon::GetIcon(path, size);
            ASSERT_FALSE(icon.isNull()) << qPrintable(path);
            const QList<QSize> sizes = icon.availableSizes();
            EXPECT_EQ(sizes, (QList<QSize>{QSize(size, size), QSize(2 * size, 2 * size)}))
                << qPrintable(path);
            EXPECT_EQ(icon.pixmap(QSize(size, size), 1.0).size(), QSize(size, size));
            EXPECT_EQ(icon.pixmap(QSize(size, size), 2.0).size(), QSize(2 * size, 2 * size));
        }
    }
}
