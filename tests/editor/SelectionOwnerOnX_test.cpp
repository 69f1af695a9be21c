// Other programs asking for the program's copied text on a real X server (Xvfb), answered by the
// program's own transport: several requestors at once, real xclip among them, each get the whole
// text, also one that takes its parts slowly (longer than a fixed time limit on a part would allow)
// and one that asks while long work holds the window's thread; a MULTIPLE request whose list is
// longer than 65,536 atoms gets each form it names, TEXT as COMPOUND_TEXT, and nothing for a large
// text as Latin-1.
//
// The step runs in a copy of this test program on the X platform (this process is offscreen),
// started by the parent test with the step's name in its environment.
#include "AddressSpaceLimit.h"
#include "DesktopSession.h"
#include "TestSupport.h"
#include "XRequestor.h"
#include "XStep.h"

#include "clipboard/ui/XlibCompoundText.h"
#include "editor/TextModel.h"
#include "editor/ui/QuimbrelTextView.h"
#include "editor/ui/SelectionOffer.h"
#include "shared/ui/XAtoms.h"
#include "text/LongWork.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

namespace {

using tovtest::Requestor;
using tovtest::sameText;

const char* const kStepVariable = "TOVAREL_SELECTION_OWNER_STEP";

// Runs each of `clients` on a thread of its own, all at once, while this program's event loop
// runs to answer them.
void runAtOnce(const std::vector<std::function<void()>>& clients) {
    std::atomic<int> done = 0;
    std::vector<std::thread> threads;
    for (const std::function<void()>& client : clients)
        threads.emplace_back([&, client] {
            client();
            ++done;
        });
    xstep::spinUntil([&] { return done.load() == int(clients.size()); }, desk::kStepTimeoutMs);
    for (std::thread& thread : threads)
        thread.join();
}

// Another program's text as UTF-8 bytes: what a requestor of the test's own reads of `selection`.
std::optional<QByteArray> utf8Of(const char* selection, int pauseBefore = -1, int pauseMs = 0) {
    Requestor requestor;
    if (!requestor.connected()) return std::nullopt;
    const QDeadlineTimer deadline(desk::kTimeoutMs);
    const xcb_atom_t property = requestor.atom("TOVAREL_ASKED");
    const std::optional<xcb_atom_t> named =
        requestor.ask(selection, requestor.atom("UTF8_STRING"), property, deadline);
    if (!named || *named == XCB_ATOM_NONE) return std::nullopt;
    return requestor.read(*named, deadline, pauseBefore, pauseMs);
}

// A text of lines, `bytes` long in UTF-8 (ASCII).
QString linesOf(qsizetype bytes) {
    QString text;
    text.reserve(bytes);
    for (int line = 0; text.size() + 64 < bytes; ++line)
        text += QStringLiteral("line %1 of a text that another program asks for\n")
                    .arg(line, 8, 10, QLatin1Char('0'));
    return text;
}

// A shown window whose text view holds `text`, all of it selected and copied with the keys; null
// when the window was not exposed.
std::unique_ptr<QuimbrelTextView> copiedFromAView(const QString& text) {
    auto view = std::make_unique<QuimbrelTextView>(tovtest::installedAlerts());
    view->resize(600, 400);
    view->show();
    view->setString(text);
    if (!QTest::qWaitForWindowExposed(view.get())) return nullptr;
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    return view;
}

// What xclip gets of the clipboard, written to `file`.
std::optional<QByteArray> xclipGets(const QString& file) {
    QProcess xclip;
    xclip.setStandardOutputFile(file);
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                 QStringLiteral("-t"), QStringLiteral("UTF8_STRING")});
    if (!xclip.waitForStarted() || !xclip.waitForFinished(desk::kTimeoutMs) || xclip.exitCode() != 0)
        return std::nullopt;
    QFile out(file);
    if (!out.open(QIODevice::ReadOnly)) return std::nullopt;
    return out.readAll();
}

// A copied text larger than one of Qt's parts (16 MiB on Xvfb), asked for by several requestors
// at once: xclip twice, requestors of the test's own, one of them pausing longer than Qt's time
// limit on a part before it takes its first part, one before its third; and PRIMARY at the same
// time. Then a request while long work holds the window's thread: answered once the work ended.
void severalRequestors() {
    const QString text = linesOf(qsizetype(20) << 20);
    const QByteArray expected = text.toUtf8();
    const auto view = copiedFromAView(text);
    ASSERT_TRUE(view);
    const auto* copied = qobject_cast<const SelectionOffer*>(QGuiApplication::clipboard()->mimeData());
    ASSERT_TRUE(copied);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::optional<QByteArray> xclip[2], ours[3], primary;
    runAtOnce({
        [&] { xclip[0] = xclipGets(folder.filePath(QStringLiteral("0"))); },
        [&] { xclip[1] = xclipGets(folder.filePath(QStringLiteral("1"))); },
        [&] { ours[0] = utf8Of("CLIPBOARD"); },
        [&] { ours[1] = utf8Of("CLIPBOARD", 0, 6000); },
        [&] { ours[2] = utf8Of("CLIPBOARD", 2, 6000); },
        [&] { primary = utf8Of("PRIMARY"); },
    });
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(sameText(xclip[i], expected)) << "xclip " << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(sameText(ours[i], expected)) << "requestor " << i;
    EXPECT_TRUE(sameText(primary, expected)) << "PRIMARY";
    EXPECT_EQ(copied->bytesMadeTimes(), 1) << "the bytes were made for each request";

    // While long work holds the window's thread (pumping now and then, as a formatting run does),
    // a request waits for its end, and is then answered whole.
    std::optional<QByteArray> duringWork;
    std::atomic<bool> asked = false;
    std::thread client([&] {
        asked = true;
        duringWork = utf8Of("CLIPBOARD");
    });
    {
        LongWork::Unshown host;
        const LongWork::Scope work(host, QStringLiteral("work"), false);
        while (!asked.load())
            QThread::msleep(5);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1500) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers);
            QThread::msleep(20);
        }
    }
    xstep::spinUntil([&] { return duringWork.has_value(); }, desk::kTimeoutMs);
    client.join();
    EXPECT_TRUE(sameText(duringWork, expected)) << "asked during long work";
}

// A MULTIPLE request whose list holds more than 65,536 atoms before the forms it asks for: each
// form is answered as it is named wherever it stands (the UTF-8 bytes; COMPOUND_TEXT for TEXT, as
// Xlib reads it; Latin-1 for a small text, nothing for a large one), and every pair that names no
// form is refused.
void longMultipleLists() {
    const QString large = linesOf(qsizetype(2) << 20);
    const QString small = QStringLiteral(u"small text, é and 日本");
    auto view = std::make_unique<QuimbrelTextView>(tovtest::installedAlerts());
    view->resize(600, 400);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    for (const QString& text : {large, small}) {
        view->setString(text);
        QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        const bool isLarge = text.size() >= (1 << 20);
        std::vector<std::optional<QByteArray>> got;
        std::vector<xcb_atom_t> written, types;
        xcb_atom_t compoundText = XCB_ATOM_NONE;
        bool answered = false;
        runAtOnce({[&] {
            Requestor requestor;
            if (!requestor.connected()) return;
            const QDeadlineTimer deadline(desk::kTimeoutMs);
            const xcb_atom_t skipped = requestor.atom("TOVAREL_SKIPPED");
            std::vector<uint32_t> pairs;
            constexpr int kLeading = 40000; // pairs: 80,000 atoms
            for (int i = 0; i < kLeading; ++i) {
                pairs.push_back(XCB_ATOM_NONE);
                pairs.push_back(skipped);
            }
            const char* forms[] = {"STRING", "UTF8_STRING", "TEXT", "TARGETS"};
            std::vector<xcb_atom_t> into;
            for (int i = 0; i < 4; ++i) {
                pairs.push_back(requestor.atom(forms[i]));
                into.push_back(requestor.atom(("TOVAREL_FORM_" + std::to_string(i)).c_str()));
                pairs.push_back(into.back());
            }
            const xcb_atom_t list = requestor.atom("TOVAREL_LIST");
            xcb_change_property(requestor.connection(), XCB_PROP_MODE_REPLACE, requestor.window(), list,
                                requestor.atom("ATOM_PAIR"), 32, uint32_t(pairs.size()), pairs.data());
            const std::optional<xcb_atom_t> named =
                requestor.ask("CLIPBOARD", requestor.atom("MULTIPLE"), list, deadline);
            if (!named || *named != list) return;
            answered = true;
            const auto back = requestor.take(list);
            if (!back || back->second.size() != qsizetype(pairs.size() * 4)) return;
            const auto* words = reinterpret_cast<const uint32_t*>(back->second.constData());
            written.assign(words, words + pairs.size());
            compoundText = requestor.atom("COMPOUND_TEXT");
            for (int i = 0; i < 4; ++i) {
                types.push_back(requestor.typeOf(into[std::size_t(i)]));
                got.push_back(written[2 * (kLeading + i) + 1] == XCB_ATOM_NONE
                                  ? std::nullopt
                                  : requestor.read(into[std::size_t(i)], deadline));
            }
        }});
        ASSERT_TRUE(answered) << "the MULTIPLE request went unanswered";
        ASSERT_EQ(got.size(), 4u) << "the list written back is not the one asked";
        for (std::size_t i = 0; i < 80000; i += 2)
            ASSERT_EQ(written[i + 1], xcb_atom_t(XCB_ATOM_NONE)) << "a pair naming no form at " << i / 2;
        const QByteArray latin1 = text.toLatin1();
        if (isLarge) {
            EXPECT_FALSE(got[0]) << "STRING of a large text: " << got[0]->size() << " bytes";
            // ASCII alone: its COMPOUND_TEXT is its bytes.
            EXPECT_TRUE(sameText(got[2], latin1)) << "TEXT of a large text";
        } else {
            EXPECT_TRUE(sameText(got[0], latin1)) << "STRING";
            ASSERT_TRUE(got[2]) << "TEXT";
            EXPECT_EQ(XlibCompoundText::read(*got[2]), std::optional<QString>(text)) << "TEXT";
        }
        EXPECT_EQ(types[2], compoundText) << "TEXT is not sent as the type it is";
        EXPECT_TRUE(sameText(got[1], text.toUtf8())) << "UTF8_STRING";
        EXPECT_TRUE(got[3] && got[3]->size() >= 4 * 4) << "TARGETS";
    }
}

// The same under an address-space limit that a Latin-1 conversion of the copied text would pass
// (its UTF-8 bytes fit, beside the stacks of the threads, but not its COMPOUND_TEXT besides): the
// Latin-1 forms and TEXT after the long list get nothing, the UTF-8 form is announced in parts,
// and the program lives.
void longMultipleListUnderALimit() {
    constexpr qsizetype kUnits = qsizetype(48) << 20;
    const QString text = linesOf(kUnits);
    const auto view = copiedFromAView(text);
    ASSERT_TRUE(view);
    ASSERT_TRUE(tovtest::limitAddressSpaceGrowth(long(kUnits) * 7 / 4)) << "no address-space limit";
    std::vector<xcb_atom_t> written, types;
    runAtOnce({[&] {
        Requestor requestor;
        if (!requestor.connected()) return;
        const QDeadlineTimer deadline(desk::kTimeoutMs);
        std::vector<uint32_t> pairs(2 * 40000, XCB_ATOM_NONE);
        const char* forms[] = {"STRING", "TEXT", "UTF8_STRING"};
        for (int i = 0; i < 3; ++i) {
            pairs.push_back(requestor.atom(forms[i]));
            pairs.push_back(requestor.atom(("TOVAREL_FORM_" + std::to_string(i)).c_str()));
        }
        const xcb_atom_t list = requestor.atom("TOVAREL_LIST");
        xcb_change_property(requestor.connection(), XCB_PROP_MODE_REPLACE, requestor.window(), list,
                            requestor.atom("ATOM_PAIR"), 32, uint32_t(pairs.size()), pairs.data());
        const std::optional<xcb_atom_t> named =
            requestor.ask("CLIPBOARD", requestor.atom("MULTIPLE"), list, deadline);
        if (!named || *named != list) return;
        const auto back = requestor.take(list);
        if (!back || back->second.size() != qsizetype(pairs.size() * 4)) return;
        const auto* words = reinterpret_cast<const uint32_t*>(back->second.constData());
        for (std::size_t i = 0; i < 3; ++i) {
            const xcb_atom_t into = words[pairs.size() - 6 + 2 * i + 1];
            written.push_back(into);
            // Only the type of what was written: the text itself would not fit here.
            xcb_get_property_reply_t* reply =
                xcb_get_property_reply(requestor.connection(),
                                       xcb_get_property(requestor.connection(), 0, requestor.window(), into,
                                                        XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
                                       nullptr);
            types.push_back(reply ? reply->type : xcb_atom_t(XCB_ATOM_NONE));
            std::free(reply);
        }
        types.push_back(requestor.atom("INCR"));
    }});
    ASSERT_EQ(written.size(), 3u) << "the MULTIPLE request went unanswered";
    EXPECT_EQ(written[0], xcb_atom_t(XCB_ATOM_NONE)) << "STRING of a large text";
    EXPECT_EQ(written[1], xcb_atom_t(XCB_ATOM_NONE)) << "TEXT of a large text";
    EXPECT_NE(written[2], xcb_atom_t(XCB_ATOM_NONE)) << "UTF8_STRING refused";
    EXPECT_EQ(types[2], types[3]) << "UTF8_STRING is not announced in parts";
    EXPECT_EQ(view->model()->length(), text.size());
}

// Runs the step's `part` in a child process on a virtual X display of its own.
desk::StepRun onAVirtualDisplay(const QString& part) {
    desk::VirtualDisplay x;
    if (!x.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb"))))
        return {false, "Xvfb did not start"};
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("HOME"), tovtest::freshFolder(QStringLiteral("home")));
    // One arena for every thread's allocations: each arena of its own would take 64 MiB of the
    // address space a limit leaves.
    extra.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));
    return desk::runStep(QStringLiteral("SelectionOwnerOnXStep.Run"), kStepVariable, part, x.display, extra);
}

} // namespace

TEST(SelectionOwnerOnX, SeveralRequestorsAtOnceSlowOnesAndOnesDuringLongWorkGetTheWholeText) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) << "Xvfb is not installed";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        << "xclip is not installed";
    const desk::StepRun run = onAVirtualDisplay(QStringLiteral("requestors"));
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

TEST(SelectionOwnerOnX, MultipleListsLongerThan65536AtomsAreAnsweredWhole) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) << "Xvfb is not installed";
    const desk::StepRun run = onAVirtualDisplay(QStringLiteral("multiple"));
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

TEST(SelectionOwnerOnX, LongMultipleListsUnderAnAddressSpaceLimitGetNoLatin1OfALargeText) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    TOVTEST_SKIP_WITH_ADDRESS_SANITIZER();
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) << "Xvfb is not installed";
    const desk::StepRun run = onAVirtualDisplay(QStringLiteral("bounded"));
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

TEST(SelectionOwnerOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "run by SelectionOwnerOnX on its display";
    desk::runNamedStep(kStepVariable, {{"requestors", severalRequestors},
                                       {"multiple", longMultipleLists},
                                       {"bounded", longMultipleListUnderALimit}});
}
