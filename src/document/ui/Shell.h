// What the document windows and the tool panels ask of the application shell: the current document
// window and the other values of the application object they share, the menu bar's actions and
// menus, new and closing document windows, Open Recent, and the windows of the other subsystems.
// The shell fills it at launch (a test program as it starts); until then its functions do nothing
// and answer null.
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

namespace Shell {

// The current document window; null while no document window is open. Never dangles.
extern QPointer<Window1> w;
// Version texts shown after "PCRE " and "Perl " in help tags.
extern QString versionPCRE;
extern QString versionPerl;
// What the row editor edits (a FormatSheetTarget code).
extern qint64 fsTargetWin;

// The modifier keys held at this moment (Ctrl stands for Command, Alt for Option), as the window
// system answers them (a test may answer instead).
Qt::KeyboardModifiers keyboardModifiers();

// What the shell does for the windows.
struct Functions {
    std::function<QAction*(const QString& name)> menuAction;
    std::function<QMenu*(const QString& name)> menu;
    std::function<void(QMainWindow* window)> installMenuBar;
    std::function<void(QWidget* panel)> addMenuShortcutsTo;
    std::function<Window1*()> createNewWindow;
    std::function<void(Window1* window)> closeThisWindow;
    std::function<void(const QString& file)> SetOpenRecentMenu;
    std::function<void()> ShowCodepointPanel;
};
void install(Functions functions);

// The shared named action of a menu item (every window's menu bar shows the same actions); null
// for a name the menus do not hold.
QAction* menuAction(const QString& name);
// The menu of a top-level menu or a submenu entry by its name; null for any other name.
QMenu* menu(const QString& name);
// Gives a document window the menu bar built from the one shared definition.
void installMenuBar(QMainWindow* window);
// Gives a tool panel the menu bar's shortcuts, so that they work while it is the active window.
void addMenuShortcutsTo(QWidget* panel);
// A new document window, made by the shell's only creator of them (framed, titled, listed in the
// Window menu); null without a shell.
Window1* createNewWindow();
// Called by a closing document window: stores its frame and theme, removes its Window-menu entry
// and makes another window current (or none).
void closeThisWindow(Window1* window);
// The file goes to the top of Open Recent, the list and its submenu.
void SetOpenRecentMenu(const QString& file);
// Tools > Codepoint Panel: the code-point panel filled from the current document window's
// selection (its first 20 characters, their code points, the document's font at 58 points), or
// only shown while there is no current document window.
void ShowCodepointPanel();

// What the shell calls of the other subsystems: each subsystem sets its members when it is
// installed at launch.
struct Services {
    // Launch: the data files of the formatting engine, the stock, the checkup items and the
    // window groups, and View > Themes.
    std::function<void()> getCharClassSetting;
    std::function<void()> saveCharClassFile;
    std::function<void()> ReadStockFile;
    std::function<bool()> ReadCheckupXML; // true: the list read is written back at once
    std::function<void()> SaveCheckupXML;
    std::function<void()> RefrashGroupMenu;
    std::function<void(qint64 tickedIndex)> RefrashViewThemeMenu;
    // A document window closes: the checkup panel empties itself when it lists that window's hits.
    std::function<void(Window1* window)> forgetCheckupTarget;
    // The commands that show a window of another subsystem.
    std::function<void()> showPreferences;
    std::function<void()> showThemePanel;
    std::function<void()> showFindPanel; // refreshes its fields' invisibles mapping, then shows it
    std::function<void()> showFormatPanel;
    std::function<void()> RunFormattingSet;
    std::function<void()> showStockPanel;
    std::function<void()> showCheckupPanel;
    // The code-point panel, filled with the code points and characters of the current document's
    // selection; without a current document window it is shown with what it held before.
    struct CodepointFill {
        QString codePoints; // e.g. "3042 1F600"
        QString characters; // the same characters as text
        QFont font;         // the document's font at 58 points
    };
    std::function<void(const std::optional<CodepointFill>& fill)> showCodepointPanel;
};
Services& services();

} // namespace Shell
