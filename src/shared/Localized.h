// The module Localized: the fixed interface texts of the panels, sheets, menus and alerts.
#pragma once

#include "shared/Localization.h"

#include <QString>

namespace Localized {
#define TOVAREL_TEXT TOVAREL_DECLARE_TEXT
#include "shared/Localized.def"
#undef TOVAREL_TEXT
} // namespace Localized
