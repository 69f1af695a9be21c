// The module TextViewLocalized: the texts of the text view's context menu.
#pragma once

#include "shared/Localization.h"

#include <QString>

namespace TextViewLocalized {
#define TOVAREL_TEXT TOVAREL_DECLARE_TEXT
#include "editor/ui/TextViewLocalized.def"
#undef TOVAREL_TEXT
} // namespace TextViewLocalized
