// Each constant looks its text up under "TextViewLocalized.<name>" with its English default.
#include "editor/ui/TextViewLocalized.h"

namespace TextViewLocalized {
#define TOVAREL_TEXT(name, english) TOVAREL_DEFINE_TEXT("TextViewLocalized", name, english)
#include "editor/ui/TextViewLocalized.def"
#undef TOVAREL_TEXT
} // namespace TextViewLocalized
