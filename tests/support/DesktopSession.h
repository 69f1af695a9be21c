// A real desktop for tests that need one: a virtual X server on a display it picks itself, the
// openbox window manager, the built program in a home of its own, the X tools that read windows
// back (xdotool, xprop, xwininfo), and copies of the running test program started as "steps" on
// the X platform (the parent process stays offscreen). Every process is started with an argument
// list and stopped when its holder goes.
#pragma once

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <utility>

#include <sys/stat.h>

namespace desk {

// A safety net only: every wait ends at its own event. On a machine busy with other work a window
// can take a minute to show, so only a fault reaches it.
inline constexpr int kTimeoutMs = tovtest::kPatientMs;
// A whole step in a copy of the test program (twenty rounds of panels take minutes on a busy
// machine): only a hung step reaches it. A wait in the step that never ends fails it before; the
// x11 tests' time-out in CTest (tests/CMakeLists.txt) lies beyond it and the desktop's start.
inline constexpr int kStepTimeoutMs = 4 * kTimeoutMs;

// The folder that holds the built program (and its Resources).
inline QString buildFolder() {
    return QFileInfo(QStringLiteral(TOVAREL_TEST_RESOURCES)).absolutePath();
}

inline QString builtProgram() {
    return buildFolder() + QStringLiteral("/Tovarel");
}

// The Debian package that installs each X program the tests run.
inline const char* packageOfTool(QLatin1String tool) {
    static const struct {
        const char* tool;
        const char* package;
    } packages[] = {{"Xvfb", "xvfb"},       {"openbox", "openbox"},    {"xdotool", "xdotool"},
                    {"xprop", "x11-utils"}, {"xwininfo", "x11-utils"}, {"xmessage", "x11-utils"},
                    {"xclip", "xclip"}};
    for (const auto& p : packages)
        if (tool == QLatin1String(p.tool)) return p.package;
    return nullptr;
}

// Whether tools/test installs `package`: tools/packages/run.txt or test.txt lists it.
inline bool toolsTestInstalls(const char* package) {
    for (const char* list : {"/tools/packages/run.txt", "/tools/packages/test.txt"}) {
        QFile file(QStringLiteral(TOVAREL_SOURCE_DIR) + QLatin1String(list));
        if (!file.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.trimmed() == package) return true;
    }
    return false;
}

// The paths of the named tools, or the first name that is not installed. A tool that tools/test
// installs and that is missing fails the test that looks for it, which would otherwise skip and
// so count as passed: only a tool that nothing promises leaves a skip.
struct Tools {
    QStringList paths;
    QString missing;
    const QString& operator[](int i) const { return paths.at(i); }
};
inline Tools findTools(std::initializer_list<const char*> names) {
    Tools tools;
    for (const char* name : names) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (path.isEmpty()) {
            if (tools.missing.isEmpty()) tools.missing = QLatin1String(name);
            const char* package = packageOfTool(QLatin1String(name));
            if (package && toolsTestInstalls(package))
                ADD_FAILURE() << name << " is not installed, though tools/test installs it (the package "
                              << package << " of tools/packages): run tools/install-deps.sh run test";
        }
        tools.paths.append(path);
    }
    return tools;
}

// Runs a program to its end: its standard output, or nothing when it failed or hung.
inline std::optional<QByteArray>
runToEnd(const QString& program, const QStringList& arguments,
         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
         int timeoutMs = kTimeoutMs) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
    return process.readAllStandardOutput();
}

// A started process, killed when the holder goes.
struct Started {
    QProcess process;
    ~Started() {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished();
    }
};

// A virtual X server on a display it picks itself; stopped when the test ends.
struct VirtualDisplay {
    QProcess server;
    QString display;

    bool start(const QString& xvfb, const QString& screen = QStringLiteral("1280x1024x24")) {
        // No auto-repeat (-r): xdotool presses and releases each key as two requests, and on a busy
        // machine the time between them can pass the repeat delay, which would type the key again.
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                            QStringLiteral("-r")});
        if (!server.waitForStarted(kTimeoutMs)) return false;
        QByteArray number;
        while (!number.contains('\n')) {
            if (!server.waitForReadyRead(kTimeoutMs)) return false;
            number += server.readAllStandardOutput();
        }
        display = u':' + QString::fromLatin1(number.trimmed());
        return true;
    }
    ~VirtualDisplay() {
        if (server.state() == QProcess::NotRunning) return;
        server.terminate();
        if (!server.waitForFinished(kTimeoutMs)) server.kill();
    }
};

// The program's own home, with its own runtime folder (and so its own single-instance socket), on
// the display given.
inline QProcessEnvironment userEnvironment(const QString& home, const QString& display) {
    for (const char* sub : {"/.config", "/.local/share", "/run"})
        QDir().mkpath(home + QLatin1String(sub));
    ::chmod(QFile::encodeName(home + QStringLiteral("/run")).constData(), 0700);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // the program picks X11 itself
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    return environment;
}

// The numbers of an X property as xprop prints them ("NAME(CARDINAL) = 1, 2, 3" or
// "NAME(WINDOW): window id # 0x..., 0x..."); empty when the property is not set.
inline QList<qulonglong> propertyNumbers(const QString& xprop, const QStringList& target,
                                         const char* property, const QProcessEnvironment& environment) {
    const std::optional<QByteArray> out =
        runToEnd(xprop, target + QStringList{QString::fromLatin1(property)}, environment);
    QList<qulonglong> numbers;
    if (!out) return numbers;
    qsizetype start = out->indexOf(" = ");
    if (start >= 0) {
        start += 3;
    } else {
        start = out->indexOf('#');
        if (start < 0) return numbers;
        ++start;
    }
    for (const QByteArray& piece : out->mid(start).split(',')) {
        bool ok = false;
        const qulonglong n = piece.trimmed().toULongLong(&ok, 0);
        if (!ok) return {};
        numbers.append(n);
    }
    return numbers;
}

// Starts openbox on the environment's display and waits until it manages the screen.
inline bool startOpenbox(Started& windowManager, const QString& openbox, const QString& xprop,
                         const QProcessEnvironment& environment) {
    // On a loaded machine openbox now and then ends before it manages the screen (its start races
    // the new server's readiness): it is started again, a few times at most.
    const auto managing = [&] {
        return propertyNumbers(xprop, {QStringLiteral("-root")}, "_NET_WORKAREA", environment).size() >= 4;
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        windowManager.process.setProcessEnvironment(environment);
        windowManager.process.start(openbox, {QStringLiteral("--sm-disable")});
        if (!windowManager.process.waitForStarted(kTimeoutMs)) return false;
        bool ended = false;
        tovtest::waitUntil(
            [&] {
                ended = windowManager.process.state() == QProcess::NotRunning;
                return ended || managing();
            },
            kTimeoutMs);
        if (managing()) return true;
        if (!ended) return false;
        std::fprintf(stderr, "openbox ended before it managed the screen: %s\n",
                     windowManager.process.readAllStandardError().constData());
    }
    return false;
}

// The managed windows from bottom to top, as the window manager stacks them.
inline QList<qulonglong> stackingOrder(const QString& xprop, const QProcessEnvironment& environment) {
    return propertyNumbers(xprop, {QStringLiteral("-root")}, "_NET_CLIENT_LIST_STACKING", environment);
}

// The first window whose name matches, once it shows; empty when none came.
inline QString waitForWindow(const QString& xdotool, const QString& pattern,
                             const QProcessEnvironment& environment) {
    // xdotool's search ends with an X error when a window it looks at goes away meanwhile, as the
    // windows of a starting program do: it is asked again until the time-out.
    QString window;
    tovtest::waitUntil(
        [&] {
            const std::optional<QByteArray> found =
                runToEnd(xdotool,
                         {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--name"), pattern},
                         environment);
            if (found) window = QString::fromLatin1(found->split('\n').first().trimmed());
            return !window.isEmpty();
        },
        kTimeoutMs);
    return window;
}

// The window that has the keyboard focus (as xdotool's getwindowfocus names it); empty when it
// cannot be read.
inline QString focusedWindow(const QString& xdotool, const QProcessEnvironment& environment) {
    const std::optional<QByteArray> id = runToEnd(xdotool, {QStringLiteral("getwindowfocus")}, environment);
    return id ? QString::fromLatin1(id->trimmed()) : QString();
}

// Gives the window the keyboard focus, once the X server says it has it: xdotool's own --sync
// gives up after some seconds without saying so, and keys typed then would go elsewhere.
inline bool focusWindow(const QString& xdotool, const QString& window,
                        const QProcessEnvironment& environment) {
    return runToEnd(xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window},
                    environment) &&
           tovtest::waitUntil([&] { return focusedWindow(xdotool, environment) == window; }, kTimeoutMs);
}

// Makes the window the window manager's active one, once the window manager says it is (its
// _NET_ACTIVE_WINDOW); xdotool's own --sync gives up after some seconds without saying so.
inline bool activateWindow(const QString& xdotool, const QString& window,
                           const QProcessEnvironment& environment) {
    const auto active = [&] {
        const std::optional<QByteArray> id =
            runToEnd(xdotool, {QStringLiteral("getactivewindow")}, environment);
        return id && id->trimmed() == window.toLatin1();
    };
    return runToEnd(xdotool, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window},
                    environment) &&
           tovtest::waitUntil(active, kTimeoutMs);
}

// A window's content rectangle on the screen as xwininfo reports it.
inline QRect clientRect(const QString& xwininfo, const QString& window,
                        const QProcessEnvironment& environment) {
    const std::optional<QByteArray> out = runToEnd(xwininfo, {QStringLiteral("-id"), window}, environment);
    if (!out) return {};
    auto field = [&](const char* label) {
        const qsizetype at = out->indexOf(label);
        if (at < 0) return -1;
        const qsizetype start = at + qsizetype(qstrlen(label));
        return out->mid(start, out->indexOf('\n', start) - start).trimmed().toInt();
    };
    return QRect(field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"),
                 field("Height:"));
}

// One step of a test run in a copy of this test program on the X platform of `display`: the copy
// runs only the test `filter` names, with `stepVariable` set to `step` and the extra variables.
struct StepRun {
    bool passed = false;
    QByteArray output;
};
inline StepRun runStep(const QString& filter, const char* stepVariable, const QString& step,
                       const QString& display, const QProcessEnvironment& extra = {},
                       int timeoutMs = kStepTimeoutMs) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QString::fromLatin1(stepVariable), step);
    for (const QString& key : extra.keys())
        environment.insert(key, extra.value(key));
    QProcess process;
    process.setProcessEnvironment(environment);
    // Earlier tests of this program may have left it in a folder since removed.
    process.setWorkingDirectory(QCoreApplication::applicationDirPath());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    const bool ended = process.waitForFinished(timeoutMs);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    StepRun run;
    run.output = process.readAll();
    run.passed = ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
                 run.output.contains("[  PASSED  ] 1 test") && !run.output.contains("SKIPPED");
    return run;
}

// In the copy a step runs in: the step whose name `stepVariable` holds, on the X platform.
inline void runNamedStep(const char* stepVariable,
                         std::initializer_list<std::pair<const char*, void (*)()>> steps) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString step = qEnvironmentVariable(stepVariable);
    for (const auto& [name, run] : steps) {
        if (step == QLatin1String(name)) {
            run();
            return;
        }
    }
    FAIL() << "no step " << step.toStdString();
}

} // namespace desk
