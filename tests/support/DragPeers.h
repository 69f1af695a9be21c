// The other programs of the drag-and-drop tests on a real X server (tests/support/peers): a plain
// Qt Widgets program the tests build, a plain GTK 3 program in Python and a plain Xlib program in C
// that the tests build, each started for a case and ended with it; and a drag by real pointer
// input (xdotool, through XTEST).
#pragma once

#include "DesktopSession.h"
#include "DragWindows.h"
#include "TestSupport.h"
#include "XStep.h"

#include "editor/ui/QuimbrelTextView.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace dndpeer {

// Another program, and what it printed so far (read on the step's thread as its event loop runs,
// also inside a drag's own loop; the count of positions and the drag's leaving are read by the
// pointer's thread).
class Peer {
public:
    enum class Toolkit { Qt, Gtk, Xlib };

    Peer(Toolkit toolkit, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
        environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        switch (toolkit) {
        case Toolkit::Qt:
            process_.start(QStringLiteral(TOVAREL_QT_DND_PEER), arguments);
            break;
        case Toolkit::Gtk:
            process_.start(systemPython(), QStringList{QStringLiteral(
                                               TOVAREL_SOURCE_DIR "/tests/support/peers/gtk_dnd_peer.py")} +
                                               arguments);
            break;
        case Toolkit::Xlib:
            process_.start(QStringLiteral(TOVAREL_XLIB_DND_PEER), arguments);
            break;
        }
    }
    ~Peer() {
        process_.kill();
        process_.waitForFinished();
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // The Python that Debian's python3-gi belongs to (another one may come first on the path).
    static QString systemPython() {
        return QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    }

    // Runs the event loop until `condition` holds, reading what the peer printed meanwhile; false
    // at once when the peer has ended.
    bool until(const std::function<bool()>& condition, int timeoutMs = desk::kTimeoutMs) {
        xstep::spinUntil(
            [&] {
                read();
                return condition() || process_.state() == QProcess::NotRunning;
            },
            timeoutMs);
        read();
        return condition();
    }
    bool shown() {
        return until([this] { return !window.isEmpty(); });
    }
    bool running() const { return process_.state() != QProcess::NotRunning; }

    QString window;                // its window, once shown
    std::atomic<int> positions{0}; // of a drag over it
    std::atomic<int> taken{0};     // positions where it read the drag's text (the Qt peer's field)
    std::atomic<bool> left{false}; // a drag over it left it (the Qt peer's field says so)
    QByteArray dropped;            // "ACTION BYTES [TYPE]" of a drop it took
    QByteArray formats;            // the forms a drag over it offered
    int finished = -1;             // how its own drag's target said the drop went: 1 taken, 0 not

private:
    void read() {
        while (process_.canReadLine()) {
            const QByteArray line = process_.readLine().trimmed();
            const qsizetype space = line.indexOf(' ');
            const QByteArray word = space < 0 ? line : line.left(space);
            const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1);
            if (word == "window")
                window = QString::fromLatin1(rest);
            else if (word == "over") {
                positions = rest.split(' ').value(0).toInt();
                if (rest.endsWith(" taken")) ++taken;
            } else if (word == "left")
                left = true;
            else if (word == "dropped")
                dropped = rest;
            else if (word == "formats")
                formats = rest;
            else if (word == "finished")
                finished = rest.toInt();
        }
    }

    QProcess process_;
};

// A drag by the pointer through XTEST (xdotool), on a thread of its own while the step's event
// loop runs: it presses at `from` in the window `fromWindow` and moves past the drag distance,
// then moves over `to` in `toWindow` until `over` holds (the target has answered two positions,
// so that the drag's source knows whether the target takes it), and releases there. With `escape`,
// it presses Escape there instead, again now and then until `escape` holds (the drag has ended),
// and then releases.
class PointerDrag {
public:
    PointerDrag(QString fromWindow, QPoint from, QString toWindow, QPoint to, std::function<bool()> over,
                std::function<bool()> escape = {})
        : fromWindow_(std::move(fromWindow)), toWindow_(std::move(toWindow)), from_(from), to_(to),
          over_(std::move(over)), escape_(std::move(escape)), thread_([this] {
              ok_ = run();
              ended_ = true;
          }) {}
    ~PointerDrag() { thread_.join(); }
    PointerDrag(const PointerDrag&) = delete;
    PointerDrag& operator=(const PointerDrag&) = delete;

    // Whether the drag was made to its end (read once ended).
    bool ended() const { return ended_.load(); }
    bool ok() const { return ok_.load(); }

private:
    static bool moveTo(const QString& window, QPoint at) {
        return xstep::xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                           QString::number(at.x()), QString::number(at.y())});
    }

    bool run() {
        if (!moveTo(fromWindow_, from_) || !xstep::xdo({QStringLiteral("mousedown"), QStringLiteral("1")}))
            return false;
        for (int step = 1; step <= 4; ++step)
            if (!moveTo(fromWindow_, from_ + QPoint(8 * step, 0))) return false;
        const QDeadlineTimer deadline(desk::kTimeoutMs);
        for (int move = 0; !over_(); ++move) {
            if (deadline.hasExpired() || !moveTo(toWindow_, to_ + QPoint(move % 2, 0))) {
                xstep::xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
                return false;
            }
            QThread::msleep(20); // a look at the target's answer, not a wait for it
        }
        if (!moveTo(toWindow_, to_)) return false;
        if (escape_) {
            // Long work of the source (the text made for the target) may take one Escape for itself.
            for (int press = 0; !escape_(); ++press) {
                if (deadline.hasExpired()) break;
                if (press % 50 == 0 && !xstep::xdo({QStringLiteral("key"), QStringLiteral("Escape")})) break;
                QThread::msleep(20);
            }
            return xstep::xdo({QStringLiteral("mouseup"), QStringLiteral("1")}) && escape_();
        }
        return xstep::xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    const QString fromWindow_, toWindow_;
    const QPoint from_, to_;
    const std::function<bool()> over_, escape_;
    std::atomic<bool> ended_{false};
    std::atomic<bool> ok_{false};
    std::thread thread_;
};

// A window with a text view holding `text`, shown and exposed at the screen's top left (the peers'
// windows stand beside it), with the caret at the text's end or all of the text selected.
enum class Selected { Nothing, All };
inline std::unique_ptr<QuimbrelTextView> shownView(const QString& text,
                                                   Selected selected = Selected::Nothing) {
    auto view = std::make_unique<QuimbrelTextView>(tovtest::installedAlerts());
    view->resize(600, 400);
    view->move(0, 0);
    view->show();
    view->setString(text);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get(), desk::kTimeoutMs));
    if (selected == Selected::All)
        view->setSelectedRange(0, text.size());
    else
        view->setSelectedRange(text.size(), 0);
    return view;
}

// What a peer wrote into a file (nothing when it wrote none).
inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace dndpeer
