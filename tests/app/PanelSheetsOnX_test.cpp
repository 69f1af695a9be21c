// The built program on a virtual X server managed by openbox: with the formatting panel's naming
// sheet open (gear menu, Save As…), the find panel still takes clicks and keys — a text typed into
// its field and a click on Next bring its "Not found" bubble — and the sheet stays open on its own panel.
// The bubble is a tool tip's window beside the find field, which the window manager does not list
// (a taskbar would show it).
#include "DesktopSession.h"
#include "TestSupport.h"

#include <QProcessEnvironment>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace desk;

namespace {

struct Desk {
    QString xdotool, xprop, xwininfo;
    QProcessEnvironment environment;

    bool xdo(const QStringList& arguments) const {
        return runToEnd(xdotool, arguments, environment).has_value();
    }

    qulonglong activeWindow() const {
        const std::optional<QByteArray> out =
            runToEnd(xdotool, {QStringLiteral("getactivewindow")}, environment);
        return out ? out->trimmed().toULongLong() : 0;
    }

    bool activate(qulonglong window) const {
        return xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)}) &&
               tovtest::waitUntil([&] { return activeWindow() == window; }, kTimeoutMs);
    }

    // A click at a point of a window's content.
    bool clickAt(qulonglong window, int x, int y) const {
        return xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                    QString::number(window), QString::number(x), QString::number(y)}) &&
               xdo({QStringLiteral("click"), QStringLiteral("1")});
    }

    QList<qulonglong> transientFor(qulonglong window) const {
        return propertyNumbers(xprop, {QStringLiteral("-id"), QString::number(window)}, "WM_TRANSIENT_FOR",
                               environment);
    }

    // The program's windows that show (mapped and viewable), managed or not.
    QList<qulonglong> shownWindows(qint64 pid) const {
        const std::optional<QByteArray> out =
            runToEnd(xdotool,
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                      QString::number(pid)},
                     environment);
        QList<qulonglong> windows;
        if (out)
            for (const QByteArray& line : out->split('\n'))
                if (!line.trimmed().isEmpty()) windows.append(line.trimmed().toULongLong());
        return windows;
    }

    // The first managed window that is not one of `known`, once one shows.
    qulonglong newWindow(const QList<qulonglong>& known) const {
        qulonglong found = 0;
        tovtest::waitUntil(
            [&] {
                for (qulonglong window : stackingOrder(xprop, environment))
                    if (!known.contains(window)) found = window;
                return found != 0;
            },
            kTimeoutMs);
        return found;
    }
};

} // namespace

TEST(PanelSheetsOnX, ASheetOnOnePanelLeavesTheOtherPanelsUsable) {
    const QString xvfb = desk::findTools({"Xvfb"})[0];
    const Tools tools = findTools({"openbox", "xdotool", "xprop", "xwininfo"});
    if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    if (!tools.missing.isEmpty()) GTEST_SKIP() << tools.missing.toStdString() << " is not installed";
    VirtualDisplay x;
    ASSERT_TRUE(x.start(xvfb, QStringLiteral("1600x1000x24")));
    const QString home = tovtest::freshFolder(QStringLiteral("user"));
    Desk desk{tools[1], tools[2], tools[3], userEnvironment(home, x.display)};
    Started windowManager;
    ASSERT_TRUE(startOpenbox(windowManager, tools[0], desk.xprop, desk.environment));

    const QString file = home + QStringLiteral("/a.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "first line\n"));
    Started tovarel;
    tovarel.process.setProcessEnvironment(desk.environment);
    tovarel.process.start(builtProgram(), {file});
    ASSERT_TRUE(tovarel.process.waitForStarted(kTimeoutMs));
    const qulonglong document =
        waitForWindow(desk.xdotool, QStringLiteral("^a\\.txt$"), desk.environment).toULongLong();
    ASSERT_NE(document, 0u);

    // The find panel, then the formatting panel, each by its shortcut from the document.
    ASSERT_TRUE(desk.activate(document));
    ASSERT_TRUE(desk.xdo({QStringLiteral("key"), QStringLiteral("ctrl+f")}));
    const qulonglong find =
        waitForWindow(desk.xdotool, QStringLiteral("^Find$"), desk.environment).toULongLong();
    ASSERT_NE(find, 0u);
    ASSERT_TRUE(desk.activate(document));
    ASSERT_TRUE(desk.xdo({QStringLiteral("key"), QStringLiteral("ctrl+0")}));
    const qulonglong formatting =
        waitForWindow(desk.xdotool, QStringLiteral("^Formatting$"), desk.environment).toULongLong();
    ASSERT_NE(formatting, 0u);
    // Side by side, out of each other's way.
    ASSERT_TRUE(desk.xdo({QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(find),
                          QStringLiteral("20"), QStringLiteral("40")}));
    ASSERT_TRUE(desk.xdo({QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(formatting),
                          QStringLiteral("900"), QStringLiteral("40")}));

    // The gear (20 × 20, 8 from the right edge, 13 from the top), then Save As…, the second
    // enabled item of its menu.
    const QRect panel = clientRect(desk.xwininfo, QString::number(formatting), desk.environment);
    ASSERT_TRUE(desk.activate(formatting));
    ASSERT_TRUE(desk.clickAt(formatting, panel.width() - 18, 23));
    const QList<qulonglong> beforeMenu = stackingOrder(desk.xprop, desk.environment);
    ASSERT_TRUE(desk.xdo({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
                          QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")}));
    const qulonglong sheet = desk.newWindow(beforeMenu);
    ASSERT_NE(sheet, 0u) << "the naming sheet";
    EXPECT_EQ(desk.transientFor(sheet), QList<qulonglong>{formatting});

    // The find panel's field (its top-left area), a text that is nowhere in the document, then its
    // Next button (the first of the bottom row): the panel answers with its bubble.
    ASSERT_TRUE(desk.clickAt(find, 300, 50));
    EXPECT_TRUE(tovtest::waitUntil([&] { return desk.activeWindow() == find; }, kTimeoutMs));
    ASSERT_TRUE(desk.xdo(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("zqzq")}));
    const QList<qulonglong> beforeBubble = desk.shownWindows(tovarel.process.processId());
    ASSERT_TRUE(desk.clickAt(find, 55, 202));
    qulonglong bubble = 0;
    tovtest::waitUntil(
        [&] {
            for (qulonglong window : desk.shownWindows(tovarel.process.processId()))
                if (!beforeBubble.contains(window)) bubble = window;
            return bubble != 0;
        },
        kTimeoutMs);
    ASSERT_NE(bubble, 0u) << "the find panel took no keys";
    EXPECT_TRUE(stackingOrder(desk.xprop, desk.environment).contains(sheet)) << "the sheet stays open";
    EXPECT_FALSE(stackingOrder(desk.xprop, desk.environment).contains(bubble))
        << "the window manager lists the bubble as a window of its own";
    const std::optional<QByteArray> bubbleInfo =
        runToEnd(desk.xwininfo, {QStringLiteral("-id"), QString::number(bubble)}, desk.environment);
    ASSERT_TRUE(bubbleInfo);
    EXPECT_TRUE(bubbleInfo->contains("Override Redirect State: yes")) << bubbleInfo->constData();
    // Beside the find field, in the panel's upper part: where the panel put it.
    const QRect shown = clientRect(desk.xwininfo, QString::number(bubble), desk.environment);
    const QRect panelShown = clientRect(desk.xwininfo, QString::number(find), desk.environment);
    EXPECT_TRUE(panelShown.contains(QPoint(shown.right(), shown.center().y())))
        << "the bubble at " << shown.x() << "," << shown.y() << ", the panel at " << panelShown.x() << ","
        << panelShown.y();
}
