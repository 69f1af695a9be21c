// The application object: the current document window, creating and closing document windows,
// the shared menu bar and the launch and quit of the program.
#pragma once

#include "document/ui/Shell.h"
#include "fileio/OpenFile.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class FileClass;
class QAction;
class QMainWindow;
class QWidget;
class Window1;
namespace OpenPanel {
class myNSOpenPanel;
}
namespace EncodingSetting {
struct SaveChoices;
}

namespace App {

// The current document window, the version texts, the row editor's target and the modifier keys:
// the shell's side of what it shares with the windows.
using Shell::keyboardModifiers;
using Shell::versionPCRE;
using Shell::versionPerl;
using Shell::w;

// The longest the interpreter may take to give its version, in milliseconds (10 000 unless
// changed); it is ended then and the Perl version stays empty.
void setPerlVersionTimeoutMs(int ms);
// Set at launch when Ctrl is held: the run writes no preferences at quit.
extern bool IsPrefsDeleteMode;
// Index of the Window menu's last fixed entry, taken at launch; one entry per document window
// follows it.
extern int windowMenuDefaultUbound;
// The open panel of the latest open request without a file.
extern QPointer<OpenPanel::myNSOpenPanel> myOpenPanel;

// The only creator of document windows: makes a Window1 (which runs its open event), gives it
// its frame and title and adds its Window-menu entry.
Window1* createNewWindow();
// A new document window as createNewWindow makes it, not shown yet: an opening shows it once it
// holds its text.
Window1* makeNewWindow();
// The save choices, one record that every document window is given and shares: File > Save loads
// it from the preferences, a save panel changes it, every save is made with it (the close question's
// Save too). 0, 0 and false at launch.
EncodingSetting::SaveChoices& saveChoices();
// Shows `window` in front and active (back from the dock when minimized).
void showInFront(QWidget* window);

// Called by a closing document window: stores its frame and theme, removes its Window-menu entry
// and makes another window current (or none).
void closeThisWindow(Window1* window);

// The open document windows, most recently active first.
QList<Window1*> documentWindows();

// The shared named action of a menu item (every window's menu bar shows the same actions).
QAction* menuAction(const QString& name);

// Gives a window the menu bar built from the one shared definition.
void installMenuBar(QMainWindow* window);

// Puts the shell back as it is before a launch, for test programs that launch many times in one
// process: no launch, no quit, no waiting batches, the window counter at zero, the menus to be
// built again, Open Recent empty, the application's object installed in every interface and the
// links as installShell fills them, no quit handler and the window system's modifier keys.
void resetForTesting();

// Links the program's parts: installs the application's object (AppLinks) into every interface
// through which a lower layer calls upward, and has the subsystems that still fill links of their
// own fill them. Done first by startUp, and by a test program as it starts.
void installShell();

// Launch, event loop and quit of the program.
int run(int argc, char** argv);

// What run does between making the application object and running its event loop: the launch
// steps, then the files given on the command line as one batch, or the first untitled window.
// Every opening of the run asks `detector` (a test's fixed answers) for a file's encoding; without
// one, the program's own detectors, whose guess scripts show the progress window.
void startUp(const QStringList& files, std::optional<OpenFile::Detector> detector = std::nullopt);

// The launch steps, in their order (the settings question when Ctrl is held, preferences, data
// files, remembered themes, Open Recent, version texts).
void Event_Open();
// The first untitled window, when no document window is showing.
void Event_NewDocument();
// One batch of files to open: existing files only, in file-manager order, one by one, with an
// alert for each file in the Trash or not readable (a name that is not valid UTF-8 included). True when a
// document window shows at least one of them at the end (opened now or already open); false when every one
// was dropped or refused.
bool Event_OpenDocument(const QStringList& files);
// The files of a second launch, as absolute paths: opened as one batch. A launch without files, or
// one whose files all fail to open, gets a new untitled window to work in. A batch that
// comes during the launch, during another opening's question or alert, or while the windows close
// for a quit waits until it can open; one still waiting when the program ends goes to a fresh one.
void receiveSecondLaunch(const QStringList& files);
// The single entry of every open request: an existing file goes to the opening, anything else
// shows the open panel. The encoding for opening starts again from the preference.
void FileOpenBegin(const QString& file);
// When a document window shows `file`, brings it to the front and answers true.
bool IsOpendThisFile(const QString& file);
// After the windows closed: writes the preferences unless the run was marked at launch.
void Event_Close();

// Quit: asks every document window to close (Alt held: without the save question), then closes
// every tool panel for real, hidden ones too, then the other windows, and leaves the event loop once
// all have closed; a window that stays open stops the quit.
void quit();
// True while a quit is closing the windows; the tool panels then close for real.
bool isQuitting();
// Asks the program to quit. The request is queued, so it works before the event loop runs and the
// caller's remaining code runs first. The installed handler (QuitHandler) runs then: the shell's
// orderly quit once the launch is under way, else the end of the event loop.
void requestQuit();

// Runs the command of the menu item `name`, as choosing it does. False when nothing handled it.
bool menuCommand(const QString& name);
// One validation pass over the menu bar: enabling, ticks and texts of every entry.
void Event_EnableMenuItems();
// Gives a tool panel the menu bar's shortcuts, so that they work while it is the active window.
void addMenuShortcutsTo(QWidget* panel);
// Tools > Codepoint Panel: the code-point panel filled from the current document window's
// selection (its first 20 characters, their code points, the document's font at 58 points), or
// only shown while there is no current document window.
void ShowCodepointPanel();

// How the shell reaches a document window's menu items: an interface of the application's own
// (AppLinks asks the window itself), so that a test can stand in to watch the routing.
class WindowMenuAccess {
public:
    // The item `name` as `window` shows it; false when the window has no answer for it.
    virtual bool windowMenuState(Window1* window, const QString& name, bool* enabled, bool* checked,
                                 QString* text) = 0;
    // Carries out the item's command in `window`; false when nothing handled it.
    virtual bool windowMenuCommand(Window1* window, const QString& name) = 0;

protected:
    ~WindowMenuAccess() = default;
};

} // namespace App
