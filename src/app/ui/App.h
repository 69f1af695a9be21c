// The application object: the current document window, creating and closing document windows,
// the shared menu bar and the launch and quit of the program.
#pragma once

#include <QPointer>
#include <QString>
#include <memory>

class FileClass;
class QAction;
class QMainWindow;
class Window1;

namespace App {

// The current document window; null while no document window is open. Never dangles (D11).
extern QPointer<Window1> w;
// The file record of the file being opened, handed to the window that shows it.
extern std::shared_ptr<FileClass> fc;
// Version texts shown after "PCRE " and "Perl " in help tags.
extern QString versionPCRE;
extern QString versionPerl;
// Set at launch when Ctrl is held: the run writes no preferences at quit.
extern bool IsPrefsDeleteMode;

// The only creator of document windows: makes a Window1 (which runs its open event), gives it
// its frame and title and adds its Window-menu entry.
Window1* createNewWindow();

// Called by a closing document window: stores its frame and theme, removes its Window-menu entry
// and makes another window current (or none).
void closeThisWindow(Window1* window);

// The open document windows, most recently active first.
QList<Window1*> documentWindows();

// The shared named action of a menu item (every window's menu bar shows the same actions).
QAction* menuAction(const QString& name);

// Gives a window the menu bar built from the one shared definition.
void installMenuBar(QMainWindow* window);

// Launch, event loop and quit of the program.
int run(int argc, char** argv);

} // namespace App
