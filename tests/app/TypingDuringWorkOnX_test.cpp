// A user who goes on clicking and typing while long work runs, seen from the X server: a typist on
// a connection of its own presses keys and clicks through XTEST during each work of a table (Replace
// All, a set run and the checkup panel's Update, each with its undo and redo; a save; a file opened
// from the open panel), over and over, and after every press
// asks the server (XFIXES) which cursor it shows. A press after which the server still showed the
// busy cursor came before the work visibly ended, and must never reach a document; the one press
// after which the busy cursor had gone may land, as typing ahead does. Every document's text is
// checked after every work.
//
// The program's windows run in a copy of this test program on the X platform (a step). The number
// of rounds is TOVAREL_TYPING_ROUNDS (3 when unset) and the text's size in mebibytes
// TOVAREL_TYPING_MIB (8), for runs beside a loaded machine and on large texts.
#include "DesktopSession.h"
#include "LongWorkTestSupport.h"
#include "TestSupport.h"
#include "XProgram.h"
#include "XStep.h"

#include "checkup/ui/CheckupPanel.h"
#include "checkup/ui/ContainerSetting.h"
#include "controls/ui/TextAreaFind.h"
#include "editor/ui/TextViewEditing.h"
#include "fileio/ui/OpenPanel.h"
#include "shared/ui/LongWorkHost.h"
#include "shared/ui/QtParts.h"
#include "text/LongWork.h"
#include "text/PcreRegex.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <utility>

namespace {

const char* const kStepVariable = "TOVAREL_TYPING_STEP";

enum class Work { ReplaceAll, SetRun, CheckupUpdate, Save, Open };

struct Case {
    const char* name;
    Work work;
};

const Case kCases[] = {{"ReplaceAll", Work::ReplaceAll},
                       {"SetRun", Work::SetRun},
                       {"CheckupUpdate", Work::CheckupUpdate},
                       {"Save", Work::Save},
                       {"Open", Work::Open}};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// The keysyms the typist uses. The text is made of words without a "q": a "q" in it was typed.
constexpr xcb_keysym_t kControl = 0xffe3;
constexpr xcb_keysym_t kShift = 0xffe1;
constexpr xcb_keysym_t kZ = 0x7a;
constexpr xcb_keysym_t kS = 0x73;
constexpr xcb_keysym_t kQ = 0x71;

// The commands the typist starts with their keys.
enum class Command { Undo, Redo, Save };

// Real input on a connection of the typist's own, and the cursor the X server shows.
class Typist {
public:
    Typist() : c_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(c_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        std::free(xcb_xfixes_query_version_reply(c_, xcb_xfixes_query_version(c_, 5, 0), nullptr));
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, std::uint8_t(count)), nullptr);
        if (!map) return;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        for (int i = 0; i < count; ++i) {
            const xcb_keysym_t first = syms[i * map->keysyms_per_keycode];
            const auto code = xcb_keycode_t(setup->min_keycode + i);
            if (first == kControl && !control_) control_ = code;
            if (first == kShift && !shift_) shift_ = code;
            if (first == kZ && !z_) z_ = code;
            if (first == kS && !s_) s_ = code;
            if (first == kQ && !q_) q_ = code;
        }
        std::free(map);
    }
    ~Typist() { xcb_disconnect(c_); }
    Typist(const Typist&) = delete;
    Typist& operator=(const Typist&) = delete;

    bool ok() const { return !xcb_connection_has_error(c_) && control_ && shift_ && z_ && s_ && q_; }

    // The cursor the server shows now, after everything sent before: its serial names its image
    // (kNoCursor when the server gave no answer).
    static constexpr std::uint32_t kNoCursor = 0xffffffff;
    std::uint32_t cursor() {
        xcb_xfixes_get_cursor_image_reply_t* reply =
            xcb_xfixes_get_cursor_image_reply(c_, xcb_xfixes_get_cursor_image(c_), nullptr);
        const std::uint32_t serial = reply ? reply->cursor_serial : kNoCursor;
        std::free(reply);
        return serial;
    }

    void press(xcb_keycode_t code) { fake(XCB_KEY_PRESS, code); }
    void release(xcb_keycode_t code) { fake(XCB_KEY_RELEASE, code); }
    void tap(xcb_keycode_t code) {
        press(code);
        release(code);
    }
    void click() {
        fake(XCB_BUTTON_PRESS, 1);
        fake(XCB_BUTTON_RELEASE, 1);
    }
    // The key of a command: Ctrl+Z, Ctrl+Shift+Z or Ctrl+S.
    void commandKey(Command command) {
        press(control_);
        if (command == Command::Redo) press(shift_);
        tap(command == Command::Save ? s_ : z_);
        if (command == Command::Redo) release(shift_);
        release(control_);
    }
    xcb_keycode_t q() const { return q_; }
    xcb_keycode_t shift() const { return shift_; }

    // The server answers this connection alone until ungrab(): the program's requests (the cursor
    // it gives back, the message that ends its read-through) wait, as on a server too loaded to
    // answer, while the typist's input goes on reaching it. Returns once the server holds.
    void grab() {
        xcb_grab_server(c_);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    void ungrab() {
        xcb_ungrab_server(c_);
        xcb_flush(c_);
    }

private:
    void fake(std::uint8_t type, std::uint8_t detail) {
        xcb_test_fake_input(c_, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c_);
    }
    xcb_connection_t* c_;
    xcb_window_t root_ = XCB_NONE;
    xcb_keycode_t control_ = 0, shift_ = 0, z_ = 0, s_ = 0, q_ = 0;
};

// Tells the typist when the work begins and ends, and hands everything on to the program's host.
class WorkWatch : public LongWork::Host {
public:
    explicit WorkWatch(LongWorkHost& host) : host_(host) { Installed<LongWork::Host>::install(this); }
    ~WorkWatch() override { Installed<LongWork::Host>::install(&host_); }
    WorkWatch(const WorkWatch&) = delete;
    WorkWatch& operator=(const WorkWatch&) = delete;

    void begun(LongWork::Scope& scope) override {
        host_.begun(scope);
        if (!scope.outer()) begun_ = true;
    }
    void ending(LongWork::Scope& scope) override {
        host_.ending(scope);
        if (!scope.outer()) ended_ = true;
    }
    void pump(LongWork::Scope& scope) override { host_.pump(scope); }
    void cancellableChanged(LongWork::Scope& scope) override { host_.cancellableChanged(scope); }
    void writingExpected(LongWork::Scope& scope) override { host_.writingExpected(scope); }
    void paintOnly(LongWork::Scope& scope) override { host_.paintOnly(scope); }

    void arm() {
        begun_ = false;
        ended_ = false;
    }
    std::atomic<bool> begun_{false};
    std::atomic<bool> ended_{false};

private:
    LongWorkHost& host_;
};

// What the typist did during one work.
struct Round {
    int certain = 0;        // presses after which the busy cursor still showed
    bool uncertain = false; // the last press, after which it had gone
};

// Types during one work: starts it with its key when there is one, waits for the busy cursor,
// then clicks and types a "q" for as long as the server shows the busy cursor after each press.
// It stops when `stop` is raised (the step gave up waiting for the work).
Round typeDuring(Typist& typist, WorkWatch& watch, const std::set<std::uint32_t>& busy,
                 std::optional<Command> command, const std::atomic<bool>& stop) {
    Round round;
    if (command) typist.commandKey(*command);
    // The busy cursor comes a moment after the work began; work that ended before the typist saw
    // it gives the typist nothing to type into.
    while (!busy.contains(typist.cursor())) {
        if (watch.ended_ || stop) return round;
        std::this_thread::yield();
    }
    while (!stop) {
        typist.click();
        typist.tap(typist.q());
        if (!busy.contains(typist.cursor())) {
            round.uncertain = true;
            return round;
        }
        ++round.certain;
    }
    return round;
}

// Clicks in the text until the pointer rests there once everything the X server had has been read:
// a window manager that places a window late can move it from under the pointer. The pointer
// moves within the text first: after a window that stood over it has gone (an opened document's)
// the program learns from a motion which of its widgets lies under the pointer.
bool pointerInText(QWidget* viewport) {
    for (int i = 0; i < 5; ++i) {
        const QPoint away = viewport->mapTo(viewport->window(), QPoint(80, 50));
        if (!xstep::xdo({QStringLiteral("mousemove"), QStringLiteral("--window"),
                         QString::number(viewport->window()->winId()), QString::number(away.x()),
                         QString::number(away.y())}))
            return false;
        if (!xstep::clickAt(viewport, QPoint(60, 30))) return false;
        if (!xstep::spinUntil([&] { return viewport->underMouse(); }, 20'000)) continue;
        xstep::readThrough();
        if (viewport->underMouse()) return true;
    }
    return false;
}

// The serials of the cursors the server shows over the text: the text's own, and each of the busy
// one. An animated busy cursor shows each frame as a cursor of its own, in a loop (of about a second
// in the usual themes), and another one for a moment as it is set: all of them are gathered, over
// turns of the loop until one frame has come three times (a frame that the sampling missed in one
// turn comes in another), or over a second in which a busy cursor that does not move stays as it is.
struct Cursors {
    std::uint32_t idle = Typist::kNoCursor;
    std::set<std::uint32_t> busy;
};

Cursors idleAndBusy(Typist& typist) {
    using Clock = std::chrono::steady_clock;
    Cursors cursors;
    QGuiApplication::sync();
    cursors.idle = typist.cursor();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QGuiApplication::sync();
    std::map<std::uint32_t, int> comings;
    std::uint32_t shown = typist.cursor();
    ++comings[shown];
    const Clock::time_point start = Clock::now();
    Clock::time_point changed = start;
    while (Clock::now() - changed < std::chrono::seconds(1) &&
           Clock::now() - start < std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::uint32_t now = typist.cursor();
        if (now == shown) continue;
        shown = now;
        changed = Clock::now();
        if (++comings[shown] == 3) break;
    }
    QGuiApplication::restoreOverrideCursor();
    QGuiApplication::sync();
    for (const auto& [serial, count] : comings)
        if (serial != Typist::kNoCursor) cursors.busy.insert(serial);
    return cursors;
}

// The visible file dialog of the class once it shows; null when it did not.
template <class Dialog> Dialog* shownDialog() {
    Dialog* found = nullptr;
    xstep::spinUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<Dialog*>(top); dialog && dialog->isVisible()) found = dialog;
        return found != nullptr;
    });
    return found;
}

// Gives a file dialog the name to confirm, as typed into its name field.
bool nameInDialog(QFileDialog* dialog, const QString& name) {
    QLineEdit* field = QtParts::fileDialogNameField(dialog);
    if (!field) return false;
    field->setText(name);
    return field->text() == name;
}

} // namespace

class TypingDuringWorkOnX : public ::testing::TestWithParam<Case> {};

TEST_P(TypingDuringWorkOnX, NothingTypedWhileTheBusyCursorShowsLands) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const xstep::DesktopRun run = xstep::runOnDesktop(QStringLiteral("TypingDuringWorkOnXStep.Run"),
                                                      kStepVariable, QLatin1String(GetParam().name));
    if (!run.missing.isEmpty()) GTEST_SKIP() << run.missing.toStdString() << " is not installed";
    EXPECT_TRUE(run.step.passed) << run.step.output.toStdString();
    // How much the typist typed into the work, for runs in a loop beside a loaded machine.
    for (const QByteArray& line : run.step.output.split('\n'))
        if (line.contains("presses while")) std::fprintf(stderr, "%s\n", line.constData());
}

INSTANTIATE_TEST_SUITE_P(Works, TypingDuringWorkOnX, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// The step, in a copy of this program on the X platform.
TEST(TypingDuringWorkOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable))
        GTEST_SKIP() << "run by TypingDuringWorkOnX on its virtual display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const Case* found = xstep::stepCase(kCases, kStepVariable);
    ASSERT_TRUE(found) << qEnvironmentVariable(kStepVariable).toStdString();
    const Work work = found->work;
    const int rounds = qEnvironmentVariableIsSet("TOVAREL_TYPING_ROUNDS")
                           ? qEnvironmentVariableIntValue("TOVAREL_TYPING_ROUNDS")
                           : 3;

    // Large enough that an undo holds the program while it rewrites the text (its busy cursor
    // shows from a mebibyte on), small enough for many rounds.
    const QString folder = tovtest::freshFolder(QStringLiteral("typing"));
    const int mebibytes = qEnvironmentVariableIsSet("TOVAREL_TYPING_MIB")
                              ? qEnvironmentVariableIntValue("TOVAREL_TYPING_MIB")
                              : 8;
    const QByteArray bytes = xstep::linesOfWords(qsizetype(mebibytes) << 20);
    const QString file = folder + QStringLiteral("/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(file, bytes));
    // What the open panel opens: the same text under another name.
    const QString openedName = QStringLiteral("opened.txt");
    if (work == Work::Open) {
        ASSERT_TRUE(tovtest::writeFile(folder + u'/' + openedName, bytes));
    }
    PcreBudget::setAllowance(tovtest::kPatientSearch);
    const QString words = QString::fromUtf8(bytes);
    // The checkup's Update composes the text first: there each "two" is a kana with its voicing
    // mark apart ("か" and the combining "゛"), which it joins into one ("が").
    const QString decomposed = QStringLiteral(u"\u304b\u3099");
    const QString composed = QStringLiteral(u"\u304c");
    const QString before =
        work == Work::CheckupUpdate ? QString(words).replace(QStringLiteral("two"), decomposed) : words;
    // What the work makes of `before`; a save and an opening leave every text as it was.
    QString after = before;
    if (work == Work::ReplaceAll) after.replace(QStringLiteral("two"), QStringLiteral("2"));
    if (work == Work::SetRun) after.replace(u' ', u'_');
    if (work == Work::CheckupUpdate) after.replace(decomposed, composed);

    xstep::launch();
    xstep::openInNewWindow(file);
    QPointer<Window1> document = xstep::shownAndActive(QStringLiteral("doc.txt"));
    ASSERT_TRUE(document);
    // The panel whose button starts the work.
    QPointer<QWidget> panel;
    QPointer<FindPanel> findPanel;
    QPointer<Checkup::CheckupPanel> checkupPanel;
    if (work == Work::ReplaceAll) {
        findPanel = xstep::shownFindPanel();
        ASSERT_TRUE(findPanel);
        findPanel->findTextArea->setString(QStringLiteral("two"));
        findPanel->replaceTextArea->setString(QStringLiteral("2"));
        panel = findPanel;
    }
    if (work == Work::CheckupUpdate) {
        Installed<PanelServices>::get().showCheckupPanel();
        checkupPanel = Checkup::CheckupPanel::current();
        ASSERT_TRUE(checkupPanel && xstep::spinUntil([&] { return checkupPanel->isVisible(); }));
        ASSERT_TRUE(checkupPanel->ContainerSetting1->CheckBoxComposite->isChecked());
        panel = checkupPanel;
        // The text to compose, as one step of its own that the rounds never undo.
        ASSERT_TRUE(document->myTextView->editing().ReplaceAllText(before));
        ASSERT_TRUE(xstep::textOf(document) == before);
    }
    QWidget* viewport = document->myTextView->viewport();
    auto pointerInText = [viewport] { return ::pointerInText(viewport); };
    if (panel) {
        ASSERT_TRUE(xstep::activate(document));
        // The panel stays clear of the place in the text where the pointer rests.
        const QRect text(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
        const QRect screen = panel->screen()->availableGeometry();
        panel->move(text.right() + 40 + panel->frameGeometry().width() < screen.right()
                        ? QPoint(text.right() + 40, screen.top())
                        : QPoint(screen.left(), text.bottom() + 40));
        ASSERT_TRUE(xstep::spinUntil([&] { return !panel->frameGeometry().intersects(text); }));
        ASSERT_TRUE(xstep::activate(document));
    }
    // The pointer rests in the text: the busy cursor shows there, and the typist's clicks land there.
    ASSERT_TRUE(pointerInText());

    Typist typist;
    ASSERT_TRUE(typist.ok()) << "no XTEST or XFIXES, or no keys for Ctrl, Shift, Z, S and Q";
    // The two cursors the typist tells apart, as the server shows them over the text.
    const Cursors cursors = idleAndBusy(typist);
    ASSERT_FALSE(cursors.busy.empty() || cursors.busy.contains(cursors.idle))
        << "the server shows the same cursor for busy and idle";

    auto* host = dynamic_cast<LongWorkHost*>(&Installed<LongWork::Host>::get());
    ASSERT_TRUE(host);
    WorkWatch watch(*host);

    // The confirmation of the file dialog that starts the work, once it shows.
    std::function<void()> confirm;
    // The work itself, started from the event loop as its button, menu or dialog would.
    auto startWork = [&] {
        QTimer::singleShot(0, document, [&] {
            if (confirm) {
                confirm();
            } else if (work == Work::ReplaceAll) {
                findPanel->ButtonReplaceAll->click();
            } else if (work == Work::CheckupUpdate) {
                checkupPanel->ContainerSetting1->PushButtonUpdate->click();
            } else {
                Window1::runFormattingSet(
                    document, QStringLiteral("Blanks"), false, {},
                    [](const QString& text) { return QString(text).replace(u' ', u'_'); });
            }
        });
    };
    int works = 0;
    int certain = 0;
    int landed = 0;
    bool typedAhead = false; // in the last work
    // One work with the typist at it; then every document window must hold `expected`, but for
    // (after a press the busy cursor had gone for) the one "q" typed ahead in one of them, which is
    // undone. `ready`, when given, brings up the dialog whose confirmation starts the work once the
    // pointer rests in the text.
    auto typeThrough = [&](std::optional<Command> command, const QString& expected, const char* what,
                           const std::function<void()>& ready = {}) {
        typedAhead = false;
        Round round;
        // The pointer rests in the text of the active document: the typist's keys and clicks go
        // there, and the busy cursor shows there.
        ASSERT_TRUE(QApplication::activeWindow() == document || xstep::activate(document)) << what;
        ASSERT_TRUE(pointerInText()) << what;
        if (ready) {
            ready();
            if (::testing::Test::HasFatalFailure()) return;
        }
        watch.arm();
        std::atomic<bool> stop{false};
        std::thread typing([&] { round = typeDuring(typist, watch, cursors.busy, command, stop); });
        if (!command) startWork();
        const bool ended = xstep::spinUntil([&] { return watch.ended_.load(); }, desk::kTimeoutMs);
        stop = true;
        typing.join();
        ASSERT_TRUE(ended) << what << " did not end";
        // Everything the typist sent has been handed to the windows, and the window manager has
        // done what its clicks asked of it (each focuses and raises the window clicked), which
        // would otherwise take the keys from a dialog of the next work.
        xstep::readThrough();
        ASSERT_TRUE(xstep::windowManagerDone([&] { return xstep::framesOf({document}); })) << what;
        ++works;
        certain += round.certain;
        for (Window1* window : App::documentWindows()) {
            const std::string title = window->windowTitle().toStdString();
            QString text = xstep::textOf(window);
            if (text != expected && round.uncertain && !typedAhead && text.count(u'q') == 1) {
                ++landed;
                typedAhead = true;
                window->myTextView->editing().undo();
                text = xstep::textOf(window);
            }
            ASSERT_EQ(text.count(u'q'), 0) << what << ": a key typed while the busy cursor showed reached "
                                           << title << " (" << round.certain << " such presses)";
            ASSERT_TRUE(text == expected) << what << ": " << title << " does not hold the work's text";
        }
    };

    for (int i = 0; i < rounds; ++i) {
        SCOPED_TRACE(i);
        if (work == Work::Save) {
            // A change to save, then the save with its key; the text stays as it is.
            document->myTextView->editing().insertText(QStringLiteral("0"));
            ASSERT_NO_FATAL_FAILURE(typeThrough(Command::Save, xstep::textOf(document), "the save"));
            EXPECT_FALSE(document->myTextView->model()->isModified());
            continue;
        }
        if (work == Work::Open) {
            // File > Open, the file named in the open panel and confirmed there: a window of its own
            // shows the file's text, the document keeps its own.
            ASSERT_NO_FATAL_FAILURE(typeThrough(std::nullopt, before, "the opening", [&] {
                App::FileOpenBegin(QString());
                OpenPanel::myNSOpenPanel* open = shownDialog<OpenPanel::myNSOpenPanel>();
                ASSERT_TRUE(open) << "the open panel did not show";
                open->setDirectory(folder);
                ASSERT_TRUE(nameInDialog(open, openedName));
                confirm = [open = QPointer<OpenPanel::myNSOpenPanel>(open)] {
                    if (open) open->accept();
                };
            }));
            QPointer<Window1> shown = xstep::windowTitled(openedName);
            ASSERT_TRUE(shown) << "the file did not open";
            EXPECT_EQ(App::documentWindows().size(), 2);
            shown->closeWithoutAsking();
            ASSERT_TRUE(xstep::spinUntil([&] { return shown.isNull() || !shown->isVisible(); }));
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(typeThrough(std::nullopt, after, "the work"));
        ASSERT_NO_FATAL_FAILURE(typeThrough(Command::Undo, before, "its undo"));
        // A "q" typed ahead after the undo cut the redo off: the next round does the work again.
        if (typedAhead) continue;
        ASSERT_NO_FATAL_FAILURE(typeThrough(Command::Redo, after, "its redo"));
        ASSERT_TRUE(document->myTextView->model()->canUndo());
        document->myTextView->editing().undo(); // back to the start for the next round
        ASSERT_TRUE(xstep::textOf(document) == before);
    }
    std::fprintf(stderr, "%d works, %d presses while the busy cursor showed, %d typed ahead after it\n",
                 works, certain, landed);
    EXPECT_GT(certain, 0) << "the typist never typed while the busy cursor showed";
    for (Window1* window : App::documentWindows())
        window->closeWithoutAsking();
    xstep::readThrough();
}

// A server that answers the program late, as a loaded machine's did: the work's end waits for the
// server to take the busy cursor back and to send the read-through's message, and everything typed
// until then, however long that takes, is dropped. A typist holds the server (a grab) from the
// moment the work ends for longer than any wait of the program could be meant to last, and types
// while the busy cursor still shows; the undo and the redo of a Replace All each end so.

namespace {

const char* const kHeldStepVariable = "TOVAREL_HELD_STEP";

// How long the typist holds the server at the end of each work: longer than a read-through that
// gave up after some seconds would have waited.
constexpr int kHeldMs = 7000;

// Holds the server as each armed work ends, and types while it holds.
class HoldingWatch : public LongWork::Host {
public:
    HoldingWatch(LongWorkHost& host, Typist& typist, std::uint32_t idle)
        : host_(host), typist_(typist), idle_(idle) {
        Installed<LongWork::Host>::install(this);
    }
    ~HoldingWatch() override {
        if (typing_.joinable()) typing_.join();
        Installed<LongWork::Host>::install(&host_);
    }
    HoldingWatch(const HoldingWatch&) = delete;
    HoldingWatch& operator=(const HoldingWatch&) = delete;

    void begun(LongWork::Scope& scope) override { host_.begun(scope); }
    void ending(LongWork::Scope& scope) override {
        if (!scope.outer() && armed_) {
            armed_ = false;
            // The work has done everything it does; the host is yet to give the cursor back. What
            // the work left to paint is painted first and taken by the server: a paint waits for
            // the server, which would hold the program in the paint instead of in its wait for
            // the server to hand on the typing.
            for (int i = 0; i < 2; ++i) {
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                                QEventLoop::X11ExcludeTimers |
                                                QEventLoop::ExcludeSocketNotifiers);
                QGuiApplication::sync();
            }
            typist_.grab();
            typing_ = std::thread([this] { typeWhileHeld(); });
        }
        host_.ending(scope);
        if (!scope.outer()) ended_ = true;
    }
    void pump(LongWork::Scope& scope) override { host_.pump(scope); }
    void cancellableChanged(LongWork::Scope& scope) override { host_.cancellableChanged(scope); }
    void writingExpected(LongWork::Scope& scope) override { host_.writingExpected(scope); }
    void paintOnly(LongWork::Scope& scope) override { host_.paintOnly(scope); }

    void arm() {
        armed_ = true;
        ended_ = false;
        certain_ = 0;
    }
    // The typing is over and the server free again.
    void join() {
        if (typing_.joinable()) typing_.join();
    }
    std::atomic<bool> ended_{false};
    // Presses after which the server still showed the busy cursor.
    std::atomic<int> certain_{0};

private:
    void typeWhileHeld() {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kHeldMs)) {
            typist_.tap(typist_.q());
            // An animated busy cursor shows as a frame of its own at each moment: the text's
            // cursor is the one it is not.
            if (typist_.cursor() != idle_) ++certain_;
            // Few presses: the program answers each with a request that the held server does
            // not read, and a full connection would hold it in the writing of one.
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        typist_.ungrab();
    }
    LongWorkHost& host_;
    Typist& typist_;
    const std::uint32_t idle_;
    bool armed_ = false;
    std::thread typing_;
};

} // namespace

TEST(ServerHeldAtWorksEndOnX, NothingTypedBeforeTheServerShowsTheEndLands) {
    if (qEnvironmentVariableIsSet(kHeldStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const xstep::DesktopRun run = xstep::runOnDesktop(QStringLiteral("ServerHeldAtWorksEndOnXStep.Run"),
                                                      kHeldStepVariable, QStringLiteral("run"));
    if (!run.missing.isEmpty()) GTEST_SKIP() << run.missing.toStdString() << " is not installed";
    EXPECT_TRUE(run.step.passed) << run.step.output.toStdString();
}

// The step, in a copy of this program on the X platform.
TEST(ServerHeldAtWorksEndOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kHeldStepVariable))
        GTEST_SKIP() << "run by ServerHeldAtWorksEndOnX on its virtual display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString folder = tovtest::freshFolder(QStringLiteral("held"));
    const QByteArray bytes = xstep::linesOfWords(qsizetype(4) << 20);
    const QString file = folder + QStringLiteral("/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(file, bytes));
    const QString before = QString::fromUtf8(bytes);
    const QString after = QString(before).replace(QStringLiteral("two"), QStringLiteral("2"));

    xstep::launch();
    xstep::openInNewWindow(file);
    QPointer<Window1> document = xstep::shownAndActive(QStringLiteral("doc.txt"));
    ASSERT_TRUE(document);
    ASSERT_TRUE(pointerInText(document->myTextView->viewport()));
    Typist typist;
    ASSERT_TRUE(typist.ok()) << "no XTEST or XFIXES, or no keys for Ctrl, Shift, Z, S and Q";
    const Cursors cursors = idleAndBusy(typist);
    ASSERT_FALSE(cursors.busy.empty() || cursors.busy.contains(cursors.idle))
        << "the server shows the same cursor for busy and idle";
    auto* host = dynamic_cast<LongWorkHost*>(&Installed<LongWork::Host>::get());
    ASSERT_TRUE(host);

    // One whole-text step to undo and redo: a Replace All's.
    TextViewEditing& editing = document->myTextView->editing();
    ASSERT_TRUE(editing.ReplaceAllText(after));
    // A work with the server free first, and a key of the typist's: whatever the program asks of
    // the server once (a name, a cursor, the typist's keyboard) it has asked before the server is
    // held.
    typist.tap(typist.shift());
    editing.undo();
    editing.redo();
    xstep::readThrough();
    ASSERT_TRUE(xstep::textOf(document) == after);

    HoldingWatch watch(*host, typist, cursors.idle);
    for (const bool undoing : {true, false}) {
        const char* what = undoing ? "the undo" : "the redo";
        SCOPED_TRACE(what);
        watch.arm();
        QTimer::singleShot(0, document, [&] { undoing ? editing.undo() : editing.redo(); });
        const bool ended = xstep::spinUntil([&] { return watch.ended_.load(); }, desk::kTimeoutMs);
        watch.join();
        ASSERT_TRUE(ended) << what << " did not end";
        // Everything the typist sent has been handed to the windows.
        xstep::readThrough();
        std::fprintf(stderr, "%s: %d presses while the server held the busy cursor\n", what,
                     watch.certain_.load());
        EXPECT_GT(watch.certain_.load(), 0) << "the typist never typed while the busy cursor showed";
        const QString text = xstep::textOf(document);
        ASSERT_EQ(text.count(u'q'), 0)
            << what << ": a key typed while the busy cursor showed reached the text";
        ASSERT_TRUE(text == (undoing ? before : after)) << what << ": the text is not the work's";
    }
    for (Window1* window : App::documentWindows())
        window->closeWithoutAsking();
    xstep::readThrough();
}
