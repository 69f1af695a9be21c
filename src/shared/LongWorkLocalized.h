// The module LongWorkLocalized: the names of long work in its progress window.
#pragma once

#include "shared/Localization.h"

#include <QString>

namespace LongWorkLocalized {
#define TOVAREL_TEXT TOVAREL_DECLARE_TEXT
#include "shared/LongWorkLocalized.def"
#undef TOVAREL_TEXT
} // namespace LongWorkLocalized
