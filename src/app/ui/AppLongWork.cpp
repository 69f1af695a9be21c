// The program's watchers of long work.
#include "app/ui/AppLongWork.h"

#include "fileio/TextGuess.h"

AppLongWork::AppLongWork() {
    TextGuess::setMonitor(&progress_);
}

AppLongWork::~AppLongWork() {
    if (TextGuess::monitor() == &progress_) TextGuess::setMonitor(nullptr);
}
