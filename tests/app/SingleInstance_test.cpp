// One running program: a second launch (a socket client in this process, or the built program
// started for real) hands its files as absolute paths to the first and ends; paths that are not
// absolute and bytes that are not a batch are refused.
#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "app/ui/SingleInstance.h"
#include "app/ui/WindowMenu.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "fileio/OpenFile.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QString builtProgram() {
    return QFileInfo(QStringLiteral(TOVAREL_TEST_RESOURCES)).absolutePath() + QStringLiteral("/Tovarel");
}

struct Received {
    QList<QStringList> batches;
    SingleInstance::Receiver receiver() {
        return [this](const QStringList& files) { batches.append(files); };
    }
};

} // namespace

TEST(SingleInstance, BatchBytesKeepAbsolutePathsOnly) {
    const QStringList given{QStringLiteral("/home/user/a.txt"), QStringLiteral("relative/b.txt"), QString(),
                            QStringLiteral("/tmp/../tmp/c.txt"), QStringLiteral("名前.txt")};
    const std::optional<QStringList> decoded = SingleInstance::decode(SingleInstance::encode(given));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, (QStringList{"/home/user/a.txt", "/tmp/c.txt"}));

    for (const QByteArray& junk : {QByteArray(), QByteArray("hello"), SingleInstance::encode({}).left(3)})
        EXPECT_FALSE(SingleInstance::decode(junk)) << junk.toHex().constData();
    EXPECT_EQ(SingleInstance::decode(SingleInstance::encode({})), QStringList{});
}

TEST(SingleInstance, SocketIsTheUsersOwn) {
    Received received;
    SingleInstance first;
    ASSERT_TRUE(first.listen(received.receiver()));
    const QString path = SingleInstance::socketPath();
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/'));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "no access for group or others";
}

TEST(SingleInstance, AClientHandsItsBatchOver) {
    Received received;
    SingleInstance first;
    ASSERT_TRUE(first.listen(received.receiver()));
    QLocalSocket client;
    client.connectToServer(SingleInstance::socketPath());
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write(
        SingleInstance::encode({QStringLiteral("/abs/one.txt"), QStringLiteral("not/absolute.txt")}));
    client.flush();
    client.disconnectFromServer();
    ASSERT_TRUE(tovtest::waitUntil([&] { return received.batches.size() == 1; }, 10000));
    EXPECT_EQ(received.batches.first(), (QStringList{"/abs/one.txt"}));
}

TEST(SingleInstance, SecondLaunchOfTheProgramHandsItsFilesToTheFirst) {
    Received received;
    SingleInstance first;
    ASSERT_EQ(first.start({}, received.receiver()), SingleInstance::Role::Listening);

    const QString folder = tovtest::freshFolder(QStringLiteral("second"));
    ASSERT_TRUE(tovtest::writeFile(folder + QStringLiteral("/given.txt"), "x"));
    QProcess second;
    second.setWorkingDirectory(folder);
    second.start(builtProgram(),
                 {QStringLiteral("given.txt"), QStringLiteral("--"), QStringLiteral("-dash.txt")});
    ASSERT_TRUE(second.waitForStarted(10000)) << builtProgram().toStdString();
    ASSERT_TRUE(tovtest::waitUntil([&] { return received.batches.size() == 1; }, 30000));
    EXPECT_EQ(received.batches.first(),
              (QStringList{folder + QStringLiteral("/given.txt"), folder + QStringLiteral("/-dash.txt")}));
    if (second.state() != QProcess::NotRunning) {
        ASSERT_TRUE(second.waitForFinished(30000));
    }
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
}

TEST(SingleInstance, BatchesReachTheRunningProgram) {
    OpenFile::setDetector({{}, {}, [](const QString&) { return qint64(1); }});
    tovtest::RecordingAlertSink alerts;
    App::startUp({});
    SingleInstance first;
    ASSERT_EQ(first.start({}, App::receiveSecondLaunch), SingleInstance::Role::Listening);
    const QString folder = tovtest::freshFolder(QStringLiteral("batch"));
    const QString file = folder + QStringLiteral("/sent.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "x"));
    ASSERT_TRUE(SingleInstance::sendToRunning({file}));
    // The file may take over the untitled window or get a window of its own.
    ASSERT_TRUE(tovtest::waitUntil(
        [] {
            return !WindowMenu::entries().isEmpty() &&
                   WindowMenu::entries().last()->text() == QStringLiteral("sent.txt");
        },
        10000));
}

TEST(SingleInstance, ALaunchWithoutFilesGivesAWindowToWorkIn) {
    tovtest::RecordingAlertSink alerts;
    App::startUp({});
    QWidget panel(nullptr, Qt::Tool); // keeps the program running without document windows
    panel.show();
    Window1* only = App::w;
    App::closeThisWindow(only);
    only->close();
    QCoreApplication::processEvents();
    ASSERT_TRUE(WindowMenu::entries().isEmpty());

    App::receiveSecondLaunch({});
    ASSERT_EQ(WindowMenu::entries().size(), 1);
    App::receiveSecondLaunch({});
    EXPECT_EQ(WindowMenu::entries().size(), 1);
}

// Files handed over while the launch runs open once it is done.
TEST(SingleInstance, ALaunchDuringTheLaunchWaitsForIt) {
    OpenFile::setDetector({{}, {}, [](const QString&) { return qint64(1); }});
    tovtest::RecordingAlertSink alerts;
    const QString file = apptest::makeFile(tovtest::freshFolder(QStringLiteral("early")), QStringLiteral("early.txt"));
    App::receiveSecondLaunch({file});
    EXPECT_TRUE(apptest::entryTexts().isEmpty());
    App::startUp({});
    EXPECT_EQ(apptest::entryTexts(), (QStringList{"early.txt"}));
}

// A batch that arrives while an alert of another opening waits for its answer opens after that
// opening, never in the middle of it.
TEST(SingleInstance, ALaunchDuringAnAlertWaitsForTheOpeningInHand) {
    OpenFile::setDetector({{}, {}, [](const QString&) { return qint64(1); }});
    const QString trash = tovtest::dataHome() + QStringLiteral("/Trash/files");
    QDir().mkpath(trash);
    const QString folder = tovtest::freshFolder(QStringLiteral("during"));
    const QString trashed = apptest::makeFile(trash, QStringLiteral("trashed.txt"));
    const QString a = apptest::makeFile(folder, QStringLiteral("a.txt"));
    const QString b = apptest::makeFile(folder, QStringLiteral("b.txt"));
    const QString c = apptest::makeFile(folder, QStringLiteral("c.txt"));
    tovtest::RecordingAlertSink alerts;
    App::startUp({});

    // The alert of a batch from a later launch: the next launch's batch waits for this one.
    QStringList shownDuringAlert;
    alerts.whileShown = [&](const Other::AlertRequest&) {
        App::receiveSecondLaunch({b});
        shownDuringAlert = apptest::entryTexts();
    };
    App::receiveSecondLaunch({trashed, a});
    EXPECT_EQ(shownDuringAlert, (QStringList{"Untitled"}));
    EXPECT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(apptest::entryTexts(), (QStringList{"a.txt", "b.txt"}));

    // An alert that holds its own event loop (here: of a batch given directly): the launch
    // arriving meanwhile opens once the alert is answered.
    alerts.whileShown = [&](const Other::AlertRequest&) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            App::receiveSecondLaunch({c});
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        });
        loop.exec();
        shownDuringAlert = apptest::entryTexts();
    };
    App::Event_OpenDocument({trashed});
    EXPECT_EQ(shownDuringAlert, (QStringList{"a.txt", "b.txt"}));
    alerts.whileShown = {};
    ASSERT_TRUE(tovtest::waitUntil([] { return apptest::entryTexts().size() == 3; }, 10000));
    EXPECT_EQ(apptest::entryTexts(), (QStringList{"a.txt", "b.txt", "c.txt"}));
}

// A quit stopped at a save question: what was handed over meanwhile opens afterwards.
TEST(SingleInstance, ALaunchDuringAStoppedQuitOpensAfterIt) {
    OpenFile::setDetector({{}, {}, [](const QString&) { return qint64(1); }});
    const QString file = apptest::makeFile(tovtest::freshFolder(QStringLiteral("quit")), QStringLiteral("late.txt"));
    tovtest::RecordingAlertSink alerts(Other::AlertButton::Cancel);
    App::startUp({});
    QTest::keyClicks(App::w->myTextView, QStringLiteral("changed"));
    ASSERT_TRUE(App::w->isDocumentChanged());
    QStringList shownDuringQuestion;
    alerts.whileShown = [&](const Other::AlertRequest&) {
        App::receiveSecondLaunch({file});
        shownDuringQuestion = apptest::entryTexts();
    };
    App::quit();
    ASSERT_EQ(alerts.alerts.size(), 1); // the save question, answered Cancel
    EXPECT_EQ(shownDuringQuestion, (QStringList{"Untitled"}));
    EXPECT_FALSE(App::isQuitting());
    EXPECT_EQ(apptest::entryTexts(), (QStringList{"Untitled", "late.txt"}));
}
