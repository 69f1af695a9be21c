// Another program's text pasted on a real X server (Xvfb), read by the program's own reader.
//
// With real xclip: Latin-1 text (STRING) sent in several parts is pasted and trimmed as it is, and
// a text offered only as `text/plain;charset=utf-8` is pasted. With small owners written here,
// each on an X connection of its own in a thread of the step: one that answers the list of forms
// with parts without end (under an address-space limit), one that never answers, one that sends
// ten bytes at a time, slowly, and one whose large text the program refuses. A trim of the clipboard
// held by the owner that never answers says that its text did not arrive. Each leaves the
// program alive and the document as it was, says why nothing was pasted (or says nothing when the
// user cancelled), and a refused text is read to its end, so that its sender finishes. A line
// field pastes as the document does: a text too large for the memory available shows the alert.
//
// Each step runs in a copy of this test program on the X platform (this process is offscreen),
// started by the parent test with the step's name in its environment.
#include "AddressSpaceLimit.h"
#include "DesktopSession.h"
#include "ShownLongWork.h"
#include "TestSupport.h"
#include "XStep.h"

#include "editor/TextModel.h"
#include "editor/ui/ClipboardTextTrim.h"
#include "editor/ui/PrimarySelectionOffer.h"
#include "editor/ui/QuimbrelTextView.h"
#include "fileio/ui/LineFieldPaste.h"
#include "shared/ui/LongWorkHost.h"
#include "shared/ui/QtParts.h"
#include "shared/ui/WindowSystemServices.h"
#include "shared/ui/XAtoms.h"
#include "shared/ui/XSelectionReader.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"
#include "text/TextServices.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

namespace {

const char* const kStepVariable = "TOVAREL_FOREIGN_PASTE_STEP";

// A clipboard owner of its own, on a connection of its own in a thread of its own, that answers as
// `behaviour` says until it is destroyed.
class SmallOwner {
public:
    enum class Behaviour {
        EndlessForms, // the list of forms in parts of a megabyte, without end
        Silent,       // no answer at all
        Trickle,      // its text (UTF8_STRING) in parts of ten bytes, one every `interval` ms
        Large,        // its text in parts of a megabyte, `total` bytes
        Mixed,        // its text in three parts, labelled UTF8_STRING, STRING and UTF8_STRING
    };

    SmallOwner(Behaviour behaviour, int interval = 0, qint64 total = 0, const char* selection = "CLIPBOARD")
        : behaviour_(behaviour), interval_(interval), total_(total), selection_(selection) {
        thread_ = std::thread([this] { run(); });
    }
    ~SmallOwner() {
        stop_ = true;
        thread_.join();
    }
    SmallOwner(const SmallOwner&) = delete;
    SmallOwner& operator=(const SmallOwner&) = delete;

    // Whether it owns its selection now, as the X server says.
    bool owns() const { return owning_.load(); }
    // Whether it sent the last (empty) part of a text sent in parts: the requestor took all of it.
    bool finished() const { return finished_.load(); }
    // How many parts the requestor took.
    int partsTaken() const { return partsTaken_.load(); }

private:
    void run() {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t clipboard = XAtoms::atom(c, selection_);
        const xcb_atom_t targets = XAtoms::atom(c, "TARGETS");
        const xcb_atom_t utf8 = XAtoms::atom(c, "UTF8_STRING");
        const xcb_atom_t incr = XAtoms::atom(c, "INCR");
        xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
        const auto owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
        owning_ = owner && owner->owner == window;
        std::free(owner);

        // The transfer in parts under way: where, of which type, and when its next part is due.
        xcb_window_t requestor = XCB_WINDOW_NONE;
        xcb_atom_t property = XCB_ATOM_NONE, type = XCB_ATOM_NONE;
        uint8_t format = 8;
        bool partAsked = false;
        qint64 sent = 0;
        QDeadlineTimer due;
        const QByteArray megabyte(1 << 20, 'x');
        std::vector<uint32_t> atomsPart(1 << 18, utf8);

        auto sendPart = [&] {
            QByteArray bytes;
            uint32_t length = 0;
            const void* data = nullptr;
            if (behaviour_ == Behaviour::EndlessForms) {
                length = uint32_t(atomsPart.size());
                data = atomsPart.data();
            } else if (behaviour_ == Behaviour::Trickle) {
                bytes = sent < 10 * 20 ? QByteArray("0123456789") : QByteArray();
                length = uint32_t(bytes.size());
                data = bytes.constData();
            } else if (behaviour_ == Behaviour::Mixed) {
                bytes = QByteArray("abcdefghi").mid(sent, 3);
                type = (sent / 3) % 2 == 1 ? xcb_atom_t(XCB_ATOM_STRING) : utf8;
                length = uint32_t(bytes.size());
                data = bytes.constData();
            } else {
                bytes = megabyte.left(std::min<qint64>(megabyte.size(), total_ - sent));
                length = uint32_t(bytes.size());
                data = bytes.constData();
            }
            // Marked before the last part goes: the requestor may take it and return before this
            // thread runs again.
            if (length == 0) finished_ = true;
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, type, format, length, data);
            xcb_flush(c);
            sent += length;
            if (length == 0) requestor = XCB_WINDOW_NONE;
            partAsked = false;
        };

        while (!stop_) {
            if (requestor != XCB_WINDOW_NONE && partAsked && due.hasExpired()) sendPart();
            xcb_generic_event_t* event = xcb_poll_for_event(c);
            if (!event) {
                if (xcb_connection_has_error(c)) break;
                pollfd socket{xcb_get_file_descriptor(c), POLLIN, 0};
                ::poll(&socket, 1, 5);
                continue;
            }
            const uint8_t kind = event->response_type & 0x7f;
            if (kind == XCB_SELECTION_REQUEST && behaviour_ != Behaviour::Silent) {
                const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
                xcb_selection_notify_event_t notify{};
                notify.response_type = XCB_SELECTION_NOTIFY;
                notify.time = request->time;
                notify.requestor = request->requestor;
                notify.selection = request->selection;
                notify.target = request->target;
                notify.property = request->property;
                const bool inParts = behaviour_ == Behaviour::EndlessForms ? request->target == targets
                                                                           : request->target == utf8;
                if (request->target == targets && behaviour_ != Behaviour::EndlessForms) {
                    const uint32_t forms[] = {targets, utf8};
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                                        XCB_ATOM_ATOM, 32, 2, forms);
                } else if (inParts && requestor == XCB_WINDOW_NONE) {
                    requestor = request->requestor;
                    property = request->property;
                    type = behaviour_ == Behaviour::EndlessForms ? xcb_atom_t(XCB_ATOM_ATOM) : utf8;
                    format = behaviour_ == Behaviour::EndlessForms ? 32 : 8;
                    sent = 0;
                    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(c, requestor, XCB_CW_EVENT_MASK, &events);
                    const uint32_t least = uint32_t(std::min<qint64>(total_, UINT32_MAX));
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor, property, incr, 32, 1, &least);
                } else {
                    notify.property = XCB_ATOM_NONE;
                }
                xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char*>(&notify));
                xcb_flush(c);
            } else if (kind == XCB_PROPERTY_NOTIFY && requestor != XCB_WINDOW_NONE) {
                const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                if (change->window == requestor && change->atom == property &&
                    change->state == XCB_PROPERTY_DELETE && !partAsked) {
                    // The requestor took the announcement or a part: the next one.
                    if (sent > 0 || behaviour_ != Behaviour::Trickle) ++partsTaken_;
                    partAsked = true;
                    due = QDeadlineTimer(behaviour_ == Behaviour::Trickle ? interval_ : 0);
                }
            }
            std::free(event);
        }
        xcb_disconnect(c);
    }

    const Behaviour behaviour_;
    const int interval_;
    const qint64 total_;
    const char* const selection_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> owning_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> partsTaken_{0};
    std::thread thread_;
};

// Until Qt has also handled the news that another program took the clipboard (as it has before
// a user's next key), without asking that program anything.
bool clipboardTakenFromQt() {
    return xstep::spinUntil([] { return !QGuiApplication::clipboard()->ownsClipboard(); });
}

// A window with a text view holding `text`, shown and exposed.
std::unique_ptr<QuimbrelTextView> shownView(const QString& text) {
    auto view = std::make_unique<QuimbrelTextView>(tovtest::installedAlerts());
    view->resize(600, 400);
    view->show();
    view->setString(text);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->setSelectedRange(text.size(), 0);
    return view;
}

// The owner of the selection `name` as the X server says (asked directly: Qt would ask the owner
// itself).
xcb_window_t ownerOf(const char* name) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const auto reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, XAtoms::atom(c, name)), nullptr);
    const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    xcb_disconnect(c);
    return owner;
}

// Another program (xclip) holds the bytes of `file` as the clipboard (or PRIMARY), labelled
// `target`: once the server names another owner than before (an xclip just stopped may still be
// named a moment) and Qt has handled it.
bool heldByXclip(QProcess& xclip, const QString& file, const QString& target, bool primary = false) {
    const char* name = primary ? "PRIMARY" : "CLIPBOARD";
    const xcb_window_t before = ownerOf(name);
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-quiet"), QStringLiteral("-selection"), QString::fromLatin1(name).toLower(),
                 QStringLiteral("-t"), target, QStringLiteral("-i"), file});
    if (!xclip.waitForStarted()) return false;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return xstep::spinUntil([&] {
               const xcb_window_t owner = ownerOf(name);
               return owner != XCB_WINDOW_NONE && owner != before;
           }) &&
           xstep::spinUntil(
               [&] { return primary ? !clipboard->ownsSelection() : !clipboard->ownsClipboard(); });
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// What xclip gets when it asks for the clipboard as UTF8_STRING.
QByteArray clipboardAsXclipGetsIt() {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                 QStringLiteral("-t"), QStringLiteral("UTF8_STRING")});
    if (!xclip.waitForStarted()) return {};
    QByteArray out;
    xstep::spinUntil([&] {
        out += xclip.readAllStandardOutput();
        return xclip.state() == QProcess::NotRunning;
    });
    return out + xclip.readAllStandardOutput();
}

// xclip's Latin-1 text in parts, and a text offered only as text/plain;charset=utf-8: pasted as
// they are, and the Latin-1 one trimmed as it is.
void latin1AndPlainUtf8() {
    tovtest::RecordingAlertSink alerts;
    QByteArray latin1;
    while (latin1.size() < 3500000)
        latin1 += QByteArray("caf\xe9 \xfc"
                             "ber na\xefve \xbd line ") +
                  QByteArray::number(latin1.size()) + '\n';
    const QString expected = QString::fromLatin1(latin1);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("text"));
    auto view = shownView(QStringLiteral("kept"));
    {
        ASSERT_TRUE(writeFile(file, latin1));
        QProcess xclip;
        ASSERT_TRUE(heldByXclip(xclip, file, QStringLiteral("STRING")));
        QTest::keyClick(view.get(), Qt::Key_V, Qt::ControlModifier);
        const QString pasted = view->model()->text().mid(4);
        EXPECT_EQ(pasted.size(), expected.size());
        EXPECT_TRUE(pasted == expected)
            << "first difference at "
            << std::mismatch(pasted.begin(), pasted.end(), expected.begin(), expected.end()).first -
                   pasted.begin();
        EXPECT_EQ(pasted.count(QChar(0xFFFD)), 0);
        xclip.kill();
        xclip.waitForFinished();
    }
    {
        // Blanks at both ends (a no-break space among them), trimmed; the rest as it was.
        ASSERT_TRUE(writeFile(file, QByteArray(" \t\xa0") + latin1 + QByteArray("\xa0 \n")));
        QProcess xclip;
        ASSERT_TRUE(heldByXclip(xclip, file, QStringLiteral("STRING")));
        StandardErrorTextServices failures;
        // As after the user's Ctrl+D: the trim's offer is taken at a time after xclip's.
        ASSERT_TRUE(xstep::takeTheServersTime(*view));
        ClipboardTextTrim::trim(
            tovtest::installedAlerts(), []() -> LongWork::Host& { return windowSystem().longWorkHost(); },
            failures);
        xclip.kill();
        xclip.waitForFinished();
        ASSERT_TRUE(qobject_cast<const PrimarySelectionOffer*>(QGuiApplication::clipboard()->mimeData()))
            << "the trim offered nothing";
        const QByteArray trimmed = clipboardAsXclipGetsIt();
        EXPECT_TRUE(trimmed == expected.chopped(1).toUtf8())
            << trimmed.size() << " bytes, expected " << expected.chopped(1).toUtf8().size() << ", "
            << trimmed.count("\xef\xbf\xbd") << " replacement characters";
    }
    {
        const QByteArray utf8 = QStringLiteral(u"héllo wörld").toUtf8();
        ASSERT_TRUE(writeFile(file, utf8));
        QProcess xclip;
        ASSERT_TRUE(heldByXclip(xclip, file, QStringLiteral("text/plain;charset=utf-8")));
        view->setString(QStringLiteral("kept"));
        view->setSelectedRange(4, 0);
        QTest::keyClick(view.get(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(view->model()->text(), QStringLiteral(u"kepthéllo wörld"));
        xclip.kill();
        xclip.waitForFinished();
    }
    EXPECT_TRUE(alerts.alerts.isEmpty()) << alerts.alerts.value(0).message.toStdString();
}

// What a paste of a small owner's clipboard did to a text view holding "kept", and the alerts.
struct Outcome {
    QString text;
    QStringList alerts;
};

Outcome pastedFrom(SmallOwner& owner, const std::function<void(QuimbrelTextView&)>& paste) {
    tovtest::RecordingAlertSink alerts;
    Outcome outcome;
    if (!xstep::spinUntil([&] { return owner.owns(); }) || !clipboardTakenFromQt()) {
        ADD_FAILURE() << "the small owner does not own the clipboard";
        return outcome;
    }
    auto view = shownView(QStringLiteral("kept"));
    paste(*view);
    outcome.text = view->model()->text();
    for (const Other::AlertRequest& alert : alerts.alerts)
        outcome.alerts << alert.message;
    return outcome;
}

void ctrlV(QuimbrelTextView& view) {
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
}

void middleClick(QuimbrelTextView& view) {
    QTest::mouseClick(view.viewport(), Qt::MiddleButton, {}, QPoint(20, 20));
}

// An owner that answers the list of forms with parts without end, under an address-space limit:
// the program lives, pastes nothing and says why.
void endlessForms() {
    XSelectionReader::setTimeLimitsForTesting(2000, 4000);
    SmallOwner owner(SmallOwner::Behaviour::EndlessForms);
    ASSERT_TRUE(xstep::spinUntil([&] { return owner.owns(); }));
    QWidget warm;
    warm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&warm));
    ASSERT_TRUE(tovtest::limitAddressSpaceGrowth(long(160) << 20)) << "no address-space limit";
    const Outcome outcome = pastedFrom(owner, ctrlV);
    EXPECT_EQ(outcome.text, QStringLiteral("kept"));
    ASSERT_EQ(outcome.alerts.size(), 1) << outcome.alerts.join(u'\n').toStdString();
    EXPECT_TRUE(outcome.alerts[0].contains(QStringLiteral("did not arrive")) ||
                outcome.alerts[0].contains(QStringLiteral("could not be completed")))
        << outcome.alerts[0].toStdString();
    EXPECT_GT(owner.partsTaken(), 0) << "the list of forms was never asked for";
}

// An owner that never answers: nothing pasted, and the program says so; or the user cancels the
// wait in the progress window, and nothing is said.
void silentOwner() {
    XSelectionReader::setTimeLimitsForTesting(1500, 4000);
    SmallOwner owner(SmallOwner::Behaviour::Silent);
    const Outcome waited = pastedFrom(owner, ctrlV);
    EXPECT_EQ(waited.text, QStringLiteral("kept"));
    ASSERT_EQ(waited.alerts.size(), 1) << waited.alerts.join(u'\n').toStdString();
    EXPECT_TRUE(waited.alerts[0].contains(QStringLiteral("did not arrive, so nothing was pasted")))
        << waited.alerts[0].toStdString();
    {
        // A middle click of PRIMARY, held by an owner that never answers: the same.
        SmallOwner primary(SmallOwner::Behaviour::Silent, 0, 0, "PRIMARY");
        ASSERT_TRUE(xstep::spinUntil([] { return !QGuiApplication::clipboard()->ownsSelection(); }));
        const Outcome clicked = pastedFrom(primary, middleClick);
        EXPECT_EQ(clicked.text, QStringLiteral("kept"));
        ASSERT_EQ(clicked.alerts.size(), 1) << clicked.alerts.join(u'\n').toStdString();
        EXPECT_TRUE(clicked.alerts[0].contains(QStringLiteral("did not arrive, so nothing was pasted")))
            << clicked.alerts[0].toStdString();
    }

    // Cancelled from the progress window, shown at once, by a middle click's paste as by Ctrl+V.
    XSelectionReader::setTimeLimitsForTesting(60000, 120000);
    tovtest::ShownLongWork shown;
    const int showAfter = LongWork::showAfterMs();
    LongWork::setShowAfterMs(0);
    int cancelled = 0;
    shown.setPumpHook([&] {
        if (QPushButton* cancel = LongWorkHost::cancelButton(LongWorkHost::progressWindow());
            cancel && cancel->isEnabled() && cancel->isVisible()) {
            ++cancelled;
            cancel->click();
        }
    });
    const Outcome ctrlVCancelled = pastedFrom(owner, ctrlV);
    EXPECT_EQ(ctrlVCancelled.text, QStringLiteral("kept"));
    EXPECT_TRUE(ctrlVCancelled.alerts.isEmpty()) << ctrlVCancelled.alerts.join(u'\n').toStdString();
    EXPECT_EQ(cancelled, 1) << "no Cancel in the progress window";
    LongWork::setShowAfterMs(showAfter);
    shown.setPumpHook({});
}

// Trim Clipboard Text with an owner that never answers: the program says that the clipboard's text
// did not arrive (not that nothing was pasted), and the clipboard stays the owner's.
void trimSilentOwner() {
    XSelectionReader::setTimeLimitsForTesting(1500, 4000);
    SmallOwner owner(SmallOwner::Behaviour::Silent);
    ASSERT_TRUE(xstep::spinUntil([&] { return owner.owns(); }) && clipboardTakenFromQt());
    tovtest::RecordingAlertSink alerts;
    StandardErrorTextServices failures;
    ClipboardTextTrim::trim(
        tovtest::installedAlerts(), []() -> LongWork::Host& { return windowSystem().longWorkHost(); },
        failures);
    EXPECT_FALSE(QGuiApplication::clipboard()->ownsClipboard()) << "the trim offered its own text";
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].message,
              QStringLiteral(u"The clipboard’s text did not arrive, so it was not trimmed."));
}

// An owner that sends ten bytes at a time, slowly: the whole reading has a limit, past which the
// program pastes nothing and says that the text did not arrive whole.
void trickle() {
    XSelectionReader::setTimeLimitsForTesting(2000, 3000);
    SmallOwner owner(SmallOwner::Behaviour::Trickle, 400);
    const Outcome outcome = pastedFrom(owner, ctrlV);
    EXPECT_EQ(outcome.text, QStringLiteral("kept"));
    ASSERT_EQ(outcome.alerts.size(), 1) << outcome.alerts.join(u'\n').toStdString();
    EXPECT_TRUE(outcome.alerts[0].contains(QStringLiteral("did not arrive whole")))
        << outcome.alerts[0].toStdString();
}

// An owner whose parts change their type (UTF-8, then Latin-1): nothing is pasted, and the program
// says that the text did not arrive whole.
void mixedTypes() {
    SmallOwner owner(SmallOwner::Behaviour::Mixed);
    const Outcome outcome = pastedFrom(owner, ctrlV);
    EXPECT_EQ(outcome.text, QStringLiteral("kept"));
    ASSERT_EQ(outcome.alerts.size(), 1) << outcome.alerts.join(u'\n').toStdString();
    EXPECT_TRUE(outcome.alerts[0].contains(QStringLiteral("did not arrive whole")))
        << outcome.alerts[0].toStdString();
    EXPECT_TRUE(owner.finished()) << "the sender was left waiting";
}

// A large text that the memory available cannot take: the memory alert, and the text read to its
// end all the same, so that its sender finishes.
void refusedLarge() {
    MemoryBound::setAvailableMemoryForTesting(qint64(8) << 20);
    SmallOwner owner(SmallOwner::Behaviour::Large, 0, qint64(40) << 20);
    const Outcome outcome = pastedFrom(owner, ctrlV);
    MemoryBound::setAvailableMemoryForTesting(-1);
    EXPECT_EQ(outcome.text, QStringLiteral("kept"));
    ASSERT_EQ(outcome.alerts.size(), 1) << outcome.alerts.join(u'\n').toStdString();
    EXPECT_TRUE(outcome.alerts[0].contains(QStringLiteral("“Paste” could not be completed")))
        << outcome.alerts[0].toStdString();
    EXPECT_TRUE(xstep::spinUntil([&] { return owner.finished(); }, 10000))
        << "the sender was left waiting after " << owner.partsTaken() << " parts";
}

// A line field pastes as the document does: a text too large for the memory available shows the
// memory alert, and a text that fits goes in, by Ctrl+V and by a middle click.
void lineField() {
    tovtest::RecordingAlertSink alerts;
    LineFieldPaste::install(tovtest::installedAlerts());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("text"));
    QLineEdit field;
    field.resize(300, 30);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    field.setFocus();
    {
        ASSERT_TRUE(writeFile(file, QByteArray(3 << 20, 'y')));
        QProcess xclip;
        ASSERT_TRUE(heldByXclip(xclip, file, QStringLiteral("UTF8_STRING")));
        MemoryBound::setAvailableMemoryForTesting(qint64(1) << 20);
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        MemoryBound::setAvailableMemoryForTesting(-1);
        xclip.kill();
        xclip.waitForFinished();
        EXPECT_TRUE(field.text().isEmpty()) << field.text().size() << " units";
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_TRUE(alerts.alerts[0].message.contains(QStringLiteral("“Paste” could not be completed")))
            << alerts.alerts[0].message.toStdString();
    }
    {
        ASSERT_TRUE(writeFile(file, QStringLiteral(u"名前 name").toUtf8()));
        QProcess xclip;
        ASSERT_TRUE(heldByXclip(xclip, file, QStringLiteral("UTF8_STRING")));
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        xclip.kill();
        xclip.waitForFinished();
        EXPECT_EQ(field.text(), QStringLiteral(u"名前 name"));
    }
    {
        // A middle click pastes PRIMARY where it clicks.
        ASSERT_TRUE(writeFile(file, QByteArray("<")));
        QProcess xclip;
        ASSERT_TRUE(heldByXclip(xclip, file, QStringLiteral("UTF8_STRING"), true));
        QTest::mouseClick(&field, Qt::MiddleButton, {}, QPoint(1, field.height() / 2));
        xclip.kill();
        xclip.waitForFinished();
        EXPECT_EQ(field.text(), QStringLiteral(u"<名前 name"));
    }
    {
        // The context menu's Paste, which pastes once the menu has gone.
        ASSERT_TRUE(writeFile(file, QByteArray(" menu")));
        QProcess xclip;
        ASSERT_TRUE(heldByXclip(xclip, file, QStringLiteral("UTF8_STRING")));
        field.setCursorPosition(int(field.text().size()));
        QContextMenuEvent asked(QContextMenuEvent::Keyboard, QPoint(5, 5), field.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&field, &asked);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu) << "no context menu";
        QAction* pasteItem = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
        ASSERT_TRUE(pasteItem) << "no Paste in the context menu";
        pasteItem->trigger();
        menu->close();
        EXPECT_TRUE(xstep::spinUntil([&] { return field.text() == QStringLiteral(u"<名前 name menu"); }))
            << field.text().toStdString();
        xclip.kill();
        xclip.waitForFinished();
    }
    // The save panel's name field, the same as any other.
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit* name = QtParts::fileDialogNameField(&dialog);
    ASSERT_TRUE(name);
    name->setFocus();
    name->clear();
    {
        ASSERT_TRUE(writeFile(file, QByteArray(3 << 20, 'y')));
        QProcess xclip;
        ASSERT_TRUE(heldByXclip(xclip, file, QStringLiteral("UTF8_STRING")));
        MemoryBound::setAvailableMemoryForTesting(qint64(1) << 20);
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        MemoryBound::setAvailableMemoryForTesting(-1);
        xclip.kill();
        xclip.waitForFinished();
        EXPECT_TRUE(name->text().isEmpty()) << name->text().size() << " units";
    }
    ASSERT_EQ(alerts.alerts.size(), 2);
    EXPECT_TRUE(alerts.alerts[1].message.contains(QStringLiteral("“Paste” could not be completed")))
        << alerts.alerts[1].message.toStdString();
    dialog.close();
}

// Started with -display naming another display than $DISPLAY: the paste reads the clipboard of
// the display Qt uses (where xclip holds "from the display Qt uses").
void displayQtUses() {
    tovtest::RecordingAlertSink alerts;
    auto view = shownView(QStringLiteral("kept "));
    QTest::keyClick(view.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(view->model()->text(), QStringLiteral("kept from the display Qt uses"));
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

// Runs the step's `part` in a child process on a virtual X display of its own, with a fresh HOME
// and `extra` in its environment.
desk::StepRun onAVirtualDisplay(const QString& part, QProcessEnvironment extra = {}) {
    desk::VirtualDisplay x;
    if (!x.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb"))))
        return {false, "Xvfb did not start"};
    extra.insert(QStringLiteral("HOME"), tovtest::freshFolder(QStringLiteral("home")));
    return desk::runStep(QStringLiteral("ForeignPasteOnXStep.Run"), kStepVariable, part, x.display, extra);
}

// The tools a step needs that this machine lacks, named; empty when it has them all. Both are
// installed by tools/test: one that is missing fails the test (desk::findTools), never skips it.
QString missingTools() {
    const desk::Tools tools = desk::findTools({"Xvfb", "xclip"});
    return tools.missing.isEmpty() ? QString() : tools.missing + QStringLiteral(" is not installed");
}

} // namespace

class ForeignPasteOnX : public ::testing::TestWithParam<const char*> {};

TEST_P(ForeignPasteOnX, LeavesTheProgramAliveAndSaysWhatCame) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    if (const QString missing = missingTools(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    const QString part = QString::fromLatin1(GetParam());
    QProcessEnvironment extra;
    if (part == QStringLiteral("endlessForms")) {
        TOVTEST_SKIP_WITH_ADDRESS_SANITIZER();
        // One arena for every thread's allocations: each arena of its own would take 64 MiB of
        // the address space the limit leaves.
        extra.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));
    }
    const desk::StepRun run = onAVirtualDisplay(part, extra);
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Steps, ForeignPasteOnX,
                         ::testing::Values("latin1", "endlessForms", "silentOwner", "trimSilentOwner",
                                           "trickle", "mixedTypes", "refusedLarge", "lineField"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// Two displays, each with xclip holding a text of its own: the step runs on the one its -display
// names, with $DISPLAY naming the other.
TEST(ForeignPasteOnX, ReadsTheClipboardOfTheDisplayQtUses) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    if (const QString missing = missingTools(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    desk::VirtualDisplay other, used;
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    ASSERT_TRUE(other.start(xvfb) && used.start(xvfb)) << "Xvfb did not start";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess xclips[2];
    const std::pair<const desk::VirtualDisplay*, QByteArray> held[2] = {{&other, "from the other display"},
                                                                        {&used, "from the display Qt uses"}};
    // A connection to each display while the test runs: a server whose last client goes resets,
    // which a check of the owner between xclip's start and its connecting would make it do.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> kept[2] = {
        {xcb_connect(other.display.toLatin1().constData(), nullptr), &xcb_disconnect},
        {xcb_connect(used.display.toLatin1().constData(), nullptr), &xcb_disconnect}};
    for (int i = 0; i < 2; ++i) {
        ASSERT_FALSE(xcb_connection_has_error(kept[i].get()));
        const QString file = folder.filePath(QString::number(i));
        ASSERT_TRUE(writeFile(file, held[i].second));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), held[i].first->display);
        xclips[i].setProcessEnvironment(environment);
        xclips[i].start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                                  QStringLiteral("clipboard"), QStringLiteral("-i"), file});
        ASSERT_TRUE(xclips[i].waitForStarted());
        ASSERT_TRUE(tovtest::waitUntil(
            [&] {
                xcb_connection_t* c = kept[i].get();
                const auto owner = xcb_get_selection_owner_reply(
                    c, xcb_get_selection_owner(c, XAtoms::atom(c, "CLIPBOARD")), nullptr);
                const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
                std::free(owner);
                return owned;
            },
            desk::kTimeoutMs));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), other.display);
    environment.insert(QString::fromLatin1(kStepVariable), QStringLiteral("display"));
    environment.insert(QStringLiteral("HOME"), tovtest::freshFolder(QStringLiteral("home")));
    QProcess step;
    step.setProcessEnvironment(environment);
    step.setWorkingDirectory(QCoreApplication::applicationDirPath());
    step.setProcessChannelMode(QProcess::MergedChannels);
    step.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("-display"), used.display, QStringLiteral("--gtest_filter=ForeignPasteOnXStep.Run")});
    const bool ended = step.waitForFinished(desk::kStepTimeoutMs);
    if (!ended) step.kill();
    step.waitForFinished();
    const QByteArray output = step.readAll();
    for (QProcess& xclip : xclips) {
        xclip.kill();
        xclip.waitForFinished();
    }
    EXPECT_TRUE(ended && step.exitCode() == 0 && output.contains("[  PASSED  ] 1 test") &&
                !output.contains("SKIPPED"))
        << output.toStdString();
}

TEST(ForeignPasteOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "run by ForeignPasteOnX on its display";
    desk::runNamedStep(kStepVariable, {{"latin1", latin1AndPlainUtf8},
                                       {"endlessForms", endlessForms},
                                       {"silentOwner", silentOwner},
                                       {"trimSilentOwner", trimSilentOwner},
                                       {"trickle", trickle},
                                       {"mixedTypes", mixedTypes},
                                       {"refusedLarge", refusedLarge},
                                       {"lineField", lineField},
                                       {"display", displayQtUses}});
}
