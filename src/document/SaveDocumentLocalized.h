// The module SaveDocumentLocalized: the texts of the save's own questions.
#pragma once

#include "shared/Localization.h"

#include <QString>

namespace SaveDocumentLocalized {
#define TOVAREL_TEXT TOVAREL_DECLARE_TEXT
#include "document/SaveDocumentLocalized.def"
#undef TOVAREL_TEXT
} // namespace SaveDocumentLocalized
