// The document windows' entries in the Window menu, the window delegate that keeps the current
// document window, its title and its entry up to date, and the re-titling of all entries.
#pragma once

#include <QAction>
#include <QObject>
#include <QPointer>

class Window1;

// One Window-menu entry per document window, after the menu's fixed entries.
class WindowMenuItem : public QAction {
    Q_OBJECT
public:
    WindowMenuItem(Window1* window, QObject* parent);

    QPointer<Window1> mWindow;
    bool isMiniaturized = false;

    // True when `window` is the very window this entry stands for.
    bool IsWindow(const QWidget* window) const;
    // Ticks the entry with the mark of a kind: 0 the window became the active one, 1 it was
    // minimized (a diamond).
    void SetOnStateImage(int kind);
    // The entry was chosen: shows its window in front.
    void Event_Action();
};

// Follows one document window: activation, minimizing and full screen.
class NSWindowDelegate : public QObject {
    Q_OBJECT
public:
    explicit NSWindowDelegate(Window1* window);

    QPointer<Window1> w;
    bool isFullScreen = false;

    // The window became the active document window: it becomes App::w, takes its file's name as
    // its title when it has one, marks its entry and shows its theme in View > Themes.
    void Event_windowDidBecomeMain();
    void Event_windowDidMiniaturize();
    void Event_windowDidEnterFullScreen() { isFullScreen = true; }
    void Event_windowDidExitFullScreen() { isFullScreen = false; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

namespace forWindowMenu {
// Sets every entry's text to its window's title; nothing while no document window is open.
void RefreshWindowMenuTitle();
} // namespace forWindowMenu

namespace WindowMenu {
// The entries after the fixed ones, in the order the windows were made.
QList<WindowMenuItem*> entries();
// Appends the entry of a new window with its title.
WindowMenuItem* append(Window1* window, const QString& title);
// Removes the first entry that stands for `window`; false when there is none. Entries whose window
// no longer exists are removed as well.
bool remove(Window1* window);
// A window title as a menu shows it: "&" kept as itself. Titles carry no changed-mark placeholder
// (the title bar shows the mark), so "[*]" in a file name stays.
QString entryText(const QString& windowTitle);
} // namespace WindowMenu
