// The module FindPanelLocalized: the texts of the find panel, its bubble and its alert.
#pragma once

#include "shared/Localization.h"

#include <QString>

namespace FindPanelLocalized {
#define TOVAREL_TEXT TOVAREL_DECLARE_TEXT
#include "find/FindPanelLocalized.def"
#undef TOVAREL_TEXT
} // namespace FindPanelLocalized
