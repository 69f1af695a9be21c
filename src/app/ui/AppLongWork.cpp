// The program's watchers of long work.
#include "app/ui/AppLongWork.h"

#include "app/ui/AppLinks.h"

AppLongWork::AppLongWork() = default;

void AppLongWork::install() {
    Installed<LongWork::Host>::install(&longWork_);
}

AppLongWork::~AppLongWork() {
    // Hands back to the defaults only while its own host is still installed, so a host installed
    // later stays.
    if (&Installed<LongWork::Host>::get() == &longWork_)
        Installed<LongWork::Host>::install(&App::defaults().longWork);
}
