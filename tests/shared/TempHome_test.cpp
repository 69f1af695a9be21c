// The test programs' temporary HOME: emptied after every test and removed when the process ends,
// entries whose names are not UTF-8 too, which Qt's own removal cannot name.
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set in a copy of this program that runs the copy's part of a test: the file to write its HOME into.
constexpr char kCopyVariable[] = "TOVAREL_TEMP_HOME_REPORT";

const QByteArray kBadName = "bad\xFF\xFEname";

// Whether something is at `path`, a link not followed.
bool exists(const QByteArray& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path.toStdString(), error));
}

bool isEmptyFolder(const QByteArray& path) {
    std::error_code error;
    const std::filesystem::path folder(path.toStdString());
    return std::filesystem::is_directory(std::filesystem::symlink_status(folder, error)) &&
           std::filesystem::is_empty(folder, error);
}

// Under `top`: a file, a folder holding a file, a folder without write permission holding a file,
// all with names that are not UTF-8, and a link to the folder `outside`.
void makeTree(const QByteArray& top, const QByteArray& outside) {
    const QByteArray sub = top + "/sub\xFE", locked = top + "/locked\xFF", link = top + "/link\xFF";
    ASSERT_EQ(::mkdir(top.constData(), 0700), 0);
    ASSERT_TRUE(tovtest::writeRawNamedFile(top + "/" + kBadName + ".txt", "a"));
    for (const QByteArray& folder : {sub, locked}) {
        ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
        ASSERT_TRUE(tovtest::writeRawNamedFile(folder + "/" + kBadName, "b"));
    }
    ASSERT_EQ(::chmod(locked.constData(), 0500), 0);
    ASSERT_EQ(::symlink(outside.constData(), link.constData()), 0);
}

} // namespace

TEST(TempHome, RemovalTakesNamesThatAreNotUtf8AndFollowsNoLink) {
    const QByteArray outside = QFile::encodeName(tovtest::freshFolder(QStringLiteral("outside")));
    ASSERT_TRUE(tovtest::writeRawNamedFile(outside + "/kept.txt", "kept"));
    const QByteArray top = QFile::encodeName(tovtest::freshFolder(QStringLiteral("removal"))) + "/tree\xFF";

    makeTree(top, outside);
    EXPECT_TRUE(tovtest::removeContents(top));
    EXPECT_TRUE(isEmptyFolder(top)) << "the folder itself stays, empty";

    ASSERT_EQ(::rmdir(top.constData()), 0);
    makeTree(top, outside);
    EXPECT_TRUE(tovtest::removeTree(top));
    EXPECT_FALSE(exists(top));

    EXPECT_TRUE(exists(outside + "/kept.txt")) << "the link's target stays";
}

// A copy of this program runs this test twice in one process: the second run finds nothing of
// what the first left in the HOME, and the copy's HOME is gone once it has ended.
TEST(TempHome, EachTestStartsWithoutTheLastOnesFilesAndTheProcessLeavesNone) {
    if (qEnvironmentVariableIsSet(kCopyVariable)) {
        const QByteArray home = QFile::encodeName(tovtest::homeDir());
        const QByteArray inWork =
            QFile::encodeName(tovtest::homeDir() + QStringLiteral("/work")) + "/" + kBadName;
        EXPECT_FALSE(exists(home + "/" + kBadName));
        EXPECT_FALSE(exists(inWork));
        ASSERT_TRUE(tovtest::writeRawNamedFile(home + "/" + kBadName, "a"));
        ASSERT_TRUE(QDir().mkpath(tovtest::homeDir() + QStringLiteral("/work")));
        ASSERT_TRUE(tovtest::writeRawNamedFile(inWork, "b"));
        ASSERT_TRUE(tovtest::writeFile(qEnvironmentVariable(kCopyVariable), home));
        return;
    }
    const QString report = tovtest::homeDir() + QStringLiteral("/copy-home");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kCopyVariable), report);
    QProcess copy;
    copy.setProcessEnvironment(environment);
    copy.setProcessChannelMode(QProcess::MergedChannels);
    copy.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral(
                    "--gtest_filter=TempHome.EachTestStartsWithoutTheLastOnesFilesAndTheProcessLeavesNone"),
                QStringLiteral("--gtest_repeat=2")});
    const bool ended = copy.waitForFinished(tovtest::kPatientMs);
    if (!ended) {
        copy.kill();
        copy.waitForFinished();
    }
    const QByteArray output = copy.readAll();
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(copy.exitCode(), 0) << output.toStdString();
    const QByteArray home = tovtest::readFile(report);
    ASSERT_TRUE(home.startsWith("/tmp/tovarel-test-")) << output.toStdString();
    EXPECT_FALSE(exists(home)) << home.toStdString() << " was left behind";
}
