// The module LocalizedInputMenu: the texts of the Input menu's items, one per character.
#pragma once

#include "shared/Localization.h"

#include <QString>

namespace LocalizedInputMenu {
#define TOVAREL_TEXT TOVAREL_DECLARE_TEXT
#include "shared/LocalizedInputMenu.def"
#undef TOVAREL_TEXT
} // namespace LocalizedInputMenu
