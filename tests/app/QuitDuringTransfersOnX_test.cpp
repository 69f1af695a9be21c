// Quitting while other programs still take the copied text, with the built program on a virtual X
// server and real keys. A real xclip, stopped in the middle of a text sent to it in parts, gets the
// whole text once it goes on (or fails cleanly), never half of it and never waiting for ever; a
// requestor that asked and never takes the text keeps the program only with the progress window
// shown, Escape ends that wait, and what was announced to that requestor is withdrawn so that it
// learns the transfer failed; the program then ends. A clipboard manager of the test's own
// (CLIPBOARD_MANAGER, SAVE_TARGETS) gets the whole copy when the program ends, by Ctrl+Q or with its
// last window, also a copy sent in parts, or a clean refusal where the copy's bytes cannot be made.
#include "AddressSpaceLimit.h"
#include "DesktopSession.h"
#include "TestSupport.h"
#include "XRequestor.h"

#include "shared/ExtendedAttributes.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>

using namespace desk;
using tovtest::Requestor;
using tovtest::sameText;

namespace {

// `units` UTF-16 units of lines: ASCII, or Japanese (three UTF-8 bytes a unit).
QString linesOf(qsizetype units, bool japanese) {
    const QString line = japanese ? QStringLiteral(u"日本語のテキストをほかのアプリケーションに渡す\n")
                                  : QStringLiteral("a line of the text that other programs take\n");
    QString text;
    text.reserve(units + line.size());
    while (text.size() < units)
        text += line;
    text.truncate(units);
    return text;
}

// The built program on a virtual X server, on a UTF-8 file whose whole text was selected and copied
// with real keys.
struct Desktop {
    VirtualDisplay x;
    QString xdotool;
    QProcessEnvironment environment;
    Started tovarel;

    bool start(const QString& xvfb, const QString& xdotoolPath, const QString& text) {
        xdotool = xdotoolPath;
        if (!x.start(xvfb)) return false;
        displayName_ = x.display.toLatin1();
        const QString home = tovtest::freshFolder(QStringLiteral("user"));
        environment = userEnvironment(home, x.display);
        file = home + QStringLiteral("/big.txt");
        if (!tovtest::writeFile(file, text.toUtf8()) ||
            XAttr::set(file, "user.com.apple.TextEncoding", "utf-8;134217984") != 0)
            return false;
        tovarel.process.setProcessEnvironment(environment);
        tovarel.process.start(builtProgram(), {file});
        if (!tovarel.process.waitForStarted(kTimeoutMs)) return false;
        const QString window = waitForWindow(xdotool, QStringLiteral("^big\\.txt$"), environment);
        if (window.isEmpty() || !focusWindow(xdotool, window, environment)) return false;
        // Keys typed while the opening's work still runs are dropped: typed again until the copy
        // is there.
        Requestor watcher(display());
        const xcb_atom_t clipboard = watcher.atom("CLIPBOARD");
        const auto copied = [&] {
            xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
                watcher.connection(), xcb_get_selection_owner(watcher.connection(), clipboard), nullptr);
            const bool owned = reply && reply->owner != XCB_NONE;
            std::free(reply);
            return owned;
        };
        return tovtest::waitUntil(
            [&] {
                return key(QStringLiteral("ctrl+a")) && key(QStringLiteral("ctrl+c")) &&
                       tovtest::waitUntil(copied, 2000);
            },
            kTimeoutMs);
    }

    const char* display() const { return displayName_.constData(); }
    QString file; // the document's
    bool key(const QString& keys) {
        return runToEnd(xdotool, {QStringLiteral("key"), keys}, environment).has_value();
    }
    // Keys typed one after the other, as fast as a user types.
    bool keys(const QStringList& keys) {
        return runToEnd(xdotool, QStringList{QStringLiteral("key")} + keys, environment).has_value();
    }
    bool ended() const { return tovarel.process.state() == QProcess::NotRunning; }

    // The program's progress window (titled with the program's name, a document window with its
    // document's), once it shows; empty when the program ended first.
    QString progressWindow() {
        const QString pid = QString::number(tovarel.process.processId());
        QString found;
        tovtest::waitUntil(
            [&] {
                if (ended()) return true;
                const std::optional<QByteArray> shown = runToEnd(
                    xdotool,
                    {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--pid"), pid, QStringLiteral("--name"), QStringLiteral("^Tovarel$")},
                    environment);
                if (shown) found = QString::fromLatin1(shown->split('\n').first().trimmed());
                return !found.isEmpty();
            },
            kTimeoutMs);
        return found;
    }

private:
    QByteArray displayName_;
};

// Starts xclip asking for the clipboard's text into `out`, and stops it (SIGSTOP) while the text
// comes to it in parts, before the empty part that ends it: false when xclip took the whole text
// before it could be stopped (a watcher that the machine's load kept waiting meanwhile). The
// program is held (SIGSTOP) until xclip's window is watched, so that no part goes unseen.
bool xclipStoppedMidway(Started& xclip, const QString& path, Desktop& desktop, const QString& out) {
    Requestor watcher(desktop.display());
    const auto program = pid_t(desktop.tovarel.process.processId());
    xcb_connection_t* c = watcher.connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t children = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &children);
    // (The atoms' round trip puts the watch in place before xclip starts.)
    const xcb_atom_t property = watcher.atom("XCLIP_OUT");
    const xcb_atom_t incr = watcher.atom("INCR");
    xclip.process.setProcessEnvironment(desktop.environment);
    xclip.process.setStandardOutputFile(out);
    ::kill(program, SIGSTOP);
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{program};
    xclip.process.start(path,
                        {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                         QStringLiteral("-t"), QStringLiteral("UTF8_STRING")});
    if (!xclip.process.waitForStarted(kTimeoutMs)) return false;
    const QDeadlineTimer deadline(kTimeoutMs);
    bool stopped = false;
    while (xcb_generic_event_t* event = watcher.next(deadline)) {
        const int type = event->response_type & 0x7f;
        xcb_window_t changed = XCB_NONE;
        if (type == XCB_CREATE_NOTIFY) {
            // xclip's window: its property's changes are watched from now on.
            const uint32_t properties = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(c, reinterpret_cast<xcb_create_notify_event_t*>(event)->window,
                                         XCB_CW_EVENT_MASK, &properties);
            // Once the server has it, the program answers.
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            ::kill(program, SIGCONT);
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (notify->atom == property && notify->state == XCB_PROPERTY_NEW_VALUE) changed = notify->window;
        }
        std::free(event);
        if (changed != XCB_NONE) {
            if (!stopped) ::kill(pid_t(xclip.process.processId()), SIGSTOP);
            stopped = true;
            // The announcement or a part waits for it: midway, unless it is the empty part that
            // ends the text. Nothing there: it took a part before it stopped, and the next tells.
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                c, xcb_get_property(c, 0, changed, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
            const std::optional<bool> midway =
                !reply || reply->type == XCB_ATOM_NONE
                    ? std::nullopt
                    : std::optional<bool>(reply->type == incr || reply->bytes_after > 0);
            std::free(reply);
            if (midway) return *midway;
        }
        if (!stopped && xclip.process.state() == QProcess::NotRunning) return false;
    }
    return false;
}

// Ends a connection as the end of its process does: the server destroys its windows.
void goAway(xcb_connection_t* c) {
    ::shutdown(xcb_get_file_descriptor(c), SHUT_RDWR);
}

// A clipboard manager of the test's own, on a thread of its own: it owns CLIPBOARD_MANAGER and
// answers SAVE_TARGETS as the freedesktop.org managers do, reading the clipboard's TARGETS and then
// its UTF8_STRING (whole or in parts) before it says that it saved them.
class ClipboardManager {
public:
    // `goesMidway`: it ends its connection (as a killed manager's ends) once it has the clipboard's
    // list of forms, without answering.
    explicit ClipboardManager(const char* display, bool goesMidway = false)
        : manager_(display), goesMidway_(goesMidway) {
        if (!manager_.connected()) return;
        xcb_connection_t* c = manager_.connection();
        const xcb_atom_t selection = manager_.atom("CLIPBOARD_MANAGER");
        xcb_set_selection_owner(c, manager_.window(), selection, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t* reply =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
        owns_ = reply && reply->owner == manager_.window();
        std::free(reply);
        saveTargets_ = manager_.atom("SAVE_TARGETS");
        thread_ = std::thread([this] { run(); });
    }
    ~ClipboardManager() { stop(); }
    ClipboardManager(const ClipboardManager&) = delete;
    ClipboardManager& operator=(const ClipboardManager&) = delete;

    bool owns() const { return owns_; }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // Once stopped: whether it was asked to save, and what it saved.
    bool asked() const { return asked_; }
    const std::optional<QByteArray>& saved() const { return saved_; }

private:
    void run() {
        while (!stop_ && !asked_) {
            xcb_generic_event_t* event = manager_.next(QDeadlineTimer(100));
            if (!event) continue;
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                const auto request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
                if (request.target == saveTargets_) save(request);
            }
            std::free(event);
        }
    }

    void save(const xcb_selection_request_event_t& request) {
        asked_ = true;
        const QDeadlineTimer deadline(kTimeoutMs);
        const xcb_atom_t targets = manager_.atom("TOVAREL_MANAGER_TARGETS");
        const xcb_atom_t text = manager_.atom("TOVAREL_MANAGER_TEXT");
        const xcb_atom_t utf8 = manager_.atom("UTF8_STRING");
        const std::optional<xcb_atom_t> listed =
            manager_.ask("CLIPBOARD", manager_.atom("TARGETS"), targets, deadline);
        const auto forms = listed && *listed == targets ? manager_.take(targets) : std::nullopt;
        if (goesMidway_) {
            goAway(manager_.connection());
            return;
        }
        bool offered = false;
        if (forms)
            for (qsizetype at = 0; at + 4 <= forms->second.size(); at += 4) {
                uint32_t form = 0;
                std::memcpy(&form, forms->second.constData() + at, 4);
                offered = offered || form == utf8;
            }
        if (offered) {
            const std::optional<xcb_atom_t> named = manager_.ask("CLIPBOARD", utf8, text, deadline);
            if (named && *named == text) saved_ = manager_.read(text, deadline);
        }
        tovtest::answerSelectionRequest(manager_.connection(), request,
                                        saved_ ? request.property : xcb_atom_t(XCB_ATOM_NONE));
    }

    Requestor manager_;
    const bool goesMidway_;
    bool owns_ = false;
    xcb_atom_t saveTargets_ = XCB_ATOM_NONE;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> asked_ = false;
    std::optional<QByteArray> saved_;
    std::thread thread_;
};

} // namespace

// A real xclip in the middle of a text sent in parts and a requestor that never takes the text it
// asked for, at Ctrl+Q: the program waits for them with its progress window; xclip, once it goes
// on, gets the whole text or fails cleanly; Escape ends the wait for the other, which finds the
// announcement withdrawn; the program ends.
TEST(QuitDuringTransfersOnX, TransfersInProgressFinishOrLearnTheyFailedWhileTheWaitShows) {
    const Tools tools = findTools({"Xvfb", "xdotool", "xclip"});
    if (!tools.missing.isEmpty()) GTEST_SKIP() << tools.missing.toStdString() << " is not installed";
    const QString text = linesOf(qsizetype(24) << 20, false);
    const QByteArray expected = text.toUtf8();
    Desktop desktop;
    ASSERT_TRUE(desktop.start(tools[0], tools[1], text)) << "the program did not copy its text";

    Requestor idle(desktop.display());
    ASSERT_TRUE(idle.connected());
    const xcb_atom_t asked = idle.atom("TOVAREL_NEVER_TAKEN");
    const std::optional<xcb_atom_t> named =
        idle.ask("CLIPBOARD", idle.atom("UTF8_STRING"), asked, QDeadlineTimer(kTimeoutMs));
    ASSERT_TRUE(named && *named == asked) << "the request was refused";
    ASSERT_EQ(idle.typeOf(asked), idle.atom("INCR")) << "the text is not announced in parts";

    const QString out = tovtest::freshFolder(QStringLiteral("xclip")) + QStringLiteral("/out");
    std::unique_ptr<Started> xclip;
    // Each try that a loaded machine lets xclip win is made again: only a program that never sends
    // the text in parts keeps it from being stopped midway until the deadline.
    const bool midway = tovtest::waitUntil(
        [&] {
            xclip = std::make_unique<Started>();
            return xclipStoppedMidway(*xclip, tools[2], desktop, out);
        },
        kTimeoutMs);
    ASSERT_TRUE(midway) << "xclip took the whole text each time before it could be stopped midway";

    ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+q")));
    const QString progress = desktop.progressWindow();
    EXPECT_FALSE(progress.isEmpty())
        << "the program ended with transfers in progress, or went on without a sign";

    ::kill(pid_t(xclip->process.processId()), SIGCONT);
    const bool xclipEnded = xclip->process.waitForFinished(kTimeoutMs);
    EXPECT_TRUE(xclipEnded) << "xclip waits for the rest of the text for ever";
    if (xclipEnded && xclip->process.exitStatus() == QProcess::NormalExit && xclip->process.exitCode() == 0) {
        EXPECT_TRUE(sameText(tovtest::readFile(out), expected)) << "xclip took half a text as whole";
    }

    if (!progress.isEmpty() && !desktop.ended() &&
        focusWindow(desktop.xdotool, progress, desktop.environment))
        desktop.key(QStringLiteral("Escape"));
    ASSERT_TRUE(desktop.tovarel.process.waitForFinished(kTimeoutMs)) << "the program did not end";
    EXPECT_EQ(desktop.tovarel.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(desktop.tovarel.process.exitCode(), 0);
    EXPECT_EQ(idle.typeOf(asked), xcb_atom_t(XCB_ATOM_NONE))
        << "the requestor that took nothing still finds the text announced";
}

// The program's address space may grow by `room` bytes from now on, as `prlimit --as` would hold
// it: the memory available it reckons with (its address-space limit less what it maps).
bool limitAddressSpace(qint64 pid, qint64 room) {
    const QByteArray status = tovtest::readFile(QStringLiteral("/proc/%1/status").arg(pid));
    const qsizetype at = status.indexOf("VmSize:");
    if (at < 0) return false;
    const qint64 mapped =
        status.mid(at + 7, status.indexOf('\n', at) - at - 7).trimmed().split(' ').first().toLongLong() *
        1024;
    rlimit limit{};
    if (::prlimit(pid_t(pid), RLIMIT_AS, nullptr, &limit) != 0) return false;
    limit.rlim_cur = rlim_t(mapped + room);
    return mapped > 0 && ::prlimit(pid_t(pid), RLIMIT_AS, &limit, nullptr) == 0;
}

namespace {

// A copy handed to a clipboard manager as the program ends.
struct HandOver {
    const char* name;
    qsizetype units;
    bool japanese;
    const char* keys; // that end the program
    qint64 room;      // the address space's growth allowed before the keys; 0: no limit
};

// The program ends with the keys while a clipboard manager runs: it is asked to save the
// clipboard, and gets the whole copy, or nothing where the memory available cannot take the copy's
// bytes; the program ends as always.
void handOverAtTheEnd(const HandOver& c) {
    const Tools tools = findTools({"Xvfb", "xdotool"});
    if (!tools.missing.isEmpty()) GTEST_SKIP() << tools.missing.toStdString() << " is not installed";
    SCOPED_TRACE(c.name);
    const QString text = linesOf(c.units, c.japanese);
    Desktop desktop;
    ASSERT_TRUE(desktop.start(tools[0], tools[1], text)) << "the program did not copy its text";
    ClipboardManager manager(desktop.display());
    ASSERT_TRUE(manager.owns());
    if (c.room > 0) {
        ASSERT_TRUE(limitAddressSpace(desktop.tovarel.process.processId(), c.room));
    }
    ASSERT_TRUE(desktop.key(QLatin1String(c.keys)));
    ASSERT_TRUE(desktop.tovarel.process.waitForFinished(kTimeoutMs)) << "the program did not end";
    EXPECT_EQ(desktop.tovarel.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(desktop.tovarel.process.exitCode(), 0);
    manager.stop();
    EXPECT_TRUE(manager.asked()) << "the clipboard manager was not asked to save the clipboard";
    if (c.room > 0) {
        EXPECT_FALSE(manager.saved()) << "saved " << manager.saved()->size() << " bytes";
    } else {
        EXPECT_TRUE(sameText(manager.saved(), text.toUtf8()));
    }
}

} // namespace

// A clipboard manager gets the whole copy when the program ends, by Ctrl+Q or with its last window,
// as one property and in parts.
TEST(QuitDuringTransfersOnX, AClipboardManagerGetsTheWholeCopy) {
    const HandOver cases[] = {
        {"1,200,000 units of ASCII, sent whole, Ctrl+Q", 1'200'000, false, "ctrl+q", 0},
        {"2,000,000 units of Japanese, sent in parts, the last window closed", 2'000'000, true, "ctrl+w", 0},
    };
    for (const HandOver& c : cases) {
        handOverAtTheEnd(c);
        if (HasFatalFailure() || IsSkipped()) return;
    }
}

// Where the memory available cannot take the copy's bytes, the clipboard manager is refused it,
// and the program ends as always.
TEST(QuitDuringTransfersOnX, AClipboardManagerIsRefusedACopyTheMemoryCannotTake) {
    TOVTEST_SKIP_WITH_ADDRESS_SANITIZER();
    handOverAtTheEnd({"24 Mi units of ASCII whose bytes the memory available cannot take",
                      qsizetype(24) << 20, false, "ctrl+q", qint64(16) << 20});
}

// A clipboard manager that goes in the middle of the hand-over, and a requestor that goes while the
// program makes its text, end what they asked for at once: the quit does not wait for them. The
// program would also give up a peer that takes nothing for a while (30 s), so that a quit that
// merely ends is no proof: what tells is seen instead. After the requestor has gone and a later
// request has been answered, nothing is left to wait for, and the program ends without showing its
// wait. The clipboard manager is waited for while it runs; another program that reads the list of
// forms now and then keeps the program's transport from ever being idle long enough to give the
// manager up, so that only the manager's going can end the wait.
TEST(QuitDuringTransfersOnX, APeerThatGoesEndsItsTransferAtOnce) {
    const Tools tools = findTools({"Xvfb", "xdotool"});
    if (!tools.missing.isEmpty()) GTEST_SKIP() << tools.missing.toStdString() << " is not installed";
    const struct {
        const char* name;
        bool manager; // else a requestor
    } cases[] = {
        {"a clipboard manager that goes once it has the list of forms", true},
        {"a requestor that goes while its text is made", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = linesOf(qsizetype(24) << 20, false);
        Desktop desktop;
        ASSERT_TRUE(desktop.start(tools[0], tools[1], text)) << "the program did not copy its text";
        std::optional<ClipboardManager> manager;
        if (c.manager) {
            manager.emplace(desktop.display(), true);
            ASSERT_TRUE(manager->owns());
        } else {
            Requestor going(desktop.display());
            ASSERT_TRUE(going.connected());
            // The later requestor connects before the first goes: the X server gives a new
            // connection the numbers of one that has ended, and a window of the same number would
            // then be the gone requestor's to the program (nothing tells the two apart), its text
            // announced there and waited for until the idle limit.
            Requestor after(desktop.display());
            ASSERT_TRUE(after.connected());
            xcb_connection_t* g = going.connection();
            xcb_convert_selection(g, going.window(), going.atom("CLIPBOARD"), going.atom("UTF8_STRING"),
                                  going.atom("TOVAREL_GONE"), XCB_CURRENT_TIME);
            // The program has the request before the requestor goes.
            std::free(xcb_get_input_focus_reply(g, xcb_get_input_focus(g), nullptr));
            goAway(g);
            // Asked after it, the list of forms is answered once that text was made or given up.
            const xcb_atom_t list = after.atom("TOVAREL_LIST");
            const std::optional<xcb_atom_t> named =
                after.ask("CLIPBOARD", after.atom("TARGETS"), list, QDeadlineTimer(kTimeoutMs));
            ASSERT_TRUE(named && *named == list) << "the list of forms was refused";
        }
        ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+q")));
        if (c.manager) {
            Requestor reader(desktop.display());
            ASSERT_TRUE(reader.connected());
            const xcb_atom_t read = reader.atom("TOVAREL_READ");
            const QDeadlineTimer deadline(kTimeoutMs);
            while (!desktop.ended() && !deadline.hasExpired() &&
                   !desktop.tovarel.process.waitForFinished(2000))
                reader.ask("CLIPBOARD", reader.atom("TARGETS"), read, deadline);
            EXPECT_TRUE(desktop.ended()) << "the quit waited for a clipboard manager that had gone";
        } else {
            EXPECT_EQ(desktop.progressWindow(), QString()) << "the quit waited for a requestor that had gone";
        }
        if (!desktop.ended()) {
            ASSERT_TRUE(desktop.tovarel.process.waitForFinished(kTimeoutMs)) << "the program did not end";
        }
        EXPECT_EQ(desktop.tovarel.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(desktop.tovarel.process.exitCode(), 0);
        if (manager) {
            manager->stop();
            EXPECT_TRUE(manager->asked()) << "the clipboard manager was not asked to save the clipboard";
        }
    }
}

namespace {

// Asks for the clipboard's UTF-8 text into `property` without waiting for the answer.
void askForText(Requestor& requestor, xcb_atom_t property) {
    xcb_connection_t* c = requestor.connection();
    xcb_convert_selection(c, requestor.window(), requestor.atom("CLIPBOARD"), requestor.atom("UTF8_STRING"),
                          property, XCB_CURRENT_TIME);
    xcb_flush(c);
}

// The owner's answer to that request: the property it named (None: refused); none before the
// deadline.
std::optional<xcb_atom_t> answerTo(Requestor& requestor, const QDeadlineTimer& deadline) {
    while (xcb_generic_event_t* event = requestor.next(deadline)) {
        const bool answer = (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
        const xcb_atom_t named = answer ? reinterpret_cast<xcb_selection_notify_event_t*>(event)->property
                                        : xcb_atom_t(XCB_ATOM_NONE);
        std::free(event);
        if (answer) return named;
    }
    return std::nullopt;
}

} // namespace

// Escape while the program makes the text another program asked for ("Copying…") ends that work:
// the requestor is refused, and the program goes on answering.
TEST(QuitDuringTransfersOnX, EscapeWhileCopyingRefusesTheRequestor) {
    const Tools tools = findTools({"Xvfb", "xdotool"});
    if (!tools.missing.isEmpty()) GTEST_SKIP() << tools.missing.toStdString() << " is not installed";
    const QString text = linesOf(qsizetype(24) << 20, false);
    Desktop desktop;
    ASSERT_TRUE(desktop.start(tools[0], tools[1], text)) << "the program did not copy its text";
    Requestor requestor(desktop.display());
    ASSERT_TRUE(requestor.connected());
    const xcb_atom_t property = requestor.atom("TOVAREL_COPIED");
    // An Escape that comes before the work began, or after it ended, finds nothing to end: the text
    // is changed (so that its bytes are made again) and asked for again. Only a "Copying…" that
    // Escape does not end keeps every try from being refused until the deadline.
    const QByteArray expected = text.toUtf8();
    bool refused = false;
    ASSERT_TRUE(tovtest::waitUntil(
        [&] {
            askForText(requestor, property);
            desktop.key(QStringLiteral("Escape"));
            const std::optional<xcb_atom_t> named = answerTo(requestor, QDeadlineTimer(kTimeoutMs));
            if (!named) return true;
            refused = *named == XCB_ATOM_NONE;
            if (refused) return true;
            requestor.read(property, QDeadlineTimer(kTimeoutMs));
            return !desktop.keys({QStringLiteral("ctrl+End"), QStringLiteral("x")});
        },
        kTimeoutMs));
    EXPECT_TRUE(refused) << "Escape did not end the making of the text";
    // The program goes on: the next request gets the whole text (the copied range, whatever was
    // typed after it).
    askForText(requestor, property);
    const std::optional<xcb_atom_t> named = answerTo(requestor, QDeadlineTimer(kTimeoutMs));
    ASSERT_TRUE(named && *named == property) << "the next request was refused";
    EXPECT_TRUE(sameText(requestor.read(property, QDeadlineTimer(kTimeoutMs)), expected));
}

// Ctrl+Q typed while long work runs is carried out when the work ends: right after Ctrl+S (the
// program ends once the file is saved), and while the program makes the text another program asked
// for (that program gets the whole text, then the program ends).
TEST(QuitDuringTransfersOnX, AQuitTypedDuringWorkIsCarriedOutWhenTheWorkEnds) {
    const Tools tools = findTools({"Xvfb", "xdotool"});
    if (!tools.missing.isEmpty()) GTEST_SKIP() << tools.missing.toStdString() << " is not installed";
    const struct {
        const char* name;
        bool copying; // else a save
    } cases[] = {{"Ctrl+Q right after Ctrl+S", false}, {"Ctrl+Q while copying for another program", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = linesOf(qsizetype(24) << 20, false);
        Desktop desktop;
        ASSERT_TRUE(desktop.start(tools[0], tools[1], text)) << "the program did not copy its text";
        Requestor requestor(desktop.display());
        ASSERT_TRUE(requestor.connected());
        const xcb_atom_t property = requestor.atom("TOVAREL_COPIED");
        if (c.copying) {
            askForText(requestor, property);
            ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+q")));
            const std::optional<xcb_atom_t> named = answerTo(requestor, QDeadlineTimer(kTimeoutMs));
            ASSERT_TRUE(named && *named == property) << "the request was refused";
            EXPECT_TRUE(sameText(requestor.read(property, QDeadlineTimer(kTimeoutMs)), text.toUtf8()));
        } else {
            ASSERT_TRUE(desktop.keys({QStringLiteral("ctrl+End"), QStringLiteral("x")}));
            ASSERT_TRUE(desktop.keys({QStringLiteral("ctrl+s"), QStringLiteral("ctrl+q")}));
        }
        ASSERT_TRUE(desktop.tovarel.process.waitForFinished(kTimeoutMs))
            << "the program stayed open: the quit typed during the work was dropped";
        EXPECT_EQ(desktop.tovarel.process.exitCode(), 0);
        if (!c.copying) {
            const QByteArray saved = tovtest::readFile(desktop.file);
            EXPECT_TRUE(saved.endsWith("x")) << "the edit was not saved";
        }
    }
}
