// Room at the end of a large string that long work builds by appends.
#include "text/GrowingText.h"

namespace GrowingText {

void makeRoom(QString& text, qsizetype more) {
    const qsizetype size = text.size();
    // Strings under kSlice units are left to a plain append; a shared string must move to get a
    // block of its own.
    if ((size + more <= Memory::roomOf(text) && text.isDetached()) || size < kSlice) return;
    // At least doubling keeps moves rare: size 1,000,000 with 10 more gets room for 2,000,000.
    QString bigger = withRoom(std::max(size + more, 2 * size));
    for (qsizetype at = 0; at < size; at += kSlice) {
        bigger.append(text.constData() + at, std::min(size - at, kSlice));
        LongWork::keepPainting();
    }
    // Swapped only after every slice is copied, so a throwing allocation leaves `text` as it was.
    text.swap(bigger);
    release(bigger);
}

QString withRoom(qsizetype units) {
    QString text;
    if (units < kSlice) {
        text.reserve(units);
        return text;
    }
    // At least 8 MiB / 2 bytes = 4,194,304 units.
    return Memory::withHugePages(std::max(units, qsizetype(kLeastMovedBytes / sizeof(QChar))));
}

void appendInSlices(QString& text, QStringView part) {
    makeRoom(text, part.size());
    for (qsizetype at = 0; at < part.size(); at += kSlice) {
        if (at > 0) LongWork::keepPainting();
        text.append(part.sliced(at, std::min(part.size() - at, kSlice)));
    }
}

void release(QString& text) {
    // Dropping a shared string's reference frees no block, so it is not worth a helper thread.
    if (text.size() < kSlice || !text.isDetached()) {
        text = QString();
        return;
    }
    LongWork::besidePainting([&text] { text = QString(); });
}

} // namespace GrowingText
