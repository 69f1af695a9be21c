// Each constant looks its text up under "PasteLocalized.<name>" with its English default.
#include "shared/PasteLocalized.h"

namespace PasteLocalized {
#define TOVAREL_TEXT(name, english) TOVAREL_DEFINE_TEXT("PasteLocalized", name, english)
#include "shared/PasteLocalized.def"
#undef TOVAREL_TEXT
} // namespace PasteLocalized
