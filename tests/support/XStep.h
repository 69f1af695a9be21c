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
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <QThread>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <memory>
#include <vector>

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

// Whether the X window shows more than black within a few seconds: its pixels, read back from the
// X server (xwd, then ImageMagick's convert for the brightest value).
inline bool windowShowsSomething(const QString& id, const QString& folder) {
    static const QString xwd = QStandardPaths::findExecutable(QStringLiteral("xwd"));
    static const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (xwd.isEmpty() || convert.isEmpty()) return true; // cannot tell
    const QString shot = folder + QStringLiteral("/alert-") + id + QStringLiteral(".xwd");
    for (int attempt = 0; attempt < 20; ++attempt) {
        const bool taken =
            desk::runToEnd(xwd, {QStringLiteral("-id"), id, QStringLiteral("-silent"), QStringLiteral("-out"), shot})
                .has_value();
        const std::optional<QByteArray> brightest =
            taken ? desk::runToEnd(convert, {shot, QStringLiteral("-format"), QStringLiteral("%[max]"),
                                             QStringLiteral("info:")})
                  : std::nullopt;
        if (brightest && brightest->trimmed().toDouble() > 0) return true;
        QThread::msleep(100);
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
    AlertsSeen() : folder_(tovtest::freshFolder(QStringLiteral("alerts"))) { qApp->installEventFilter(this); }
    ~AlertsSeen() override {
        qApp->removeEventFilter(this);
        for (std::thread& answer : answers_)
            answer.join();
    }
    QStringList texts;
    int shown = 0;

    void answerNextWith(const QString& keys) { keys_ = keys; }
    // Every answer given has ended well.
    bool answered() const { return keys_.isEmpty() && answersEnded_ == int(answers_.size()) && answersFailed_ == 0; }
    // Alerts answered whose windows stayed black.
    int blank() const { return blank_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow() || !widget->inherits("AlertDialog") || event->type() != QEvent::Show)
            return false;
        ++shown;
        for (const QLabel* label : widget->findChildren<QLabel*>())
            texts.append(label->text());
        if (!keys_.isEmpty()) {
            const QString id = QString::number(widget->winId());
            answers_.emplace_back([this, id, keys = keys_] { answer(id, keys); });
            keys_.clear();
        }
        return false;
    }

private:
    void answer(const QString& id, const QString& keys) {
        static const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        bool ok = desk::runToEnd(xdotool, {QStringLiteral("windowmap"), QStringLiteral("--sync"), id}).has_value();
        if (ok && !windowShowsSomething(id, folder_)) ++blank_;
        ok = ok && desk::runToEnd(xdotool, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id,
                                            QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys})
                       .has_value();
        if (!ok) ++answersFailed_;
        ++answersEnded_;
    }

    const QString folder_;
    QString keys_;
    std::vector<std::thread> answers_;
    std::atomic<int> answersEnded_{0};
    std::atomic<int> answersFailed_{0};
    std::atomic<int> blank_{0};
};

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
