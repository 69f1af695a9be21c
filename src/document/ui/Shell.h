// What the document windows and the tool panels ask of the application shell: the current document
// window and the other values of the application object they share, and the interfaces through
// which they call the application: its menu bar, new and closing document windows, Open Recent
// and the windows of the other subsystems.
#pragma once

#include <QFont>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QMainWindow;
class QMenu;
class QWidget;
class Window1;
namespace LongWork {
class Host;
}

namespace Other {
class AlertSink;
}

namespace Shell {

// The current document window; null while no document window is open. Never dangles.
extern QPointer<Window1> w;
// Version texts shown after "PCRE " and "Perl " in help tags.
extern QString versionPCRE;
extern QString versionPerl;

// The modifier keys held at this moment (Ctrl stands for Command, Alt for Option), as the window
// system answers them (a test may answer instead).
Qt::KeyboardModifiers keyboardModifiers();

} // namespace Shell

// The calls the document windows and the tool panels make into the application above them, in two
// small interfaces grouped by what they are for: the shell itself and the windows of the other
// subsystems. The application implements both with one object and gives them to each document
// window and panel it makes; a test gives the same or its stand-in.

// What the application shell does for the windows: its menu bar, its document windows, Open Recent,
// the showing of their long work and the sink that shows their alerts.
class ShellServices {
public:
    // The shared named action of a menu item (every window's menu bar shows the same actions); null
    // for a name the menus do not hold.
    virtual QAction* menuAction(const QString& name) = 0;
    // The menu of a top-level menu or a submenu entry by its name; null for any other name.
    virtual QMenu* menu(const QString& name) = 0;
    // Gives a document window the menu bar built from the one shared definition.
    virtual void installMenuBar(QMainWindow* window) = 0;
    // Gives a tool panel the menu bar's shortcuts, so that they work while it is the active window.
    virtual void addMenuShortcutsTo(QWidget* panel) = 0;
    // A new document window, made by the shell's only creator of them (framed, titled, listed in
    // the Window menu).
    virtual Window1* createNewWindow() = 0;
    // Called by a closing document window: stores its frame and theme, removes its Window-menu
    // entry and makes another window current (or none).
    virtual void closeThisWindow(Window1* window) = 0;
    // The file goes to the top of Open Recent, the list and its submenu.
    virtual void SetOpenRecentMenu(const QString& file) = 0;
    // Tools > Codepoint Panel: the code-point panel filled from the current document window's
    // selection (its first 20 characters, their code points, the document's font at 58 points), or
    // only shown while there is no current document window.
    virtual void ShowCodepointPanel() = 0;

    // The host that shows a document window's long work (an opening's checkup, a save, a set run,
    // its view's large edits).
    virtual LongWork::Host& longWorkHost() = 0;
    // The sink that shows the alerts of the document windows and of the panels made with these
    // services (their questions, refusals and failed reads and writes).
    virtual Other::AlertSink& alertSink() = 0;

protected:
    ~ShellServices() = default;
};

// The windows of the other subsystems: the commands that show them (each made on first use and
// brought to the front) and what a document window's closing tells them.
class PanelServices {
public:
    virtual void showPreferences() = 0;
    // The preferences window on a page: 0 Open, 1 Save, 2 New; `height` in points.
    virtual void ShowPrefsPage(int page, int height) = 0;
    virtual void showThemePanel() = 0; // shown with the current document's theme
    virtual void showFindPanel() = 0;  // refreshes its fields' invisibles mapping, then shows it
    virtual void showFormatPanel() = 0;
    // Tools > Run Formatting: the formatting panel's run, while the panel is visible.
    virtual void RunFormattingSet() = 0;
    virtual void showStockPanel() = 0;
    virtual void showCheckupPanel() = 0;
    // The checkup panel, run at once on the current document window (the opening's alert).
    virtual void ShowCheckupPanelAndStart() = 0;
    // A document window has closed, and the current window moved on: the checkup panel empties
    // itself when it lists that window's hits, and names the current window while it lists none.
    virtual void forgetCheckupTarget(Window1* window) = 0;
    // The code-point panel, filled with the code points and characters of the current document's
    // selection; without a current document window it is shown with what it held before.
    struct CodepointFill {
        QString codePoints; // e.g. "3042 1F600"
        QString characters; // the same characters as text
        QFont font;         // the document's font at 58 points
    };
    virtual void showCodepointPanel(const std::optional<CodepointFill>& fill) = 0;
    // The window-group sheet on `window`, its name field "Untitled", its list re-read.
    virtual void ShowRegisterFrameSheet(Window1* window) = 0;

protected:
    ~PanelServices() = default;
};
