// Steps that drive the program's own windows in-process on a real X desktop (Xvfb + openbox) with
// real input from xdotool: the parent test starts the desktop and one step (DesktopSession.h's
// runStep), the step waits in a real event loop, as the program's main loop runs, for what the
// window system brings.
#pragma once

#include "DesktopSession.h"
#include "TestSupport.h"

#include "shared/ui/EventFence.h"
#include "shared/ui/FrameExtents.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCollator>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <QThread>

#include <xcb/xcb.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace xstep {

// What the parent of a step found: the step's run, or why it could not run.
struct DesktopRun {
    QString missing; // a tool that is not installed; empty when the step ran
    desk::StepRun step;
};

// In the copy of the program that runs a step: the case of `cases` whose name the step variable
// holds, or null.
template <class Case, std::size_t N> const Case* stepCase(const Case (&cases)[N], const char* stepVariable) {
    const QString name = qEnvironmentVariable(stepVariable);
    for (const Case& c : cases)
        if (name == QLatin1String(c.name)) return &c;
    return nullptr;
}

// A virtual X server managed by openbox, and the step `step` of the test `filter` on it.
inline DesktopRun runOnDesktop(const QString& filter, const char* stepVariable, const QString& step,
                               const QProcessEnvironment& extra = {}, int timeoutMs = desk::kStepTimeoutMs) {
    DesktopRun run;
    const QString xvfb = desk::findTools({"Xvfb"})[0];
    const desk::Tools tools = desk::findTools({"openbox", "xprop", "xdotool"});
    if (xvfb.isEmpty()) run.missing = QStringLiteral("Xvfb");
    if (run.missing.isEmpty()) run.missing = tools.missing;
    if (!run.missing.isEmpty()) return run;
    desk::VirtualDisplay x;
    if (!x.start(xvfb)) {
        run.step.output = "the virtual X server did not start";
        return run;
    }
    const QProcessEnvironment environment =
        desk::userEnvironment(tovtest::freshFolder(QStringLiteral("desktop")), x.display);
    desk::Started windowManager;
    if (!desk::startOpenbox(windowManager, tools[0], tools[1], environment)) {
        run.step.output = "openbox did not start";
        return run;
    }
    run.step = desk::runStep(filter, stepVariable, step, x.display, extra, timeoutMs);
    return run;
}

// Closes the modal windows and pop-ups that show: a wait whose deadline passed while one of them
// runs its own event loop inside the wait's cannot return before that loop ends.
inline void closeModalWindows() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || (!top->isModal() && top->windowType() != Qt::Popup)) continue;
        std::fprintf(stderr, "a wait's deadline passed with a %s open: it is closed\n",
                     top->metaObject()->className());
        if (auto* dialog = qobject_cast<QDialog*>(top))
            dialog->reject();
        else
            top->close();
    }
}

// Runs the event loop, as the program's main loop does, until `condition` holds; false when it
// did not within `timeoutMs` (a hang fails the step instead of holding it). A modal window that
// opens meanwhile and stays past the deadline is closed, so that the wait ends.
inline bool spinUntil(const std::function<bool()>& condition, int timeoutMs = desk::kTimeoutMs) {
    if (condition()) return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition()) loop.quit();
    });
    QTimer deadline;
    bool expired = false;
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        // Still here after the loop was told to quit: a nested loop holds it.
        if (expired) closeModalWindows();
        expired = true;
        deadline.setInterval(1000);
        loop.quit();
    });
    check.start();
    deadline.start(timeoutMs);
    loop.exec();
    return condition();
}

// A modal window (an alert, a question) runs its own event loop inside the handler that showed it:
// the step cannot wait for it and then act, since its wait returns only after the window closed.
// This acts from inside that loop, once `find` gives the window, and then waits until it has gone.
inline bool actWhenShown(const std::function<QWidget*()>& find, const std::function<bool(QWidget*)>& act,
                         int timeoutMs = desk::kTimeoutMs) {
    QPointer<QWidget> shown;
    bool acted = false;
    bool ok = true;
    const bool ended = spinUntil(
        [&] {
            if (!acted) {
                QWidget* window = find();
                if (!window) return false;
                shown = window;
                acted = true;
                ok = act(window);
                return false;
            }
            return !ok || shown.isNull() || !shown->isVisible();
        },
        timeoutMs);
    return ended && acted && ok;
}

// Whether the screen shows more than black where the X window lies (more than half of its pixels)
// before the time-out: the pixels the user sees there, read back from the X server's root window on
// a connection of its own (safe from any thread). A window that paints late still counts.
inline bool windowShowsSomething(const QString& id, const QString& display = {},
                                 int timeoutMs = desk::kTimeoutMs) {
    xcb_connection_t* connection =
        xcb_connect(display.isEmpty() ? nullptr : display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return true; // cannot tell
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const auto window = xcb_window_t(id.toULongLong());
    bool something = false;
    const QDeadlineTimer deadline(timeoutMs);
    for (int attempt = 0; !something && (attempt == 0 || !deadline.hasExpired()); ++attempt) {
        if (attempt > 0) QThread::msleep(100);
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
        xcb_get_image_reply_t* image =
            geometry && place
                ? xcb_get_image_reply(connection,
                                      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, place->dst_x,
                                                    place->dst_y, geometry->width, geometry->height, ~0u),
                                      nullptr)
                : nullptr;
        std::free(geometry);
        std::free(place);
        if (!image) continue;
        const uint8_t* pixels = xcb_get_image_data(image);
        const int length = xcb_get_image_data_length(image);
        // Pixels of four bytes (the X server's depth 24 and 32) carry blue, green, red and a byte
        // that is no colour.
        // A painted window is mostly its background colour; a blank one is black but for an edge.
        const int step = image->depth >= 24 ? 4 : 1;
        qsizetype lit = 0;
        for (int at = 0; at + step <= length; at += step)
            lit += pixels[at] != 0 || (step == 4 && (pixels[at + 1] != 0 || pixels[at + 2] != 0));
        something = length > 0 && lit * 2 > length / step;
        std::free(image);
    }
    xcb_disconnect(connection);
    return something;
}

// Whether the window manager holds the window active (its _NET_ACTIVE_WINDOW) before the time-out:
// xdotool's own --sync gives up after some seconds without saying so. Safe from any thread.
inline bool becomesActive(const QString& xdotool, const QString& id, int timeoutMs = desk::kTimeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (int attempt = 0; attempt == 0 || !deadline.hasExpired(); ++attempt) {
        if (attempt > 0) QThread::msleep(20);
        const std::optional<QByteArray> active = desk::runToEnd(xdotool, {QStringLiteral("getactivewindow")});
        if (active && active->trimmed() == id.toLatin1()) return true;
    }
    return false;
}

// What the program's alerts showed: their texts, and whether their windows showed anything (an
// alert that shows but never paints is a blank window to the user). An alert that long work
// brings up runs its event loop while no timer of the program fires, the step's own included: it
// is answered from outside instead, by a thread of the step. Once armed with keys, the next alert
// that shows is looked at once mapped, then activated and given the keys by xdotool.
class AlertsSeen : public QObject {
public:
    AlertsSeen() { qApp->installEventFilter(this); }
    ~AlertsSeen() override {
        qApp->removeEventFilter(this);
        for (std::thread& answer : answers_)
            answer.join();
    }
    QStringList texts;
    int shown = 0;

    void answerNextWith(const QString& keys) {
        keys_ = keys;
        every_ = false;
    }
    // Every alert that shows, however many, is answered with these keys.
    void answerEveryWith(const QString& keys) {
        keys_ = keys;
        every_ = true;
    }
    // Every answer asked for was given and has ended well. An alert closes on its key before
    // xdotool has ended: a check waits for this.
    bool answered() const {
        return (every_ || keys_.isEmpty()) && answersEnded_ == int(answers_.size()) && answersFailed_ == 0;
    }
    // Why answered() is false.
    std::string answerState() const {
        return "asked " + std::to_string(answers_.size()) + ", ended " + std::to_string(answersEnded_) +
               ", failed " + std::to_string(answersFailed_) + ", still to answer \"" + keys_.toStdString() +
               "\"";
    }
    // Alerts answered whose windows stayed black.
    int blank() const { return blank_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow() || !widget->inherits("AlertDialog") ||
            event->type() != QEvent::Show)
            return false;
        ++shown;
        for (const QLabel* label : widget->findChildren<QLabel*>())
            texts.append(label->text());
        if (!keys_.isEmpty()) {
            const QString id = QString::number(widget->winId());
            answers_.emplace_back([this, id, keys = keys_] { answer(id, keys); });
            if (!every_) keys_.clear();
        }
        return false;
    }

private:
    void answer(const QString& id, const QString& keys) {
        static const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        bool ok =
            desk::runToEnd(xdotool, {QStringLiteral("windowmap"), QStringLiteral("--sync"), id}).has_value();
        if (ok && !windowShowsSomething(id)) ++blank_;
        ok = ok &&
             desk::runToEnd(xdotool, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id}) &&
             becomesActive(xdotool, id) &&
             desk::runToEnd(xdotool, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
        if (!ok) ++answersFailed_;
        ++answersEnded_;
    }

    QString keys_;
    bool every_ = false;
    std::vector<std::thread> answers_;
    std::atomic<int> answersEnded_{0};
    std::atomic<int> answersFailed_{0};
    std::atomic<int> blank_{0};
};

// Lets the program handle everything the X server held for it up to now, and what that posted in
// turn: after this, nothing that came before (a key, a close request, a click) can still arrive.
// A check that something did not happen looks then, not after a pause.
inline void readThrough() {
    // A modal window that one of those events opens runs its own event loop inside this one: it
    // is closed at the deadline, as in a wait, so that this returns.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &closeModalWindows);
    deadline.start(desk::kTimeoutMs);
    EventFence::readThrough(QEventLoop::AllEvents, desk::kTimeoutMs);
}

// Lets the event loop run for what is already queued (and a little more). A busy machine may not
// get to what was queued within the pause: a check that something did not happen waits with
// readThrough instead.
inline void settle(int ms = 50) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// xdotool on the step's display, to its end.
inline bool xdo(const QStringList& arguments) {
    static const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    return desk::runToEnd(xdotool, arguments).has_value();
}

// Real key presses ("ctrl+shift+s", "Return", "KP_Enter") to the window that has the focus.
inline bool key(const QString& keys) {
    return xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

inline bool type(const QString& text) {
    return xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text});
}

// Qt takes two presses for a double-click only when the X server's times of them lie within the
// double-click interval, and the pause between them grows without bound on a busy machine: the
// interval is widened from before the clicks until the double-click has come (or a wait's
// deadline passed), then put back.
class WideDoubleClick : public QObject {
public:
    WideDoubleClick() : previous_(QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(desk::kTimeoutMs);
        qApp->installEventFilter(this);
        QTimer::singleShot(desk::kTimeoutMs, this, [this] { end(); });
    }
    ~WideDoubleClick() override { putBack(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick) end();
        return false;
    }

private:
    void putBack() {
        if (ended_) return;
        ended_ = true;
        qApp->removeEventFilter(this);
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(previous_);
    }
    void end() {
        putBack();
        deleteLater();
    }
    int previous_;
    bool ended_ = false;
};

// A real click at a point of a widget. The point is given relative to its window as the X server
// places it, which the program may learn of a moment later.
inline bool clickAt(const QWidget* widget, QPoint local) {
    const QWidget* window = widget->window();
    const QPoint at = widget->mapTo(window, local);
    // No --sync: it waits for a motion that never comes when the pointer is there already. The
    // X server takes the move and the click in order.
    return xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window->winId()),
                QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                QStringLiteral("1")});
}

// Counts the mouse presses that a widget takes.
class PressesTaken : public QObject {
public:
    explicit PressesTaken(const QWidget* widget) : widget_(widget) { qApp->installEventFilter(this); }
    ~PressesTaken() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::MouseButtonPress) ++count;
        return false;
    }

private:
    const QWidget* widget_;
};

// A real double-click at a point of a widget: its second click follows once the widget took the
// first press, and the two make a double-click however long the machine keeps them apart.
inline bool doubleClickAt(const QWidget* widget, QPoint local) {
    new WideDoubleClick;
    const PressesTaken presses(widget);
    return clickAt(widget, local) && spinUntil([&] { return presses.count > 0; }) && clickAt(widget, local);
}

inline bool click(const QAbstractButton* button) {
    return clickAt(button, button->rect().center());
}

// The window manager makes `window` the active window, and the program sees it so.
inline bool activate(QWidget* window) {
    return xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                QString::number(window->winId())}) &&
           spinUntil([window] { return QApplication::activeWindow() == window; });
}

// Whether a file dialog's list holds every entry of the folder it shows (hidden ones aside, as
// the dialog leaves them out), in the order it sorts them in: folders first, then by name, numbers
// by their value and case aside. Its model reads the folder on a thread of its own and sorts the
// rows a moment after they came (till then a row can move away from under the pointer); once it
// has, the name field's completion list shows or stays closed with the typed keys themselves,
// never later, and the list's rows stand still under the pointer.
inline bool listsWholeFolder(const QFileDialog* dialog) {
    const auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!list || !list->model()) return false;
    const QAbstractItemModel* model = list->model();
    const QDir folder(dialog->directory().absolutePath());
    const int rows = model->rowCount(list->rootIndex());
    if (rows != folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size()) return false;
    QCollator byName;
    byName.setNumericMode(true);
    byName.setCaseSensitivity(Qt::CaseInsensitive);
    const auto rowAt = [&](int row) {
        const QString name = model->index(row, 0, list->rootIndex()).data().toString();
        return std::make_pair(!QFileInfo(folder, name).isDir(), name);
    };
    for (int row = 1; row < rows; ++row) {
        const auto [fileBefore, before] = rowAt(row - 1);
        const auto [file, name] = rowAt(row);
        if (fileBefore > file || (fileBefore == file && byName.compare(before, name) > 0)) return false;
    }
    return true;
}

// Waits until the window manager has done all it was asked so far and this process has handled
// what it sent back: the window manager answers a frame-extents request for a fresh window only
// after the requests before it, and the events it sent meanwhile reach this process before the
// answer. Repeated until two such rounds in a row leave the windows' frames as they were, so that
// a placement this process made again in answer to the decoration has been done by then too.
inline bool windowManagerDone(const std::function<QList<QRect>()>& frames) {
    const QDeadlineTimer deadline(desk::kTimeoutMs);
    QList<QRect> before = frames();
    int unchanged = 0;
    while (!deadline.hasExpired()) {
        QWidget probe;
        if (!FrameExtents::request(&probe)) continue; // no answer within its time: asked again
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QList<QRect> now = frames();
        unchanged = now == before ? unchanged + 1 : 0;
        if (unchanged == 2) return true;
        before = now;
    }
    return false;
}

inline QList<QRect> framesOf(std::initializer_list<const QWidget*> windows) {
    QList<QRect> frames;
    for (const QWidget* window : windows)
        frames << window->frameGeometry() << window->geometry();
    return frames;
}

// The modal window that shows now other than `besides` (an alert, a question), or null.
inline QWidget* modalShowing(const QWidget* besides = nullptr) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != besides && top->isVisible() && top->isModal() && top->windowType() != Qt::Popup)
            return top;
    return nullptr;
}

// Brings Qt's idea of the X server's time up to now, as a user's key or click would: Qt takes an
// X selection with the time it saw last, which the server refuses when another program took that
// selection after it. A property of `window` is changed and Qt has handled the news (with its
// time) when this returns.
inline bool takeTheServersTime(const QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window.windowHandle()) return false;
    xcb_connection_t* c = x11->connection();
    static const char kName[] = "TOVAREL_TEST_TIME";
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(sizeof kName - 1), kName), nullptr);
    if (!reply) return false;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    struct Seen : QAbstractNativeEventFilter {
        xcb_window_t window;
        xcb_atom_t atom;
        bool seen = false;
        bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
            const auto* event = static_cast<const xcb_generic_event_t*>(message);
            if (type == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                seen = seen || (change->window == window && change->atom == atom);
            }
            return false;
        }
    } filter;
    filter.window = xcb_window_t(window.windowHandle()->winId());
    filter.atom = atom;
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    const uint32_t value = 0;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, filter.window, atom, XCB_ATOM_CARDINAL, 32, 1, &value);
    xcb_flush(c);
    // Seen by the filter, the event is handled by Qt's window right after, before the next check.
    const bool seen = spinUntil([&] { return filter.seen; }) && spinUntil([] { return true; });
    QCoreApplication::instance()->removeNativeEventFilter(&filter);
    return seen;
}

} // namespace xstep
