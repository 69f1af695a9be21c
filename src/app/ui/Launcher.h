// Launch and quit of the program until the application shell takes them over: preferences read at
// launch and written at quit, the alert dialogs, and one placeholder window with the stored frame.
#pragma once

class QWidget;

namespace Launcher {

// Reads the preferences, installs the alert dialogs and the quit request, and shows the
// placeholder window (returned; it deletes itself when closed).
QWidget* startUp();

// What quit does after the windows closed: the preferences are written.
void shutDown();

// The whole program: platform choice, startUp, the event loop, shutDown.
int run(int argc, char** argv);

} // namespace Launcher
