// Each constant looks its text up under "DocumentWindowLocalized.<name>" with its English default.
#include "document/ui/DocumentWindowLocalized.h"

namespace DocumentWindowLocalized {
#define TOVAREL_TEXT(name, english) TOVAREL_DEFINE_TEXT("DocumentWindowLocalized", name, english)
#include "document/ui/DocumentWindowLocalized.def"
#undef TOVAREL_TEXT
} // namespace DocumentWindowLocalized
