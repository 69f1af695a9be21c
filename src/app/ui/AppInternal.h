// What the application object's source files share among themselves.
#pragma once

#include "fileio/OpenFile.h"

#include <QString>

class Window1;

namespace Other {
class AlertSink;
}

namespace App {

// The sink the application's own alerts go through, and what its links answer to every
// interface's alertSink(): the one installed at the moment of the call (Installed<Other::AlertSink>),
// read anew at each call.
Other::AlertSink& alertSink();

// True from the end of the launch until the quit: only then does closing the last window quit.
bool isLaunched();
// Quits, a moment later, when no document window and no other window is left showing.
void checkLeftWithoutWindows();

// The five character classes of the formatting engine at their built-in values.
void setBuiltInCharClasses();

// The handlers of the application's own menu items.
bool FileCloseDocumentWithoutSaving_Action();
bool AppQuitMenu_Action(int index);
// The code points (blank-separated) and characters of the first kCodePointsShown characters of a
// selection.
inline constexpr int kCodePointsShown = 20;
struct CodePoints {
    QString codes;
    QString characters;
};
CodePoints codePointsOf(QStringView selection);

// The document window that shows `file` (the same file, whatever the path), or none.
Window1* windowShowing(const QString& file);

// The document window whose commands the menu bar carries out: the active window when it is a
// document window, the current document window while a tool panel is active, else none.
Window1* keyDocumentWindow();

// What an opening that the user asked for now is given: the installed shell, the launch's
// detectors and `chosenEncoding`.
OpenFile::Opening openingWith(EncodingID chosenEncoding);

// The parts of resetForTesting kept in the windows' and the open requests' source files.
void resetWindowsForTesting();
void resetOpenRequestsForTesting();

} // namespace App
