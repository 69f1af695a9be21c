// The module FindPanelLocalized: the eighteen texts of the find panel and its bubble.
#pragma once

#include "shared/Localization.h"

#include <QString>

namespace FindPanelLocalized {
#define TOVAREL_TEXT TOVAREL_DECLARE_TEXT
#include "find/FindPanelLocalized.def"
#undef TOVAREL_TEXT
} // namespace FindPanelLocalized
