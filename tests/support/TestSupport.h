// Helpers shared by every test program.
#pragma once

#include "shared/Alerts.h"
#include "shared/EncodingID.h"
#include "shared/LineBreakID.h"
#include "text/Installed.h"
#include "text/PcreRegex.h"
#include "text/TextServices.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <ostream>
#include <string>

class QAction;
class QMenu;

class ListBoxGeneral;

// An encoding in a test's messages and failed comparisons: the number stored for it.
inline std::ostream& operator<<(std::ostream& out, EncodingID id) {
    return out << EncodingSetting::storedEncoding(id);
}

// A line-break form the same way.
inline std::ostream& operator<<(std::ostream& out, LineBreakID id) {
    return out << qint64(id);
}

class TextEdits;

namespace tovtest {

// `text` with `edits`, made for it, applied.
QString applied(const QString& text, const TextEdits& edits);

// The temporary HOME of this test process; XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME lie
// inside it. Created fresh for every process (each test case runs in its own process).
QString homeDir();
QString dataHome();   // $HOME/.local/share
QString configHome(); // $HOME/.config

// Makes a fresh, empty folder inside the temporary HOME.
QString freshFolder(const QString& name);

// Removes everything in the folder `path`, keeping the folder, or the folder and everything in it.
// Paths are bytes, so that names that are not UTF-8 (which QDir cannot name) go too; links are
// removed, never followed, and folders a test left without write permission are opened first.
// True when nothing is left.
bool removeContents(const QByteArray& path);
bool removeTree(const QByteArray& path);

// Where tests put the pictures they render for a person to look at: control-pictures/ in the build
// folder (made when missing), never in the sources.
QString controlPicturesFolder();

// Writes bytes to a file (creating folders); returns false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// Writes bytes to a file named by raw bytes, a name that need not be valid UTF-8.
bool writeRawNamedFile(const QByteArray& path, const QByteArray& bytes);

// Two names in a fresh folder that read as the same text: "bad" FF FE "name.txt" is not UTF-8 and
// decodes to "bad" U+FFFD U+FFFD "name.txt", the other name's very text. No file is made.
struct LookAlikeNames {
    explicit LookAlikeNames(const QString& folderName);
    QString folder;
    QByteArray invalid;
    QByteArray valid;
    QString text; // what both names read as
};

// The action of a menu reached through the texts of `path` (submenus, then the item); null when
// one of them is missing.
QAction* actionAt(QMenu* menu, const QStringList& path);

// A left click on the check box of a list's row, where the style draws it.
void clickCheckBox(ListBoxGeneral* list, int row);

// Processes events until `condition` holds or `timeoutMs` passed; returns whether it holds.
// (QtTest's QTRY macros report nothing to GoogleTest, so tests wait with this instead.)
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

// The deadline of a wait for something the program does by itself (a window shown or active, a
// folder listed, a child process started): long enough that only a fault reaches it, even on a
// machine of two cores busy with other work (a load of 80 stretches seconds into minutes). A wait
// that passes costs nothing of it.
inline constexpr int kPatientMs = 5 * 60 * 1000;

// The search budget of a test that scans a large text but is not about the budget: the default's
// ten seconds can pass on a loaded machine. The test main puts the default back after each test.
inline constexpr PcreAllowance kPatientSearch{std::chrono::minutes(10), 1024};

// What a test gives the code it calls to show alerts through, as the application's links do: a
// sink that shows each alert through the one installed at that moment (Installed<Other::AlertSink>:
// a RecordingAlertSink while one lives, else the defaults). Lives for the whole test program.
Other::AlertSink& installedAlerts();

// Records every alert and answers with a chosen button; installs itself for its lifetime.
class RecordingAlertSink : public Other::AlertSink {
public:
    explicit RecordingAlertSink(Other::AlertButton answer = Other::AlertButton::Action);
    ~RecordingAlertSink() override;
    Other::AlertButton showAlert(const Other::AlertRequest& request) override;

    QList<Other::AlertRequest> alerts;
    Other::AlertButton answer;
    // Runs while an alert is shown, before it is answered (what the user does meanwhile).
    std::function<void(const Other::AlertRequest&)> whileShown;

private:
    Other::AlertSink* previous_;
};

// Checks that `alerts` holds one alert whose message contains `expected`, or none when `expected`
// is null; `what` names the case in a failure.
void expectOneAlertOrNone(const RecordingAlertSink& alerts, const char* expected, const std::string& what);

// Records the failures a text primitive reports to it, in order.
class RecordingTextErrors : public TextServices {
public:
    void reportTextError(const QString& message) override { messages.append(message); }
    QStringList messages;
};

// Records the addresses handed to it as the handler of a URL scheme (QDesktopServices).
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

// Runs `write` with the size of files this process writes limited to `bytes` (RLIMIT_FSIZE, with
// SIGXFSZ ignored), so a write stops half way the way a full disk stops it; the limit and the
// signal's handler are restored afterwards. False when the limit could not be set (write not run).
bool withFileSizeLimit(long bytes, const std::function<void()>& write);

// Things that can stand where the program expects one of its data files, none of which it may
// read: a FIFO (opening it waits for a writer), a link to /dev/zero (endless) and a sparse regular
// file one byte over the data-file size limit.
enum class NoDataFile { Fifo, LinkToZero, Oversized };
inline constexpr NoDataFile kNoDataFiles[] = {NoDataFile::Fifo, NoDataFile::LinkToZero,
                                              NoDataFile::Oversized};
const char* nameOf(NoDataFile kind);
// Makes one at `path` (and its folders), replacing what is there; false on failure.
bool makeNoDataFile(NoDataFile kind, const QString& path);
// Whether `path` (not followed) is what makeNoDataFile made of that kind.
bool isNoDataFile(NoDataFile kind, const QString& path);

// How a child process of runInChild ended.
struct ChildRun {
    bool finished = false; // false: it was still running at the time-out and was killed (it hung)
    int exitCode = -1;     // its exit code; -1 when a signal ended it
    QByteArray report;     // what its body returned
};

// Runs `body` in a forked copy of this test process and hands back what it returned. The copy is
// killed when it runs longer than `timeoutMs` (by default a time only a hang reaches, even on a
// busy machine), so that a hang fails the test instead of holding the test program, and it may
// take at most `memoryBytes` more data memory than this process holds, so that a runaway read
// fails (exit code 3) instead of filling the machine's memory.
ChildRun runInChild(const std::function<QByteArray()>& body, int timeoutMs = kPatientMs,
                    long memoryBytes = 512L * 1024 * 1024);

// In a child of runInChild: lets this process's address space (VmSize) grow by `bytes` at most
// (RLIMIT_AS, which the program's own idea of available memory honours); false when it cannot be set.
bool limitAddressSpaceGrowth(long bytes);

// For a test about what permission bits refuse, which root passes: run by root, it runs the
// current test again in a copy of this test program as the user nobody (through setpriv) and
// takes that run's outcome. Skips, saying why, when setpriv is missing or nobody cannot reach the
// test program (a build folder inside /root). Used as `if (::geteuid() == 0) return
// tovtest::runThisTestAsNobody();` at the start of such a test.
void runThisTestAsNobody();

} // namespace tovtest
