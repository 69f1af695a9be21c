// Saves that survive: a child process (save_child) runs the program's real saves of a document and
// of every data file while it is killed at random moments, held to a file-size limit, starved by a
// full file system, or kept out of a read-only folder as an unprivileged user. The old file must
// come through whole, with its attributes, and every failure must reach the user as a message.
#include "TestSupport.h"
#include "document/SaveDocument.h"
#include "shared/AtomicWrite.h"
#include "shared/EncodingTables.h"
#include "shared/ExtendedAttributes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const QString kChild = QStringLiteral(TOVAREL_SAVE_CHILD);
const QByteArray kEncodingAttribute = SaveDocument::kTextEncodingAttribute;
// An attribute of the user's own that every save must carry over.
const QByteArray kUserAttribute = "user.survival.note";
const QByteArray kUserValue = "kept";

// One started child: its pid and the read end of its merged stdout and stderr.
struct Child {
    pid_t pid = -1;
    int output = -1;
    QByteArray text; // what it printed so far
};

// How a child ended.
struct Ended {
    int exitCode = -1; // -1 when a signal ended it
    int signal = 0;
    QByteArray text;
};

// Starts `program` with an argument list (never a shell), its output in a pipe, the environment
// of this process with `env` over it and SIGXFSZ at its default, as a program started by a user
// gets it.
Child start(const QStringList& program, const QList<QPair<QByteArray, QByteArray>>& env = {}) {
    Child child;
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return child;
    QList<QByteArray> args;
    for (const QString& arg : program)
        args << QFile::encodeName(arg);
    std::vector<char*> argv;
    for (QByteArray& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    QList<QByteArray> vars;
    for (char** var = environ; *var; ++var) {
        const QByteArray entry(*var);
        const bool replaced = std::any_of(env.begin(), env.end(), [&](const auto& over) {
            return entry.startsWith(QByteArray(over.first + '='));
        });
        if (!replaced) vars << entry;
    }
    for (const auto& [name, value] : env)
        vars << name + '=' + value;
    std::vector<char*> envp;
    for (QByteArray& var : vars)
        envp.push_back(var.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    if (::posix_spawn(&child.pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeEnds[1]);
    child.output = pipeEnds[0];
    return child;
}

// Reads what the child prints until `until` shows (true) or its output ends (false). A child that
// prints nothing for a minute is taken for hung: it is killed.
bool readUntil(Child& child, const QByteArray& until) {
    while (until.isEmpty() || !child.text.contains(until)) {
        pollfd wait{child.output, POLLIN, 0};
        if (::poll(&wait, 1, 60000) == 0) {
            ::kill(child.pid, SIGKILL);
            child.text += "\n(killed by the test: no output for a minute)\n";
        }
        char buffer[4096];
        const ssize_t n = ::read(child.output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        child.text.append(buffer, n);
    }
    return true;
}

Ended finish(Child& child) {
    readUntil(child, {});
    ::close(child.output);
    Ended ended;
    ended.text = child.text;
    int status = 0;
    if (child.pid > 0 && ::waitpid(child.pid, &status, 0) == child.pid) {
        if (WIFEXITED(status)) ended.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
    }
    return ended;
}

Ended run(const QStringList& program, const QList<QPair<QByteArray, QByteArray>>& env = {}) {
    Child child = start(program, env);
    return finish(child);
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

struct stat statOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// What a save may change: the bytes and the attributes a reader of the file sees.
struct FileState {
    QByteArray bytes;
    std::optional<QByteArray> encoding;
    std::optional<QByteArray> note;
    bool operator==(const FileState&) const = default;
};

FileState stateOf(const QString& path) {
    return {tovtest::readFile(path), XAttr::get(path, kEncodingAttribute), XAttr::get(path, kUserAttribute)};
}

std::string describe(const FileState& s) {
    return QStringLiteral("%1 bytes starting \"%2\", encoding attribute %3, note %4")
        .arg(s.bytes.size())
        .arg(QString::fromLatin1(s.bytes.left(12)))
        .arg(s.encoding ? QString::fromLatin1(*s.encoding) : QStringLiteral("(none)"))
        .arg(s.note ? QString::fromLatin1(*s.note) : QStringLiteral("(none)"))
        .toStdString();
}

void PrintTo(const FileState& s, std::ostream* out) {
    *out << describe(s);
}

// What is saved: a document (through the hard link beside it: in place) or one data file.
struct Target {
    const char* name; // the data file's name, or "document"
    bool hardLinked;  // a document with a second name
    int killShare;    // this target's share of the kills, in hundredths
};

constexpr Target kTargets[] = {
    {"document", false, 20},
    {"document", true, 16},
    {"Formatting.xml", false, 8},
    {"RecentFormatting.xml", false, 8},
    {"Stock.xml", false, 8},
    {"Checkup.xml", false, 8},
    {"Theme.xml", false, 8},
    {"InvisiblesMapping.xml", false, 8},
    {"CharacterClasses.xml", false, 8},
    {"RegisterFrame.xml", false, 8},
};

std::string targetName(const Target& target) {
    std::string name = QString::fromLatin1(target.name).remove(QLatin1Char('.')).toStdString();
    return target.hardLinked ? name + "HardLinked" : name;
}

void PrintTo(const Target& target, std::ostream* out) {
    *out << targetName(target);
}

bool isDocument(const Target& target) {
    return QLatin1String(target.name) == QLatin1String("document");
}

// A folder for one test's files, reachable by every user: on memory when the machine has room
// there for `bytes` (a kill is not a power loss, so the page cache is what counts, and the runs
// stay quick), else in the system's temporary folder.
QString scratchBase(qint64 bytes = 16 << 20) {
    struct statvfs room {};
    const QString memory = QStringLiteral("/dev/shm");
    const bool fits = ::statvfs(QFile::encodeName(memory).constData(), &room) == 0 &&
                      qint64(room.f_bavail) * qint64(room.f_frsize) > bytes;
    return fits && QFileInfo(memory).isWritable() ? memory : QDir::tempPath();
}

// One target's files in a folder: the file saved, its data folder, and the child's arguments.
class Place {
public:
    Place(const Target& target, const QString& root) : target_(target), root_(root) {
        if (isDocument(target)) {
            file_ = root + QStringLiteral("/doc.txt");
        } else {
            file_ = root + QStringLiteral("/data/quimbrel/Tovarel/") + QLatin1String(target.name);
            QDir().mkpath(QFileInfo(file_).path());
        }
    }
    const QString& file() const { return file_; }
    QString folder() const { return QFileInfo(file_).path(); }
    QString link() const { return root_ + QStringLiteral("/link.txt"); }
    QString backup() const { return file_ + QLatin1String(kInPlaceBackupSuffix); }

    // The child's command line saving `kib` KiB made of `mark`; the document in `encodingID`.
    QStringList command(qint64 kib, const char* mark, EncodingID encodingID, bool startUp = true) const {
        QStringList args{kChild};
        if (!startUp) args << QStringLiteral("--without-start-up");
        if (isDocument(target_))
            args << QStringLiteral("document") << file_
                 << QString::number(EncodingSetting::storedEncoding(encodingID));
        else
            args << QStringLiteral("data") << QLatin1String(target_.name);
        return args << QString::number(kib) << QLatin1String(mark);
    }
    QList<QPair<QByteArray, QByteArray>> env() const {
        return {{"HOME", QFile::encodeName(root_)}, {"XDG_DATA_HOME", QFile::encodeName(root_ + "/data")}};
    }

    // Puts the old file back as it was, alone in its folder (with its link).
    bool reset(const FileState& old) const {
        for (const QString& name : entries(folder()))
            QFile::remove(folder() + QLatin1Char('/') + name);
        QFile::remove(link());
        if (!tovtest::writeFile(file_, old.bytes)) return false;
        if (old.encoding && XAttr::set(file_, kEncodingAttribute, *old.encoding) != 0) return false;
        if (old.note && XAttr::set(file_, kUserAttribute, *old.note) != 0) return false;
        return !target_.hardLinked ||
               ::link(QFile::encodeName(file_).constData(), QFile::encodeName(link()).constData()) == 0;
    }

private:
    Target target_;
    QString root_;
    QString file_;
};

// Makes the old file with the real save and gives it a note of the user's; its state.
std::optional<FileState> makeOldFile(const Place& place, qint64 kib) {
    QElapsedTimer clock;
    clock.start();
    const Ended made = run(place.command(kib, "old", EncodingID::ASCII), place.env());
    if (made.exitCode != 0) {
        // How the child ended tells a save that failed (exit code 1, its alert printed) from a child
        // that never ran, crashed or was killed.
        ADD_FAILURE() << "the old file could not be saved (exit code " << made.exitCode << ", signal "
                      << made.signal << ", after " << clock.elapsed() << " ms):\n"
                      << made.text.toStdString();
        return std::nullopt;
    }
    if (XAttr::set(place.file(), kUserAttribute, kUserValue) != 0) return std::nullopt;
    return stateOf(place.file());
}

bool keepsUserAttributes(const QString& folder) {
    const QString probe = folder + QStringLiteral("/probe");
    const bool keeps =
        tovtest::writeFile(probe, "probe") && XAttr::set(probe, kUserAttribute, kUserValue) == 0;
    QFile::remove(probe);
    return keeps;
}

qint64 envNumber(const char* name, qint64 fallback) {
    bool ok = false;
    const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
    return ok && value > 0 ? value : fallback;
}

// Tells when a save starts to touch the disk: the first change in the file's folder (a temporary
// file or a backup made, the file itself written), watched with inotify.
class FolderWatch {
public:
    explicit FolderWatch(const QString& folder) : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        if (fd_ >= 0 &&
            ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(),
                                IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_MOVED_TO | IN_DELETE) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FolderWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ready() const { return fd_ >= 0; }
    // Forgets the changes seen so far (the test's own resetting of the folder).
    void clear() const {
        char buffer[4096];
        while (::read(fd_, buffer, sizeof buffer) > 0) {
        }
    }
    // Waits (a minute at most) for the next change.
    bool waitForChange() const {
        pollfd wait{fd_, POLLIN, 0};
        return ::poll(&wait, 1, 60000) == 1;
    }

private:
    int fd_;
};

class KilledSave : public testing::TestWithParam<Target> {};

// Saves killed at random moments of their writing (seeded, printed) leave the old bytes or the new ones, each
// with its own encoding attribute and the user's attributes; a save in place may instead leave the old bytes
// in its backup. A temporary file may be left over. TOVAREL_SURVIVAL_KILLS (50 over all targets),
// TOVAREL_SURVIVAL_MIB (the document's size, 20) and TOVAREL_SURVIVAL_SEED run it longer.
TEST_P(KilledSave, LeavesTheOldOrTheNewFile) {
    const Target& target = GetParam();
    const qint64 kills =
        std::max<qint64>(1, envNumber("TOVAREL_SURVIVAL_KILLS", 50) * target.killShare / 100);
    const qint64 documentKib = envNumber("TOVAREL_SURVIVAL_MIB", 20) * 1024;
    const qint64 seed = envNumber("TOVAREL_SURVIVAL_SEED", 23);
    const qint64 kib = isDocument(target) ? documentKib : 2048;

    // The old file, the new one and a copy or two beside them, for each test running at once.
    QTemporaryDir root(scratchBase(16 * kib * 1024) + QStringLiteral("/tovarel-kill-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    const Place place(target, root.path());
    if (!keepsUserAttributes(root.path())) GTEST_SKIP() << "the scratch file system keeps no user attributes";
    const std::optional<FileState> old = makeOldFile(place, kib);
    ASSERT_TRUE(old);

    // One save left to finish gives the new file and how long a save takes here.
    ASSERT_TRUE(place.reset(*old));
    const FolderWatch watch(place.folder());
    ASSERT_TRUE(watch.ready());
    Child calibration = start(place.command(kib + 1, "new", EncodingID::UTF8), place.env());
    ASSERT_TRUE(readUntil(calibration, "saving\n")) << calibration.text.toStdString();
    watch.clear();
    ASSERT_TRUE(watch.waitForChange());
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(readUntil(calibration, "\nsaved\n")) << calibration.text.toStdString();
    const qint64 writeMicroseconds = std::max<qint64>(timer.nsecsElapsed() / 1000, 100);
    const Ended saved = finish(calibration);
    ASSERT_EQ(saved.exitCode, 0) << saved.text.toStdString();
    const FileState fresh = stateOf(place.file());
    ASSERT_NE(fresh.bytes, old->bytes);
    if (isDocument(target)) {
        ASSERT_NE(fresh.encoding, old->encoding);
    }
    ASSERT_EQ(fresh.note, old->note) << "the save lost the user's attribute";

    std::mt19937_64 random{quint64(seed)};
    int killedDuringSave = 0, heldByBackup = 0;
    QStringList damaged;
    // A save can end sooner than the calibrated one (the files are warm in the cache now): should
    // no kill of the seeded ones have landed during the writing, more follow at its very start.
    constexpr qint64 kEarlyKills = 20;
    for (qint64 attempt = 0; attempt < kills || (killedDuringSave == 0 && attempt < kills + kEarlyKills);
         ++attempt) {
        ASSERT_TRUE(place.reset(*old));
        Child child = start(place.command(kib + 1, "new", EncodingID::UTF8), place.env());
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(readUntil(child, "saving\n")) << child.text.toStdString();
        watch.clear();
        ASSERT_TRUE(watch.waitForChange());
        const qint64 delay =
            attempt < kills ? std::uniform_int_distribution<qint64>(0, writeMicroseconds)(random) : 0;
        ::usleep(useconds_t(delay));
        ::kill(child.pid, SIGKILL);
        const Ended ended = finish(child);
        if (ended.signal == SIGKILL && !ended.text.contains("\nsaved\n")) ++killedDuringSave;

        const FileState now = stateOf(place.file());
        const bool linkSeesIt =
            !target.hardLinked || (statOf(place.link()).st_ino == statOf(place.file()).st_ino);
        if ((now == *old || now == fresh) && linkSeesIt) continue;
        if (target.hardLinked && stateOf(place.backup()) == *old) {
            ++heldByBackup;
            continue;
        }
        damaged << QStringLiteral("kill %1, %2 µs into the writing: %3")
                       .arg(attempt)
                       .arg(delay)
                       .arg(QString::fromStdString(describe(now)));
    }
    std::cout << targetName(target) << ": seed " << seed << ", " << kills << " kills, " << killedDuringSave
              << " during the save, " << heldByBackup << " with the old bytes in the backup, "
              << damaged.size() << " damaged (writing takes about " << writeMicroseconds << " µs)\n";
    EXPECT_TRUE(damaged.isEmpty()) << "old " << describe(*old) << "\nnew " << describe(fresh) << '\n'
                                   << damaged.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(killedDuringSave, 0) << "no kill landed before the save had ended";
}

INSTANTIATE_TEST_SUITE_P(Targets, KilledSave, testing::ValuesIn(kTargets),
                         [](const auto& info) { return targetName(info.param); });

// A small file system of its own, full after `bytes`: a tmpfs mounted on a temporary folder, for
// as long as the object lives. Mounting needs root (or a container that allows it); `why` tells
// why there is none.
class SmallFileSystem {
public:
    explicit SmallFileSystem(qint64 bytes) {
        if (::geteuid() != 0) {
            why = "mounting a small file system needs root";
            return;
        }
        const QString mount = QStandardPaths::findExecutable(QStringLiteral("mount"));
        if (mount.isEmpty()) {
            why = "mount is not installed";
            return;
        }
        const Ended mounted = run({mount, QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                   QStringLiteral("size=%1,mode=0755").arg(bytes),
                                   QStringLiteral("tovarel-full"), folder_.path()});
        if (mounted.exitCode != 0) {
            why = "this system does not let the test mount a tmpfs: " + mounted.text.trimmed().toStdString();
            return;
        }
        mounted_ = true;
    }
    ~SmallFileSystem() {
        if (mounted_)
            (void)run({QStandardPaths::findExecutable(QStringLiteral("umount")), QStringLiteral("-l"),
                       folder_.path()});
    }
    bool ready() const { return mounted_; }
    QString path() const { return folder_.path(); }
    std::string why;

private:
    QTemporaryDir folder_{tovtest::homeDir() + QStringLiteral("/small-fs-XXXXXX")};
    bool mounted_ = false;
};

// What stops a save half way, and the errno value the user is told.
enum class Fault {
    FileSizeLimit,        // the new file grows past the limit
    FileSizeLimitOverOld, // the old file is already past it, the new one shorter: written in place,
                          // the old bytes come back from memory (no backup beside it fits either)
    FullFileSystem,       // the new file does not fit
};

struct FaultCase {
    Fault fault;
    Target target;
};

std::string faultName(const FaultCase& c) {
    const char* fault = c.fault == Fault::FileSizeLimit          ? "FileSizeLimit_"
                        : c.fault == Fault::FileSizeLimitOverOld ? "FileSizeLimitOverOld_"
                                                                 : "FullFileSystem_";
    return fault + targetName(c.target);
}
void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << faultName(c);
}

std::vector<FaultCase> faultCases() {
    std::vector<FaultCase> cases;
    for (const Fault fault : {Fault::FileSizeLimit, Fault::FileSizeLimitOverOld, Fault::FullFileSystem})
        for (const Target& target : kTargets)
            cases.push_back({fault, target});
    return cases;
}

class StoppedSave : public testing::TestWithParam<FaultCase> {};

// A save stopped by the file-size limit (EFBIG, 27; the limit is set by prlimit on the child, which
// the program's start-up keeps from ending it by SIGXFSZ) or by a full file system (ENOSPC, 28)
// leaves the old file and its folder as they were and tells the user.
TEST_P(StoppedSave, LeavesTheOldFileAndTellsTheUser) {
    const auto [fault, target] = GetParam();
    constexpr qint64 kRoomBytes = 1 << 20;
    const qint64 oldKib = fault == Fault::FileSizeLimitOverOld ? 2048 : 64;
    const qint64 newKib = fault == Fault::FileSizeLimitOverOld ? 1536 : 2048;
    std::optional<SmallFileSystem> small;
    std::optional<QTemporaryDir> scratch;
    QStringList prefix;
    int expectedError = 0;
    if (fault != Fault::FullFileSystem) {
        const QString prlimit = QStandardPaths::findExecutable(QStringLiteral("prlimit"));
        if (prlimit.isEmpty()) GTEST_SKIP() << "prlimit is not installed";
        prefix << prlimit << QStringLiteral("--fsize=%1").arg(kRoomBytes) << QStringLiteral("--");
        scratch.emplace(scratchBase() + QStringLiteral("/tovarel-limit-XXXXXX"));
        expectedError = EFBIG;
    } else {
        small.emplace(kRoomBytes);
        if (!small->ready()) {
            std::cout << "skipped: " << small->why << '\n';
            GTEST_SKIP() << small->why;
        }
        expectedError = ENOSPC;
    }
    const QString root = small ? small->path() : scratch->path();
    const Place place(target, root);
    if (!keepsUserAttributes(root)) GTEST_SKIP() << "the scratch file system keeps no user attributes";
    const std::optional<FileState> old = makeOldFile(place, oldKib);
    ASSERT_TRUE(old);
    ASSERT_TRUE(place.reset(*old));
    const QStringList before = entries(place.folder());

    const Ended ended = run(prefix + place.command(newKib, "new", EncodingID::UTF8), place.env());
    const std::string said = ended.text.toStdString();
    EXPECT_EQ(ended.signal, 0) << "the save ended the process instead of failing:\n" << said;
    EXPECT_EQ(ended.exitCode, 1) << said;
    if (isDocument(target)) {
        EXPECT_TRUE(ended.text.contains("alert: This document could not be saved.")) << said;
        EXPECT_TRUE(
            ended.text.contains(QByteArray("save error: " + QByteArray::number(expectedError) + '\n')))
            << said;
    } else {
        EXPECT_TRUE(
            ended.text.contains(QByteArray("alert: Save error: " + QByteArray::number(expectedError) + " |")))
            << said;
    }
    EXPECT_EQ(stateOf(place.file()), *old) << describe(stateOf(place.file()));
    EXPECT_EQ(entries(place.folder()), before);
    if (target.hardLinked) {
        EXPECT_EQ(statOf(place.link()).st_ino, statOf(place.file()).st_ino);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, StoppedSave, testing::ValuesIn(faultCases()),
                         [](const auto& info) { return faultName(info.param); });

// Without the program's start-up the same limit ends the child by SIGXFSZ: the limit is real, and
// it is the start-up that turns it into a failed write.
TEST(StoppedSave, FileSizeLimitEndsAProcessThatKeepsTheSignal) {
    const QString prlimit = QStandardPaths::findExecutable(QStringLiteral("prlimit"));
    if (prlimit.isEmpty()) GTEST_SKIP() << "prlimit is not installed";
    QTemporaryDir root(scratchBase() + QStringLiteral("/tovarel-limit-XXXXXX"));
    const Place place(kTargets[0], root.path());
    const std::optional<FileState> old = makeOldFile(place, 64);
    ASSERT_TRUE(old);
    const Ended ended = run(QStringList{prlimit, QStringLiteral("--fsize=1048576"), QStringLiteral("--")} +
                                place.command(2048, "new", EncodingID::UTF8, false),
                            place.env());
    EXPECT_EQ(ended.signal, SIGXFSZ) << ended.text.toStdString();
    EXPECT_EQ(stateOf(place.file()), *old);
}

// The child copied into `folder`, where every user reaches it (the build folder may lie in a home
// that only its owner enters); empty when it cannot be copied.
QString reachableChild(const QString& folder) {
    const QString copy = folder + QStringLiteral("/save_child");
    if (!QFile::copy(kChild, copy) || ::chmod(QFile::encodeName(copy).constData(), 0755) != 0) return {};
    return copy;
}

// The user an unprivileged save runs as: root ignores permission bits, so run by root the files are
// given to nobody and the child runs as nobody; an ordinary user's child saves that user's own files.
struct UnprivilegedSaver {
    QStringList prefix; // what starts the child as that user
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    std::string missing; // why there is none
};
UnprivilegedSaver unprivilegedSaver() {
    UnprivilegedSaver saver;
    if (::geteuid() != 0) return saver;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) saver.missing = "setpriv is not installed";
    saver.prefix = QStringList{setpriv, QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                               QStringLiteral("--clear-groups")};
    saver.uid = 65534;
    saver.gid = 65534;
    return saver;
}

// A document in a folder that takes no new files, saved by an unprivileged user. A file the user
// may write is written in place: its bytes, mode, owner and attributes stay its own, a second name
// sees the new text, and nothing is left beside it. A file the user may not write is left alone,
// and the user is told.
TEST(ReadOnlyFolder, WritesAWritableFileInPlaceAndLeavesAReadOnlyOneAlone) {
    const UnprivilegedSaver saver = unprivilegedSaver();
    if (!saver.missing.empty()) GTEST_SKIP() << saver.missing;
    const QStringList& asSaver = saver.prefix;
    const uid_t owner = saver.uid;
    const gid_t group = saver.gid;

    struct Case {
        const char* name;
        mode_t fileMode;
        bool secondName; // a hard link in another folder
        bool saves;
    };
    const Case cases[] = {
        {"writable file", 0640, false, true},
        {"writable file with a second name", 0600, true, true},
        {"read-only file", 0440, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir base(scratchBase() + QStringLiteral("/tovarel-readonly-XXXXXX"));
        ASSERT_TRUE(base.isValid());
        ::chmod(QFile::encodeName(base.path()).constData(), 0755);
        if (!keepsUserAttributes(base.path()))
            GTEST_SKIP() << "the scratch file system keeps no user attributes";
        const QString folder = base.path() + QStringLiteral("/read-only");
        const QString file = folder + QStringLiteral("/doc.txt");
        const QString link = base.path() + QStringLiteral("/elsewhere/doc.txt");
        ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(QFileInfo(link).path()));
        const auto env = QList<QPair<QByteArray, QByteArray>>{{"HOME", QFile::encodeName(base.path())}};
        const auto command = [&](const QString& path, const char* mark, EncodingID encodingID) {
            return QStringList{kChild,
                               QStringLiteral("document"),
                               path,
                               QString::number(EncodingSetting::storedEncoding(encodingID)),
                               QStringLiteral("64"),
                               QLatin1String(mark)};
        };

        // The old file, made by the real save, then given to the saving user with a note of the
        // user's.
        ASSERT_EQ(run(command(file, "old", EncodingID::ASCII), env).exitCode, 0);
        ASSERT_EQ(XAttr::set(file, kUserAttribute, kUserValue), 0);
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), owner, group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.fileMode), 0);
        if (c.secondName) {
            ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        const FileState old = stateOf(file);
        const QStringList before = entries(folder);

        // What the new text is once saved, made by the same save elsewhere.
        const QString expected = base.path() + QStringLiteral("/expected.txt");
        ASSERT_EQ(run(command(expected, "new", EncodingID::UTF8), env).exitCode, 0);
        const FileState fresh{tovtest::readFile(expected), XAttr::get(expected, kEncodingAttribute),
                              kUserValue};

        QStringList bySaver = command(file, "new", EncodingID::UTF8);
        bySaver[0] = reachableChild(base.path());
        ASSERT_FALSE(bySaver[0].isEmpty());
        const Ended ended = run(asSaver + bySaver, env);
        const std::string said = ended.text.toStdString();
        const struct stat after = statOf(file);
        EXPECT_EQ(entries(folder), before);
        EXPECT_EQ(after.st_mode & 07777, c.fileMode);
        EXPECT_EQ(after.st_uid, owner);
        EXPECT_EQ(after.st_gid, group);
        if (c.saves) {
            EXPECT_EQ(ended.exitCode, 0) << said;
            EXPECT_EQ(stateOf(file), fresh) << describe(stateOf(file));
            if (c.secondName) {
                EXPECT_EQ(tovtest::readFile(link), fresh.bytes);
            }
        } else {
            EXPECT_EQ(ended.exitCode, 1) << said;
            EXPECT_TRUE(ended.text.contains("alert: This document could not be saved.")) << said;
            EXPECT_TRUE(ended.text.contains(QByteArray("save error: " + QByteArray::number(EACCES) + '\n')))
                << said;
            EXPECT_EQ(stateOf(file), old) << describe(stateOf(file));
        }
        ::chmod(QFile::encodeName(folder).constData(), 0755); // so that the folder can be removed
    }
}

// An unprivileged user asks to open a file that user may not read, and one that it may: the first
// is refused with the not-readable alert and nothing of it is shown; the second opens.
TEST(UnprivilegedUser, UnreadableFileOpensNothing) {
    const UnprivilegedSaver user = unprivilegedSaver();
    if (!user.missing.empty()) GTEST_SKIP() << user.missing;
    QTemporaryDir base(scratchBase() + QStringLiteral("/tovarel-unreadable-XXXXXX"));
    ASSERT_TRUE(base.isValid());
    ::chmod(QFile::encodeName(base.path()).constData(), 0755);
    const QString locked = base.path() + QStringLiteral("/locked.txt");
    const QString open = base.path() + QStringLiteral("/open.txt");
    for (const auto& [path, mode] : {std::pair{locked, mode_t(0200)}, std::pair{open, mode_t(0600)}}) {
        ASSERT_TRUE(tovtest::writeFile(path, "text of the file\n"));
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), user.uid, user.gid), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }
    const QString child = reachableChild(base.path());
    ASSERT_FALSE(child.isEmpty());
    const Ended ended = run(user.prefix + QStringList{child, QStringLiteral("open"), locked, open},
                            {{"HOME", QFile::encodeName(base.path())}});
    const std::string said = ended.text.toStdString();
    EXPECT_EQ(ended.exitCode, 0) << said;
    EXPECT_TRUE(ended.text.contains("alert: The document “locked.txt” cannot be opened.")) << said;
    EXPECT_FALSE(ended.text.contains("opened locked.txt")) << said;
    EXPECT_TRUE(ended.text.contains("opened open.txt (17 characters)")) << said;
}

} // namespace
