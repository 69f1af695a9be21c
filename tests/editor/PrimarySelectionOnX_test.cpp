// The PRIMARY selection and the clipboard of the text view on a real X server (Xvfb): Select All and
// keys that extend the selection offer it once, without making its text; another X client that asks
// for it then gets the selected text, also after a key collapsed the selection, and nothing once the
// view is gone. Ctrl+C offers the clipboard the same way.
//
// Under an address-space limit that a copy of the text would pass: Ctrl+C, another client's request
// for each selection (a large one asked for as Latin-1 gets nothing), Ctrl+V of the program's own
// text and a middle click or Ctrl+V of another program's larger text (xclip's) leave the program
// alive and the document as it was, with the memory alert where a paste would not fit.
//
// The step runs in a copy of this test program on the X platform (this process is offscreen),
// started by the parent test with the step's name in its environment.
#include "AddressSpaceLimit.h"
#include "DesktopSession.h"
#include "TestSupport.h"
#include "XStep.h"

#include "clipboard/ui/ClipboardText.h"
#include "editor/TextModel.h"
#include "editor/ui/ClipboardTextTrim.h"
#include "editor/ui/QuimbrelTextView.h"
#include "editor/ui/SelectionOffer.h"
#include "shared/ui/XAtoms.h"
#include "text/LongWork.h"
#include "text/TextServices.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

// What another X client gets when it asks for the selection `selectionName` (PRIMARY, CLIPBOARD) as
// UTF-8 text, in parts (INCR) when the owner sends it so: nothing when the owner refuses or sets no
// text. Runs on a connection of its own.
std::optional<QByteArray> selectionAsAnotherClientSees(const QDeadlineTimer& deadline,
                                                       const char* selectionName) {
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
    const xcb_atom_t utf8 = XAtoms::atom(connection, "UTF8_STRING");
    const xcb_atom_t incr = XAtoms::atom(connection, "INCR");
    const xcb_atom_t property = XAtoms::atom(connection, "TOVAREL_PASTED");
    xcb_convert_selection(connection, window, XAtoms::atom(connection, selectionName), utf8, property,
                          XCB_CURRENT_TIME);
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

// Another client's paste of PRIMARY (or CLIPBOARD), while this program's event loop runs to answer it.
std::optional<QByteArray> pastedByAnotherClient(const char* selectionName = "PRIMARY") {
    const QDeadlineTimer deadline(desk::kTimeoutMs);
    std::optional<QByteArray> pasted;
    std::atomic<bool> done = false;
    std::thread client([&] {
        pasted = selectionAsAnotherClientSees(deadline, selectionName);
        done = true;
    });
    xstep::spinUntil([&] { return done.load(); }, desk::kStepTimeoutMs);
    client.join();
    return pasted;
}

// What another client gets for each of `targets` when it asks for the selection `selectionName`
// in one MULTIPLE request: the bytes of each (none where the owner gave none), "INCR" for one
// sent in parts (not taken), nothing for one the owner refused; an empty list when the request as
// a whole went unanswered or was refused. Runs on a connection of its own, while this program's
// event loop runs to answer it.
std::vector<std::optional<QByteArray>> multipleAsAnotherClientSees(const char* selectionName,
                                                                   const std::vector<const char*>& targets) {
    std::vector<std::optional<QByteArray>> got;
    std::atomic<bool> done = false;
    std::thread client([&] {
        const QDeadlineTimer deadline(desk::kTimeoutMs);
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (!xcb_connection_has_error(connection)) {
            const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
            const xcb_window_t window = xcb_generate_id(connection);
            xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
            const xcb_atom_t pairsProperty = XAtoms::atom(connection, "TOVAREL_MULTIPLE");
            std::vector<uint32_t> pairs;
            for (std::size_t i = 0; i < targets.size(); ++i) {
                pairs.push_back(XAtoms::atom(connection, targets[i]));
                pairs.push_back(XAtoms::atom(connection, ("TOVAREL_PASTED_" + std::to_string(i)).c_str()));
            }
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, pairsProperty,
                                XAtoms::atom(connection, "ATOM_PAIR"), 32, uint32_t(pairs.size()),
                                pairs.data());
            xcb_convert_selection(connection, window, XAtoms::atom(connection, selectionName),
                                  XAtoms::atom(connection, "MULTIPLE"), pairsProperty, XCB_CURRENT_TIME);
            xcb_flush(connection);
            const xcb_atom_t incr = XAtoms::atom(connection, "INCR");
            while (xcb_generic_event_t* event = nextEvent(connection, deadline)) {
                const bool answered = (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
                const bool refused =
                    answered &&
                    reinterpret_cast<xcb_selection_notify_event_t*>(event)->property == XCB_ATOM_NONE;
                std::free(event);
                if (!answered) continue;
                if (refused) break;
                // The owner names each form it refused by putting None in place of its property.
                const QByteArray written = takeProperty(connection, window, pairsProperty).second;
                const auto* answer = reinterpret_cast<const uint32_t*>(written.constData());
                for (std::size_t i = 0; i < targets.size() && qsizetype(8 * i + 8) <= written.size(); ++i) {
                    if (answer[2 * i + 1] == XCB_ATOM_NONE) {
                        got.emplace_back();
                        continue;
                    }
                    const auto [kind, bytes] = takeProperty(connection, window, pairs[2 * i + 1]);
                    got.emplace_back(kind == incr ? QByteArray("INCR") : bytes);
                }
                break;
            }
        }
        xcb_disconnect(connection);
        done = true;
    });
    xstep::spinUntil([&] { return done.load(); }, desk::kStepTimeoutMs);
    client.join();
    return got;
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
    QPointer<const SelectionOffer> offer =
        qobject_cast<const SelectionOffer*>(clipboard->mimeData(QClipboard::Selection));
    ASSERT_TRUE(offer) << "PRIMARY holds a copy of the text, not an offer of it";
    EXPECT_EQ(offer->unitsMade(), 0) << "the keys made the selected text";

    // Ctrl+C offers the clipboard and leaves PRIMARY's offer alone; another client gets its bytes.
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    const auto* copied = qobject_cast<const SelectionOffer*>(clipboard->mimeData(QClipboard::Clipboard));
    ASSERT_TRUE(copied) << "Ctrl+C put a copy of the text on the clipboard";
    EXPECT_EQ(copied->bytesMadeTimes(), 0);
    EXPECT_EQ(clipboard->mimeData(QClipboard::Selection), offer.data());
    EXPECT_EQ(offer->unitsMade(), 0);
    EXPECT_TRUE(pastedAsExpected(pastedByAnotherClient("CLIPBOARD"), selected.toUtf8()));
    EXPECT_TRUE(pastedAsExpected(pastedByAnotherClient("CLIPBOARD"), selected.toUtf8()));
    EXPECT_EQ(copied->bytesMadeTimes(), 1);
    EXPECT_EQ(copied->unitsMade(), 0);
    // One MULTIPLE request for UTF-8, Latin-1 and TEXT of this large text: the UTF-8 bytes (in
    // parts), nothing for Latin-1, which Qt would convert on the window's thread, and TEXT as
    // COMPOUND_TEXT, which for ASCII alone is its bytes.
    const std::vector<std::optional<QByteArray>> multiple =
        multipleAsAnotherClientSees("CLIPBOARD", {"UTF8_STRING", "STRING", "TEXT"});
    ASSERT_EQ(multiple.size(), 3u) << "the MULTIPLE request went unanswered";
    EXPECT_TRUE(multiple[0] == QByteArray("INCR") || multiple[0] == selected.toUtf8())
        << "UTF8_STRING in MULTIPLE: " << (multiple[0] ? multiple[0]->size() : -1) << " bytes";
    EXPECT_TRUE(!multiple[1] || multiple[1]->isEmpty())
        << "a Latin-1 form in MULTIPLE: " << multiple[1]->size() << " bytes";
    EXPECT_TRUE(multiple[2] == QByteArray("INCR") || multiple[2] == selected.toLatin1())
        << "TEXT in MULTIPLE: " << (multiple[2] ? multiple[2]->size() : -1) << " bytes";
    EXPECT_EQ(copied->bytesMadeTimes(), 1);

    // Another program asks: the text is made then, and again after a key collapsed the selection.
    EXPECT_TRUE(pastedAsExpected(pastedByAnotherClient(), selected.toUtf8()));
    EXPECT_EQ(offer->bytesMadeTimes(), 1);
    EXPECT_EQ(offer->unitsMade(), 0) << "a text was made for another program";
    QTest::keyClick(view.get(), Qt::Key_Right);
    ASSERT_EQ(view->selectedRange(), (TextRange{selected.size(), 0}));
    EXPECT_TRUE(pastedAsExpected(pastedByAnotherClient(), selected.toUtf8()));
    EXPECT_EQ(offers.count(), 1);

    // The view goes; the clipboard keeps the offer, which answers nothing.
    view.reset();
    ASSERT_TRUE(offer);
    EXPECT_TRUE(pastedAsExpected(pastedByAnotherClient(), std::nullopt));
}

// Another program (xclip) holds the bytes of `file` as the selection `name` until the process ends.
bool heldByXclip(QProcess& xclip, const QString& name, const QString& file) {
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-quiet"), QStringLiteral("-selection"), name, QStringLiteral("-i"), file});
    if (!xclip.waitForStarted()) return false;
    const QClipboard::Mode mode =
        name == QStringLiteral("primary") ? QClipboard::Selection : QClipboard::Clipboard;
    // Until Qt has also handled the news that xclip took the selection, as it has by the time a
    // user's next key or click arrives (the X server sends the news first): before that, Qt still
    // counts the program's last offer as its own and has not seen the time xclip took it at.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return xstep::spinUntil([&] {
        const QMimeData* data = clipboard->mimeData(mode);
        const bool ownedAsQtSays =
            mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
        return data && !qobject_cast<const SelectionOffer*>(data) && !ownedAsQtSays && data->hasText();
    });
}

// A middle click (PRIMARY) or Ctrl+V (the clipboard) in `view` of what xclip holds from `file`, as
// UTF8_STRING only: the text put into the document, nothing when it did not change.
std::optional<QString> pastedFromXclip(QuimbrelTextView& view, const QString& selection,
                                       const QString& file) {
    QProcess xclip;
    if (!heldByXclip(xclip, selection, file)) {
        ADD_FAILURE() << "xclip does not hold " << selection.toStdString();
        return std::nullopt;
    }
    const qsizetype before = view.model()->length();
    if (selection == QStringLiteral("primary"))
        QTest::mouseClick(view.viewport(), Qt::MiddleButton, {}, QPoint(20, 20));
    else
        QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    xclip.kill();
    xclip.waitForFinished();
    const qsizetype added = view.model()->length() - before;
    if (added <= 0) return std::nullopt;
    const qsizetype end = view.selectedRange().start; // the caret stands after what was pasted
    return view.model()->text(end - added, added);
}

// What another program (xclip) gets when it asks for the selection `name`: the hash of its bytes
// and their count, written to a file so that this process holds none of them; nothing when it got
// none.
std::optional<std::pair<QByteArray, qint64>>
pastedByXclip(const QString& name, const QString& file,
              const QString& target = QStringLiteral("UTF8_STRING")) {
    QProcess xclip;
    xclip.setStandardOutputFile(file);
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), name, QStringLiteral("-t"), target});
    if (!xclip.waitForStarted()) return std::nullopt;
    if (!xstep::spinUntil([&] { return xclip.state() == QProcess::NotRunning; }, desk::kStepTimeoutMs))
        return std::nullopt;
    QFile out(file);
    if (xclip.exitCode() != 0 || !out.open(QIODevice::ReadOnly) || out.size() == 0) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&out);
    return std::pair{hash.result(), out.size()};
}

// The room the address space has to grow in: less than a copy of the text in UTF-16, enough for its
// UTF-8 bytes beside the stacks of the threads that ask and make them (8 MiB each).
constexpr qsizetype kBoundedUnits = qsizetype(48) << 20;
constexpr long kRoom = long(kBoundedUnits) * 7 / 4;

void boundedClipboard() {
    tovtest::RecordingAlertSink alerts;
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(clipboard->supportsSelection());
    QString text;
    text.reserve(kBoundedUnits);
    for (int line = 0; text.size() < kBoundedUnits - 64; ++line)
        text += QStringLiteral("line %1 of a large text to copy\n").arg(line, 8, 10, QLatin1Char('0'));
    // Another program's text, larger than the room.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString foreignFile = folder.filePath(QStringLiteral("foreign.txt"));
    const QString pastedFile = folder.filePath(QStringLiteral("pasted.txt"));
    std::pair<QByteArray, qint64> expected;
    {
        const QByteArray bytes = text.toUtf8();
        expected = {QCryptographicHash::hash(bytes, QCryptographicHash::Sha256), bytes.size()};
        QFile file(foreignFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int part = 0; part < 3; ++part)
            ASSERT_EQ(file.write(bytes), bytes.size());
    }
    auto view = std::make_unique<QuimbrelTextView>(tovtest::installedAlerts());
    view->resize(600, 400);
    view->show();
    view->setString(text);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(tovtest::limitAddressSpaceGrowth(kRoom)) << "no address-space limit";

    // Copy offers; another program's request for each selection gets the bytes, or nothing when
    // the memory available cannot take them.
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    const auto clipboardPasted = pastedByXclip(QStringLiteral("clipboard"), pastedFile);
    EXPECT_TRUE(clipboardPasted == expected)
        << "xclip did not get the text copied: " << (clipboardPasted ? clipboardPasted->second : -1)
        << " bytes";
    const auto primaryPasted = pastedByXclip(QStringLiteral("primary"), pastedFile);
    if (primaryPasted) {
        EXPECT_TRUE(*primaryPasted == expected) << primaryPasted->second << " bytes";
    }
    // Latin-1, which Qt would convert the bytes to on the window's thread: nothing.
    for (const char* target : {"STRING", "TEXT"}) {
        const auto latin1 =
            pastedByXclip(QStringLiteral("clipboard"), pastedFile, QString::fromLatin1(target));
        EXPECT_FALSE(latin1) << target << ": " << latin1->second << " bytes";
    }
    // The same forms asked in one MULTIPLE request: nothing for either, and the program lives.
    const std::vector<std::optional<QByteArray>> multiple =
        multipleAsAnotherClientSees("CLIPBOARD", {"STRING", "TEXT"});
    EXPECT_EQ(multiple.size(), 2u) << "the MULTIPLE request went unanswered";
    for (const std::optional<QByteArray>& form : multiple)
        EXPECT_TRUE(!form || form->isEmpty()) << "a Latin-1 form in MULTIPLE: " << form->size() << " bytes";
    EXPECT_TRUE(pastedByXclip(QStringLiteral("clipboard"), pastedFile) == expected);

    // Ctrl+V of the program's own text would not fit: the memory alert, the document unchanged.
    view->setSelectedRange(text.size(), 0);
    QTest::keyClick(view.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(view->model()->length(), text.size());
    EXPECT_FALSE(view->model()->canUndo());
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(alerts.alerts[0].message.contains(QStringLiteral("“Paste” could not be completed")))
        << alerts.alerts[0].message.toStdString();

    // Another program's larger text: a middle click, then Ctrl+V; each says why nothing was pasted.
    for (const char* selection : {"primary", "clipboard"}) {
        QProcess xclip;
        ASSERT_TRUE(heldByXclip(xclip, QString::fromLatin1(selection), foreignFile)) << selection;
        const qsizetype before = alerts.alerts.size();
        if (qstrcmp(selection, "primary") == 0)
            QTest::mouseClick(view->viewport(), Qt::MiddleButton, {}, QPoint(20, 20));
        else
            QTest::keyClick(view.get(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(view->model()->length(), text.size()) << selection;
        EXPECT_FALSE(view->model()->canUndo()) << selection;
        EXPECT_EQ(alerts.alerts.size(), before + 1) << selection << ": no alert";
        xclip.kill();
        xclip.waitForFinished();
    }
    // The text is the one copied.
    EXPECT_TRUE(view->model()->text() == text);

    // Another program's text that may fit: pasted as it is, or not at all with the memory alert.
    QString fitting;
    while (fitting.size() < (2 << 20))
        fitting += QStringLiteral(u"行 %1 of another program's text, 日本語\n").arg(fitting.size());
    {
        QFile file(foreignFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(fitting.toUtf8()), fitting.toUtf8().size());
    }
    for (const char* selection : {"primary", "clipboard"}) {
        view->setSelectedRange(0, 0);
        const qsizetype before = alerts.alerts.size();
        const qsizetype length = view->model()->length();
        const std::optional<QString> pasted =
            pastedFromXclip(*view, QString::fromLatin1(selection), foreignFile);
        if (pasted) {
            EXPECT_TRUE(*pasted == fitting) << selection << ": " << pasted->size() << " units";
            EXPECT_EQ(alerts.alerts.size(), before) << selection;
        } else {
            EXPECT_EQ(view->model()->length(), length) << selection;
            ASSERT_EQ(alerts.alerts.size(), before + 1) << selection << ": no alert";
            EXPECT_TRUE(
                alerts.alerts.back().message.contains(QStringLiteral("“Paste” could not be completed")))
                << selection << ": " << alerts.alerts.back().message.toStdString();
        }
        std::printf("%s: %s\n", selection, pasted ? "pasted" : "not pasted, with the memory alert");
    }
}

// Another program's text offered as UTF8_STRING only (xclip's), small and large (in parts): a
// middle click and Ctrl+V paste it as it is, decoded by the program itself from its bytes.
void xclipsTextIsPasted() {
    tovtest::RecordingAlertSink alerts;
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(clipboard->supportsSelection());
    QString small = QStringLiteral(u"日本語 and English ✓ ") + QString::fromUtf16(u"\U0001F600\n");
    small = small.repeated(40);
    QString large;
    while (large.size() < (3 << 20))
        large += QStringLiteral(u"line %1 of a large text, 行 αβγ\n").arg(large.size());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("foreign.txt"));
    auto view = std::make_unique<QuimbrelTextView>(tovtest::installedAlerts());
    view->resize(600, 400);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    for (const QString& text : {small, large}) {
        const QByteArray bytes = text.toUtf8();
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(out.write(bytes), bytes.size());
        }
        for (const char* selection : {"primary", "clipboard"}) {
            view->setString(QStringLiteral("[]"));
            view->setSelectedRange(1, 0);
            const qint64 decoded = ClipboardText::bytesDecoded();
            const std::optional<QString> pasted =
                pastedFromXclip(*view, QString::fromLatin1(selection), file);
            ASSERT_TRUE(pasted) << selection << ", " << bytes.size() << " bytes: nothing pasted";
            EXPECT_TRUE(*pasted == text) << selection << ": " << pasted->size() << " units";
            EXPECT_EQ(ClipboardText::bytesDecoded() - decoded, bytes.size())
                << selection << ": the program did not decode the bytes itself";
            EXPECT_EQ(view->model()->length(), 2 + text.size()) << selection;
        }
    }
    // Trim Clipboard Text (what Ctrl+D runs) of xclip's text with blanks at both ends: the program
    // decodes the bytes itself and offers the result, which another program then reads byte for
    // byte; a large one asked for as Latin-1 gets nothing.
    StandardErrorTextServices failures;
    LongWork::Unshown unshown;
    for (const QString& text : {small, large}) {
        const QString padded = QStringLiteral(u" \t\u3000\n") + text + QStringLiteral(u"\u200B \n");
        const QByteArray trimmed = text.chopped(1).toUtf8(); // (each text ends with a line break)
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(out.write(padded.toUtf8()), padded.toUtf8().size());
        }
        QProcess xclip;
        ASSERT_TRUE(heldByXclip(xclip, QStringLiteral("clipboard"), file));
        const qint64 decoded = ClipboardText::bytesDecoded();
        // As after the user's Ctrl+D: the trim's offer is taken at a time after xclip's.
        ASSERT_TRUE(xstep::takeTheServersTime(*view));
        ClipboardTextTrim::trim(
            tovtest::installedAlerts(), [&]() -> LongWork::Host& { return unshown; }, failures);
        EXPECT_EQ(ClipboardText::bytesDecoded() - decoded, padded.toUtf8().size())
            << "the program did not decode the bytes itself";
        EXPECT_TRUE(qobject_cast<const SelectionOffer*>(clipboard->mimeData()))
            << "the trimmed text is not the program's own offer";
        xclip.kill();
        xclip.waitForFinished();
        const auto got =
            pastedByXclip(QStringLiteral("clipboard"), folder.filePath(QStringLiteral("out.txt")));
        ASSERT_TRUE(got) << trimmed.size() << " bytes: xclip got nothing";
        EXPECT_EQ(got->second, trimmed.size());
        EXPECT_EQ(got->first, QCryptographicHash::hash(trimmed, QCryptographicHash::Sha256))
            << trimmed.size() << " bytes: not the trimmed text";
        if (text.size() >= (qsizetype(1) << 20)) {
            EXPECT_FALSE(pastedByXclip(QStringLiteral("clipboard"),
                                       folder.filePath(QStringLiteral("latin1.txt")),
                                       QStringLiteral("STRING")))
                << "a large text was converted to Latin-1";
        }
    }
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

// The tools a part of the step needs that this machine lacks, named; empty when it has them all.
// Both are installed by tools/test: one that is missing fails the test (desk::findTools).
QString missingTools(bool needsXclip) {
    const desk::Tools tools = needsXclip ? desk::findTools({"Xvfb", "xclip"}) : desk::findTools({"Xvfb"});
    return tools.missing.isEmpty() ? QString() : tools.missing + QStringLiteral(" is not installed");
}

// Runs the step's `part` in a child process on a virtual X display of its own, with a fresh HOME
// and `extra` in its environment.
desk::StepRun onAVirtualDisplay(const QString& part, QProcessEnvironment extra = {}) {
    desk::VirtualDisplay x;
    if (!x.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb"))))
        return {false, "Xvfb did not start"};
    extra.insert(QStringLiteral("HOME"), tovtest::freshFolder(QStringLiteral("home")));
    return desk::runStep(QStringLiteral("PrimarySelectionOnXStep.Run"), kStepVariable, part, x.display,
                         extra);
}

} // namespace

TEST(PrimarySelectionOnX, KeysOfferTheSelectionThatAnotherProgramReadsWhenItAsks) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    if (const QString missing = missingTools(false); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    const desk::StepRun run = onAVirtualDisplay(QStringLiteral("keys"));
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

// Copy, another client's requests and pastes of large texts under an address-space limit.
TEST(PrimarySelectionOnX, LargeTextsWithinTheMemoryBoundLeaveTheProgramAndTheDocument) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    TOVTEST_SKIP_WITH_ADDRESS_SANITIZER();
    if (const QString missing = missingTools(true); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    QProcessEnvironment extra;
    // One arena for every thread's allocations: each arena of its own would take 64 MiB of the
    // address space the limit leaves.
    extra.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));
    const desk::StepRun run = onAVirtualDisplay(QStringLiteral("bounded"), extra);
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

// Pastes of xclip's text, small and large, and Trim Clipboard Text of it.
TEST(PrimarySelectionOnX, AnotherProgramsUtf8StringIsPastedAsItIs) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    if (const QString missing = missingTools(true); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    const desk::StepRun run = onAVirtualDisplay(QStringLiteral("xclip"));
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

TEST(PrimarySelectionOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable))
        GTEST_SKIP() << "run by PrimarySelectionOnX on its display";
    desk::runNamedStep(
        kStepVariable,
        {{"keys", keysOfferTheSelection}, {"bounded", boundedClipboard}, {"xclip", xclipsTextIsPasted}});
}
