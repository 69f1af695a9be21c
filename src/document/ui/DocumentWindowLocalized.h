// The module DocumentWindowLocalized: texts of the find bar, the switch bar's menu and the
// change-log page.
#pragma once

#include "shared/Localization.h"

#include <QString>

namespace DocumentWindowLocalized {
#define TOVAREL_TEXT TOVAREL_DECLARE_TEXT
#include "document/ui/DocumentWindowLocalized.def"
#undef TOVAREL_TEXT
} // namespace DocumentWindowLocalized
