// Data files are read only when they are regular files below the size limit; unreadable ones are
// renamed aside once, before a write replaces them.
#include "TestSupport.h"
#include "shared/UnreadableFile.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {
QStringList asideNames(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files, QDir::Name);
}
} // namespace

TEST(UnreadableFile, RenamedOnceWithItsBytes) {
    const QString dir = tovtest::freshFolder(QStringLiteral("unreadable"));
    const QString file = dir + QStringLiteral("/Data.xml");
    ASSERT_TRUE(tovtest::writeFile(file, "<broken"));
    EXPECT_EQ(Other::setAsideUnreadableFile(file), 0); // not noted: left alone
    EXPECT_TRUE(asideNames(dir).isEmpty());

    Other::noteUnreadableFile(file);
    EXPECT_TRUE(Other::isNotedUnreadable(file));
    EXPECT_EQ(Other::setAsideUnreadableFile(file), 0);
    const QStringList aside = asideNames(dir);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Data\\.xml\\.unreadable-\\d{8}-\\d{6}$"))
                    .match(aside[0])
                    .hasMatch());
    EXPECT_EQ(tovtest::readFile(dir + QLatin1Char('/') + aside[0]), QByteArray("<broken"));
    EXPECT_FALSE(QFile::exists(file));

    // Once: a new file at the same place is not renamed again.
    ASSERT_TRUE(tovtest::writeFile(file, "<new/>"));
    EXPECT_FALSE(Other::isNotedUnreadable(file));
    EXPECT_EQ(Other::setAsideUnreadableFile(file), 0);
    EXPECT_EQ(asideNames(dir).size(), 1);
}

TEST(UnreadableFile, TakenNameMovesToALaterSecond) {
    const QString dir = tovtest::freshFolder(QStringLiteral("unreadable-taken"));
    const QString file = dir + QStringLiteral("/Data.xml");
    ASSERT_TRUE(tovtest::writeFile(file, "x"));
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    for (int s = -1; s <= 3; ++s) {
        taken << QStringLiteral("Data.xml.unreadable-") +
                     now.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss"));
        ASSERT_TRUE(tovtest::writeFile(dir + QLatin1Char('/') + taken.last(), "old"));
    }
    Other::noteUnreadableFile(file);
    EXPECT_EQ(Other::setAsideUnreadableFile(file), 0);
    const QStringList aside = asideNames(dir);
    ASSERT_EQ(aside.size(), taken.size() + 1);
    for (const QString& name : taken)
        EXPECT_EQ(tovtest::readFile(dir + QLatin1Char('/') + name), QByteArray("old"));
    EXPECT_FALSE(QFile::exists(file));
}

TEST(UnreadableFile, VanishedFileForgetsTheNote) {
    const QString dir = tovtest::freshFolder(QStringLiteral("unreadable-gone"));
    const QString file = dir + QStringLiteral("/Data.xml");
    Other::noteUnreadableFile(file);
    EXPECT_EQ(Other::setAsideUnreadableFile(file), 0);
    EXPECT_FALSE(Other::isNotedUnreadable(file));
    EXPECT_TRUE(asideNames(dir).isEmpty());
}

TEST(DataFile, OnlyRegularFilesWithinTheLimitAreRead) {
    const QString dir = tovtest::freshFolder(QStringLiteral("data-files"));
    auto at = [&](const char* name) -> QString { return dir + QLatin1Char('/') + QLatin1String(name); };
    ASSERT_TRUE(tovtest::writeFile(at("plain.xml"), "<a/>"));
    ASSERT_TRUE(tovtest::writeFile(at("empty.xml"), ""));
    ASSERT_EQ(::symlink("plain.xml", QFile::encodeName(at("link.xml")).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("fifo.xml")).constData(), 0600), 0);
    ASSERT_EQ(::symlink("fifo.xml", QFile::encodeName(at("link-to-fifo.xml")).constData()), 0);
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(at("zero.xml")).constData()), 0);
    ASSERT_TRUE(QDir().mkdir(at("folder.xml")));
    // Sparse: no disk is used, but the size is what the reader sees.
    ASSERT_TRUE(tovtest::writeFile(at("limit.xml"), ""));
    ASSERT_TRUE(QFile::resize(at("limit.xml"), Other::kDataFileSizeLimit));
    ASSERT_TRUE(tovtest::writeFile(at("over.xml"), ""));
    ASSERT_TRUE(QFile::resize(at("over.xml"), Other::kDataFileSizeLimit + 1));

    const struct {
        const char* name;
        std::optional<qint64> size; // the bytes read, or refused
        const char* reason;         // in the refusal's message
    } cases[] = {
        {"plain.xml", 4, ""},
        {"empty.xml", 0, ""},
        {"link.xml", 4, ""}, // a link is followed
        {"limit.xml", Other::kDataFileSizeLimit, ""},
        {"fifo.xml", std::nullopt, "\u201Cfifo.xml\u201D is not a regular file."},
        {"link-to-fifo.xml", std::nullopt, "is not a regular file"},
        {"zero.xml", std::nullopt, "is not a regular file"},
        {"folder.xml", std::nullopt, "is not a regular file"},
        {"over.xml", std::nullopt, "\u201Cover.xml\u201D is larger than 64 MiB."},
        {"missing.xml", std::nullopt, "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In a child process with a time-out: a reader that waits on the FIFO or reads the endless
        // device fails here instead of holding the test program or filling the memory.
        const tovtest::ChildRun run = tovtest::runInChild([&]() -> QByteArray {
            QString checkError;
            QString readError;
            const bool readable = Other::isReadableDataFile(at(c.name), &checkError);
            const std::optional<QByteArray> bytes = Other::readDataFile(at(c.name), &readError);
            QByteArray report = readable ? "readable" : "refused";
            report += '\n' + (bytes ? QByteArray::number(bytes->size()) : QByteArray("none"));
            report += '\n' + checkError.toUtf8() + '\n' + readError.toUtf8();
            return report;
        });
        ASSERT_TRUE(run.finished) << "the reader hung";
        ASSERT_EQ(run.exitCode, 0) << run.report.constData();
        const QList<QByteArray> lines = run.report.split('\n');
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines[0], c.size ? "readable" : "refused");
        EXPECT_EQ(lines[1], c.size ? QByteArray::number(*c.size) : QByteArray("none"));
        EXPECT_EQ(lines[2], lines[3]); // the check and the read give one reason
        if (!c.size) {
            EXPECT_TRUE(QString::fromUtf8(lines[3]).contains(QString::fromUtf8(c.reason)))
                << lines[3].constData();
        }
    }
    // The content read is the file's.
    EXPECT_EQ(Other::readDataFile(at("link.xml")), QByteArray("<a/>"));
}

TEST(DataFile, SettingAsideMovesTheNameNeverWhatItPointsTo) {
    const QString dir = tovtest::freshFolder(QStringLiteral("data-aside"));
    const QString fifo = dir + QStringLiteral("/Data.xml");
    const QString link = dir + QStringLiteral("/Other.xml");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(link).constData()), 0);
    for (const QString& path : {fifo, link}) {
        EXPECT_FALSE(Other::readDataFile(path));
        Other::noteUnreadableFile(path);
        EXPECT_EQ(Other::setAsideUnreadableFile(path), 0);
        EXPECT_FALSE(QFileInfo(path).exists() || QFileInfo(path).isSymLink());
    }
    const QStringList aside =
        QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_EQ(aside.size(), 2);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(dir + QLatin1Char('/') + aside[0]).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << aside[0].toStdString();
    EXPECT_EQ(QFileInfo(dir + QLatin1Char('/') + aside[1]).symLinkTarget(), QStringLiteral("/dev/zero"));
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/zero")).exists());
}
