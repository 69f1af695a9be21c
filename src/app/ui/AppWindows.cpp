// The document windows: making one, finding the window of a file, closing one, and quitting when
// the program is left without any window.
#include "app/ui/App.h"
#include "app/ui/AppInternal.h"
#include "app/ui/AppLinks.h"
#include "app/ui/WindowMenu.h"
#include "document/ui/DocumentServices.h"
#include "document/ui/Shell.h"
#include "document/ui/ThemeApply.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "fileio/FileIdentity.h"
#include "shared/Alerts.h"
#include "shared/AliveTheme.h"
#include "shared/EncodingTables.h"
#include "shared/Localized.h"
#include "shared/forPlefs.h"
#include "shared/ui/ToolPanel.h"
#include "shared/ui/WindowEx.h"
#include "shared/ui/WindowOrder.h"
#include "text/Installed.h"
#include "text/LongWork.h"
#include "themes/Theme.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

namespace App {

namespace {

EncodingSetting::SaveChoices sharedSaveChoices;
int windowCounter = 0;
bool leftWithoutWindowsPending = false;

} // namespace

void showInFront(QWidget* window) {
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

namespace {

// How far a new window stands down and right of the current one when no title bar's height is
// known (a title bar's usual height).
constexpr int kCascadeStep = 22;

// A new window stands down and right of the current one by the height of the current one's title
// bar, so that both titles show; a side that would leave the screen's available area starts
// again at that area's edge, and a place where another window stands is passed over. The windows
// count where the program placed them: one that the window manager has not framed yet (a busy
// machine, the window of the file opened just before) may still stand elsewhere or undecorated.
void cascadeFrom(QWidget* window, QWidget* previous) {
    const QRect frame = WindowEx::placedFrame(previous);
    int step = WindowEx::titleBarHeight(previous);
    if (step <= 0) step = WindowEx::titleBarHeight(window);
    if (step <= 0) step = kCascadeStep;
    QList<QRect> taken;
    for (QWidget* other : WindowOrder::visibleWindows(WindowOrder::Kind::Document))
        if (other != window) taken.append(WindowEx::placedFrame(other));
    const QScreen* screen = WindowEx::GetWindowScreen(previous);
    const QRect next =
        WindowPlacement::cascadeFrame(frame, step, screen ? screen->availableGeometry() : QRect(), taken);
    WindowEx::SetWindowBounds(window, next.left(), next.top(), next.width(), next.height());
}

// A window that no longer exists leaves its entry; the current window moves on.
void forgetDestroyedWindow() {
    WindowMenu::remove(nullptr);
    if (!w) {
        const QList<Window1*> remaining = documentWindows();
        w = remaining.value(0, nullptr);
    }
    checkLeftWithoutWindows();
}

} // namespace

QList<Window1*> documentWindows() {
    QList<Window1*> open;
    for (WindowMenuItem* entry : WindowMenu::entries())
        if (entry->mWindow) open.append(entry->mWindow);
    // Most recently active first, as the window order knows them.
    QList<Window1*> ordered;
    for (QWidget* window : WindowOrder::frontToBack())
        if (auto* document = qobject_cast<Window1*>(window); document && open.contains(document))
            ordered.append(document);
    for (Window1* document : open)
        if (!ordered.contains(document)) ordered.append(document);
    return ordered;
}

Window1* createNewWindow() {
    Window1* window = makeNewWindow();
    showInFront(window);
    return window;
}

Window1* makeNewWindow() {
    QPointer<Window1> previous = w;
    // The window registers itself in the window order.
    auto* window = new Window1(windowServices());
    new NSWindowDelegate(window);
    QObject::connect(window, &QObject::destroyed, qApp,
                     [] { LongWork::later(nullptr, forgetDestroyedWindow); });

    if (!previous) {
        using namespace forPlefs;
        WindowEx::applyStoredFrame(window, {int(pWinY), int(pWinX), int(pWinWidth), int(pWinHeight)});
    } else {
        cascadeFrom(window, previous);
    }
    WindowEx::AdjustWindow(window);

    ++windowCounter;
    const QString title = windowCounter == 1 ? Localized::kUntitled()
                                             : Localized::kUntitled() + u' ' + QString::number(windowCounter);
    window->setWindowTitle(title);
    WindowMenu::append(window, title);
    w = window;
    // With a document window the menu bar is in it again; the panels lose theirs.
    ToolPanel::setMenuBarsShown(false);
    return window;
}

void Event_NewDocument() {
    if (forWindow::documentWindowCount() == 0) createNewWindow();
}

Window1* windowShowing(const QString& file) {
    for (WindowMenuItem* entry : WindowMenu::entries()) {
        Window1* window = entry->mWindow;
        if (!window) continue;
        const QString shown = window->documentFile();
        if (shown.isEmpty() || !QFileInfo::exists(shown)) continue;
        if (FileIdentity::sameFile(shown, file)) return window;
    }
    return nullptr;
}

bool IsOpendThisFile(const QString& file) {
    if (!w) return false;
    Window1* window = windowShowing(file);
    if (!window) return false;
    showInFront(window);
    return true;
}

void closeThisWindow(Window1* window) {
    if (!window) return;

    const WindowPlacement::StoredFrame frame = WindowEx::storedFrameOf(window);
    forPlefs::pWinY = frame.y;
    forPlefs::pWinX = frame.x;
    forPlefs::pWinWidth = frame.width;
    forPlefs::pWinHeight = frame.height;

    if (window->myTextView && window->myTextView->sc)
        AliveTheme::LastWindowThemeClass = Theme::makeNewThemeClassChild(*window->myTextView->sc);

    WindowMenu::remove(window);
    const QList<WindowMenuItem*> remaining = WindowMenu::entries();
    if (remaining.isEmpty()) {
        w = nullptr;
        // Without a document window the menu bar shows on the panels that are left (not while
        // the quit closes them all).
        if (!isQuitting()) ToolPanel::setMenuBarsShown(true);
        const QString parent =
            AliveTheme::LastWindowThemeClass ? AliveTheme::LastWindowThemeClass->ParentThemeID : QString();
        themeServices().RefrashViewThemeMenu(Theme::ThemeID2ArrayIndex(parent));
    } else {
        for (WindowMenuItem* entry : remaining)
            if (entry->mWindow) entry->setText(WindowMenu::entryText(entry->mWindow->windowTitle()));
        // The current window never points at a closed one: the most recently active of the others
        // takes its place.
        if (!w || w == window) {
            const QList<Window1*> others = documentWindows();
            w = others.value(0, nullptr);
        }
    }
    Installed<PanelServices>::get().forgetCheckupTarget(window);
    checkLeftWithoutWindows();
}

bool FileCloseDocumentWithoutSaving_Action() {
    if (!w) return true;
    if (keyboardModifiers() & Qt::AltModifier)
        w->closeWithoutAsking();
    else
        w->close();
    return true;
}

EncodingSetting::SaveChoices& saveChoices() {
    return sharedSaveChoices;
}

void resetWindowsForTesting() {
    w = nullptr;
    sharedSaveChoices = {};
    windowCounter = 0;
    leftWithoutWindowsPending = false;
}

void checkLeftWithoutWindows() {
    if (leftWithoutWindowsPending || !isLaunched()) return;
    leftWithoutWindowsPending = true;
    // Decided once the closing window has gone from the screen.
    LongWork::later(nullptr, [] {
        leftWithoutWindowsPending = false;
        if (isQuitting() || !isLaunched() || !WindowMenu::entries().isEmpty()) return;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible()) continue;
            const Qt::WindowType type = top->windowType();
            if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen) continue;
            return;
        }
        requestQuit();
    });
}

} // namespace App
