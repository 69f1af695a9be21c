// The built program driven as a user drives it, on a virtual X server with real key presses: a
// CP932 file with CRLF line breaks, named so by its extended attribute, is opened from the command
// line, a few characters are typed, Ctrl+S saves it with the default save settings (UTF-8, LF and
// the attribute "utf-8;134217984") and Ctrl+Q quits with the preferences written. A file handed to
// a program that is ending opens in the next one. A menu shortcut and the PRIMARY selection in the
// text view. The window carries the program's icon. Also: what `cmake --install` puts where.
#include "DesktopSession.h"
#include "TestSupport.h"
#include "WindowServices.h"
#include "document/ui/Window1.h"
#include "shared/ExtendedAttributes.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace desk;
using Program = desk::Started;

namespace {

// Whether the document window handles File > Save: the steps after opening need it, and without
// it they would only wait for their time-outs.
bool documentWindowSaves() {
    Window1 probe(tovtest::installedWindowServices());
    Window1::MenuItemState state;
    const bool handles = probe.menuItemState(QStringLiteral("FileSave"), &state);
    probe.close();
    return handles;
}

// Ctrl+Q once the save's bytes are in `file`. A key that reaches the program while its save still
// runs is dropped with a beep, on purpose (keys never land after long work): a loaded machine may
// still be ending the save's work when the bytes are there, so Ctrl+Q is pressed again, as a user
// does after the beep, until the program has ended.
bool quitOnceSaved(const QString& xdotool, const QProcessEnvironment& environment, QProcess& program,
                   const QString& file, const QByteArray& saved) {
    if (!tovtest::waitUntil([&] { return tovtest::readFile(file) == saved; }, desk::kTimeoutMs)) {
        ADD_FAILURE() << "the save did not write " << saved.toStdString();
        return false;
    }
    return tovtest::waitUntil(
        [&] {
            if (!runToEnd(xdotool, {QStringLiteral("key"), QStringLiteral("ctrl+q")}, environment))
                return false;
            return program.waitForFinished(2000);
        },
        desk::kStepTimeoutMs);
}

} // namespace

TEST(EndToEnd, OpenTypeSaveAndQuitWithRealKeys) {
    const desk::Tools tools = desk::findTools({"Xvfb", "xdotool", "xprop"});
    if (!tools.missing.isEmpty()) GTEST_SKIP() << tools.missing.toStdString() << " is not installed";
    const QString& xvfb = tools[0];
    const QString& xdotool = tools[1];
    ASSERT_TRUE(documentWindowSaves()) << "the document window does not handle File > Save";

    VirtualDisplay x;
    ASSERT_TRUE(x.start(xvfb));
    const QString home = tovtest::freshFolder(QStringLiteral("user"));
    const QProcessEnvironment environment = userEnvironment(home, x.display);

    // "日本語" and "テスト" in CP932, CRLF after each.
    const QString file = home + QStringLiteral("/sample.txt");
    ASSERT_TRUE(tovtest::writeFile(file, QByteArray::fromHex("93fa967b8cea0d0a8365835883670d0a")));
    ASSERT_EQ(XAttr::set(file, "user.com.apple.TextEncoding", "cp932;1056"), 0);

    Program tovarel;
    tovarel.process.setProcessEnvironment(environment);
    tovarel.process.start(buildFolder() + QStringLiteral("/Tovarel"), {file});
    ASSERT_TRUE(tovarel.process.waitForStarted(kTimeoutMs));

    // Opening: the document window shows, "Untitled" until the opened text has been checked, then
    // titled with the file's name.
    const QString window = waitForWindow(xdotool, QStringLiteral("^sample\\.txt$"), environment);
    ASSERT_FALSE(window.isEmpty()) << "no window showed the opened file";
    ASSERT_TRUE(focusWindow(xdotool, window, environment));
    // The window shows the program's icon (which the window manager reads from _NET_WM_ICON).
    const std::optional<QByteArray> icon =
        runToEnd(tools[2], {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_ICON")}, environment);
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->contains("_NET_WM_ICON(CARDINAL) =")) << icon->toStdString();

    ASSERT_TRUE(runToEnd(
        xdotool,
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("abc")},
        environment));
    ASSERT_TRUE(runToEnd(xdotool, {QStringLiteral("key"), QStringLiteral("ctrl+s")}, environment));
    ASSERT_TRUE(quitOnceSaved(xdotool, environment, tovarel.process, file,
                              QStringLiteral("abc日本語\nテスト\n").toUtf8()));
    EXPECT_EQ(tovarel.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tovarel.process.exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/.config/quimbrel/Tovarel.ini")));
    EXPECT_EQ(XAttr::get(file, "user.com.apple.TextEncoding"), QByteArray("utf-8;134217984"));
}

// The keys and clicks of an X11 desktop in the text view: Ctrl+D is Tools > Trim Clipboard Text
// (which X11's own key bindings give to deleting forward), text selected with the keyboard becomes
// the PRIMARY selection and a middle click pastes it where it clicks.
TEST(EndToEnd, MenuShortcutAndPrimarySelectionInTheTextView) {
    const QString xvfb = desk::findTools({"Xvfb"})[0];
    const QString xdotool = desk::findTools({"xdotool"})[0];
    if (xvfb.isEmpty() || xdotool.isEmpty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_TRUE(documentWindowSaves()) << "the document window does not handle File > Save";
    VirtualDisplay x;
    ASSERT_TRUE(x.start(xvfb));
    const QString home = tovtest::freshFolder(QStringLiteral("user"));
    const QProcessEnvironment environment = userEnvironment(home, x.display);
    const QString file = home + QStringLiteral("/keys.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "ab\n"));
    ASSERT_EQ(XAttr::set(file, "user.com.apple.TextEncoding", "utf-8;134217984"), 0);
    auto xdo = [&](const QStringList& arguments) {
        return runToEnd(xdotool, arguments, environment).has_value();
    };

    Program tovarel;
    tovarel.process.setProcessEnvironment(environment);
    tovarel.process.start(buildFolder() + QStringLiteral("/Tovarel"), {file});
    ASSERT_TRUE(tovarel.process.waitForStarted(kTimeoutMs));
    const QString window = waitForWindow(xdotool, QStringLiteral("^keys\\.txt$"), environment);
    ASSERT_FALSE(window.isEmpty()) << "no window showed the opened file";
    ASSERT_TRUE(focusWindow(xdotool, window, environment));

    // The whole text is copied, the caret goes to the start and Ctrl+D trims the clipboard to "ab"
    // (deleting forward would take the "a"); pasted at the end, the trimmed text shows it.
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"),
                     QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c"), QStringLiteral("ctrl+Home"),
                     QStringLiteral("ctrl+d"), QStringLiteral("ctrl+End"), QStringLiteral("ctrl+v")}));
    // Shift+Left selects the last "b"; a middle click below the text pastes it at the end.
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("shift+Left")}));
    ASSERT_TRUE(xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("150"),
                     QStringLiteral("250"), QStringLiteral("click"), QStringLiteral("2")}));
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(quitOnceSaved(xdotool, environment, tovarel.process, file, QByteArray("ab\nabb")));
    EXPECT_EQ(tovarel.process.exitCode(), 0);
}

TEST(EndToEnd, InstallPutsEverythingInItsPlace) {
    const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
    ASSERT_FALSE(cmake.isEmpty());
    const QString prefix = tovtest::freshFolder(QStringLiteral("prefix"));
    ASSERT_TRUE(
        runToEnd(cmake, {QStringLiteral("--install"), buildFolder(), QStringLiteral("--prefix"), prefix}));

    EXPECT_TRUE(QFileInfo(prefix + QStringLiteral("/bin/Tovarel")).isExecutable());
    for (const char* resource : {"DefaultTheme.xml", "Perl/Guess0.pl", "Localization/ja.txt"})
        EXPECT_TRUE(
            QFileInfo::exists(prefix + QStringLiteral("/share/tovarel/Resources/") + QLatin1String(resource)))
            << resource;
    const QString desktop =
        QString::fromUtf8(tovtest::readFile(prefix + QStringLiteral("/share/applications/tovarel.desktop")));
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nExec=Tovarel %F\n")));
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nMimeType=text/plain;application/xml;\n")));
    // The entry's icon, by the name the icon theme lookup uses, and the icon itself: a picture
    // that Qt reads.
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nIcon=tovarel\n")));
    const QString icon = prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/tovarel.svg");
    const QImage picture(icon);
    ASSERT_FALSE(picture.isNull()) << icon.toStdString();
    EXPECT_EQ(picture.size(), QSize(64, 64));
}

// Files handed over by a second launch while the first program is quitting are not lost: the quit
// waits at the save question of a changed document, a second launch hands its file over meanwhile,
// "Don’t Save" ends the first program, which leaves the file to a fresh one.
TEST(EndToEnd, FilesHandedOverToAnEndingProgramOpenInTheNextOne) {
    const QString xvfb = desk::findTools({"Xvfb"})[0];
    const QString xdotool = desk::findTools({"xdotool"})[0];
    if (xvfb.isEmpty() || xdotool.isEmpty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    VirtualDisplay x;
    ASSERT_TRUE(x.start(xvfb));
    const QString home = tovtest::freshFolder(QStringLiteral("user"));
    const QProcessEnvironment environment = userEnvironment(home, x.display);
    const QString file = home + QStringLiteral("/late.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "late\n"));
    auto xdo = [&](const QStringList& arguments) {
        return runToEnd(xdotool, arguments, environment).has_value();
    };

    Program first;
    first.process.setProcessEnvironment(environment);
    first.process.start(buildFolder() + QStringLiteral("/Tovarel"), {});
    ASSERT_TRUE(first.process.waitForStarted(kTimeoutMs));
    const QString untitled = waitForWindow(xdotool, QStringLiteral("^Untitled$"), environment);
    ASSERT_FALSE(untitled.isEmpty());
    ASSERT_TRUE(focusWindow(xdotool, untitled, environment));
    ASSERT_TRUE(xdo({QStringLiteral("type"), QStringLiteral("abc")}));
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
    // The save question takes the keyboard focus from the document window.
    auto focused = [&] { return focusedWindow(xdotool, environment); };
    ASSERT_TRUE(tovtest::waitUntil(
        [&] {
            const QString now = focused();
            return !now.isEmpty() && now != untitled;
        },
        kTimeoutMs))
        << "the save question did not show";

    EXPECT_TRUE(runToEnd(buildFolder() + QStringLiteral("/Tovarel"), {file}, environment))
        << "the second launch hands its file over and ends";
    // Save has the focus; the buttons take Tab as they read, so Tab goes round to Don’t Save.
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("space")}));
    ASSERT_TRUE(first.process.waitForFinished(kTimeoutMs));
    EXPECT_EQ(first.process.exitCode(), 0);

    const QString window = waitForWindow(xdotool, QStringLiteral("^late\\.txt$"), environment);
    ASSERT_FALSE(window.isEmpty()) << "no program showed the file";
    const std::optional<QByteArray> pid =
        runToEnd(xdotool, {QStringLiteral("getwindowpid"), window}, environment);
    ASSERT_TRUE(pid);
    const pid_t next = pid_t(pid->trimmed().toLongLong());
    ASSERT_GT(next, 0);
    ASSERT_TRUE(focusWindow(xdotool, window, environment));
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
    EXPECT_TRUE(tovtest::waitUntil([next] { return ::kill(next, 0) != 0; }, kTimeoutMs))
        << "the next program quits";
}

// A file-size limit below the document's size: Ctrl+S shows the save error alert and the program
// lives on with its unsaved text, the file keeps its old bytes and no temporary file stays.
TEST(EndToEnd, FileSizeLimitFailsTheSaveNotTheProgram) {
    const QString xvfb = desk::findTools({"Xvfb"})[0];
    const QString xdotool = desk::findTools({"xdotool"})[0];
    if (xvfb.isEmpty() || xdotool.isEmpty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_TRUE(documentWindowSaves()) << "the document window does not handle File > Save";
    VirtualDisplay x;
    ASSERT_TRUE(x.start(xvfb));
    const QString home = tovtest::freshFolder(QStringLiteral("user"));
    const QProcessEnvironment environment = userEnvironment(home, x.display);
    const QString file = home + QStringLiteral("/big.txt");
    QByteArray old;
    for (int line = 0; old.size() < 300 * 1024; ++line)
        old += "line " + QByteArray::number(line) + " of a text larger than the limit\n";
    ASSERT_TRUE(tovtest::writeFile(file, old));
    auto xdo = [&](const QStringList& arguments) {
        return runToEnd(xdotool, arguments, environment).has_value();
    };
    auto focused = [&] { return focusedWindow(xdotool, environment); };

    Program tovarel;
    tovarel.process.setProcessEnvironment(environment);
    tovarel.process.setChildProcessModifier([] {
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 200 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    tovarel.process.start(buildFolder() + QStringLiteral("/Tovarel"), {file});
    ASSERT_TRUE(tovarel.process.waitForStarted(kTimeoutMs));
    const QString window = waitForWindow(xdotool, QStringLiteral("^big\\.txt$"), environment);
    ASSERT_FALSE(window.isEmpty()) << "no window showed the file";
    ASSERT_TRUE(focusWindow(xdotool, window, environment));
    ASSERT_TRUE(xdo({QStringLiteral("type"), QStringLiteral("x")}));
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
    // The error alert takes the focus from the document window.
    ASSERT_TRUE(tovtest::waitUntil(
        [&] {
            const QString now = focused();
            return (!now.isEmpty() && now != window) || tovarel.process.state() == QProcess::NotRunning;
        },
        kTimeoutMs));
    // The alert took the focus, not the end of the program: its document window is still there.
    ASSERT_TRUE(xdo({QStringLiteral("getwindowname"), window})) << "the program ended on the save";
    ASSERT_EQ(tovarel.process.state(), QProcess::Running);
    EXPECT_EQ(tovtest::readFile(file), old);
    EXPECT_EQ(QDir(home).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("big.txt")});

    // OK, then quitting asks about the unsaved text; Don’t Save (Save, Cancel, Don’t Save) ends it.
    // The alert is gone before Ctrl+Q, which it would otherwise take or hold from the window.
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Return")}));
    const QString pid = QString::number(tovarel.process.processId());
    ASSERT_TRUE(tovtest::waitUntil(
        [&] {
            const std::optional<QByteArray> shown = runToEnd(
                xdotool,
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid},
                environment);
            return shown && shown->trimmed() == window.toLatin1();
        },
        kTimeoutMs))
        << "the alert stays";
    ASSERT_TRUE(focusWindow(xdotool, window, environment));
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
    ASSERT_TRUE(tovtest::waitUntil(
        [&] {
            const QString now = focused();
            return !now.isEmpty() && now != window;
        },
        kTimeoutMs))
        << "the save question did not show";
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("space")}));
    ASSERT_TRUE(tovarel.process.waitForFinished(kTimeoutMs));
    EXPECT_EQ(tovarel.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tovarel.process.exitCode(), 0);
    EXPECT_EQ(tovtest::readFile(file), old);
}

// Under a real window manager, which frames a window only after it is shown: Help > Change Log
// shows the change-log window with its 600 × 400 content and its frame's top-left corner 18 pixels
// into the available area of the screen.
TEST(EndToEnd, ChangeLogWindowSitsInsideItsFrameAtTheTopLeft) {
    QString tools[5];
    const char* names[] = {"Xvfb", "xdotool", "openbox", "xprop", "xwininfo"};
    for (int i = 0; i < 5; ++i) {
        tools[i] = desk::findTools({names[i]})[0];
        if (tools[i].isEmpty()) GTEST_SKIP() << names[i] << " is not installed";
    }
    const QString &xvfb = tools[0], &xdotool = tools[1], &openbox = tools[2], &xprop = tools[3],
                  &xwininfo = tools[4];
    VirtualDisplay x;
    ASSERT_TRUE(x.start(xvfb));
    const QString home = tovtest::freshFolder(QStringLiteral("user"));
    const QProcessEnvironment environment = userEnvironment(home, x.display);
    auto xdo = [&](const QStringList& arguments) {
        return runToEnd(xdotool, arguments, environment).has_value();
    };
    const QStringList root{QStringLiteral("-root")};

    Program windowManager;
    windowManager.process.setProcessEnvironment(environment);
    windowManager.process.start(openbox, {QStringLiteral("--sm-disable")});
    ASSERT_TRUE(windowManager.process.waitForStarted(kTimeoutMs));
    ASSERT_TRUE(tovtest::waitUntil(
        [&] { return propertyNumbers(xprop, root, "_NET_WORKAREA", environment).size() >= 4; }, kTimeoutMs))
        << "the window manager did not start";

    Program tovarel;
    tovarel.process.setProcessEnvironment(environment);
    tovarel.process.start(buildFolder() + QStringLiteral("/Tovarel"), {});
    ASSERT_TRUE(tovarel.process.waitForStarted(kTimeoutMs));
    const QString untitled = waitForWindow(xdotool, QStringLiteral("^Untitled$"), environment);
    ASSERT_FALSE(untitled.isEmpty());
    ASSERT_TRUE(activateWindow(xdotool, untitled, environment));

    // Help > Change Log from the keyboard: File opens with a click on the menu bar's first title,
    // Left goes round to Help, the last menu, whose first item is Change Log.
    const QString pid = QString::number(tovarel.process.processId());
    auto shownWindows = [&] {
        const std::optional<QByteArray> ids = runToEnd(
            xdotool,
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid},
            environment);
        return ids ? ids->trimmed().split('\n').size() : 0;
    };
    auto changeLogWindow = [&] {
        const std::optional<QByteArray> found =
            runToEnd(xdotool,
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                      QStringLiteral("^Change Log$")},
                     environment);
        return found ? QString::fromLatin1(found->split('\n').first().trimmed()) : QString();
    };
    // A key typed while a loaded machine is still opening the menu can be lost, which only the
    // Change Log that does not come tells: the walk through the menus is tried again from a closed
    // menu bar, each time waiting twice as long for its windows, until the last wait has been as
    // long as any other of the test's, which only a fault outlasts.
    QString changeLog;
    for (int patienceMs = 5000; changeLog.isEmpty() && patienceMs / 2 < kTimeoutMs; patienceMs *= 2) {
        ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Escape"), QStringLiteral("Escape")}));
        ASSERT_TRUE(activateWindow(xdotool, untitled, environment));
        const qsizetype before = shownWindows();
        ASSERT_TRUE(
            xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), untitled, QStringLiteral("16"),
                 QStringLiteral("10"), QStringLiteral("click"), QStringLiteral("1")}));
        if (!tovtest::waitUntil([&] { return shownWindows() > before; }, patienceMs))
            continue; // File did not open
        ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
                         QStringLiteral("Left"), QStringLiteral("Return")}));
        tovtest::waitUntil([&] { return !(changeLog = changeLogWindow()).isEmpty(); }, patienceMs);
    }
    ASSERT_FALSE(changeLog.isEmpty()) << "Help > Change Log showed no window";

    const QList<qulonglong> area = propertyNumbers(xprop, root, "_NET_WORKAREA", environment);
    QRect content;
    QList<qulonglong> extents; // left, right, top, bottom
    const bool placed = tovtest::waitUntil(
        [&] {
            extents =
                propertyNumbers(xprop, {QStringLiteral("-id"), changeLog}, "_NET_FRAME_EXTENTS", environment);
            content = clientRect(xwininfo, changeLog, environment);
            return extents.size() == 4 && content.size() == QSize(600, 400) &&
                   content.topLeft() - QPoint(int(extents[0]), int(extents[2])) ==
                       QPoint(int(area[0]) + 18, int(area[1]) + 18);
        },
        kTimeoutMs);
    EXPECT_TRUE(placed);
    EXPECT_EQ(content.size(), QSize(600, 400));
    ASSERT_EQ(extents.size(), 4);
    EXPECT_GT(extents[2], 0u) << "the window manager gave the window no title bar";
    EXPECT_EQ(content.topLeft() - QPoint(int(extents[0]), int(extents[2])),
              QPoint(int(area[0]) + 18, int(area[1]) + 18));

    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
    EXPECT_TRUE(tovarel.process.waitForFinished(kTimeoutMs));
}
