// The checkup items as part of the launched program: Checkup.xml read at launch (the shipped
// defaults stored as the user's file, an old file upgraded and written back) and real files opened
// from the command line warning when they hold a special character.
#include "TestSupport.h"
#include "app/ui/App.h"
#include "checkup/Checkup.h"
#include "document/ui/Window1.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Checkup;

namespace {

class CheckupLaunch : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(getCheckupFile()); }
    void TearDown() override { ALL.clear(); }
};

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(CheckupLaunch, ShippedItemsBecomeTheUsersFileAtLaunch) {
    tovtest::RecordingAlertSink alerts;
    App::startUp({});
    EXPECT_EQ(ALL.size(), 8);
    EXPECT_TRUE(QFileInfo(getCheckupFile()).isFile());
    EXPECT_TRUE(readAll(getCheckupFile()).contains("name=\"PUA\""));
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(CheckupLaunch, OldUsersFileIsUpgradedAndWrittenBackAtLaunch) {
    ASSERT_TRUE(tovtest::writeFile(getCheckupFile(),
                                   "<checkup><item name=\"cjkcompatibilityideograph\" regex=\"x\" "
                                   "default=\"1\" use=\"1\"/></checkup>"));
    tovtest::RecordingAlertSink alerts;
    App::startUp({});
    ASSERT_EQ(ALL.size(), 1);
    EXPECT_EQ(ALL.at(0).RegEx, compatibilityIdeographPattern());
    const QByteArray stored = readAll(getCheckupFile());
    EXPECT_TRUE(stored.contains("ver=\"1\"")) << stored.constData();
    EXPECT_TRUE(stored.contains("\\x{2F800}-\\x{2FFFF}")) << stored.constData();
}

// Opening real files: one with a private-use character warns 100 ms after it opens, one without
// any special character and an XML file with one do not.
TEST_F(CheckupLaunch, OpeningAFileWithAPrivateUseCharacterShowsTheAlert) {
    const QString dir = tovtest::freshFolder(QStringLiteral("checkup-open"));
    const QString pua = dir + QStringLiteral("/pua.txt");
    const QString plain = dir + QStringLiteral("/plain.txt");
    const QString xml = dir + QStringLiteral("/pua.xml");
    ASSERT_TRUE(tovtest::writeFile(pua, QStringLiteral(u"private \uE000 use\n").toUtf8()));
    ASSERT_TRUE(tovtest::writeFile(plain, "plain text\n"));
    ASSERT_TRUE(tovtest::writeFile(xml, QStringLiteral(u"<a>\uE000</a>\n").toUtf8()));

    tovtest::RecordingAlertSink alerts(Other::AlertButton::Action);
    App::startUp({plain, xml});
    ASSERT_EQ(App::documentWindows().size(), 2);
    bool waited = false;
    QTimer::singleShot(300, [&] { waited = true; });
    ASSERT_TRUE(tovtest::waitUntil([&] { return waited; }, tovtest::kPatientMs));
    EXPECT_TRUE(alerts.alerts.isEmpty());

    App::Event_OpenDocument({pua});
    ASSERT_EQ(App::documentWindows().size(), 3);
    ASSERT_TRUE(tovtest::waitUntil([&] { return !alerts.alerts.isEmpty(); }, tovtest::kPatientMs));
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.at(0).message, QStringLiteral("A specific character was detected."));
    EXPECT_EQ(alerts.alerts.at(0).actionCaption, QStringLiteral("Show Checkup"));
    EXPECT_EQ(App::documentWindows().size(), 3);
}
