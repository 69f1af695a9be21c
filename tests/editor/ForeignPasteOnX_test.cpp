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
// The text view's context menu asks no owner (one that never answers, one that announces a
// gigabyte under an address-space limit) to enable its Paste. A drop from a small drag source
// written here (XdndEnter, XdndPosition, XdndDrop) is read by the program's own reader, in the text
// view and in a line field (as one line), refused by a list of rows without a question to its
// owner, and when its text never comes or is announced as a gigabyte under the limit, the program
// lives and says so, after the source was told that the drop failed; a source that ends once asked
// for its text ends the reading as it goes, and the program says that the text did not arrive. A
// text offered only as COMPOUND_TEXT is converted by the program itself.
//
// Each step runs in a copy of this test program on the X platform (this process is offscreen),
// started by the parent test with the step's name in its environment.
#include "AddressSpaceLimit.h"
#include "DesktopSession.h"
#include "ShownLongWork.h"
#include "TestSupport.h"
#include "XRequestor.h"
#include "XStep.h"

#include "clipboard/ui/ClipboardText.h"
#include "clipboard/ui/DropGuard.h"
#include "clipboard/ui/LineFieldPaste.h"
#include "clipboard/ui/XSelectionReader.h"
#include "controls/RowDragText.h"
#include "controls/ui/ListBoxQB.h"
#include "editor/TextModel.h"
#include "editor/ui/ClipboardTextTrim.h"
#include "editor/ui/QuimbrelTextView.h"
#include "editor/ui/SelectionOffer.h"
#include "editor/ui/TextViewLocalized.h"
#include "shared/ui/LongWorkHost.h"
#include "shared/ui/QtParts.h"
#include "shared/ui/WindowSystemServices.h"
#include "shared/ui/XAtoms.h"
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
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

namespace {

const char* const kStepVariable = "TOVAREL_FOREIGN_PASTE_STEP";

// A small X client of its own: a connection and a window of its own, in a thread of its own, that
// handles what the server sends until it is stopped. A class built on it starts it last in its
// constructor and stops it first in its destructor.
class SmallClient {
public:
    virtual ~SmallClient() = default;

    // Whether it has ended its connection (its window gone with it).
    bool gone() const { return gone_.load(); }

protected:
    void start() {
        thread_ = std::thread([this] { run(); });
    }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // From its own thread: it ends its connection, as a program that ends.
    void quit() { stop_ = true; }
    // Once connected, with the client's window.
    virtual void begin(xcb_connection_t* c, xcb_window_t window) = 0;
    // Each event the server sends, and each turn of the loop.
    virtual void handle(xcb_connection_t* c, const xcb_generic_event_t& event) = 0;
    virtual void turn(xcb_connection_t*) {}

    // Answers `request`: its text is in `property`, or none (XCB_ATOM_NONE) is given.
    static void answer(xcb_connection_t* c, const xcb_selection_request_event_t& request,
                       xcb_atom_t property) {
        tovtest::answerSelectionRequest(c, request, property);
    }

    // Asks to hear of the changes of the requestor's properties, where the parts of a text go.
    static void watch(xcb_connection_t* c, xcb_window_t requestor) {
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, requestor, XCB_CW_EVENT_MASK, &events);
    }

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
        begin(c, window);
        while (!stop_) {
            turn(c);
            xcb_generic_event_t* event = xcb_poll_for_event(c);
            if (!event) {
                if (xcb_connection_has_error(c)) break;
                pollfd socket{xcb_get_file_descriptor(c), POLLIN, 0};
                ::poll(&socket, 1, 5);
                continue;
            }
            handle(c, *event);
            std::free(event);
        }
        xcb_disconnect(c);
        gone_ = true;
    }

    std::atomic<bool> stop_{false};
    std::atomic<bool> gone_{false};
    std::thread thread_;
};

// A clipboard owner of its own, on a connection of its own in a thread of its own, that answers as
// `behaviour` says until it is destroyed.
class SmallOwner : public SmallClient {
public:
    enum class Behaviour {
        EndlessForms, // the list of forms in parts of a megabyte, without end
        Silent,       // no answer at all
        Trickle,      // its text (UTF8_STRING) in parts of ten bytes, one every `interval` ms
        Large,        // its text in parts of a megabyte, `total` bytes
        Mixed,        // its text in three parts, labelled UTF8_STRING, STRING and UTF8_STRING
        HugeIncr,     // every form asked for (the list of forms too) announced in parts as 1 GiB
    };

    SmallOwner(Behaviour behaviour, int interval = 0, qint64 total = 0, const char* selection = "CLIPBOARD")
        : behaviour_(behaviour), interval_(interval), total_(total), selection_(selection) {
        start();
    }
    ~SmallOwner() override { stop(); }
    SmallOwner(const SmallOwner&) = delete;
    SmallOwner& operator=(const SmallOwner&) = delete;

    // Whether it owns its selection now, as the X server says.
    bool owns() const { return owning_.load(); }
    // Whether it sent the last (empty) part of a text sent in parts: the requestor took all of it.
    bool finished() const { return finished_.load(); }
    // How many parts the requestor took.
    int partsTaken() const { return partsTaken_.load(); }
    // How many times it was asked for its selection in any form.
    int requests() const { return requests_.load(); }

private:
    void begin(xcb_connection_t* c, xcb_window_t window) override {
        const xcb_atom_t clipboard = XAtoms::atom(c, selection_);
        targets_ = XAtoms::atom(c, "TARGETS");
        utf8_ = XAtoms::atom(c, "UTF8_STRING");
        incr_ = XAtoms::atom(c, "INCR");
        atomsPart_.assign(1 << 18, utf8_);
        xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
        const auto owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
        owning_ = owner && owner->owner == window;
        std::free(owner);
    }

    void sendPart(xcb_connection_t* c) {
        QByteArray bytes;
        uint32_t length = 0;
        const void* data = nullptr;
        if (behaviour_ == Behaviour::EndlessForms) {
            length = uint32_t(atomsPart_.size());
            data = atomsPart_.data();
        } else if (behaviour_ == Behaviour::Trickle) {
            bytes = sent_ < 10 * 20 ? QByteArray("0123456789") : QByteArray();
        } else if (behaviour_ == Behaviour::Mixed) {
            bytes = QByteArray("abcdefghi").mid(sent_, 3);
            type_ = (sent_ / 3) % 2 == 1 ? xcb_atom_t(XCB_ATOM_STRING) : utf8_;
        } else if (behaviour_ == Behaviour::HugeIncr) {
            // Three megabytes of the gigabyte announced, then the end.
            bytes = sent_ < 3 * megabyte_.size() ? megabyte_ : QByteArray();
        } else {
            bytes = megabyte_.left(std::min<qint64>(megabyte_.size(), total_ - sent_));
        }
        if (!data) {
            length = uint32_t(bytes.size());
            data = bytes.constData();
        }
        // Marked before the last part goes: the requestor may take it and return before this
        // thread runs again.
        if (length == 0) finished_ = true;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor_, property_, type_, format_, length, data);
        xcb_flush(c);
        sent_ += length;
        if (length == 0) requestor_ = XCB_WINDOW_NONE;
        partAsked_ = false;
    }

    void turn(xcb_connection_t* c) override {
        if (requestor_ != XCB_WINDOW_NONE && partAsked_ && due_.hasExpired()) sendPart(c);
    }

    void handle(xcb_connection_t* c, const xcb_generic_event_t& event) override {
        const uint8_t kind = event.response_type & 0x7f;
        if (kind == XCB_SELECTION_REQUEST) {
            ++requests_;
            if (behaviour_ == Behaviour::Silent) return;
            const auto& request = reinterpret_cast<const xcb_selection_request_event_t&>(event);
            const bool inParts = behaviour_ == Behaviour::HugeIncr       ? true
                                 : behaviour_ == Behaviour::EndlessForms ? request.target == targets_
                                                                         : request.target == utf8_;
            xcb_atom_t property = request.property;
            if (request.target == targets_ && behaviour_ != Behaviour::EndlessForms &&
                behaviour_ != Behaviour::HugeIncr) {
                const uint32_t forms[] = {targets_, utf8_};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                    XCB_ATOM_ATOM, 32, 2, forms);
            } else if (inParts && requestor_ == XCB_WINDOW_NONE) {
                requestor_ = request.requestor;
                property_ = request.property;
                type_ = behaviour_ == Behaviour::EndlessForms ? xcb_atom_t(XCB_ATOM_ATOM) : utf8_;
                format_ = behaviour_ == Behaviour::EndlessForms ? 32 : 8;
                sent_ = 0;
                watch(c, requestor_);
                const uint32_t least = behaviour_ == Behaviour::HugeIncr
                                           ? uint32_t(1) << 30
                                           : uint32_t(std::min<qint64>(total_, UINT32_MAX));
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor_, property_, incr_, 32, 1, &least);
            } else {
                property = XCB_ATOM_NONE;
            }
            answer(c, request, property);
        } else if (kind == XCB_PROPERTY_NOTIFY && requestor_ != XCB_WINDOW_NONE) {
            const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (change.window == requestor_ && change.atom == property_ &&
                change.state == XCB_PROPERTY_DELETE && !partAsked_) {
                // The requestor took the announcement or a part: the next one.
                if (sent_ > 0 || behaviour_ != Behaviour::Trickle) ++partsTaken_;
                partAsked_ = true;
                due_ = QDeadlineTimer(behaviour_ == Behaviour::Trickle ? interval_ : 0);
            }
        }
    }

    const Behaviour behaviour_;
    const int interval_;
    const qint64 total_;
    const char* const selection_;
    std::atomic<bool> owning_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> partsTaken_{0};
    std::atomic<int> requests_{0};
    // Known to the client's thread alone: the atoms, and the transfer in parts under way (where,
    // of which type, and when its next part is due).
    xcb_atom_t targets_ = XCB_ATOM_NONE, utf8_ = XCB_ATOM_NONE, incr_ = XCB_ATOM_NONE;
    xcb_window_t requestor_ = XCB_WINDOW_NONE;
    xcb_atom_t property_ = XCB_ATOM_NONE, type_ = XCB_ATOM_NONE;
    uint8_t format_ = 8;
    bool partAsked_ = false;
    qint64 sent_ = 0;
    QDeadlineTimer due_;
    const QByteArray megabyte_ = QByteArray(1 << 20, 'x');
    std::vector<uint32_t> atomsPart_;
};

// A drag from another program, on a connection of its own in a thread of its own: it owns
// XdndSelection, tells the window `target` that a drag of text (UTF8_STRING) entered it at the
// root position `at` (once `beginWhen` holds, when given), drops it there once the window accepts
// it (else leaves), and answers the requests for its text as `behaviour` says until it is
// destroyed.
class SmallDragSource : public SmallClient {
public:
    enum class Behaviour {
        Text,     // `text` as UTF8_STRING
        Held,     // `text` as UTF8_STRING, once `answerWhen` holds
        Silent,   // no answer at all
        HugeIncr, // announced in parts as 1 GiB, then three megabytes and the end
        Ends,     // asked for its text, it ends (its window goes) without an answer
    };
    // When it begins its drag and when it answers a request it holds, looked at on its thread.
    struct When {
        std::function<bool()> begin, answer;
    };

    SmallDragSource(Behaviour behaviour, xcb_window_t target, QPoint at, QByteArray text = {}, When when = {})
        : behaviour_(behaviour), target_(target), at_(at), text_(std::move(text)), when_(std::move(when)) {
        start();
    }
    ~SmallDragSource() override { stop(); }
    SmallDragSource(const SmallDragSource&) = delete;
    SmallDragSource& operator=(const SmallDragSource&) = delete;

    // Ends its thread: after this it looks at nothing of the test's.
    void end() { stop(); }

    // Whether the target answered the position, and whether it took the drag.
    bool answered() const { return answered_.load(); }
    bool accepted() const { return accepted_.load(); }
    // Whether the target said that the drop is done, and whether it said it took it.
    bool finished() const { return finished_.load(); }
    bool finishedAccepted() const { return finishedAccepted_.load(); }
    // How many times it was asked for its text in any form, and whether it sent all its parts.
    int requests() const { return requests_.load(); }
    bool sentAll() const { return sentAll_.load(); }

private:
    enum Atom { Selection, Enter, Position, Status, Drop, Finished, Leave, Copy, Utf8, Incr };

    void send(xcb_connection_t* c, Atom type, std::array<uint32_t, 5> data) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = target_;
        message.type = atoms_[type];
        std::copy(data.begin(), data.end(), message.data.data32);
        xcb_send_event(c, 0, target_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(c);
    }

    void begin(xcb_connection_t* c, xcb_window_t window) override {
        window_ = window;
        atoms_ = XAtoms::atoms(c, {"XdndSelection", "XdndEnter", "XdndPosition", "XdndStatus", "XdndDrop",
                                   "XdndFinished", "XdndLeave", "XdndActionCopy", "UTF8_STRING", "INCR"});
        if (!when_.begin) enter(c);
    }

    void enter(xcb_connection_t* c) {
        entered_ = true;
        xcb_set_selection_owner(c, window_, atoms_[Selection], XCB_CURRENT_TIME);
        send(c, Enter, {window_, uint32_t(5) << 24, atoms_[Utf8], 0, 0});
        send(c, Position,
             {window_, 0, uint32_t(at_.x()) << 16 | uint32_t(at_.y()), XCB_CURRENT_TIME, atoms_[Copy]});
    }

    void turn(xcb_connection_t* c) override {
        if (!entered_ && when_.begin && when_.begin()) enter(c);
        if (held_ && when_.answer && when_.answer()) {
            giveText(c, *held_);
            answer(c, *held_, held_->property);
            held_.reset();
        }
    }

    void giveText(xcb_connection_t* c, const xcb_selection_request_event_t& request) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, request.property, atoms_[Utf8], 8,
                            uint32_t(text_.size()), text_.constData());
    }

    void handle(xcb_connection_t* c, const xcb_generic_event_t& event) override {
        const uint8_t kind = event.response_type & 0x7f;
        if (kind == XCB_CLIENT_MESSAGE) {
            const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
            if (message.type == atoms_[Status] && !answered_) {
                accepted_ = (message.data.data32[1] & 1) != 0;
                answered_ = true;
                send(c, accepted_ ? Drop : Leave, {window_, 0, XCB_CURRENT_TIME, 0, 0});
            } else if (message.type == atoms_[Finished]) {
                finishedAccepted_ = (message.data.data32[1] & 1) != 0;
                finished_ = true;
            }
        } else if (kind == XCB_SELECTION_REQUEST) {
            ++requests_;
            if (behaviour_ == Behaviour::Ends) {
                quit();
                return;
            }
            const auto& request = reinterpret_cast<const xcb_selection_request_event_t&>(event);
            xcb_atom_t property = XCB_ATOM_NONE;
            if (behaviour_ == Behaviour::Held && request.target == atoms_[Utf8] && !held_) {
                held_ = request;
                return;
            }
            if (behaviour_ == Behaviour::Text && request.target == atoms_[Utf8]) {
                giveText(c, request);
                property = request.property;
            } else if (behaviour_ == Behaviour::HugeIncr && requestor_ == XCB_WINDOW_NONE) {
                requestor_ = request.requestor;
                property_ = property = request.property;
                watch(c, requestor_);
                const uint32_t announced = uint32_t(1) << 30;
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor_, property_, atoms_[Incr], 32, 1,
                                    &announced);
            }
            if (behaviour_ != Behaviour::Silent) answer(c, request, property);
        } else if (kind == XCB_PROPERTY_NOTIFY && requestor_ != XCB_WINDOW_NONE) {
            const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (change.window == requestor_ && change.atom == property_ &&
                change.state == XCB_PROPERTY_DELETE) {
                // The requestor took the announcement or a part: the next one, or the end.
                const QByteArray part = sent_ < 3 * megabyte_.size() ? megabyte_ : QByteArray();
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, requestor_, property_, atoms_[Utf8], 8,
                                    uint32_t(part.size()), part.constData());
                xcb_flush(c);
                sent_ += part.size();
                if (part.isEmpty()) {
                    sentAll_ = true;
                    requestor_ = XCB_WINDOW_NONE;
                }
            }
        }
    }

    const Behaviour behaviour_;
    const xcb_window_t target_;
    const QPoint at_;
    const QByteArray text_;
    const When when_;
    std::atomic<bool> answered_{false};
    std::atomic<bool> accepted_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> finishedAccepted_{false};
    std::atomic<bool> sentAll_{false};
    std::atomic<int> requests_{0};
    // Known to the client's thread alone.
    xcb_window_t window_ = XCB_WINDOW_NONE;
    bool entered_ = false;
    std::optional<xcb_selection_request_event_t> held_;
    std::vector<xcb_atom_t> atoms_;
    xcb_window_t requestor_ = XCB_WINDOW_NONE;
    xcb_atom_t property_ = XCB_ATOM_NONE;
    qint64 sent_ = 0;
    const QByteArray megabyte_ = QByteArray(1 << 20, 'x');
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
        ASSERT_TRUE(qobject_cast<const SelectionOffer*>(QGuiApplication::clipboard()->mimeData()))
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
    LineFieldPaste::install(tovtest::installedAlerts(), &SelectionOffer::ownOfferText);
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

// The text view's context menu under an owner that never answers and under one that announces a
// gigabyte in parts, with an address-space limit: the menu opens at once with Paste enabled, and
// the owner is asked nothing.
void contextMenu() {
    tovtest::RecordingAlertSink alerts;
    auto openedMenu = [](QuimbrelTextView& view) -> QMenu* {
        QContextMenuEvent asked(QContextMenuEvent::Mouse, QPoint(20, 10),
                                view.viewport()->mapToGlobal(QPoint(20, 10)));
        QApplication::sendEvent(view.viewport(), &asked);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    };
    auto pasteEnabled = [](QMenu& menu) {
        const QList<QAction*> actions = menu.actions();
        return std::any_of(actions.begin(), actions.end(), [](QAction* action) {
            return action->text() == TextViewLocalized::kPaste() && action->isEnabled();
        });
    };
    {
        SmallOwner owner(SmallOwner::Behaviour::Silent);
        ASSERT_TRUE(xstep::spinUntil([&] { return owner.owns(); }) && clipboardTakenFromQt());
        auto view = shownView(QStringLiteral("kept"));
        QMenu* menu = openedMenu(*view);
        ASSERT_TRUE(menu) << "no context menu";
        EXPECT_TRUE(pasteEnabled(*menu));
        menu->close();
        EXPECT_EQ(owner.requests(), 0) << "the menu asked the owner";
    }
    QWidget warm;
    warm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&warm));
    auto view = shownView(QStringLiteral("kept"));
    SmallOwner owner(SmallOwner::Behaviour::HugeIncr);
    ASSERT_TRUE(xstep::spinUntil([&] { return owner.owns(); }) && clipboardTakenFromQt());
    ASSERT_TRUE(tovtest::limitAddressSpaceGrowth(long(160) << 20)) << "no address-space limit";
    QMenu* menu = openedMenu(*view);
    ASSERT_TRUE(menu) << "no context menu";
    EXPECT_TRUE(pasteEnabled(*menu));
    menu->close();
    EXPECT_EQ(owner.requests(), 0) << "the menu asked the owner";
    EXPECT_EQ(view->model()->text(), QStringLiteral("kept"));
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

// The X window of the top-level window that holds `widget`, where a drag is told of.
xcb_window_t topWindow(const QWidget& widget) {
    return xcb_window_t(widget.window()->winId());
}

// Where the point `local` of `widget` is on the root window, as the X server says (Qt's own idea of
// its window's place may lag behind the server's).
QPoint onTheRoot(const QWidget& widget, QPoint local) {
    const QPoint inWindow = widget.mapTo(widget.window(), local);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto reply = xcb_translate_coordinates_reply(
        c,
        xcb_translate_coordinates(c, topWindow(widget), root, int16_t(inWindow.x()), int16_t(inWindow.y())),
        nullptr);
    const QPoint point = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
    std::free(reply);
    xcb_disconnect(c);
    return point;
}

// A point of the text view below its one line, where the text ends, on the root window.
QPoint pastTheText(const QuimbrelTextView& view) {
    return onTheRoot(*view.viewport(), QPoint(view.viewport()->width() / 2, view.viewport()->height() / 2));
}

// Another program's drop of text: the text view and a line field take it where it was dropped,
// read by the program's own reader (a line field as one line); a list of rows refuses it as it
// enters and asks it for nothing.
void dropText() {
    tovtest::RecordingAlertSink alerts;
    DropGuard::install(tovtest::installedAlerts());
    auto view = shownView(QStringLiteral("kept"));
    const qint64 decoded = ClipboardText::bytesDecoded();
    {
        SmallDragSource source(SmallDragSource::Behaviour::Text, topWindow(*view), pastTheText(*view),
                               QByteArray("dropped"));
        EXPECT_TRUE(xstep::spinUntil([&] { return source.finished(); })) << "the drop never ended";
        EXPECT_TRUE(source.accepted());
        EXPECT_TRUE(source.finishedAccepted());
    }
    EXPECT_EQ(view->model()->text(), QStringLiteral("keptdropped"));
    EXPECT_EQ(ClipboardText::bytesDecoded() - decoded, 7) << "not read by the program's own reader";

    QLineEdit field;
    field.resize(300, 30);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    {
        SmallDragSource source(SmallDragSource::Behaviour::Text, topWindow(field),
                               onTheRoot(field, QPoint(5, field.height() / 2)), QByteArray("one\ntwo"));
        EXPECT_TRUE(xstep::spinUntil([&] { return source.finished(); })) << "the drop never ended";
        EXPECT_TRUE(source.accepted());
        EXPECT_TRUE(source.finishedAccepted());
    }
    EXPECT_EQ(field.text(), QStringLiteral("one two"));

    ListBoxQB list;
    list.resize(300, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const QStringList row = {QStringLiteral("caption"),
                             QStringLiteral("non-RegEx"),
                             QStringLiteral("name"),
                             QStringLiteral("a"),
                             QStringLiteral("b"),
                             QStringLiteral("0"),
                             QString(),
                             QStringLiteral("1")};
    {
        SmallDragSource source(SmallDragSource::Behaviour::Text, topWindow(list),
                               onTheRoot(*list.viewport(), QPoint(20, 20)), RowDragText::join(row).toUtf8());
        EXPECT_TRUE(xstep::spinUntil([&] { return source.answered(); })) << "the list never answered";
        EXPECT_FALSE(source.accepted()) << "a list took another program's drag";
        EXPECT_EQ(source.requests(), 0) << "the list asked the drag's owner";
    }
    EXPECT_EQ(list.model()->rowCount(), 0);
    EXPECT_TRUE(alerts.alerts.isEmpty()) << alerts.alerts.value(0).message.toStdString();
}

// Waits, while an alert shows, for `source` to be told how its drop went, as an alert's own event
// loop would; whether it was.
void toldWhileAlertShows(tovtest::RecordingAlertSink& alerts, SmallDragSource* const& source, bool& told) {
    alerts.whileShown = [&source, &told](const Other::AlertRequest&) {
        told = xstep::spinUntil([&] { return source && source->finished(); });
    };
}

// Another program's drop whose text never comes: nothing dropped, the source told so before the
// program says so.
void dropSilent() {
    XSelectionReader::setTimeLimitsForTesting(1500, 4000);
    tovtest::RecordingAlertSink alerts;
    SmallDragSource* dropping = nullptr;
    bool told = false;
    toldWhileAlertShows(alerts, dropping, told);
    auto view = shownView(QStringLiteral("kept"));
    SmallDragSource source(SmallDragSource::Behaviour::Silent, topWindow(*view), pastTheText(*view));
    dropping = &source;
    EXPECT_TRUE(xstep::spinUntil([&] { return source.finished(); })) << "the drop never ended";
    EXPECT_FALSE(source.finishedAccepted());
    EXPECT_GE(source.requests(), 1);
    EXPECT_EQ(view->model()->text(), QStringLiteral("kept"));
    // Said once the source was told.
    EXPECT_TRUE(xstep::spinUntil([&] { return !alerts.alerts.isEmpty(); }));
    EXPECT_TRUE(told) << "the source was not told before the alert";
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(alerts.alerts[0].message.contains(QStringLiteral("did not arrive, so nothing was dropped")))
        << alerts.alerts[0].message.toStdString();
}

// Another program's drop whose source ends once asked for its text (its window goes), as a Qt
// program's drag does whose text is too large to send: the reading ends as the window goes, not at
// its time limit, and the program says that the text did not arrive.
void dropSourceEnds() {
    // A time limit past every wait of the step: only the source's end can end the reading. Its
    // looks at the X connection after the source has gone are counted, and a reading that goes on
    // looking is cancelled (so that it says nothing) long before that limit.
    XSelectionReader::setTimeLimitsForTesting(10 * desk::kTimeoutMs, 10 * desk::kTimeoutMs);
    constexpr int kLooksAfterTheEnd = 500; // each looks for 20 ms at most: seconds of waiting
    tovtest::RecordingAlertSink alerts;
    auto view = shownView(QStringLiteral("kept"));
    SmallDragSource source(SmallDragSource::Behaviour::Ends, topWindow(*view), pastTheText(*view));
    int looksAfterTheEnd = 0;
    LongWork::setPollObserver([&](LongWork::Scope& work) {
        if (source.gone() && ++looksAfterTheEnd > kLooksAfterTheEnd) work.cancel();
    });
    EXPECT_TRUE(xstep::spinUntil([&] { return source.gone(); })) << "the source was never asked";
    xstep::spinUntil([&] { return !alerts.alerts.isEmpty() || looksAfterTheEnd > kLooksAfterTheEnd; });
    LongWork::setPollObserver({});
    EXPECT_LE(looksAfterTheEnd, kLooksAfterTheEnd) << "the reading went on after the source had gone";
    EXPECT_GE(source.requests(), 1);
    EXPECT_EQ(view->model()->text(), QStringLiteral("kept"));
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(alerts.alerts[0].message.contains(QStringLiteral("did not arrive, so nothing was dropped")))
        << alerts.alerts[0].message.toStdString();
}

// Another program's drop announced in parts as a gigabyte, under an address-space limit: the
// program lives, drops nothing, shows the memory alert, and reads the parts to their end so that
// the sender finishes.
void dropHugeIncr() {
    tovtest::RecordingAlertSink alerts;
    QWidget warm;
    warm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&warm));
    auto view = shownView(QStringLiteral("kept"));
    ASSERT_TRUE(tovtest::limitAddressSpaceGrowth(long(160) << 20)) << "no address-space limit";
    SmallDragSource source(SmallDragSource::Behaviour::HugeIncr, topWindow(*view), pastTheText(*view));
    EXPECT_TRUE(xstep::spinUntil([&] { return source.finished(); })) << "the drop never ended";
    EXPECT_FALSE(source.finishedAccepted());
    EXPECT_TRUE(source.sentAll()) << "the sender was left waiting";
    EXPECT_EQ(view->model()->text(), QStringLiteral("kept"));
    EXPECT_TRUE(xstep::spinUntil([&] { return !alerts.alerts.isEmpty(); }));
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(alerts.alerts[0].message.contains(QStringLiteral("“Drop” could not be completed")))
        << alerts.alerts[0].message.toStdString();
}

// Two drops in quick succession: the second drag comes while the first drop's text is being read
// (its source holds it back until the second drag has been answered and has ended). The second is
// refused at once, and each source is told how its drag went; the first drop's text goes in.
void twoDrops() {
    XSelectionReader::setTimeLimitsForTesting(desk::kTimeoutMs, desk::kTimeoutMs);
    // The program's own host, whose waits let the window system's messages in, as the program's do.
    tovtest::ShownLongWork shown;
    tovtest::RecordingAlertSink alerts;
    auto view = shownView(QStringLiteral("kept"));
    std::atomic<SmallDragSource*> second{nullptr};
    // The second source's drag has ended: refused, or dropped and told.
    const auto secondEnded = [&second] {
        const SmallDragSource* source = second.load();
        return source && source->answered() && (!source->accepted() || source->finished());
    };
    SmallDragSource first(SmallDragSource::Behaviour::Held, topWindow(*view), pastTheText(*view),
                          QByteArray("first"), {{}, secondEnded});
    SmallDragSource secondSource(SmallDragSource::Behaviour::Text, topWindow(*view), pastTheText(*view),
                                 QByteArray("second"), {[&first] { return first.requests() > 0; }, {}});
    second = &secondSource;
    EXPECT_TRUE(xstep::spinUntil([&] { return first.finished(); })) << "the first source was never told";
    EXPECT_TRUE(first.finishedAccepted());
    EXPECT_TRUE(xstep::spinUntil(secondEnded)) << "the second drag was never answered";
    EXPECT_FALSE(secondSource.accepted()) << "a drag was taken while another drop was read";
    // Each looks at the other from its thread until both have ended.
    first.end();
    secondSource.end();
    xstep::readThrough();
    EXPECT_EQ(view->model()->text(), QStringLiteral("keptfirst"));
    EXPECT_TRUE(alerts.alerts.isEmpty()) << alerts.alerts.value(0).message.toStdString();
}

// An owner that offers its text only as COMPOUND_TEXT (Japanese in ISO 2022, then ASCII): the
// program converts it itself, in the document and in a line field.
void compoundText() {
    tovtest::RecordingAlertSink alerts;
    LineFieldPaste::install(tovtest::installedAlerts(), &SelectionOffer::ownOfferText);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("text"));
    ASSERT_TRUE(writeFile(file, QByteArray("\x1b$)B\xa4\xa2\xa4\xa4\xa4\xa6 abc")));
    QProcess xclip;
    ASSERT_TRUE(heldByXclip(xclip, file, QStringLiteral("COMPOUND_TEXT")));
    auto view = shownView(QStringLiteral("kept "));
    QTest::keyClick(view.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(view->model()->text(), QStringLiteral(u"kept あいう abc"));
    QLineEdit field;
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    field.setFocus();
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field.text(), QStringLiteral(u"あいう abc"));
    xclip.kill();
    xclip.waitForFinished();
    EXPECT_TRUE(alerts.alerts.isEmpty()) << alerts.alerts.value(0).message.toStdString();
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
    if (part == QStringLiteral("endlessForms") || part == QStringLiteral("contextMenu") ||
        part == QStringLiteral("dropHugeIncr")) {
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
                                           "trickle", "mixedTypes", "refusedLarge", "lineField",
                                           "contextMenu", "dropText", "dropSilent", "dropSourceEnds", "dropHugeIncr",
                                           "twoDrops", "compoundText"),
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
                                       {"contextMenu", contextMenu},
                                       {"dropText", dropText},
                                       {"dropSilent", dropSilent},
                                       {"dropSourceEnds", dropSourceEnds},
                                       {"dropHugeIncr", dropHugeIncr},
                                       {"twoDrops", twoDrops},
                                       {"compoundText", compoundText},
                                       {"display", displayQtUses}});
}
