// The application's orderly quit, which App::requestQuit runs. The launch installs the
// application's object as its handler (see app/ui/AppLinks.h); before that, and in a program without
// the shell (a test, a benchmark), EventLoopQuit is installed, and a quit ends the event loop.
#pragma once

#include "text/Installed.h"

class QuitHandler {
public:
    virtual ~QuitHandler() = default;

    // Closes every window, asking where edits are unsaved, and quits unless one stays open.
    virtual void quit() = 0;
};

// The quit of a program without the shell: the application's event loop is asked to end.
class EventLoopQuit : public QuitHandler {
public:
    void quit() override;
};
