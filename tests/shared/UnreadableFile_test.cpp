// Unreadable data files are renamed aside once, before a write replaces them.
#include "TestSupport.h"
#include "shared/UnreadableFile.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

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
