// A text buffer that one whole-text step hands on to the next.
#include "text/SpareText.h"

#include "text/HugePages.h"
#include "text/MemoryBound.h"

namespace SpareText {
namespace {

thread_local QString spare;

} // namespace

QString take(qsizetype units) {
    MemoryBound::checkUnits(units);
    QString out;
    // A much larger one stays kept for a text of its size: a small text would hold all its memory.
    const qsizetype room = Memory::roomOf(spare);
    if (spare.isDetached() && room >= units && room / 2 <= units) {
        out = std::move(spare);
        spare = QString();
        out.resize(0);
        return out;
    }
    out = Memory::withHugePages(units);
    const std::size_t bytes = std::size_t(Memory::roomOf(out)) * sizeof(QChar);
    Memory::populateInParallel(out.data(), bytes);
    return out;
}

void giveBack(QString&& text) {
    if (!text.isDetached() || Memory::roomOf(text) <= Memory::roomOf(spare)) return;
    spare = std::move(text);
}

void clear() {
    spare = QString();
}

} // namespace SpareText
