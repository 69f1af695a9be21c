// Helpers shared by every test program.
#include "TestSupport.h"
#include "app/ui/AppLinks.h"
#include "controls/ListRows.h"
#include "controls/ui/ListBoxGeneral.h"
#include "shared/UnreadableFile.h"
#include "text/Installed.h"
#include "text/TextEdits.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <new>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tovtest {

// Copies each unchanged stretch from `kept` up to the next edit's start, then that edit's
// replacement, then moves `kept` past the edited range; the rest of the text is added after the
// last edit. For example, "abcdef" with one edit over 1..3 replaced by "X" gives "a" + "X" + "def"
// = "aXdef".
QString applied(const QString& text, const TextEdits& edits) {
    QString out;
    qsizetype kept = 0;
    for (TextEdits::Reader r(edits); !r.atEnd(); r.next()) {
        out += QStringView(text).mid(kept, r.edit().start - kept);
        out += r.replacement();
        kept = r.edit().end();
    }
    return out + QStringView(text).mid(kept);
}

QString homeDir() {
    return qEnvironmentVariable("HOME");
}
QString dataHome() {
    return homeDir() + QStringLiteral("/.local/share");
}
QString configHome() {
    return homeDir() + QStringLiteral("/.config");
}

// Whatever was already there is removed before the folder is made, so a second call with the same
// name leaves an empty folder and the first caller's files are gone.
QString freshFolder(const QString& name) {
    QDir dir(homeDir() + QStringLiteral("/work/") + name);
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    return dir.path();
}

namespace {
namespace fs = std::filesystem;

bool removeEntries(const fs::path& folder);

// symlink_status is used so that a link to a folder is removed as a link and its target is never
// entered. A real folder is emptied first because fs::remove deletes only empty folders. Errors
// are ignored along the way; the result is whether anything is left at the path afterwards.
bool removeEntry(const fs::path& path) {
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(path, error))) removeEntries(path);
    fs::remove(path, error);
    return !fs::exists(fs::symlink_status(path, error));
}

// Anything that is not a real folder, including a link to one, gives false. Owner read, write and
// search bits are added so that a folder left without them can still be listed and emptied.
bool removeEntries(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error))) return false;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
    // The names are read first: a folder is not changed while it is being read.
    std::vector<fs::path> entries;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        entries.push_back(entry->path());
    // A failed listing makes the result false, but the names read before the failure are still
    // removed.
    bool removed = !error;
    for (const fs::path& entry : entries)
        removed = removeEntry(entry) && removed;
    return removed;
}

} // namespace

bool removeContents(const QByteArray& path) {
    return removeEntries(fs::path(path.toStdString()));
}

bool removeTree(const QByteArray& path) {
    return removeEntry(fs::path(path.toStdString()));
}

// The folder is made again on each call, so a test may call this after another test removed it.
QString controlPicturesFolder() {
    const QString folder = QStringLiteral(TOVAREL_CONTROL_PICTURES);
    QDir().mkpath(folder);
    return folder;
}

// The file is truncated, so older, longer contents do not survive. A short write gives false.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

// fopen takes the bytes as the name unchanged, with no decoding of the file name. fclose is
// checked because buffered bytes are only written out at close, and that can fail.
bool writeRawNamedFile(const QByteArray& path, const QByteArray& bytes) {
    FILE* out = std::fopen(path.constData(), "wb");
    if (!out) return false;
    const bool ok =
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), out) == std::size_t(bytes.size());
    return std::fclose(out) == 0 && ok;
}

// The initializers read `folder` and then `invalid`, so they rely on the members being declared in
// this order: folder, invalid, valid, text.
LookAlikeNames::LookAlikeNames(const QString& folderName)
    : folder(freshFolder(folderName)), invalid(QFile::encodeName(folder) + "/bad\xFF\xFEname.txt"),
      valid(QFile::encodeName(folder) + "/bad\xEF\xBF\xBD\xEF\xBF\xBDname.txt"),
      text(QFile::decodeName(invalid)) {}

// The option is built the way a view item would be painted. scrollTo comes first so that
// visualRect gives an on-screen rectangle. HasCheckIndicator makes the style place a check box,
// and the click lands at the centre of that box.
void clickCheckBox(ListBoxGeneral* list, int row) {
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.index = list->rows()->index(row, 0);
    list->scrollTo(option.index);
    option.rect = list->visualRect(option.index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QPoint at =
        list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

// At each level the first action whose text matches is taken. If that action has no submenu while
// the path goes on, the result is null, and later actions with the same text are not tried. For
// example, {"File", "Open Recent", "a.txt"} goes down two submenus and returns the item.
QAction* actionAt(QMenu* menu, const QStringList& path) {
    for (QAction* action : menu->actions()) {
        if (action->text() != path.first()) continue;
        if (path.size() == 1) return action;
        return action->menu() ? actionAt(action->menu(), path.mid(1)) : nullptr;
    }
    return nullptr;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The condition is checked before the clock, so a condition that already holds returns true even
// with a time-out of 0.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The short sleep keeps the loop from spinning when no events are waiting.
        QThread::msleep(5);
    }
    return true;
}

Other::AlertSink& installedAlerts() {
    return App::installedAlerts();
}

// The sink that was installed is saved before this one replaces it. The destructor puts it back,
// so nested sinks must end in the reverse order of their making.
RecordingAlertSink::RecordingAlertSink(Other::AlertButton a)
    : answer(a), previous_(&Installed<Other::AlertSink>::get()) {
    Installed<Other::AlertSink>::install(this);
}

RecordingAlertSink::~RecordingAlertSink() {
    Installed<Other::AlertSink>::install(previous_);
}

// The alert is recorded before whileShown runs, so the callback already sees it in `alerts`.
Other::AlertButton RecordingAlertSink::showAlert(const Other::AlertRequest& request) {
    alerts.append(request);
    if (whileShown) whileShown(request);
    return answer;
}

// When no alert is expected, the failure message shows the first alert's text; value(0) gives an
// empty request when the list is empty.
void expectOneAlertOrNone(const RecordingAlertSink& alerts, const char* expected, const std::string& what) {
    if (!expected) {
        EXPECT_TRUE(alerts.alerts.isEmpty()) << what << ": " << alerts.alerts.value(0).message.toStdString();
        return;
    }
    // ASSERT_EQ returns from this function on a wrong count, so alerts[0] is read only when
    // exactly one alert exists.
    ASSERT_EQ(alerts.alerts.size(), 1) << what;
    EXPECT_TRUE(alerts.alerts[0].message.contains(QString::fromUtf8(expected)))
        << what << ": " << alerts.alerts[0].message.toStdString();
}

// Only the soft limit is lowered, so the saved limits can be set again afterwards. SIGXFSZ is
// ignored so that a write past the limit fails with an error instead of ending the process.
bool withFileSizeLimit(long bytes, const std::function<void()>& write) {
    struct rlimit saved {};
    if (::getrlimit(RLIMIT_FSIZE, &saved) != 0) return false;
    struct rlimit limited = saved;
    limited.rlim_cur = rlim_t(bytes);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) {
        std::signal(SIGXFSZ, previousHandler);
        return false;
    }
    write();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    return true;
}

const char* nameOf(NoDataFile kind) {
    switch (kind) {
    case NoDataFile::Fifo:
        return "FIFO";
    case NoDataFile::LinkToZero:
        return "link to /dev/zero";
    case NoDataFile::Oversized:
        return "oversized file";
    }
    return "";
}

// The old entry is unlinked first because mkfifo and symlink fail when the name already exists.
bool makeNoDataFile(NoDataFile kind, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    switch (kind) {
    case NoDataFile::Fifo:
        return ::mkfifo(name.constData(), 0600) == 0;
    case NoDataFile::LinkToZero:
        return ::symlink("/dev/zero", name.constData()) == 0;
    case NoDataFile::Oversized:
        // One byte is written, and resize then extends the file to one byte over the limit without
        // writing the rest.
        return writeFile(path, "<") && QFile::resize(path, Other::kDataFileSizeLimit + 1);
    }
    return false;
}

bool isNoDataFile(NoDataFile kind, const QString& path) {
    struct stat st {};
    // lstat does not follow links, so a link is judged as a link, not as its target.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    switch (kind) {
    case NoDataFile::Fifo:
        return S_ISFIFO(st.st_mode);
    case NoDataFile::LinkToZero:
        return S_ISLNK(st.st_mode) && QFileInfo(path).symLinkTarget() == QStringLiteral("/dev/zero");
    case NoDataFile::Oversized:
        return S_ISREG(st.st_mode) && st.st_size == Other::kDataFileSizeLimit + 1;
    }
    return false;
}

namespace {

// A size this process reports in /proc/self/status ("VmData:", "VmSize:"), in bytes; 0 when unknown.
long statusBytes(const QByteArray& field) {
    // A line such as "VmData:    123456 kB" gives 123456 * 1024 bytes; the unit is taken to be kB.
    const QByteArray status = readFile(QStringLiteral("/proc/self/status"));
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLong() * 1024;
    return 0;
}

// The data memory this process holds now (VmData), in bytes; 0 when unknown.
long dataMemory() {
    return statusBytes("VmData:");
}

// Both the soft and the hard data limit are set to the current size plus memoryBytes. A bad_alloc
// from the body becomes exit code 3 with the report "out of memory"; other exceptions are not
// caught here. The write loop resumes after EINTR and after partial writes. _exit ends the copy
// without running exit handlers or the destructors it inherited from the test process.
[[noreturn]] void childMain(int out, const std::function<QByteArray()>& body, long memoryBytes) {
    int code = 0;
    QByteArray report;
    const struct rlimit limit { rlim_t(dataMemory() + memoryBytes), rlim_t(dataMemory() + memoryBytes) };
    ::setrlimit(RLIMIT_DATA, &limit);
    try {
        report = body();
    } catch (const std::bad_alloc&) {
        report = "out of memory";
        code = 3;
    }
    for (qsizetype done = 0; done < report.size();) {
        const ssize_t n = ::write(out, report.constData() + done, size_t(report.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    ::_exit(code);
}

} // namespace

bool limitAddressSpaceGrowth(long bytes) {
    // The hard limit is lowered too, so this process cannot raise it again afterwards.
    const rlim_t most = rlim_t(statusBytes("VmSize:") + bytes);
    const struct rlimit limit { most, most };
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

ChildRun runInChild(const std::function<QByteArray()>& body, int timeoutMs, long memoryBytes) {
    ChildRun run;
    int fds[2];
    if (::pipe(fds) != 0) return run;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return run;
    }
    if (pid == 0) {
        ::close(fds[0]);
        childMain(fds[1], body, memoryBytes);
    }
    ::close(fds[1]);
    QElapsedTimer timer;
    timer.start();
    bool open = true;
    while (open) {
        // The remaining time is measured from the start, so the whole run, not each single read,
        // is bounded by timeoutMs.
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        // poll returning 0 means the time ran out, which leaves `open` true so the child is killed
        // below.
        if (ready <= 0) break;
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            open = false; // the child closed its end: it is ending
        else
            run.report.append(buffer, n);
    }
    ::close(fds[0]);
    // The child is reaped in every case, after a kill as well, so no zombie is left; waitpid is
    // retried when interrupted.
    if (open) ::kill(pid, SIGKILL); // hung
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.finished = !open;
    // A child ended by a signal, for example the SIGKILL above, gets -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

void runThisTestAsNobody() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_NE(test, nullptr);
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        GTEST_SKIP()
            << "root passes this test's permission checks, and setpriv is not installed to run it as nobody";
    const QString program = QCoreApplication::applicationFilePath();
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The temporary folder is used because nobody may be unable to enter the current working
    // directory.
    child.setWorkingDirectory(QDir::tempPath());
    // The same test program runs again, filtered to this one test, and the child process runs it
    // as an ordinary user.
    child.start(setpriv, {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                          QStringLiteral("--clear-groups"), program,
                          QStringLiteral("--gtest_filter=%1.%2")
                              .arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))});
    // waitForFinished returns false on time-out; the child is then killed and waited for, so it is
    // reaped before its output is read.
    const bool ended = child.waitForFinished(kPatientMs);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    ASSERT_TRUE(ended) << "the run as nobody did not end:\n" << output.toStdString();
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    // setpriv's own codes for a program it could not start.
    if (child.exitCode() == 126 || child.exitCode() == 127)
        GTEST_SKIP() << "root passes this test's permission checks, and nobody cannot start "
                     << program.toStdString() << " to run it: " << output.trimmed().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    // A skip in the child would otherwise pass here unnoticed, so it is checked for explicitly.
    EXPECT_FALSE(output.contains("[  SKIPPED ]")) << output.toStdString();
}

} // namespace tovtest
