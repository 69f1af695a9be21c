// Each constant of LocalizedMenu looks its text up under "LocalizedMenu.<name>".
#include "app/LocalizedMenu.h"

namespace LocalizedMenu {
#define TOVAREL_TEXT(name, english) TOVAREL_DEFINE_TEXT("LocalizedMenu", name, english)
#include "app/LocalizedMenu.def"
#undef TOVAREL_TEXT
} // namespace LocalizedMenu
