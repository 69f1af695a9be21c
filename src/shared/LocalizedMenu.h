// The module LocalizedMenu: menu texts and the interface-language code kLang.
#pragma once

#include "shared/Localization.h"

#include <QString>

namespace LocalizedMenu {
#define TOVAREL_TEXT TOVAREL_DECLARE_TEXT
#include "shared/LocalizedMenu.def"
#undef TOVAREL_TEXT
} // namespace LocalizedMenu
