// The program's side of long work, from the launch on: the busy cursor and progress window of every
// long piece of work, and the watch over the guess scripts, so that the program stays responsive
// while one works and the user can cancel it. Its host is installed at each launch; the unshown one
// (App::defaults) takes its place again at its end.
#pragma once

#include "fileio/ui/GuessProgress.h"
#include "shared/ui/LongWorkHost.h"

class AppLongWork {
public:
    AppLongWork();
    ~AppLongWork();
    AppLongWork(const AppLongWork&) = delete;
    AppLongWork& operator=(const AppLongWork&) = delete;

    // Puts its host in place of whatever long work's holder has: at every launch, since the one
    // object lives for the process while a launch's holders may have been filled anew before it.
    void install();

    // What watches the guess scripts of an opening: the progress window with Cancel.
    PerlProcess::Monitor& guessMonitor() { return progress_; }

private:
    LongWorkHost longWork_;
    GuessProgress progress_;
};
