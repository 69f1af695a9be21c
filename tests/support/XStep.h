// Steps that drive the program's own windows in-process on a real X desktop (Xvfb + openbox) with
// real input from xdotool: the parent test starts the desktop and one step (DesktopSession.h's
// runStep), the step waits in a real event loop, as the program's main loop runs, for what the
// window system brings.
#pragma once

#include "DesktopSession.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace xstep {

// What the parent of a step found: the step's run, or why it could not run.
struct DesktopRun {
    QString missing; // a tool that is not installed; empty when the step ran
    desk::StepRun step;
};

// A virtual X server managed by openbox, and the step `step` of the test `filter` on it.
inline DesktopRun runOnDesktop(const QString& filter, const char* stepVariable, const QString& step,
                               const QProcessEnvironment& extra = {}, int timeoutMs = 3 * desk::kTimeoutMs) {
    DesktopRun run;
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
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

// Runs the event loop, as the program's main loop does, until `condition` holds; false when it
// did not within `timeoutMs` (a hang fails the step instead of holding it).
inline bool spinUntil(const std::function<bool()>& condition, int timeoutMs = desk::kTimeoutMs) {
    if (condition()) return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition()) loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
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

// Lets the event loop run for what is already queued (and a little more).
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

// A real click (or double-click) at a point of a widget.
inline bool clickAt(const QWidget* widget, QPoint local, int clicks = 1) {
    const QPoint at = widget->mapToGlobal(local);
    // No --sync: it waits for a motion that never comes when the pointer is there already. The
    // X server takes the move and the clicks in order.
    return xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                QStringLiteral("--repeat"), QString::number(clicks), QStringLiteral("--delay"), QStringLiteral("60"),
                QStringLiteral("1")});
}

inline bool click(const QAbstractButton* button) {
    return clickAt(button, button->rect().center());
}

// The window manager makes `window` the active window, and the program sees it so.
inline bool activate(QWidget* window) {
    return xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window->winId())}) &&
           spinUntil([window] { return QApplication::activeWindow() == window; });
}

// The modal window that shows now other than `besides` (an alert, a question), or null.
inline QWidget* modalShowing(const QWidget* besides = nullptr) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != besides && top->isVisible() && top->isModal() && top->windowType() != Qt::Popup) return top;
    return nullptr;
}

} // namespace xstep
