// What sheets and the preferences window ask of the window manager, read back from real windows on
// a virtual X server managed by openbox: a sheet is transient for its window and modal; its Motif
// hints offer moving and resizing only, so window managers that follow them draw no minimize or
// maximize button; a titled sheet asks for a title bar, the others for a border only; a sheet of
// fixed size and the preferences window cannot be maximized, and a sizable sheet stays sizable.
//
// The program's sheets whose windows have no title (the row editor, the character class sheet, the
// theme-managing sheet, the window-group sheet, the information sheet) ask
// for that border only, read back from the property the window manager reads.
//
// Openbox itself keeps its minimize button on every titled window and ignores those Motif bits; it
// takes away maximizing only from a window of fixed size, which its allowed actions show.
//
// The step runs in a copy of this test program on the X platform (this process is offscreen).
#include "DesktopSession.h"
#include "TestSupport.h"
#include "app/ui/AppLinks.h"
#include "document/ui/InfoSheet.h"
#include "find/ui/FindServices.h"
#include "formatsheets/ui/CharClassSheet.h"
#include "formatsheets/ui/FormatSheet.h"
#include "prefswindow/ui/PrefsWindow.h"
#include "shared/ui/SheetWindow.h"
#include "text/Installed.h"
#include "themepanel/ui/ThemeManageSheet.h"
#include "themepanel/ui/ThemePanelHost.h"
#include "windowgroups/ui/RegisterFrameSheet.h"

#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

const char* const kStepVariable = "TOVAREL_SHEET_FRAME_STEP";
constexpr int kTimeoutMs = desk::kTimeoutMs; // a safety net only: every wait ends at its own event

// The Motif hints' fields and bits.
constexpr qulonglong kFunctions = 1, kDecorations = 2;
constexpr qulonglong kResize = 2, kMove = 4, kMinimize = 8, kMaximize = 16;
constexpr qulonglong kBorder = 2, kTitle = 8;

class Sheet : public SheetWindow {
public:
    Sheet(QWidget* parent, bool titleShown) : SheetWindow(parent) { setTitleShown(titleShown); }
};

// The theme panel as the theme-managing sheet sees it: only the window it attaches to matters here.
class SheetHost : public ThemePanelHost::Host {
public:
    explicit SheetHost(QWidget* window) : window_(window) {}
    QWidget* sheetParent() override { return window_; }
    int popupRowCount() const override { return 0; }
    int popupSelectedIndex() const override { return -1; }
    QString popupText() const override { return {}; }
    void popupRemoveAllRows() override {}
    void popupAddRow(const QString&) override {}
    void popupSetSelectedIndex(int) override {}
    bool isOpening() const override { return false; }
    void setOpening(bool) override {}
    Theme::ThemePtr workingCopy() const override { return {}; }
    void setDifferentMark() override {}

private:
    QWidget* window_;
};

QString xprop() {
    return QStandardPaths::findExecutable(QStringLiteral("xprop"));
}

QStringList idOf(const QWidget* window) {
    return {QStringLiteral("-id"), QString::number(window->winId())};
}

// The atom names of a property as xprop prints them ("NAME(ATOM) = A, B"); empty when unset.
QStringList atomNames(const QWidget* window, const char* property) {
    const std::optional<QByteArray> out =
        desk::runToEnd(xprop(), idOf(window) + QStringList{QString::fromLatin1(property)});
    if (!out || !out->contains(" = ")) return {};
    QStringList names;
    for (const QByteArray& piece : out->mid(out->indexOf(" = ") + 3).split(','))
        names << QString::fromLatin1(piece.trimmed());
    return names;
}

// Openbox's allowed actions of a window, once it manages it.
QStringList allowedActions(const QWidget* window) {
    QStringList actions;
    tovtest::waitUntil(
        [&] {
            actions = atomNames(window, "_NET_WM_ALLOWED_ACTIONS");
            return !actions.isEmpty();
        },
        kTimeoutMs);
    return actions;
}

void expectSheetHints(const QWidget* sheet, const QWidget* parent, bool titleShown) {
    EXPECT_EQ(desk::propertyNumbers(xprop(), idOf(sheet), "WM_TRANSIENT_FOR", QProcessEnvironment::systemEnvironment()),
              (QList<qulonglong>{qulonglong(parent->winId())}));
    const QList<qulonglong> motif =
        desk::propertyNumbers(xprop(), idOf(sheet), "_MOTIF_WM_HINTS", QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(motif.size(), 5);
    EXPECT_EQ(motif[0] & (kFunctions | kDecorations), kFunctions | kDecorations);
    EXPECT_EQ(motif[1] & (kMove | kResize | kMinimize | kMaximize), kMove | kResize);
    EXPECT_EQ(bool(motif[2] & kTitle), titleShown);
    EXPECT_TRUE(motif[2] & kBorder);
    EXPECT_TRUE(atomNames(sheet, "_NET_WM_STATE").contains(QStringLiteral("_NET_WM_STATE_MODAL")));
}

} // namespace

TEST(SheetFrameOnX, SheetsAskForNoMinimizeOrMaximizeAndFixedWindowsCannotBeMaximized) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const QString xvfb = desk::findTools({"Xvfb"})[0];
    const desk::Tools tools = desk::findTools({"openbox", "xprop"});
    if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    if (!tools.missing.isEmpty()) GTEST_SKIP() << tools.missing.toStdString() << " is not installed";
    desk::VirtualDisplay x;
    ASSERT_TRUE(x.start(xvfb));
    const QProcessEnvironment environment =
        desk::userEnvironment(tovtest::freshFolder(QStringLiteral("sheet-frame")), x.display);
    desk::Started windowManager;
    ASSERT_TRUE(desk::startOpenbox(windowManager, tools[0], tools[1], environment));
    const desk::StepRun step =
        desk::runStep(QStringLiteral("SheetFrameOnXStep.Run"), kStepVariable, QStringLiteral("sheets"), x.display);
    EXPECT_TRUE(step.passed) << step.output.toStdString();
}

// The step, in a copy of this program on the X platform.
TEST(SheetFrameOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "run by SheetFrameOnX on its virtual display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QWidget window;
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kTimeoutMs));

    struct Case {
        const char* what;
        bool titleShown;
        bool fixedSize;
    };
    for (const Case& c : {Case{"titled, sizable", true, false}, Case{"titled, fixed size", true, true},
                          Case{"border only", false, false}}) {
        SCOPED_TRACE(c.what);
        auto* sheet = new Sheet(&window, c.titleShown);
        if (c.fixedSize)
            sheet->setFixedSize(300, 110);
        else
            sheet->setMinimumSize(220, 150);
        sheet->openSheet();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet, kTimeoutMs));
        expectSheetHints(sheet, &window, c.titleShown);
        const QStringList actions = allowedActions(sheet);
        ASSERT_FALSE(actions.isEmpty());
        EXPECT_EQ(actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE_HORZ")), !c.fixedSize);
        EXPECT_EQ(actions.contains(QStringLiteral("_NET_WM_ACTION_RESIZE")), !c.fixedSize);
        sheet->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The program's sheets without a title: a border only, whatever else they show.
    SheetHost host(&window);
    struct RealSheet {
        const char* what;
        std::function<SheetWindow*()> make;
    };
    const RealSheet untitled[] = {
        {"row editor", [&] { return new FormatSheet(&window, 0, Installed<FindServices>::get()); }},
        {"character class sheet",
         [&] { return new CharClassSheet(&window, Installed<FormatPanelServices>::get()); }},
        {"theme-managing sheet", [&] { return new ThemeManageSheet(&host, themeServices()); }},
        {"window-group sheet",
         [&] {
             auto* sheet = new RegisterFrameSheet(nullptr, App::windowGroupLinks());
             sheet->setParent(&window, sheet->windowFlags());
             return sheet;
         }},
        {"information sheet", [&] { return new InfoSheet(&window); }},
    };
    for (const RealSheet& r : untitled) {
        SCOPED_TRACE(r.what);
        SheetWindow* sheet = r.make();
        EXPECT_FALSE(sheet->titleShown());
        sheet->openSheet();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet, kTimeoutMs));
        const QList<qulonglong> motif =
            desk::propertyNumbers(xprop(), idOf(sheet), "_MOTIF_WM_HINTS", QProcessEnvironment::systemEnvironment());
        ASSERT_EQ(motif.size(), 5);
        EXPECT_TRUE(motif[0] & kDecorations);
        EXPECT_FALSE(motif[2] & kTitle);
        EXPECT_TRUE(motif[2] & kBorder);
        sheet->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    PrefsWindow* prefs = PrefsWindow::instance(Installed<ShellServices>::get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(prefs, kTimeoutMs));
    const QList<qulonglong> motif =
        desk::propertyNumbers(xprop(), idOf(prefs), "_MOTIF_WM_HINTS", QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(motif.size(), 5);
    EXPECT_FALSE(motif[1] & kMaximize);
    const QStringList actions = allowedActions(prefs);
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_FALSE(actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE_HORZ")));
    EXPECT_FALSE(actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE_VERT")));
    prefs->close();
}
