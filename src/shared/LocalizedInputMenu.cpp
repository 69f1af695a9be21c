// Each constant of LocalizedInputMenu looks its text up under "LocalizedInputMenu.<name>".
#include "shared/LocalizedInputMenu.h"

namespace LocalizedInputMenu {
#define TOVAREL_TEXT(name, english) TOVAREL_DEFINE_TEXT("LocalizedInputMenu", name, english)
#include "shared/LocalizedInputMenu.def"
#undef TOVAREL_TEXT
} // namespace LocalizedInputMenu
