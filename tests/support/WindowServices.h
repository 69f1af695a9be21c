// The interfaces a document window that a test makes itself takes: those installed now and the
// application's save choices, as the application's own maker of windows gives them.
#pragma once

#include "app/ui/AppLinks.h"
#include "document/ui/Window1.h"

namespace tovtest {

inline Window1::Services installedWindowServices() {
    return App::windowServices();
}

} // namespace tovtest
