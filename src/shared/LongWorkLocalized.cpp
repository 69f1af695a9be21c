// Each constant looks its text up under "LongWorkLocalized.<name>" with its English default.
#include "shared/LongWorkLocalized.h"

namespace LongWorkLocalized {
#define TOVAREL_TEXT(name, english) TOVAREL_DEFINE_TEXT("LongWorkLocalized", name, english)
#include "shared/LongWorkLocalized.def"
#undef TOVAREL_TEXT

QString shownFindText(const QString& findText) {
    return findText.size() > 40 ? findText.left(39) + QChar(0x2026) : findText;
}
} // namespace LongWorkLocalized
