// Whether a file lies in a trash: the path pieces, a mount's own trash at its top and the XDG
// home trash.
#include "TestSupport.h"
#include "shared/FileUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder this test may write into that is the top of a mount of its own (a tmpfs such as
// /dev/shm on most systems); empty when there is none.
QString writableMountTop() {
    for (const QString& candidate :
         {QStringLiteral("/dev/shm"), QStringLiteral("/tmp"), QStringLiteral("/run/user/%1").arg(getuid())}) {
        struct stat here {};
        struct stat above {};
        if (::stat(QFile::encodeName(candidate).constData(), &here) != 0 ||
            ::stat(QFile::encodeName(candidate + QStringLiteral("/..")).constData(), &above) != 0)
            continue;
        if (here.st_dev != above.st_dev && QFileInfo(candidate).isWritable()) return candidate;
    }
    return {};
}

// Removes what a test made outside its temporary HOME.
struct RemovedAtEnd {
    QStringList folders;
    ~RemovedAtEnd() {
        for (const QString& folder : folders)
            QDir(folder).removeRecursively();
    }
};

} // namespace

TEST(IsInTrash, PathPiecesAndHomeTrash) {
    const QString base = tovtest::freshFolder(QStringLiteral("trash"));
    const struct {
        const char* relative; // created below `base`, except the XDG cases
        bool inTrash;
    } cases[] = {
        {"/.Trash/a.txt", true},
        {"/.trash/a.txt", true},
        {"/Volume/.TRASHES/501/a.txt", true},
        // ".Trash-<uid>" is a trash only at the top of a mount, which these folders are not.
        {"/mount/.Trash-1000/files/a.txt", false},
        {"/.Trash-old/a.txt", false},
        {"/.Trash-/a.txt", false},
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

// A mount's own trash: ".Trash-" and a number, right at the mount's top.
TEST(IsInTrash, MountTrashOnlyAtTheMountsTop) {
    const QString top = writableMountTop();
    if (top.isEmpty()) GTEST_SKIP() << "no writable mount top (such as /dev/shm)";
    // Numbers of this process's own, so that runs side by side never share a folder.
    const QString number = QString::number(getpid());
    const QString trash = QStringLiteral(".Trash-") + number;
    RemovedAtEnd made{{top + u'/' + trash, top + QStringLiteral("/.Trash-old") + number,
                       top + QStringLiteral("/sub") + number, top + u'/' + trash + QStringLiteral("x")}};
    const struct {
        QString relative; // below the mount's top
        bool inTrash;
    } cases[] = {
        {trash + QStringLiteral("/files/a.txt"), true},
        {trash + QStringLiteral("/files/folder/b.txt"), true},
        {QStringLiteral(".Trash-old") + number + QStringLiteral("/a.txt"), false},
        {trash + QStringLiteral("x/a.txt"), false},
        {QStringLiteral("sub") + number + u'/' + trash + QStringLiteral("/files/a.txt"), false},
    };
    for (const auto& c : cases) {
        const QString path = top + u'/' + c.relative;
        ASSERT_TRUE(tovtest::writeFile(path, "x")) << path.toStdString();
        EXPECT_EQ(Other::IsInTrash(path), c.inTrash) << path.toStdString();
    }
    // Reached through a link from elsewhere, the mount's trash is still a trash.
    const QString base = tovtest::freshFolder(QStringLiteral("mount-trash"));
    ASSERT_TRUE(
        QFile::link(top + u'/' + trash + QStringLiteral("/files"), base + QStringLiteral("/files link")));
    EXPECT_TRUE(Other::IsInTrash(base + QStringLiteral("/files link/a.txt")));
}
