// The module PasteLocalized: the texts of a paste.
#pragma once

#include "shared/Localization.h"

#include <QString>

namespace PasteLocalized {
#define TOVAREL_TEXT TOVAREL_DECLARE_TEXT
#include "shared/PasteLocalized.def"
#undef TOVAREL_TEXT
} // namespace PasteLocalized
