// The module LongWorkLocalized: the names of long work in its progress window.
#pragma once

#include "shared/Localization.h"

#include <QString>

namespace LongWorkLocalized {
#define TOVAREL_TEXT TOVAREL_DECLARE_TEXT
#include "shared/LongWorkLocalized.def"
#undef TOVAREL_TEXT

// A find text as the progress window names it: shortened to 40 characters.
QString shownFindText(const QString& findText);
} // namespace LongWorkLocalized
