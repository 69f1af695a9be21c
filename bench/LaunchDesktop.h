// The desktop the launch benchmark runs editors in: an Xvfb display, the openbox window manager and
// a private session bus, all started with argument lists and stopped by their own process ids.
#pragma once

#include "LaunchProbe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>

#include <array>
#include <csignal>

namespace bench {

// The standard output of a short command, or an empty array when it fails or outlives timeoutMs.
inline QByteArray toolOutput(const QString& program, const QStringList& arguments,
                             const QProcessEnvironment& environment, int timeoutMs = 10000) {
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(program, arguments);
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished(1000);
        return {};
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) return {};
    return tool.readAllStandardOutput();
}

// The processes this benchmark started and has not stopped yet, for an interrupted run.
inline std::array<volatile sig_atomic_t, 8>& startedPids() {
    static std::array<volatile sig_atomic_t, 8> pids{};
    return pids;
}

inline void remember(pid_t pid) {
    for (volatile sig_atomic_t& slot : startedPids())
        if (slot == 0) {
            slot = pid;
            return;
        }
}

inline void forget(pid_t pid) {
    for (volatile sig_atomic_t& slot : startedPids())
        if (slot == pid) slot = 0;
}

// Ctrl+C, a closed output pipe or a kill: the desktop and the editor go too, by their own ids.
inline void stopStartedOnInterrupt() {
    const auto stop = [](int signal) {
        for (const volatile sig_atomic_t& pid : startedPids())
            if (pid > 0) ::kill(pid_t(pid), SIGTERM);
        ::_exit(128 + signal);
    };
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        std::signal(signal, stop);
}

// Ends a started process and everything it started, each by its own id: SIGTERM, then SIGKILL.
inline void stopTree(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    const pid_t root = pid_t(process.processId());
    forget(root);
    const QList<pid_t> children = proc::descendants(root);
    ::kill(root, SIGTERM);
    for (const pid_t child : children)
        ::kill(child, SIGTERM);
    if (!process.waitForFinished(3000)) {
        ::kill(root, SIGKILL);
        process.waitForFinished(3000);
    }
    QElapsedTimer clock;
    clock.start();
    for (const pid_t child : children) {
        while (proc::alive(child) && clock.elapsed() < 3000)
            QThread::msleep(10);
        if (proc::alive(child)) ::kill(child, SIGKILL);
    }
}

class Desktop {
public:
    ~Desktop() {
        stopTree(wm_);
        stopTree(bus_);
        stopTree(xvfb_);
    }

    // folder: a scratch folder for the window manager's own home. False with *error on failure.
    bool start(const QString& folder, QString* error) {
        QProcessEnvironment env = cleanEnvironment();
        env.insert(QStringLiteral("HOME"), folder);
        xvfb_.setProcessEnvironment(env);
        xvfb_.setStandardErrorFile(QProcess::nullDevice());
        // -displayfd 1: Xvfb picks a free display itself and writes its number to standard output.
        xvfb_.start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp")});
        remember(pid_t(xvfb_.processId()));
        const QByteArray number = firstLine(xvfb_);
        if (number.isEmpty()) return fail(error, QStringLiteral("Xvfb did not start"));
        display_ = QStringLiteral(":") + QString::fromLatin1(number);
        env.insert(QStringLiteral("DISPLAY"), display_);

        bus_.setProcessEnvironment(env);
        bus_.setStandardErrorFile(QProcess::nullDevice());
        bus_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address=1")});
        remember(pid_t(bus_.processId()));
        busAddress_ = QString::fromUtf8(firstLine(bus_));
        if (busAddress_.isEmpty()) return fail(error, QStringLiteral("dbus-daemon did not start"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);

        wm_.setProcessEnvironment(env);
        wm_.setStandardOutputFile(QProcess::nullDevice());
        wm_.setStandardErrorFile(QProcess::nullDevice());
        wm_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        remember(pid_t(wm_.processId()));
        QElapsedTimer clock;
        clock.start();
        // The window manager is ready once it has announced itself on the root window.
        while (!toolOutput(QStringLiteral("xprop"),
                           {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, env)
                    .contains("window id")) {
            if (clock.elapsed() > 10000) return fail(error, QStringLiteral("openbox did not start"));
            QThread::msleep(20);
        }
        environment_ = env;
        return true;
    }

    // The environment every editor starts from: this desktop's display and bus, a plain UTF-8 locale,
    // and nothing of the caller's desktop session.
    QProcessEnvironment environment() const { return environment_; }

    // The window manager's process, for a benchmark that pauses it to see what waits for it.
    pid_t windowManagerPid() const { return pid_t(wm_.processId()); }

    static QProcessEnvironment cleanEnvironment() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& key : env.keys())
            if (key.startsWith(QLatin1String("XDG_")) || key.startsWith(QLatin1String("DBUS_")) ||
                key.startsWith(QLatin1String("QT_")) || key.startsWith(QLatin1String("KDE")) ||
                key.startsWith(QLatin1String("LC_")) || key == QLatin1String("LANGUAGE") ||
                key == QLatin1String("WAYLAND_DISPLAY") || key == QLatin1String("DESKTOP_SESSION") ||
                key == QLatin1String("SESSION_MANAGER") || key == QLatin1String("DISPLAY"))
                env.remove(key);
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        return env;
    }

private:
    static QByteArray firstLine(QProcess& process) {
        QElapsedTimer clock;
        clock.start();
        while (!process.canReadLine() && clock.elapsed() < 10000)
            if (!process.waitForReadyRead(10000 - int(clock.elapsed()))) break;
        return process.readLine().trimmed();
    }

    static bool fail(QString* error, const QString& message) {
        if (error) *error = message;
        return false;
    }

    QProcess xvfb_, bus_, wm_;
    QString display_, busAddress_;
    QProcessEnvironment environment_;
};

// A fresh HOME with its XDG folders for one launch, so that the program starts with its defaults;
// the cache folder is `cache` (kept per editor between launches) or one inside the home.
inline QProcessEnvironment freshHome(const QProcessEnvironment& base, const QString& home,
                                     const QString& cache = QString()) {
    for (const char* sub : {"/.config", "/.local/share", "/.cache", "/runtime"})
        QDir().mkpath(home + QLatin1String(sub));
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = base;
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.isEmpty() ? home + QStringLiteral("/.cache") : cache);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    return env;
}

} // namespace bench
