// Each constant looks its text up under "FindPanelLocalized.<name>" with its English default.
#include "find/FindPanelLocalized.h"

namespace FindPanelLocalized {
#define TOVAREL_TEXT(name, english) TOVAREL_DEFINE_TEXT("FindPanelLocalized", name, english)
#include "find/FindPanelLocalized.def"
#undef TOVAREL_TEXT
} // namespace FindPanelLocalized
