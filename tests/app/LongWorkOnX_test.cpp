// What the user does while long work runs, on a virtual X server managed by openbox with real
// input: during a set run, a Replace All, a save, an opening of a large text, an undo of a set run
// and the making of the text another program asked for ("Copying…", whose window has the keys),
// keys typed (the whole text selected), a click in the text followed by keys, a close request
// of the window manager on the document window (the WM_DELETE_WINDOW message its close button
// sends), Ctrl+W, Ctrl+Q, a second launch asked to open a file and a file dropped on the text.
// Typed keys, clicks and shortcuts are dropped and reach no window afterwards; the close request and
// Ctrl+W are carried out once the work has ended (with the save question when the text is
// changed), and so is Ctrl+Q (its save question, whose Escape keeps the program; a quit after a
// save that changed nothing is QuitDuringTransfersOnX's); the
// second launch's file opens after the work; the drop is refused or applied after the work.
// Nothing of the text is lost and nothing crashes.
//
// The work that polls gets its intrusion at its first pump (LongWorkHost's pump hook), so it comes
// while the work runs whatever the machine's speed; the save and the opening, which hold the
// program without polling, get theirs right behind the key that starts them, in the same stream
// of X events, on a text large enough to take a while. The click and keys of "late input" come at
// the very end of the work, after it last looked at the window system: they wait in the X
// connection while the work still holds the program.
//
// The program's windows run in a copy of this test program on the X platform (a step).
#include "DesktopSession.h"
#include "LongWorkTestSupport.h"
#include "TestSupport.h"
#include "XProgram.h"
#include "XRequestor.h"
#include "XStep.h"

#include "app/ui/SingleInstance.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/SwitchBar.h"
#include "editor/ui/TextViewLocalized.h"
#include "fileio/ui/OpenPanel.h"
#include "formatting/FormattingRun.h"
#include "shared/forPlefs.h"
#include "shared/ui/LongWorkHost.h"
#include "text/LongWork.h"
#include "text/PcreRegex.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QCompleter>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace {

const char* const kStepVariable = "TOVAREL_LONG_WORK_STEP";

enum class Work { SetRun, ReplaceAll, Save, Open, Undo, Copying };
enum class Intrusion { Keys, LateInput, CloseRequest, CtrlW, CtrlQ, SecondLaunch, Drop };

struct Case {
    const char* name;
    Work work;
    Intrusion intrusion;
};

// (Ctrl+W and Ctrl+Q typed right behind the open panel's Return reach that panel, which has no
// close of its own, before the opening begins; a real quit would end the test program.)
const Case kCases[] = {
    {"SetRunKeys", Work::SetRun, Intrusion::Keys},
    {"SetRunLateInput", Work::SetRun, Intrusion::LateInput},
    {"SetRunCloseRequest", Work::SetRun, Intrusion::CloseRequest},
    {"SetRunCtrlW", Work::SetRun, Intrusion::CtrlW},
    {"SetRunCtrlQ", Work::SetRun, Intrusion::CtrlQ},
    {"SetRunSecondLaunch", Work::SetRun, Intrusion::SecondLaunch},
    {"SetRunDrop", Work::SetRun, Intrusion::Drop},
    {"ReplaceAllKeys", Work::ReplaceAll, Intrusion::Keys},
    {"ReplaceAllLateInput", Work::ReplaceAll, Intrusion::LateInput},
    {"ReplaceAllCloseRequest", Work::ReplaceAll, Intrusion::CloseRequest},
    {"ReplaceAllCtrlW", Work::ReplaceAll, Intrusion::CtrlW},
    {"ReplaceAllCtrlQ", Work::ReplaceAll, Intrusion::CtrlQ},
    {"ReplaceAllSecondLaunch", Work::ReplaceAll, Intrusion::SecondLaunch},
    {"ReplaceAllDrop", Work::ReplaceAll, Intrusion::Drop},
    {"SaveKeys", Work::Save, Intrusion::Keys},
    {"SaveLateInput", Work::Save, Intrusion::LateInput},
    {"SaveCloseRequest", Work::Save, Intrusion::CloseRequest},
    {"SaveCtrlW", Work::Save, Intrusion::CtrlW},
    {"SaveSecondLaunch", Work::Save, Intrusion::SecondLaunch},
    {"OpenKeys", Work::Open, Intrusion::Keys},
    {"OpenLateInput", Work::Open, Intrusion::LateInput},
    {"OpenCloseRequest", Work::Open, Intrusion::CloseRequest},
    {"OpenSecondLaunch", Work::Open, Intrusion::SecondLaunch},
    {"UndoLateInput", Work::Undo, Intrusion::LateInput},
    {"CopyingCtrlW", Work::Copying, Intrusion::CtrlW},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

const Case* caseNamed(const QString& name) {
    for (const Case& c : kCases)
        if (name == QLatin1String(c.name)) return &c;
    return nullptr;
}

using xstep::textOf;
using xstep::windowTitled;

// Texts of megabytes compared: where they part, not the whole of them.
::testing::AssertionResult sameText(const QString& actual, const QString& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure() << "the texts part at " << at << " (sizes " << actual.size() << ", "
                                         << expected.size() << "): \"" << actual.mid(at, 40).toStdString()
                                         << "\" instead of \"" << expected.mid(at, 40).toStdString() << "\"";
}

// The window manager's close request, as a frame's close button sends it: WM_DELETE_WINDOW in a
// WM_PROTOCOLS message to the window, from a connection of its own. Returns once the X server has
// delivered it.
bool sendCloseRequest(const QWidget* window) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    const bool sent = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return sent;
}

// What the step holds while the work runs.
struct Scene {
    const Case* c = nullptr;
    QPointer<Window1> document;
    QString folder;
    QString other; // the file a second launch asks to open
    std::unique_ptr<QProcess> secondLaunch;
    std::unique_ptr<QMimeData> dropped;
    bool intruded = false;
};

// A file dropped from a file manager: its URL and its path as text. The window system hands a drop
// to the widget under the pointer as these events; they are posted, so that they arrive as the
// window system's would, from the event loop.
void postDrop(Scene& scene) {
    QWidget* viewport = scene.document->myTextView->viewport();
    scene.dropped = std::make_unique<QMimeData>();
    scene.dropped->setUrls({QUrl::fromLocalFile(scene.other)});
    scene.dropped->setText(QStringLiteral("dropped"));
    const QPointF at(40, 20);
    QCoreApplication::postEvent(viewport,
                                new QDragEnterEvent(at.toPoint(), Qt::CopyAction, scene.dropped.get(),
                                                    Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(viewport,
                                new QDragMoveEvent(at.toPoint(), Qt::CopyAction, scene.dropped.get(),
                                                   Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        viewport, new QDropEvent(at, Qt::CopyAction, scene.dropped.get(), Qt::LeftButton, Qt::NoModifier));
}

// The user's act, while the work runs. Keys and the close request are in the program's X
// connection when this returns.
void intrude(Scene& scene, bool keysAfterCommand = false) {
    if (scene.c->intrusion == Intrusion::LateInput) return; // at the work's end (see LateInput)
    scene.intruded = true;
    switch (scene.c->intrusion) {
    case Intrusion::LateInput:
        break;
    case Intrusion::Keys:
        if (!keysAfterCommand) {
            EXPECT_TRUE(xstep::type(QStringLiteral("abc")));
        }
        break;
    case Intrusion::CloseRequest:
        EXPECT_TRUE(sendCloseRequest(scene.document));
        break;
    case Intrusion::CtrlW:
        if (scene.c->work == Work::Copying) {
            // The work's window takes the keys, as a window manager gives them to a window that
            // shows while the program has them; Ctrl+W is typed there.
            QWidget* progress = LongWorkHost::progressWindow();
            EXPECT_TRUE(progress);
            if (progress) {
                EXPECT_TRUE(xstep::xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                        QString::number(progress->winId())}));
            }
        }
        if (!keysAfterCommand) {
            EXPECT_TRUE(xstep::key(QStringLiteral("ctrl+w")));
        }
        break;
    case Intrusion::CtrlQ:
        if (!keysAfterCommand) {
            EXPECT_TRUE(xstep::key(QStringLiteral("ctrl+q")));
        }
        break;
    case Intrusion::SecondLaunch:
        scene.secondLaunch = std::make_unique<QProcess>();
        scene.secondLaunch->start(desk::builtProgram(), {scene.other});
        EXPECT_TRUE(scene.secondLaunch->waitForStarted(desk::kTimeoutMs));
        break;
    case Intrusion::Drop:
        postDrop(scene);
        break;
    }
    QGuiApplication::sync(); // what the X server holds for the program is read
}

// A click in the text and two keys, while the work holds the program and shows that it is busy:
// the X server has them when this returns, and the program has not looked at them yet.
void intrudeLate(Scene& scene) {
    scene.intruded = true;
    const QCursor* cursor = QGuiApplication::overrideCursor();
    EXPECT_TRUE(cursor && cursor->shape() == Qt::WaitCursor) << "the work does not show that it is busy";
    EXPECT_TRUE(xstep::clickAt(scene.document->myTextView->viewport(), QPoint(40, 20)));
    EXPECT_TRUE(xstep::type(QStringLiteral("zz")));
}

// Stands between the work and the program's host: once the outermost work ends, before the host
// has seen the end, the user acts (late input). Until then everything goes to the host.
class LateInput : public LongWork::Host {
public:
    LateInput(LongWorkHost& host, std::function<void()> act) : host_(host), act_(std::move(act)) {
        Installed<LongWork::Host>::install(this);
    }
    ~LateInput() override { Installed<LongWork::Host>::install(&host_); }
    LateInput(const LateInput&) = delete;
    LateInput& operator=(const LateInput&) = delete;

    void begun(LongWork::Scope& scope) override { host_.begun(scope); }
    void ending(LongWork::Scope& scope) override {
        if (!scope.outer() && act_) std::exchange(act_, {})();
        host_.ending(scope);
    }
    void pump(LongWork::Scope& scope) override { host_.pump(scope); }
    void cancellableChanged(LongWork::Scope& scope) override { host_.cancellableChanged(scope); }
    void writingExpected(LongWork::Scope& scope) override { host_.writingExpected(scope); }

private:
    LongWorkHost& host_;
    std::function<void()> act_;
};

// The keys that follow the command's own key in one stream of X events.
QStringList keysAfter(const Case& c) {
    switch (c.intrusion) {
    case Intrusion::Keys:
        return {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    case Intrusion::CtrlW:
        return {QStringLiteral("ctrl+w")};
    case Intrusion::CtrlQ:
        return {QStringLiteral("ctrl+q")};
    default:
        return {};
    }
}

bool commandKeyThenIntrusion(Scene& scene, const QString& command) {
    QStringList arguments{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("1"), command};
    arguments += keysAfter(*scene.c);
    if (!xstep::xdo(arguments)) return false;
    intrude(scene, true);
    return true;
}

// The set of one PCRE row, blanks to "_", chosen from the switch bar's menu (the links below
// choose it), run on the whole text.
void chooseSet() {
    forPlefs::pDocumentRunSelectOnly = false;
}

} // namespace

class LongWorkOnX : public ::testing::TestWithParam<Case> {};

TEST_P(LongWorkOnX, WhatTheUserDoesMeanwhileWaitsOrIsDropped) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const xstep::DesktopRun run = xstep::runOnDesktop(QStringLiteral("LongWorkOnXStep.Run"), kStepVariable,
                                                      QLatin1String(GetParam().name));
    if (!run.missing.isEmpty()) GTEST_SKIP() << run.missing.toStdString() << " is not installed";
    EXPECT_TRUE(run.step.passed) << run.step.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Intrusions, LongWorkOnX, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// The step, in a copy of this program on the X platform.
TEST(LongWorkOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable))
        GTEST_SKIP() << "run by LongWorkOnX on its virtual display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    Scene scene;
    scene.c = caseNamed(qEnvironmentVariable(kStepVariable));
    ASSERT_TRUE(scene.c);
    const Case& c = *scene.c;
    scene.folder = tovtest::freshFolder(QStringLiteral("long-work"));
    scene.other = scene.folder + QStringLiteral("/other.txt");
    ASSERT_TRUE(tovtest::writeFile(scene.other, "the other file\n"));
    // Work that polls needs no large text to be under way at its first pump; a save or an opening
    // must hold the program while the keys behind its own arrive.
    const bool polls = c.work == Work::SetRun || c.work == Work::ReplaceAll;
    const QByteArray bytes = xstep::linesOfWords(polls ? (1 << 20) : (24 << 20));
    PcreBudget::setAllowance(tovtest::kPatientSearch); // the set or Replace All of a mebibyte
    const QString file = scene.folder + QStringLiteral("/doc.txt");
    const QString large = scene.folder + QStringLiteral("/large.txt");
    ASSERT_TRUE(tovtest::writeFile(file, c.work == Work::Open ? QByteArray("small\n") : bytes));
    if (c.work == Work::Open) {
        ASSERT_TRUE(tovtest::writeFile(large, bytes));
    }

    xstep::launch();
    // After the launch, which installs the application's links with the real sets, and before the
    // document's window is made, which keeps the links it finds.
    tovtest::BlanksSetLinks links;
    xstep::openInNewWindow(file);
    chooseSet();
    SingleInstance instance;
    ASSERT_TRUE(instance.listen(App::receiveSecondLaunch));
    scene.document = xstep::shownAndActive(QStringLiteral("doc.txt"));
    ASSERT_TRUE(scene.document);
    QPointer<Window1> document = scene.document; // the close request may delete it

    // At the first pump of work that polls, the user acts.
    auto* host = dynamic_cast<LongWorkHost*>(&Installed<LongWork::Host>::get());
    ASSERT_TRUE(host);
    LongWork::setPumpIntervalMs(0);
    host->setPumpHook([&scene] {
        if (scene.intruded) return;
        // Copying: once the work is the making of the text another program asked for.
        if (scene.c->work == Work::Copying &&
            LongWork::current()->name() != TextViewLocalized::kWorkCopying())
            return;
        LongWork::setPumpIntervalMs(50);
        intrude(scene);
    });
    // Late input comes at the end of the next work begun.
    std::optional<LateInput> late;
    auto armLateInput = [&] {
        if (c.intrusion == Intrusion::LateInput) late.emplace(*host, [&scene] { intrudeLate(scene); });
    };

    QString expected = QString::fromUtf8(bytes);
    // The save question that a close request brings after changing work is answered from outside
    // (Escape: the window stays), since it may show before the work has quite ended.
    const bool changing = c.work == Work::SetRun || c.work == Work::ReplaceAll;
    xstep::AlertsSeen alerts;
    const bool closing = c.intrusion == Intrusion::CloseRequest || c.intrusion == Intrusion::CtrlW ||
                         c.intrusion == Intrusion::CtrlQ;
    // (Ctrl+W during Replace All is typed in the find panel: it closes that, with no question.)
    const bool asks = closing && changing && !(c.intrusion == Intrusion::CtrlW && c.work == Work::ReplaceAll);
    if (asks) alerts.answerNextWith(QStringLiteral("Escape"));
    QPointer<FindPanel> findPanel;
    // Another program's request for the copied text, and what it got.
    std::thread requestor;
    std::optional<QByteArray> asked;
    std::atomic<bool> askedEnded{false};
    const auto joinRequestor = qScopeGuard([&] {
        if (requestor.joinable()) requestor.join();
    });
    switch (c.work) {
    case Work::SetRun:
        // The whole text selected: typed keys would replace it.
        ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+a")));
        ASSERT_TRUE(xstep::spinUntil(
            [&] { return document->myTextView->selectedRange().length == expected.size(); }));
        armLateInput();
        ASSERT_TRUE(xstep::clickAt(document->SwitchContainer1, QPoint(8, 8)));
        expected.replace(u' ', u'_');
        break;
    case Work::Undo: {
        // The set run first; its undo, a whole-text step, is the work. The step undone is selected
        // afterwards: typed keys would replace it.
        ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+a")));
        ASSERT_TRUE(xstep::spinUntil(
            [&] { return document->myTextView->selectedRange().length == expected.size(); }));
        ASSERT_TRUE(xstep::clickAt(document->SwitchContainer1, QPoint(8, 8)));
        const QString run = QString(expected).replace(u' ', u'_');
        ASSERT_TRUE(xstep::spinUntil([&] { return !LongWork::current() && textOf(document) == run; }));
        armLateInput();
        ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+z")));
        break;
    }
    case Work::ReplaceAll: {
        findPanel = xstep::shownFindPanel();
        ASSERT_TRUE(findPanel);
        findPanel->findTextArea->setString(QStringLiteral("two"));
        findPanel->replaceTextArea->setString(QStringLiteral("2"));
        // The document's whole text selected, as its window is active: typed keys would replace
        // it. Replace All is pressed from the event loop, as the panel's button would be.
        ASSERT_TRUE(xstep::activate(document));
        ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+a")));
        ASSERT_TRUE(xstep::spinUntil(
            [&] { return document->myTextView->selectedRange().length == expected.size(); }));
        armLateInput();
        QTimer::singleShot(0, findPanel, [findPanel] { findPanel->ButtonReplaceAll->click(); });
        expected.replace(QStringLiteral("two"), QStringLiteral("2"));
        break;
    }
    case Work::Save:
        ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+Home")));
        ASSERT_TRUE(xstep::type(QStringLiteral("x")));
        expected.prepend(u'x');
        ASSERT_TRUE(xstep::spinUntil([&] { return textOf(document).startsWith(u'x'); }));
        ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+a")));
        armLateInput();
        ASSERT_TRUE(commandKeyThenIntrusion(scene, QStringLiteral("ctrl+s")));
        break;
    case Work::Copying:
        // The whole text copied; then another program asks for it.
        ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+a")));
        ASSERT_TRUE(xstep::spinUntil(
            [&] { return document->myTextView->selectedRange().length == expected.size(); }));
        ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+c")));
        ASSERT_TRUE(xstep::spinUntil([] { return QGuiApplication::clipboard()->ownsClipboard(); }));
        requestor = std::thread([&asked, &askedEnded] {
            tovtest::Requestor other;
            if (!other.connected()) return;
            const QDeadlineTimer deadline(desk::kTimeoutMs);
            const xcb_atom_t property = other.atom("TOVAREL_COPIED");
            const std::optional<xcb_atom_t> named =
                other.ask("CLIPBOARD", other.atom("UTF8_STRING"), property, deadline);
            if (named && *named == property) asked = other.read(property, deadline);
            askedEnded = true;
        });
        break;
    case Work::Open: {
        ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+o")));
        QPointer<OpenPanel::myNSOpenPanel> panel;
        ASSERT_TRUE(xstep::spinUntil([&] {
            panel = App::myOpenPanel;
            return panel && QApplication::activeWindow() == panel;
        }));
        auto* nameField = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(nameField);
        ASSERT_TRUE(xstep::spinUntil([&] { return xstep::listsWholeFolder(panel); }))
            << "the panel does not list the files of its folder";
        ASSERT_TRUE(xstep::type(QStringLiteral("large.txt")));
        ASSERT_TRUE(xstep::spinUntil([&] { return nameField->text() == QStringLiteral("large.txt"); }));
        if (nameField->completer()->popup()->isVisible()) {
            ASSERT_TRUE(xstep::clickAt(nameField, QPoint(nameField->width() - 8, nameField->height() / 2)));
            ASSERT_TRUE(xstep::spinUntil([&] { return !nameField->completer()->popup()->isVisible(); }));
        }
        armLateInput();
        ASSERT_TRUE(commandKeyThenIntrusion(scene, QStringLiteral("Return")));
        break;
    }
    }

    // The work ends; what waited for it is carried out.
    const QString result = c.work == Work::Open ? QStringLiteral("large.txt") : QStringLiteral("doc.txt");
    Window1* worked = nullptr;
    ASSERT_TRUE(xstep::spinUntil([&] {
        worked = windowTitled(result);
        if (LongWork::current() || !scene.intruded) return false;
        // A saved window may close at once on the close request that waited for the save.
        if (c.work == Work::Save) return !document || !worked || !worked->myTextView->model()->isModified();
        // The other program has the text (the work made it): the window may close.
        if (c.work == Work::Copying) return askedEnded.load();
        if (!worked) return false;
        // A drop applied after the work adds its text once.
        return QString(textOf(worked)).remove(QStringLiteral("dropped")) == expected;
    })) << "the work did not end as it should";
    host->setPumpHook({});
    late.reset();
    // What the user did and the work's end left to come has come before the checks: what was
    // dropped can no longer land.
    xstep::readThrough();

    switch (c.intrusion) {
    case Intrusion::Keys:
    case Intrusion::LateInput:
        // Dropped: the texts are the work's, nothing closed, no question asks, no quit runs.
        EXPECT_EQ(xstep::modalShowing(), nullptr);
        EXPECT_FALSE(App::isQuitting());
        ASSERT_TRUE(worked);
        EXPECT_TRUE(sameText(textOf(worked), expected));
        ASSERT_TRUE(document && document->isVisible());
        if (c.work == Work::Open) {
            EXPECT_TRUE(sameText(textOf(document), QStringLiteral("small\n")));
        }
        if (findPanel) {
            EXPECT_EQ(findPanel->findTextArea->string().toStdString(), "two");
            EXPECT_EQ(findPanel->replaceTextArea->string().toStdString(), "2");
        }
        break;
    case Intrusion::CloseRequest:
    case Intrusion::CtrlW:
    case Intrusion::CtrlQ:
        if (c.work == Work::Copying) {
            // Typed in the work's window, Ctrl+W closes the document window once the work has
            // ended, as it would have there; the other program has the whole text.
            EXPECT_TRUE(xstep::spinUntil([&] { return !document || !document->isVisible(); }))
                << "the close typed in the work's window was lost";
            EXPECT_TRUE(asked && *asked == bytes) << "the other program did not get the whole text";
        } else if (c.intrusion == Intrusion::CtrlW && findPanel) {
            // Typed in the find panel (Replace All's), Ctrl+W closes the panel, as it does there.
            EXPECT_TRUE(xstep::spinUntil([&] { return !findPanel || !findPanel->isVisible(); }))
                << "the close typed meanwhile was lost";
            ASSERT_TRUE(document && document->isVisible());
            EXPECT_TRUE(sameText(textOf(document), expected));
        } else if (changing) {
            // Carried out after the work: the save question; Escape cancels the close.
            ASSERT_TRUE(xstep::spinUntil([&] {
                return alerts.shown == 1 && alerts.answered() && !xstep::modalShowing();
            })) << "the close request was lost";
            EXPECT_EQ(alerts.blank(), 0) << "the save question showed as a blank window";
            ASSERT_TRUE(document && document->isVisible());
            EXPECT_TRUE(sameText(textOf(document), expected));
        } else {
            // Nothing left to save: the window closes after the work.
            EXPECT_TRUE(xstep::spinUntil([&] { return !document || !document->isVisible(); }))
                << "the close request was lost";
            if (c.work == Work::Open) {
                EXPECT_TRUE(sameText(textOf(worked), expected));
            }
        }
        break;
    case Intrusion::SecondLaunch: {
        Window1* opened = nullptr;
        // Batches open only from the program's main loop, whose level in a test program is 0: the
        // step waits there rather than in a loop of its own.
        EXPECT_TRUE(tovtest::waitUntil([&] { return (opened = windowTitled(QStringLiteral("other.txt"))); },
                                       desk::kTimeoutMs))
            << "the second launch's file did not open";
        ASSERT_TRUE(scene.secondLaunch);
        EXPECT_TRUE(xstep::spinUntil([&] { return scene.secondLaunch->state() == QProcess::NotRunning; }));
        EXPECT_EQ(scene.secondLaunch->exitCode(), 0)
            << scene.secondLaunch->readAllStandardError().toStdString();
        ASSERT_TRUE(worked);
        EXPECT_TRUE(sameText(textOf(worked), expected));
        break;
    }
    case Intrusion::Drop: {
        // Refused, or applied once after the work: never lost inside it.
        QString text = textOf(document);
        EXPECT_LE(text.count(QStringLiteral("dropped")), 1);
        EXPECT_TRUE(sameText(text.remove(QStringLiteral("dropped")), expected));
        break;
    }
    }
    if (c.work == Work::Save) {
        EXPECT_TRUE(tovtest::readFile(file) == expected.toUtf8()) << "the saved file is not the text";
    }
    EXPECT_FALSE(LongWork::current());
    // Leaving: the windows close without their questions.
    for (Window1* window : App::documentWindows())
        window->closeWithoutAsking();
    xstep::readThrough();
}
