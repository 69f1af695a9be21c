// The PRIMARY selection of the text view on a real X server (Xvfb): Select All and keys that extend
// the selection offer it once, without making its text; another X client that asks for it then gets
// the selected text, also after a key collapsed the selection, and nothing once the view is gone.
// Ctrl+C still puts the text itself on the clipboard.
//
// The step runs in a copy of this test program on the X platform (this process is offscreen),
// started by the parent test with the step's name in its environment.
#include "DesktopSession.h"
#include "TestSupport.h"
#include "XStep.h"

#include "editor/ui/PrimarySelectionOffer.h"
#include "editor/ui/QuimbrelTextView.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include <poll.h>

namespace {

const char* const kStepVariable = "TOVAREL_PRIMARY_SELECTION_STEP";

// The next event of `connection`, or null when none came before the deadline.
xcb_generic_event_t* nextEvent(xcb_connection_t* connection, const QDeadlineTimer& deadline) {
    for (;;) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(connection)) return event;
        if (xcb_connection_has_error(connection)) return nullptr;
        pollfd socket{xcb_get_file_descriptor(connection), POLLIN, 0};
        const qint64 left = deadline.remainingTime();
        if (left == 0 || ::poll(&socket, 1, int(left)) <= 0) return nullptr;
    }
}

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Takes the property off the window: its type and bytes.
std::pair<xcb_atom_t, QByteArray> takeProperty(xcb_connection_t* connection, xcb_window_t window,
                                               xcb_atom_t property) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
        nullptr);
    if (!reply) return {XCB_ATOM_NONE, {}};
    const std::pair<xcb_atom_t, QByteArray> taken{
        reply->type, QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                                xcb_get_property_value_length(reply))};
    std::free(reply);
    return taken;
}

// What another X client gets when it asks for PRIMARY as UTF-8 text, in parts (INCR) when the owner
// sends it so: nothing when the owner refuses or sets no text. Runs on a connection of its own.
std::optional<QByteArray> primaryAsAnotherClientSees(const QDeadlineTimer& deadline) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return std::nullopt;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t utf8 = atomNamed(connection, "UTF8_STRING");
    const xcb_atom_t incr = atomNamed(connection, "INCR");
    const xcb_atom_t property = atomNamed(connection, "TOVAREL_PASTED");
    xcb_convert_selection(connection, window, XCB_ATOM_PRIMARY, utf8, property, XCB_CURRENT_TIME);
    xcb_flush(connection);
    std::optional<QByteArray> pasted;
    bool answered = false;
    bool inParts = false;
    while (xcb_generic_event_t* event = nextEvent(connection, deadline)) {
        const uint8_t type = event->response_type & 0x7f;
        if (!answered && type == XCB_SELECTION_NOTIFY) {
            answered = true;
            if (reinterpret_cast<xcb_selection_notify_event_t*>(event)->property != XCB_ATOM_NONE) {
                // An owner with nothing to give may still name the property, and set none.
                const auto [kind, bytes] = takeProperty(connection, window, property);
                inParts = kind == incr;
                if (kind != XCB_ATOM_NONE) pasted = inParts ? QByteArray() : bytes;
            }
        } else if (inParts && type == XCB_PROPERTY_NOTIFY) {
            const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (change->atom == property && change->state == XCB_PROPERTY_NEW_VALUE) {
                const QByteArray part = takeProperty(connection, window, property).second;
                if (part.isEmpty()) inParts = false;
                *pasted += part;
            }
        }
        std::free(event);
        xcb_flush(connection);
        if (answered && !inParts) break;
    }
    xcb_disconnect(connection);
    return answered ? pasted : std::nullopt;
}

// Another client's paste of PRIMARY, while this program's event loop runs to answer it.
std::optional<QByteArray> pastedByAnotherClient() {
    const QDeadlineTimer deadline(desk::kTimeoutMs);
    std::optional<QByteArray> pasted;
    std::atomic<bool> done = false;
    std::thread client([&] {
        pasted = primaryAsAnotherClientSees(deadline);
        done = true;
    });
    xstep::spinUntil([&] { return done.load(); }, desk::kStepTimeoutMs);
    client.join();
    return pasted;
}

// What a paste got against what it should have, told by size and first difference: the texts are large.
::testing::AssertionResult pastedAsExpected(const std::optional<QByteArray>& pasted,
                                            const std::optional<QByteArray>& expected) {
    if (pasted == expected) return ::testing::AssertionSuccess();
    if (!pasted || !expected)
        return ::testing::AssertionFailure()
               << (pasted ? "got text, expected a refusal" : "the paste was refused");
    qsizetype at = 0;
    while (at < pasted->size() && at < expected->size() && pasted->at(at) == expected->at(at))
        ++at;
    return ::testing::AssertionFailure() << "got " << pasted->size() << " bytes, expected "
                                         << expected->size() << ", first different at " << at;
}

void keysOfferTheSelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(clipboard->supportsSelection());
    // A megabyte of lines.
    QString text;
    for (int line = 0; text.size() < (1 << 20); ++line)
        text += QStringLiteral("line %1 of a large text to select\n").arg(line, 6, 10, QLatin1Char('0'));
    const QString selected = text.chopped(5);

    auto view = std::make_unique<QuimbrelTextView>(tovtest::installedAlerts());
    view->resize(600, 400);
    view->setString(text);
    QSignalSpy offers(clipboard, &QClipboard::selectionChanged);
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    for (int key = 0; key < 5; ++key)
        QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_EQ(view->selectedRange(), (TextRange{0, selected.size()}));
    EXPECT_EQ(offers.count(), 1) << "PRIMARY is set again at each key";
    QPointer<const PrimarySelectionOffer> offer =
        qobject_cast<const PrimarySelectionOffer*>(clipboard->mimeData(QClipboard::Selection));
    ASSERT_TRUE(offer) << "PRIMARY holds a copy of the text, not an offer of it";
    EXPECT_EQ(offer->unitsMade(), 0) << "the keys made the selected text";

    // Ctrl+C puts the text itself on the clipboard and leaves PRIMARY's offer alone.
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(clipboard->text(QClipboard::Clipboard) == selected) << "Ctrl+C did not copy the selection";
    EXPECT_EQ(clipboard->mimeData(QClipboard::Selection), offer.data());
    EXPECT_EQ(offer->unitsMade(), 0);

    // Another program asks: the text is made then, and again after a key collapsed the selection.
    EXPECT_TRUE(pastedAsExpected(pastedByAnotherClient(), selected.toUtf8()));
    EXPECT_EQ(offer->unitsMade(), selected.size());
    QTest::keyClick(view.get(), Qt::Key_Right);
    ASSERT_EQ(view->selectedRange(), (TextRange{selected.size(), 0}));
    EXPECT_TRUE(pastedAsExpected(pastedByAnotherClient(), selected.toUtf8()));
    EXPECT_EQ(offers.count(), 1);

    // The view goes; the clipboard keeps the offer, which answers nothing.
    view.reset();
    ASSERT_TRUE(offer);
    EXPECT_TRUE(pastedAsExpected(pastedByAnotherClient(), std::nullopt));
}

} // namespace

TEST(PrimarySelectionOnX, KeysOfferTheSelectionThatAnotherProgramReadsWhenItAsks) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    desk::VirtualDisplay x;
    ASSERT_TRUE(x.start(xvfb)) << "Xvfb did not start";
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("HOME"), tovtest::freshFolder(QStringLiteral("home")));
    const desk::StepRun run = desk::runStep(QStringLiteral("PrimarySelectionOnXStep.Run"), kStepVariable,
                                            QStringLiteral("keys"), x.display, extra);
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

TEST(PrimarySelectionOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable))
        GTEST_SKIP() << "run by PrimarySelectionOnX on its display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    keysOfferTheSelection();
}
