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
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A running program that holds the lock but takes nothing: its socket listens with room for one
// waiting launch (a backlog of 0), and that room is taken by a launch that never goes away.
struct BusyProgram {
    int lockFd = -1;
    int listenFd = -1;
    int waitingFd = -1;
    QLocalServer* server = nullptr;
    QList<QStringList> batches;

    BusyProgram() {
        lockFd = ::open(QFile::encodeName(SingleInstance::lockPath()).constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_EQ(::flock(lockFd, LOCK_EX | LOCK_NB), 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(SingleInstance::socketPath());
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()) + 1);
        listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listenFd, 0), 0);
        waitingFd = connectWithoutWaiting();
        EXPECT_GE(waitingFd, 0);
    }
    ~BusyProgram() {
        delete server;
        for (int fd : {lockFd, listenFd, waitingFd})
            if (fd >= 0) ::close(fd);
        ::unlink(QFile::encodeName(SingleInstance::socketPath()).constData());
    }

    static int connectWithoutWaiting() {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(SingleInstance::socketPath());
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()) + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
        ::close(fd);
        return -1;
    }
    // No further launch gets in: a connection attempt is turned away (EAGAIN).
    static bool isFull() {
        const int fd = connectWithoutWaiting();
        if (fd >= 0) ::close(fd);
        return fd < 0 && errno == EAGAIN;
    }

    // Answers again: takes the waiting connections and reads the batches they bring.
    void answer() {
        ::close(waitingFd);
        waitingFd = -1;
        server = new QLocalServer;
        ASSERT_TRUE(server->listen(qintptr(listenFd)));
        listenFd = -1;
        QObject::connect(server, &QLocalServer::newConnection, server, [this] {
            while (QLocalSocket* socket = server->nextPendingConnection()) {
                auto bytes = std::make_shared<QByteArray>();
                QObject::connect(socket, &QLocalSocket::readyRead, socket,
                                 [socket, bytes] { *bytes += socket->readAll(); });
                QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket, bytes] {
                    *bytes += socket->readAll();
                    if (const auto files = SingleInstance::decode(*bytes)) batches.append(*files);
                    socket->deleteLater();
                });
            }
        });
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
    ASSERT_TRUE(client.waitForConnected(tovtest::kPatientMs));
    client.write(
        SingleInstance::encode({QStringLiteral("/abs/one.txt"), QStringLiteral("not/absolute.txt")}));
    client.flush();
    client.disconnectFromServer();
    ASSERT_TRUE(tovtest::waitUntil([&] { return received.batches.size() == 1; }, tovtest::kPatientMs));
    EXPECT_EQ(received.batches.first(), (QStringList{"/abs/one.txt"}));
}

// Everything after "--" is a file name, Qt's own options (-reverse, -style) too.
TEST(SingleInstance, SecondLaunchOfTheProgramHandsItsFilesToTheFirst) {
    Received received;
    SingleInstance first;
    ASSERT_EQ(first.start({}, received.receiver()), SingleInstance::Role::Listening);

    const QString folder = tovtest::freshFolder(QStringLiteral("second"));
    ASSERT_TRUE(tovtest::writeFile(folder + QStringLiteral("/given.txt"), "x"));
    QProcess second;
    second.setWorkingDirectory(folder);
    second.start(builtProgram(),
                 {QStringLiteral("given.txt"), QStringLiteral("--"), QStringLiteral("-dash.txt"),
                  QStringLiteral("-reverse"), QStringLiteral("-style"), QStringLiteral("plain.txt")});
    ASSERT_TRUE(second.waitForStarted(tovtest::kPatientMs)) << builtProgram().toStdString();
    ASSERT_TRUE(tovtest::waitUntil([&] { return received.batches.size() == 1; }, tovtest::kPatientMs));
    EXPECT_EQ(received.batches.first(),
              (QStringList{folder + QStringLiteral("/given.txt"), folder + QStringLiteral("/-dash.txt"),
                           folder + QStringLiteral("/-reverse"), folder + QStringLiteral("/-style"),
                           folder + QStringLiteral("/plain.txt")}));
    if (second.state() != QProcess::NotRunning) {
        ASSERT_TRUE(second.waitForFinished(tovtest::kPatientMs));
    }
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
}

// A running program that does not take a launch's files (busy, its queue of waiting launches full)
// keeps its socket: the launch waits and retries, and gives up without becoming a second program.
TEST(SingleInstance, ALaunchNeverTakesOverTheSocketOfARunningProgram) {
    BusyProgram running;
    ASSERT_TRUE(BusyProgram::isFull());
    const ino_t socket = inodeOf(SingleInstance::socketPath());
    Received received;
    SingleInstance second;
    EXPECT_EQ(second.start({QStringLiteral("/abs/a.txt")}, received.receiver(), 100),
              SingleInstance::Role::Unanswered);
    EXPECT_EQ(inodeOf(SingleInstance::socketPath()), socket);
    EXPECT_TRUE(BusyProgram::isFull()) << "the running program's socket still listens";

    // Once the running program answers again, a waiting launch hands its files over.
    QTimer::singleShot(0, [&] { running.answer(); });
    EXPECT_EQ(second.start({QStringLiteral("/abs/a.txt")}, received.receiver()), SingleInstance::Role::Sent);
    ASSERT_TRUE(tovtest::waitUntil([&] { return running.batches.size() == 1; }, tovtest::kPatientMs));
    EXPECT_EQ(running.batches.first(), QStringList{QStringLiteral("/abs/a.txt")});
    EXPECT_EQ(inodeOf(SingleInstance::socketPath()), socket);
    EXPECT_TRUE(received.batches.isEmpty());
}

// The same with the program started for real: it says on stderr that it waits, and hands its
// files over once the running program answers.
TEST(SingleInstance, ASecondLaunchWaitsForABusyRunningProgram) {
    BusyProgram running;
    ASSERT_TRUE(BusyProgram::isFull());
    const ino_t socket = inodeOf(SingleInstance::socketPath());
    const QString folder = tovtest::freshFolder(QStringLiteral("busy"));
    QProcess second;
    second.setWorkingDirectory(folder);
    second.start(builtProgram(), {QStringLiteral("given.txt")});
    ASSERT_TRUE(second.waitForStarted(tovtest::kPatientMs)) << builtProgram().toStdString();
    QByteArray errors;
    ASSERT_TRUE(tovtest::waitUntil(
        [&] {
            errors += second.readAllStandardError();
            return errors.contains("waiting");
        },
        30000))
        << errors.constData();
    EXPECT_EQ(inodeOf(SingleInstance::socketPath()), socket);

    running.answer();
    ASSERT_TRUE(tovtest::waitUntil([&] { return running.batches.size() == 1; }, tovtest::kPatientMs));
    EXPECT_EQ(running.batches.first(), QStringList{folder + QStringLiteral("/given.txt")});
    if (second.state() != QProcess::NotRunning) {
        ASSERT_TRUE(second.waitForFinished(tovtest::kPatientMs));
    }
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(inodeOf(SingleInstance::socketPath()), socket);
}

TEST(SingleInstance, BatchesReachTheRunningProgram) {
    const OpenFile::Detector detector{{}, {}, [](const QString&) { return EncodingID::UTF8; }};
    tovtest::RecordingAlertSink alerts;
    App::startUp({}, detector);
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
        tovtest::kPatientMs));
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
    // Also beside a window that is already open: the user asked for a window to work in.
    App::receiveSecondLaunch({});
    EXPECT_EQ(WindowMenu::entries().size(), 2);
}

// A later launch whose files all fail to open gets an untitled window as a bare one does; one that
// shows any of its files (opened now or already open) gets none.
TEST(SingleInstance, ALaunchWhoseFilesAllFailGetsAnUntitledWindow) {
    const OpenFile::Detector detector{{}, {}, [](const QString&) { return EncodingID::UTF8; }};
    const QString folder = tovtest::freshFolder(QStringLiteral("failing"));
    const QString trash = tovtest::dataHome() + QStringLiteral("/Trash/files");
    const QString trashed = apptest::makeFile(trash, QStringLiteral("trashed.txt"));
    const QString word = apptest::makeFile(folder, QStringLiteral("letter.doc"));
    const QString missing = folder + QStringLiteral("/missing.txt");
    const QString a = apptest::makeFile(folder, QStringLiteral("a.txt"));
    const QString b = apptest::makeFile(folder, QStringLiteral("b.txt"));
    tovtest::RecordingAlertSink alerts;
    App::startUp({}, detector);
    const auto untitled = [] {
        return apptest::entryTexts().filter(QRegularExpression(QStringLiteral("^Untitled"))).size();
    };
    const struct {
        const char* what;
        QStringList files;
        bool untitledAdded;
    } cases[] = {
        {"missing", {missing}, true},
        {"in the Trash", {trashed}, true},
        {"refused kind", {word}, true},
        {"all three", {missing, trashed, word}, true},
        {"one opens", {missing, a}, false},
        {"already open", {a}, false},
        {"a folder and a file", {folder, b}, false},
    };
    for (const auto& c : cases) {
        const qsizetype before = untitled();
        App::receiveSecondLaunch(c.files);
        if (c.untitledAdded)
            EXPECT_EQ(untitled(), before + 1) << c.what;
        else
            EXPECT_LE(untitled(), before) << c.what;
    }
    EXPECT_EQ(apptest::entryTexts().filter(QStringLiteral(".txt")), (QStringList{"a.txt", "b.txt"}));
}

// Files handed over while the launch runs open once it is done.
TEST(SingleInstance, ALaunchDuringTheLaunchWaitsForIt) {
    const OpenFile::Detector detector{{}, {}, [](const QString&) { return EncodingID::UTF8; }};
    tovtest::RecordingAlertSink alerts;
    const QString file =
        apptest::makeFile(tovtest::freshFolder(QStringLiteral("early")), QStringLiteral("early.txt"));
    App::receiveSecondLaunch({file});
    EXPECT_TRUE(apptest::entryTexts().isEmpty());
    App::startUp({}, detector);
    EXPECT_EQ(apptest::entryTexts(), (QStringList{"early.txt"}));
}

// A batch that arrives while an alert of another opening waits for its answer opens after that
// opening, never in the middle of it.
TEST(SingleInstance, ALaunchDuringAnAlertWaitsForTheOpeningInHand) {
    const OpenFile::Detector detector{{}, {}, [](const QString&) { return EncodingID::UTF8; }};
    const QString trash = tovtest::dataHome() + QStringLiteral("/Trash/files");
    QDir().mkpath(trash);
    const QString folder = tovtest::freshFolder(QStringLiteral("during"));
    const QString trashed = apptest::makeFile(trash, QStringLiteral("trashed.txt"));
    const QString a = apptest::makeFile(folder, QStringLiteral("a.txt"));
    const QString b = apptest::makeFile(folder, QStringLiteral("b.txt"));
    const QString c = apptest::makeFile(folder, QStringLiteral("c.txt"));
    tovtest::RecordingAlertSink alerts;
    App::startUp({}, detector);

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
    ASSERT_TRUE(tovtest::waitUntil([] { return apptest::entryTexts().size() == 3; }, tovtest::kPatientMs));
    EXPECT_EQ(apptest::entryTexts(), (QStringList{"a.txt", "b.txt", "c.txt"}));
}

// The encoding guess waits for perl in a local event loop (the progress window shows only after a
// moment): a later launch's batch that arrives meanwhile is not opened inside the opening in hand
// but once it is done.
TEST(SingleInstance, ALaunchDuringTheEncodingGuessWaitsForTheOpeningInHand) {
    const QString folder = tovtest::freshFolder(QStringLiteral("guess"));
    const QString a = apptest::makeFile(folder, QStringLiteral("a.txt"));
    const QString b = apptest::makeFile(folder, QStringLiteral("b.txt"));
    QStringList shownDuringGuess;
    bool first = true;
    const OpenFile::Detector detector{{}, {}, [&](const QString&) {
                                          if (!first) return EncodingID::UTF8;
                                          first = false;
                                          QEventLoop loop;
                                          QTimer::singleShot(0, &loop, [&] {
                                              App::receiveSecondLaunch({b});
                                              QTimer::singleShot(0, &loop, &QEventLoop::quit);
                                          });
                                          loop.exec();
                                          shownDuringGuess = apptest::entryTexts();
                                          return EncodingID::UTF8;
                                      }};
    tovtest::RecordingAlertSink alerts;
    App::startUp({}, detector);
    App::receiveSecondLaunch({a});
    EXPECT_EQ(shownDuringGuess, (QStringList{"Untitled"}));
    ASSERT_TRUE(tovtest::waitUntil([] { return apptest::entryTexts().size() == 2; }, tovtest::kPatientMs));
    EXPECT_EQ(apptest::entryTexts(), (QStringList{"a.txt", "b.txt"}));
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

// A quit stopped at a save question: what was handed over meanwhile opens afterwards.
TEST(SingleInstance, ALaunchDuringAStoppedQuitOpensAfterIt) {
    const OpenFile::Detector detector{{}, {}, [](const QString&) { return EncodingID::UTF8; }};
    const QString file =
        apptest::makeFile(tovtest::freshFolder(QStringLiteral("quit")), QStringLiteral("late.txt"));
    tovtest::RecordingAlertSink alerts(Other::AlertButton::Cancel);
    App::startUp({}, detector);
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
