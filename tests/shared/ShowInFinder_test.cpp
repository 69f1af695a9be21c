// Revealing a file without a desktop: nothing for missing files, the folder when no file manager
// answers.
#include "TestSupport.h"
#include "shared/FileUtilities.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QObject>
#include <QUrl>
#include <gtest/gtest.h>

TEST(ShowInFinder, WithoutAFileManagerOpensTheFolder) {
    // A session bus address that leads nowhere: no desktop is reached from the test.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName(QStringLiteral("unix:path=") + tovtest::homeDir() +
                                                          QStringLiteral("/run/no-bus")));
    tovtest::UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");

    const QString dir = tovtest::freshFolder(QStringLiteral("reveal"));
    Other::ShowInFinder(QString());
    Other::ShowInFinder(dir + QStringLiteral("/missing.txt"));
    EXPECT_TRUE(recorder.opened.isEmpty());

    const QString file = dir + QStringLiteral("/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "x"));
    Other::ShowInFinder(file);
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened[0], QUrl::fromLocalFile(QFileInfo(dir).absoluteFilePath()));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

