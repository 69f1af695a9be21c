// The other programs of a drag-and-drop run on a real X server (tests/support/peers: a plain Qt
// Widgets program and a plain Xlib program built beside the run, a plain GTK 3 program in Python),
// and a drag by real pointer input (xdotool, through XTEST): free of the test framework, so that
// the drag-and-drop tests and the drag-and-drop benchmark use the same. Whoever includes it
// defines TOVAREL_SOURCE_DIR, TOVAREL_QT_DND_PEER and TOVAREL_XLIB_DND_PEER.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

namespace dndpeer {

// xdotool on the display of the environment, to its end; false when it failed or did not end
// within a minute.
inline bool xdo(const QStringList& arguments) {
    static const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(xdotool, arguments);
    if (!tool.waitForFinished(60000)) {
        tool.kill();
        tool.waitForFinished(3000);
        return false;
    }
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Another program, and what it printed so far (read() on the thread that started it, as its event
// loop runs, also inside a drag's own loop; the counts of positions and the drag's leaving may be
// read by the pointer's thread).
class PeerProgram {
public:
    enum class Toolkit { Qt, Gtk, Xlib };

    // `unset` names variables of this process's environment that the peer does not get.
    PeerProgram(Toolkit toolkit, const QStringList& arguments, const QStringList& unset = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
        environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        for (const QString& name : unset)
            environment.remove(name);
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
    ~PeerProgram() { stop(); }
    PeerProgram(const PeerProgram&) = delete;
    PeerProgram& operator=(const PeerProgram&) = delete;

    // The Python that Debian's python3-gi belongs to (another one may come first on the path).
    static QString systemPython() {
        return QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    }

    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(30000);
    }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    // How it ended, for a report.
    QByteArray ending() const {
        if (running()) return "running";
        if (process_.exitStatus() == QProcess::CrashExit) return "ENDED (crashed)";
        return "ENDED (exit status " + QByteArray::number(process_.exitCode()) + ")";
    }

    // Takes in what it printed since the last call.
    void read() {
        while (process_.canReadLine()) {
            const QByteArray line = process_.readLine().trimmed();
            const qsizetype space = line.indexOf(' ');
            const QByteArray word = space < 0 ? line : line.left(space);
            const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1);
            if (word == "window") {
                window = QString::fromLatin1(rest);
            } else if (word == "over") {
                positions = rest.split(' ').value(0).toInt();
                if (rest.endsWith(" taken")) ++taken;
            } else if (word == "left") {
                left = true;
            } else if (word == "dropped") {
                dropped = rest;
            } else if (word == "formats") {
                formats = rest;
            } else if (word == "finished") {
                finished = rest.toInt();
            }
        }
    }

    QString window;                // its window, once shown
    std::atomic<int> positions{0}; // of a drag over it, or its own drag's answers from the target
    std::atomic<int> taken{0};     // positions where it read the drag's text (the Qt peer's field)
    std::atomic<bool> left{false}; // a drag over it left it (the Qt peer's field says so)
    QByteArray dropped;            // "ACTION BYTES [TYPE]" of a drop it took
    QByteArray formats;            // the forms a drag over it offered
    int finished = -2;             // its own drag's end: 1 taken, 0 refused, -1 over no target

private:
    QProcess process_;
};

// What a peer wrote into a file (nothing when it wrote none).
inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The longest a pointer's drag goes on before it is given up: a safety net only.
inline constexpr int kDragTimeoutMs = 5 * 60 * 1000;

// How a pointer's drag goes besides its way: with Ctrl held from its start until after its
// release, and given up after `timeoutMs`.
struct DragWay {
    bool ctrl = false;
    int timeoutMs = kDragTimeoutMs;
};

// A drag by the pointer through XTEST (xdotool), on a thread of its own while the caller's event
// loop runs: it presses at `from` in the window `fromWindow` and moves past the drag distance,
// then moves over `to` in `toWindow` until `over` holds (the target has answered two positions,
// so that the drag's source knows whether the target takes it), and releases there. With
// `escape`, it presses Escape there instead, again now and then until `escape` holds (the drag
// has ended), and then releases.
class PointerDrag {
public:
    using Clock = std::chrono::steady_clock;

    PointerDrag(QString fromWindow, QPoint from, QString toWindow, QPoint to, std::function<bool()> over,
                std::function<bool()> escape = {}, DragWay way = {})
        : fromWindow_(std::move(fromWindow)), toWindow_(std::move(toWindow)), from_(from), to_(to),
          over_(std::move(over)), escape_(std::move(escape)), way_(way), thread_([this] {
              ok_ = run();
              ended_ = true;
          }) {}
    ~PointerDrag() { thread_.join(); }
    PointerDrag(const PointerDrag&) = delete;
    PointerDrag& operator=(const PointerDrag&) = delete;

    // Whether the drag was made to its end (read once ended).
    bool ended() const { return ended_.load(); }
    bool ok() const { return ok_.load(); }
    // Whether it pressed, and released, yet; and when (read once it did).
    bool pressedYet() const { return pressed_.load(); }
    bool releasedYet() const { return released_.load(); }
    Clock::time_point pressedAt, releasedAt;

private:
    static bool moveTo(const QString& window, QPoint at) {
        return xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
                    QString::number(at.y())});
    }
    bool release() {
        releasedAt = Clock::now();
        released_ = true;
        const bool up = xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
        return (!way_.ctrl || xdo({QStringLiteral("keyup"), QStringLiteral("ctrl")})) && up;
    }
    // A drag given up: the button (and Ctrl) let go all the same.
    bool giveUp() {
        release();
        return false;
    }

    bool run() {
        if (!moveTo(fromWindow_, from_)) return false;
        pressedAt = Clock::now();
        pressed_ = true;
        if (!xdo({QStringLiteral("mousedown"), QStringLiteral("1")})) return false;
        for (int step = 1; step <= 4; ++step)
            if (!moveTo(fromWindow_, from_ + QPoint(8 * step, 0))) return giveUp();
        if (way_.ctrl && !xdo({QStringLiteral("keydown"), QStringLiteral("ctrl")})) return giveUp();
        const auto deadline = Clock::now() + std::chrono::milliseconds(way_.timeoutMs);
        for (int move = 0; !over_(); ++move) {
            if (Clock::now() > deadline || !moveTo(toWindow_, to_ + QPoint(move % 2, 0))) return giveUp();
            // A look at the target's answer, not a wait for it.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!moveTo(toWindow_, to_)) return giveUp();
        if (escape_) {
            // Long work of the source (the text made for the target) may take one Escape for itself.
            for (int press = 0; !escape_(); ++press) {
                if (Clock::now() > deadline) break;
                if (press % 50 == 0 && !xdo({QStringLiteral("key"), QStringLiteral("Escape")})) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return release() && escape_();
        }
        return release();
    }

    const QString fromWindow_, toWindow_;
    const QPoint from_, to_;
    const std::function<bool()> over_, escape_;
    const DragWay way_;
    std::atomic<bool> ended_{false}, ok_{false}, pressed_{false}, released_{false};
    std::thread thread_;
};

} // namespace dndpeer
