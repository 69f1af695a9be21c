// Each constant looks its text up under "SaveDocumentLocalized.<name>" with its English default.
#include "document/SaveDocumentLocalized.h"

namespace SaveDocumentLocalized {
#define TOVAREL_TEXT(name, english) TOVAREL_DEFINE_TEXT("SaveDocumentLocalized", name, english)
#include "document/SaveDocumentLocalized.def"
#undef TOVAREL_TEXT
} // namespace SaveDocumentLocalized
