// Each constant of Localized looks its text up under "Localized.<name>" with its English default.
#include "shared/Localized.h"

namespace Localized {
#define TOVAREL_TEXT(name, english) TOVAREL_DEFINE_TEXT("Localized", name, english)
#include "shared/Localized.def"
#undef TOVAREL_TEXT
} // namespace Localized
