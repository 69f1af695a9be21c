// The floating panels of the built program on a virtual X server managed by openbox, driven with
// real keys and clicks: the find, formatting, checkup and code-point panels stay above both
// document windows whichever is clicked, another program's window still comes above them, a
// minimized panel shown again by its command is restored and active, and with no document window
// left a panel shows the menu bar and takes its shortcuts.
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

    bool xdo(const QStringList& arguments) const { return runToEnd(xdotool, arguments, environment).has_value(); }

    qulonglong activeWindow() const {
        const std::optional<QByteArray> out = runToEnd(xdotool, {QStringLiteral("getactivewindow")}, environment);
        return out ? out->trimmed().toULongLong() : 0;
    }

    bool viewable(qulonglong window) const {
        const std::optional<QByteArray> out =
            runToEnd(xwininfo, {QStringLiteral("-id"), QString::number(window)}, environment);
        return out && out->contains("IsViewable");
    }

    // Each window's place in the stacking order, bottom first; -1 for a window not listed.
    QList<qsizetype> places(const QList<qulonglong>& windows) const {
        const QList<qulonglong> order = stackingOrder(xprop, environment);
        QList<qsizetype> at;
        for (qulonglong window : windows)
            at.append(order.indexOf(window));
        return at;
    }

    // A click in a window where none of `covering` stacked above it lies over it; true once it is
    // the active window.
    bool clickIn(qulonglong window, const QList<qulonglong>& covering = {}) const {
        const QRect target = clientRect(xwininfo, QString::number(window), environment);
        const QList<qulonglong> order = stackingOrder(xprop, environment);
        QList<QRect> others;
        for (qulonglong other : covering)
            if (other != window && viewable(other) && order.indexOf(other) > order.indexOf(window))
                others.append(clientRect(xwininfo, QString::number(other), environment).adjusted(-4, -32, 4, 4));
        for (int y = 80; y < target.height() - 10; y += 10) {
            for (int x = 4; x < target.width() - 4; x += 4) {
                const QPoint at = target.topLeft() + QPoint(x, y);
                bool free = true;
                for (const QRect& other : others)
                    free = free && !other.contains(at);
                if (!free) continue;
                return xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                            QStringLiteral("click"), QStringLiteral("1")}) &&
                       tovtest::waitUntil([&] { return activeWindow() == window; }, kTimeoutMs);
            }
        }
        return false;
    }

    bool activate(qulonglong window) const {
        return xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)}) &&
               tovtest::waitUntil([&] { return activeWindow() == window; }, kTimeoutMs);
    }
};

bool viewableAll(const Desk& desk, const QList<qulonglong>& windows) {
    for (qulonglong window : windows)
        if (!desk.viewable(window)) return false;
    return true;
}

} // namespace

TEST(PanelStacking, PanelsFloatAboveTheDocumentsOnlyAndComeBackFromMinimized) {
    const QString xvfb = desk::findTools({"Xvfb"})[0];
    const Tools tools = findTools({"openbox", "xdotool", "xprop", "xwininfo", "xmessage"});
    if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    if (!tools.missing.isEmpty()) GTEST_SKIP() << tools.missing.toStdString() << " is not installed";
    VirtualDisplay x;
    ASSERT_TRUE(x.start(xvfb));
    const QString home = tovtest::freshFolder(QStringLiteral("user"));
    Desk desk{tools[1], tools[2],
              tools[3], userEnvironment(home, x.display)};
    Started windowManager;
    ASSERT_TRUE(startOpenbox(windowManager, tools[0], desk.xprop, desk.environment));

    const QString a = home + QStringLiteral("/a.txt");
    const QString b = home + QStringLiteral("/b.txt");
    ASSERT_TRUE(tovtest::writeFile(a, "first\n"));
    ASSERT_TRUE(tovtest::writeFile(b, "second\n"));
    Started tovarel;
    tovarel.process.setProcessEnvironment(desk.environment);
    tovarel.process.start(buildFolder() + QStringLiteral("/Tovarel"), {a, b});
    ASSERT_TRUE(tovarel.process.waitForStarted(kTimeoutMs));
    const qulonglong documentA = waitForWindow(desk.xdotool, QStringLiteral("^a\\.txt$"), desk.environment).toULongLong();
    const qulonglong documentB = waitForWindow(desk.xdotool, QStringLiteral("^b\\.txt$"), desk.environment).toULongLong();
    ASSERT_NE(documentA, 0u);
    ASSERT_NE(documentB, 0u);

    // The documents side by side in the lower half, where the panels leave room to click them.
    ASSERT_TRUE(desk.xdo({QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(documentA),
                          QStringLiteral("0"), QStringLiteral("600")}));
    ASSERT_TRUE(desk.xdo({QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(documentB),
                          QStringLiteral("660"), QStringLiteral("600")}));

    // Find, formatting, checkup and code-point panels, each shown by its shortcut from document A.
    QList<qulonglong> panels;
    for (const char* keys : {"ctrl+f", "ctrl+0", "ctrl+k", "ctrl+u"}) {
        SCOPED_TRACE(keys);
        ASSERT_TRUE(desk.activate(documentA));
        ASSERT_TRUE(desk.xdo({QStringLiteral("key"), QString::fromLatin1(keys)}));
        qulonglong panel = 0;
        ASSERT_TRUE(tovtest::waitUntil(
            [&] {
                panel = desk.activeWindow();
                return panel != 0 && panel != documentA && panel != documentB && !panels.contains(panel);
            },
            kTimeoutMs));
        panels.append(panel);
    }

    // A click in either document keeps every panel above both documents.
    for (qulonglong document : {documentB, documentA, documentB}) {
        ASSERT_TRUE(desk.clickIn(document, panels + QList<qulonglong>{documentA, documentB}));
        const QList<qsizetype> documents = desk.places({documentA, documentB});
        const QList<qsizetype> floating = desk.places(panels);
        for (qsizetype place : floating) {
            EXPECT_GT(place, documents.at(0));
            EXPECT_GT(place, documents.at(1));
        }
    }

    // Another program's window comes above the panels when it is clicked.
    Started other;
    other.process.setProcessEnvironment(desk.environment);
    other.process.start(tools[4],
                        {QStringLiteral("-name"), QStringLiteral("otherprogram"), QStringLiteral("another program")});
    ASSERT_TRUE(other.process.waitForStarted(kTimeoutMs));
    const qulonglong otherWindow =
        waitForWindow(desk.xdotool, QStringLiteral("otherprogram|xmessage"), desk.environment).toULongLong();
    ASSERT_NE(otherWindow, 0u);
    ASSERT_TRUE(desk.xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(otherWindow)}));
    ASSERT_TRUE(tovtest::waitUntil([&] { return desk.activeWindow() == otherWindow; }, kTimeoutMs));
    {
        const qsizetype otherPlace = desk.places({otherWindow}).at(0);
        for (qsizetype place : desk.places(panels))
            EXPECT_LT(place, otherPlace);
    }

    // The find panel minimized, then shown again with Ctrl+F from a document: restored, active.
    const qulonglong find = panels.at(0);
    ASSERT_TRUE(desk.xdo({QStringLiteral("windowminimize"), QStringLiteral("--sync"), QString::number(find)}));
    ASSERT_TRUE(tovtest::waitUntil([&] { return !desk.viewable(find); }, kTimeoutMs));
    ASSERT_TRUE(desk.activate(documentA));
    ASSERT_TRUE(desk.xdo({QStringLiteral("key"), QStringLiteral("ctrl+f")}));
    EXPECT_TRUE(tovtest::waitUntil([&] { return desk.activeWindow() == find; }, kTimeoutMs));
    EXPECT_TRUE(desk.viewable(find));

    // Both documents closed: the panels stay, the find panel grows by the menu bar and File > New
    // from it opens a document window again, after which it has its own frame again.
    const QRect withDocuments = clientRect(desk.xwininfo, QString::number(find), desk.environment);
    for (qulonglong document : {documentA, documentB}) {
        ASSERT_TRUE(desk.activate(document));
        ASSERT_TRUE(desk.xdo({QStringLiteral("key"), QStringLiteral("ctrl+w")}));
        ASSERT_TRUE(tovtest::waitUntil([&] { return !desk.viewable(document); }, kTimeoutMs));
    }
    ASSERT_TRUE(tovtest::waitUntil(
        [&] { return clientRect(desk.xwininfo, QString::number(find), desk.environment).height() > withDocuments.height(); },
        kTimeoutMs));
    EXPECT_TRUE(viewableAll(desk, panels));
    ASSERT_TRUE(desk.activate(find));
    ASSERT_TRUE(desk.xdo({QStringLiteral("key"), QStringLiteral("ctrl+n")}));
    EXPECT_FALSE(waitForWindow(desk.xdotool, QStringLiteral("^Untitled"), desk.environment).isEmpty());
    EXPECT_TRUE(tovtest::waitUntil(
        [&] {
            return clientRect(desk.xwininfo, QString::number(find), desk.environment).size() == withDocuments.size();
        },
        kTimeoutMs));
}
