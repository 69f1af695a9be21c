// Each constant looks its text up under "LongWorkLocalized.<name>" with its English default.
#include "shared/LongWorkLocalized.h"

namespace LongWorkLocalized {
#define TOVAREL_TEXT(name, english) TOVAREL_DEFINE_TEXT("LongWorkLocalized", name, english)
#include "shared/LongWorkLocalized.def"
#undef TOVAREL_TEXT
} // namespace LongWorkLocalized
