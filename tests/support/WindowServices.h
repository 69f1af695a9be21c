// The interfaces a document window that a test makes itself takes: those installed now and the
// application's save choices, as the application's own maker of windows gives them.
#pragma once

#include "app/ui/App.h"
#include "document/ui/DocumentServices.h"
#include "document/ui/Shell.h"
#include "document/ui/ThemeApply.h"
#include "document/ui/Window1.h"

namespace tovtest {

inline Window1::Services installedWindowServices() {
    return {shellServices(), panelServices(), documentServices(), themeServices(), App::saveChoices()};
}

} // namespace tovtest
