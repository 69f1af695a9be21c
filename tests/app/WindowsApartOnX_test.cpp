// Where the program's windows open on a real desktop (a 1600 × 1000 virtual X server managed by
// openbox): document windows made from a stored frame that fills the screen, by one launch on two
// files and by Ctrl+N, stand apart and on the screen; the window of a launch, bare or given one or
// two files, takes the stored frame, and a second file's window stands a title bar down and right
// of it at the same size, however late the window manager frames them; frames stored at a scale of
// 2 open on the screen at 1; the stock window opens beside the find panel, off its buttons; the theme
// panel shown again after the find and code-point panels opened where it stood moves off them; the
// preferences window, once active, is above the tool panels while the documents stay below them;
// the save sheet at a scale of 2 fits the screen. Each case leaves a picture of the desktop in the
// build's control-pictures/ folder for a person to look at.
//
// The program's windows run in a copy of this test program on the X platform (a step); this
// process starts the desktop and the step.
#include "DesktopSession.h"
#include "TestSupport.h"
#include "XProgram.h"
#include "XStep.h"

#include "app/ui/App.h"
#include "document/ui/Shell.h"
#include "document/ui/Window1.h"
#include "fileio/ui/SavePanel.h"
#include "find/ui/FindPanel.h"
#include "find/ui/StockPanel.h"
#include "prefswindow/ui/PrefsWindow.h"
#include "shared/WindowPlacement.h"
#include "shared/forPlefs.h"
#include "shared/ui/Alive.h"
#include "text/Installed.h"
#include "themepanel/ui/ThemePanel.h"

#include <QCheckBox>
#include <QFile>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const char* const kStepVariable = "TOVAREL_WINDOWS_APART_STEP";
// The preferences file one step leaves for the next (a step's own home goes with it).
const char* const kPrefsVariable = "TOVAREL_WINDOWS_APART_PREFS";

QRect availableArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// A picture of the whole desktop, for a person to look at.
void takePicture(const char* name) {
    const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
    if (import.isEmpty()) return;
    const QString path = tovtest::controlPicturesFolder() + QStringLiteral("/windows-apart-") +
                         QLatin1String(name) + QStringLiteral(".png");
    if (desk::runToEnd(import, {QStringLiteral("-window"), QStringLiteral("root"), path}))
        std::fprintf(stderr, "desktop picture: %s\n", qPrintable(path));
}

// Once the window manager has framed and placed the windows and the program has seen it.
bool settled(const QList<QWidget*>& windows) {
    return xstep::windowManagerDone([&] {
        QList<QRect> frames;
        for (const QWidget* window : windows)
            frames << window->frameGeometry() << window->geometry();
        return frames;
    });
}

// A stored document frame that fills nearly all of the screen, as a user who enlarged a window
// leaves it: at 2,40, 1598 × 975 on the 1600 × 1000 screen.
void storeLargeDocumentFrame() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const WindowPlacement::StoredFrame large = WindowPlacement::rectToFrame(
        QRect(screen.left() + 2, screen.top() + 40, screen.width() - 2, screen.height() - 25), screen);
    forPlefs::pWinY = large.y;
    forPlefs::pWinX = large.x;
    forPlefs::pWinWidth = large.width;
    forPlefs::pWinHeight = large.height;
    forPlefs::UserDefaultsWrite(); // the launch reads the preferences file
}

QList<QWidget*> visibleDocuments() {
    QList<QWidget*> windows;
    for (Window1* window : App::documentWindows())
        if (window->isVisible()) windows.append(window);
    return windows;
}

void expectInside(const QWidget* window, const QRect& area) {
    EXPECT_TRUE(area.contains(window->frameGeometry()))
        << window->windowTitle().toStdString() << " at " << window->frameGeometry().x() << ","
        << window->frameGeometry().y() << " " << window->frameGeometry().width() << "x"
        << window->frameGeometry().height() << " leaves " << area.width() << "x" << area.height();
}

// Two launched files and Ctrl+N from a stored frame that fills the screen: each window shows at
// least a title bar's height of every other (none stands over another) and all are on the screen.
void largeFrameCascades() {
    storeLargeDocumentFrame();
    const QString folder = QDir::homePath();
    const QString a = folder + QStringLiteral("/a.txt");
    const QString b = folder + QStringLiteral("/b.txt");
    ASSERT_TRUE(tovtest::writeFile(a, "first\n"));
    ASSERT_TRUE(tovtest::writeFile(b, "second\n"));
    xstep::launch({a, b});
    Window1* second = xstep::shownAndActive(QStringLiteral("b.txt"));
    ASSERT_TRUE(second);
    ASSERT_TRUE(xstep::windowTitled(QStringLiteral("a.txt")));
    const qsizetype launched = visibleDocuments().size();
    ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+n")));
    ASSERT_TRUE(xstep::spinUntil([&] { return visibleDocuments().size() == launched + 1; }));
    const QList<QWidget*> windows = visibleDocuments();
    ASSERT_TRUE(settled(windows));
    takePicture("cascade");

    const QRect area = availableArea();
    for (qsizetype i = 0; i < windows.size(); ++i) {
        expectInside(windows[i], area);
        for (qsizetype j = 0; j < i; ++j) {
            const QRect one = windows[i]->frameGeometry();
            const QRect other = windows[j]->frameGeometry();
            const int titleBar = windows[i]->geometry().top() - one.top();
            const QPoint apart = one.topLeft() - other.topLeft();
            EXPECT_GE(std::max(std::abs(apart.x()), std::abs(apart.y())), std::max(titleBar, 1))
                << windows[i]->windowTitle().toStdString() << " stands over "
                << windows[j]->windowTitle().toStdString() << ": " << one.x() << "," << one.y() << " and "
                << other.x() << "," << other.y();
        }
    }
}

// The frame a user left stored: 100,100 800 × 600 as the preferences keep it (from the bottom-left
// corner), at 100,300 on the 1600 × 1000 screen.
QRect storeUserFrame() {
    const WindowPlacement::StoredFrame frame{100, 100, 800, 600};
    forPlefs::pWinY = frame.y;
    forPlefs::pWinX = frame.x;
    forPlefs::pWinWidth = frame.width;
    forPlefs::pWinHeight = frame.height;
    forPlefs::UserDefaultsWrite(); // the launch reads the preferences file
    return WindowPlacement::frameToRect(frame, QGuiApplication::primaryScreen()->geometry());
}

QString frameText(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    return QStringLiteral("%1 at %2,%3 %4x%5")
        .arg(window->windowTitle())
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height());
}

// A launch on `files` files (none: a bare launch) with a frame stored: the first window stands at
// the stored frame, whether it waited for a file's text or not; the second file's window has the
// same size and stands down and right of it by the same distance, at least its title bar's height.
void storedFrameAtLaunch(int files) {
    const QRect stored = storeUserFrame();
    ASSERT_EQ(stored, QRect(100, 300, 800, 600));
    ASSERT_TRUE(availableArea().contains(stored));
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        paths.append(QDir::homePath() + QStringLiteral("/%1.txt").arg(QChar(u'a' + i)));
        ASSERT_TRUE(tovtest::writeFile(paths.last(), "a line of text\n"));
    }
    xstep::launch(paths);
    const QString firstTitle = files > 0 ? QStringLiteral("a.txt") : QStringLiteral("Untitled");
    ASSERT_TRUE(xstep::spinUntil([&] {
        return xstep::windowTitled(firstTitle) && (files < 2 || xstep::windowTitled(QStringLiteral("b.txt")));
    }));
    const QList<QWidget*> windows = visibleDocuments();
    ASSERT_EQ(windows.size(), std::max(files, 1));
    ASSERT_TRUE(settled(windows));
    takePicture(files == 0   ? "stored-frame-bare"
                : files == 1 ? "stored-frame-one-file"
                             : "stored-frame-two-files");

    const QWidget* first = xstep::windowTitled(firstTitle);
    EXPECT_EQ(first->frameGeometry(), stored) << frameText(first).toStdString();
    if (files < 2) return;
    const QWidget* second = xstep::windowTitled(QStringLiteral("b.txt"));
    const int titleBar = first->geometry().top() - first->frameGeometry().top();
    const QPoint apart = second->frameGeometry().topLeft() - stored.topLeft();
    EXPECT_EQ(second->frameGeometry().size(), stored.size()) << frameText(second).toStdString();
    EXPECT_EQ(apart.x(), apart.y()) << frameText(second).toStdString();
    EXPECT_GE(apart.y(), std::max(titleBar, 1)) << frameText(second).toStdString();
    expectInside(second, availableArea());
}

// The document window and the theme panel as a run at a scale of 2 stores them, from the large
// frame; the preferences file is left for the next step.
void storeFramesAtScale2() {
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    storeLargeDocumentFrame();
    xstep::launch();
    ASSERT_TRUE(xstep::spinUntil([] { return visibleDocuments().size() == 1; }));
    Installed<PanelServices>::get().showThemePanel();
    ASSERT_TRUE(
        xstep::spinUntil([] { return ThemePanel::existing() && ThemePanel::existing()->isVisible(); }));
    ASSERT_TRUE(settled({visibleDocuments().first(), ThemePanel::existing()}));
    takePicture("stored-at-2x");
    App::quit(); // the windows and panels store their frames
    App::Event_Close();
    const QString kept = qEnvironmentVariable(kPrefsVariable);
    QFile::remove(kept);
    ASSERT_TRUE(QFile::copy(forPlefs::preferencesFilePath(), kept));
}

// The same frames at a scale of 1: both windows on the screen.
void openFramesStoredAtScale2() {
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.0);
    QDir().mkpath(QFileInfo(forPlefs::preferencesFilePath()).absolutePath());
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable(kPrefsVariable), forPlefs::preferencesFilePath()));
    xstep::launch();
    ASSERT_TRUE(xstep::spinUntil([] { return visibleDocuments().size() == 1; }));
    Installed<PanelServices>::get().showThemePanel();
    ASSERT_TRUE(
        xstep::spinUntil([] { return ThemePanel::existing() && ThemePanel::existing()->isVisible(); }));
    QWidget* document = visibleDocuments().first();
    ASSERT_TRUE(settled({document, ThemePanel::existing()}));
    takePicture("opened-at-1x");
    expectInside(document, availableArea());
    expectInside(ThemePanel::existing(), availableArea());
}

// The stock window opened while the find panel shows covers none of the find panel's buttons and
// boxes, and neither panel covers the document's menu bar.
void stockBesideFind() {
    const QString file = QDir::homePath() + QStringLiteral("/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "text\n"));
    xstep::launchOn(file);
    Window1* document = xstep::shownAndActive(QStringLiteral("doc.txt"));
    ASSERT_TRUE(document);
    FindPanel* find = xstep::shownFindPanel();
    ASSERT_TRUE(find);
    ASSERT_TRUE(settled({document, find}));
    Installed<PanelServices>::get().showStockPanel();
    ASSERT_TRUE(xstep::spinUntil([] { return StockPanel::current() && StockPanel::current()->isVisible(); }));
    StockPanel* stock = StockPanel::current();
    ASSERT_TRUE(settled({document, find, stock}));
    takePicture("stock-beside-find");

    const QRect stockFrame = stock->frameGeometry();
    for (const QWidget* control : std::initializer_list<const QWidget*>{
             find->ButtonReplaceAll, find->CheckInSelection, find->ButtonNext}) {
        const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
        EXPECT_FALSE(stockFrame.intersects(onScreen)) << control->objectName().toStdString();
    }
    EXPECT_FALSE(stockFrame.intersects(find->frameGeometry()));
    const QRect menuBar(document->menuBar()->mapToGlobal(QPoint(0, 0)), document->menuBar()->size());
    for (const QWidget* panel : std::initializer_list<const QWidget*>{find, stock})
        EXPECT_FALSE(panel->frameGeometry().intersects(menuBar)) << panel->windowTitle().toStdString();
    expectInside(stock, availableArea());
}

// The theme panel shown, hidden, and shown again once the find and code-point panels opened where
// it stood: it moves off them (the screen has room on the right), as it would have when it first
// opened, and covers neither panel nor the document's menu bar.
void themePanelShownAgain() {
    const QString file = QDir::homePath() + QStringLiteral("/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "text\n"));
    xstep::launchOn(file);
    Window1* document = xstep::shownAndActive(QStringLiteral("doc.txt"));
    ASSERT_TRUE(document);
    Installed<PanelServices>::get().showThemePanel();
    ASSERT_TRUE(
        xstep::spinUntil([] { return ThemePanel::existing() && ThemePanel::existing()->isVisible(); }));
    ThemePanel* theme = ThemePanel::existing();
    ASSERT_TRUE(settled({document, theme}));
    const QRect first = theme->frameGeometry();
    theme->hide();
    FindPanel* find = xstep::shownFindPanel();
    ASSERT_TRUE(find);
    Installed<PanelServices>::get().showCodepointPanel(std::nullopt);
    ASSERT_TRUE(
        xstep::spinUntil([] { return Alive::myCodepointPanel && Alive::myCodepointPanel->isVisible(); }));
    QWidget* codepoint = Alive::myCodepointPanel;
    ASSERT_TRUE(settled({document, find, codepoint}));
    // They came where the theme panel stood, else this shows nothing.
    ASSERT_TRUE(first.intersects(find->frameGeometry()) || first.intersects(codepoint->frameGeometry()))
        << "the find and code-point panels opened away from the theme panel's place";
    Installed<PanelServices>::get().showThemePanel();
    ASSERT_TRUE(xstep::spinUntil([&] { return theme->isVisible(); }));
    ASSERT_TRUE(settled({document, find, codepoint, theme}));
    takePicture("theme-shown-again");

    const QRect themeFrame = theme->frameGeometry();
    for (const QWidget* panel : {static_cast<QWidget*>(find), codepoint})
        EXPECT_FALSE(themeFrame.intersects(panel->frameGeometry()))
            << "the theme panel at " << frameText(theme).toStdString() << " covers "
            << frameText(panel).toStdString();
    const QRect menuBar(document->menuBar()->mapToGlobal(QPoint(0, 0)), document->menuBar()->size());
    EXPECT_FALSE(themeFrame.intersects(menuBar));
    expectInside(theme, availableArea());
}

// Each window's place in the window manager's stacking order, bottom first; -1 when not listed.
QList<qsizetype> stackingPlaces(const QList<const QWidget*>& windows) {
    const QList<qulonglong> order = desk::stackingOrder(
        QStandardPaths::findExecutable(QStringLiteral("xprop")), QProcessEnvironment::systemEnvironment());
    QList<qsizetype> places;
    for (const QWidget* window : windows)
        places.append(order.indexOf(qulonglong(window->winId())));
    return places;
}

// The active preferences window above the theme and find panels; the document below them.
void preferencesAbovePanels() {
    xstep::launch();
    ASSERT_TRUE(xstep::spinUntil([] { return visibleDocuments().size() == 1; }));
    QWidget* document = visibleDocuments().first();
    Installed<PanelServices>::get().showThemePanel();
    ASSERT_TRUE(
        xstep::spinUntil([] { return ThemePanel::existing() && ThemePanel::existing()->isVisible(); }));
    FindPanel* find = xstep::shownFindPanel();
    ASSERT_TRUE(find);
    Installed<PanelServices>::get().showPreferences();
    ASSERT_TRUE(
        xstep::spinUntil([] { return PrefsWindow::current() && PrefsWindow::current()->isVisible(); }));
    PrefsWindow* prefs = PrefsWindow::current();
    ASSERT_TRUE(xstep::activate(prefs));
    const QList<const QWidget*> windows = {document, ThemePanel::existing(), find, prefs};
    const auto prefsOnTop = [&] {
        const QList<qsizetype> at = stackingPlaces(windows);
        return !at.contains(-1) && at[3] > at[1] && at[3] > at[2];
    };
    EXPECT_TRUE(xstep::spinUntil(prefsOnTop)) << "the active preferences window is below a panel";
    takePicture("preferences-above-panels");
    const QList<qsizetype> at = stackingPlaces(windows);
    EXPECT_LT(at[0], at[1]);
    EXPECT_LT(at[0], at[2]);
    EXPECT_EQ(QApplication::activeWindow(), prefs);
}

// The save sheet at a scale of 2 on the 1600 × 1000 screen (800 × 500 points) lies on the screen.
void saveSheetAtScale2() {
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    const QString file = QDir::homePath() + QStringLiteral("/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "text\n"));
    xstep::launchOn(file);
    Window1* document = xstep::shownAndActive(QStringLiteral("doc.txt"));
    ASSERT_TRUE(document);
    QPointer<SavePanel::MyNSSavePanel> sheet =
        SavePanel::ShowSavePanel(tovtest::installedAlerts(), file, document, true, App::saveChoices());
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(xstep::spinUntil([&] { return sheet && sheet->isVisible(); }));
    ASSERT_TRUE(settled({document, sheet}));
    takePicture("save-sheet-at-2x");
    expectInside(sheet, availableArea());
    if (sheet) sheet->reject();
}

struct Step {
    const char* name;
    const char* scale; // QT_SCALE_FACTOR of the step's program
    void (*run)();
};

const Step kSteps[] = {
    {"LargeFrameCascades", "1", largeFrameCascades},
    {"BareLaunchAtStoredFrame", "1", [] { storedFrameAtLaunch(0); }},
    {"FileAtStoredFrame", "1", [] { storedFrameAtLaunch(1); }},
    {"TwoFilesFromStoredFrame", "1", [] { storedFrameAtLaunch(2); }},
    {"StoreFramesAtScale2", "2", storeFramesAtScale2},
    {"OpenFramesStoredAtScale2", "1", openFramesStoredAtScale2},
    {"StockBesideFind", "1", stockBesideFind},
    {"PreferencesAbovePanels", "1", preferencesAbovePanels},
    {"ThemePanelShownAgain", "1", themePanelShownAgain},
    {"SaveSheetAtScale2", "2", saveSheetAtScale2},
};

// What each case of the table runs on one desktop, step after step.
struct Case {
    const char* name;
    QList<const char*> steps;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

const Case kCases[] = {
    {"LargeFrameCascades", {"LargeFrameCascades"}},
    {"BareLaunchAtStoredFrame", {"BareLaunchAtStoredFrame"}},
    {"FileAtStoredFrame", {"FileAtStoredFrame"}},
    {"TwoFilesFromStoredFrame", {"TwoFilesFromStoredFrame"}},
    {"FramesStoredAtScale2", {"StoreFramesAtScale2", "OpenFramesStoredAtScale2"}},
    {"StockBesideFind", {"StockBesideFind"}},
    {"PreferencesAbovePanels", {"PreferencesAbovePanels"}},
    {"ThemePanelShownAgain", {"ThemePanelShownAgain"}},
    {"SaveSheetAtScale2", {"SaveSheetAtScale2"}},
};

const Step* stepNamed(const QString& name) {
    for (const Step& step : kSteps)
        if (name == QLatin1String(step.name)) return &step;
    return nullptr;
}

class WindowsApartOnX : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(WindowsApartOnX, OnADesktop) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const QString xvfb = desk::findTools({"Xvfb"})[0];
    const desk::Tools tools = desk::findTools({"openbox", "xprop", "xdotool"});
    if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    if (!tools.missing.isEmpty()) GTEST_SKIP() << tools.missing.toStdString() << " is not installed";
    desk::VirtualDisplay x;
    ASSERT_TRUE(x.start(xvfb, QStringLiteral("1600x1000x24")));
    const QProcessEnvironment environment =
        desk::userEnvironment(tovtest::freshFolder(QStringLiteral("windows-apart")), x.display);
    desk::Started windowManager;
    ASSERT_TRUE(desk::startOpenbox(windowManager, tools[0], tools[1], environment));
    const QString kept =
        tovtest::freshFolder(QStringLiteral("windows-apart-prefs")) + QStringLiteral("/Tovarel.ini");
    for (const char* name : GetParam().steps) {
        SCOPED_TRACE(name);
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("QT_SCALE_FACTOR"), QLatin1String(stepNamed(QLatin1String(name))->scale));
        extra.insert(QString::fromLatin1(kPrefsVariable), kept);
        const desk::StepRun step = desk::runStep(QStringLiteral("WindowsApartOnXStep.Run"), kStepVariable,
                                                 QLatin1String(name), x.display, extra);
        ASSERT_TRUE(step.passed) << step.output.toStdString();
        std::fprintf(stderr, "%s", step.output.constData());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsApartOnX, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// The step, in a copy of this program on the X platform.
TEST(WindowsApartOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable))
        GTEST_SKIP() << "run by WindowsApartOnX on its virtual display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const Step* step = stepNamed(qEnvironmentVariable(kStepVariable));
    ASSERT_TRUE(step);
    step->run();
}
