// What the shared layer asks of the application: its orderly quit, which Other::AppQuit runs. The
// application installs its answer (see app/ui/AppLinks.h) as its launch starts up; before that, and
// in a program without the shell (a test, a benchmark), EventLoopQuit is installed, and a quit
// ends the event loop.
#pragma once

#include "text/Installed.h"

class SharedServices {
public:
    virtual ~SharedServices() = default;

    // Closes every window, asking where edits are unsaved, and quits unless one stays open.
    virtual void quit() = 0;
};

// The quit of a program without the shell: the application's event loop is asked to end.
class EventLoopQuit : public SharedServices {
public:
    void quit() override;
};
