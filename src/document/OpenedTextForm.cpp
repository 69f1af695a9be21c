// The form an opened plain text takes before a document window shows it.
#include "document/OpenedTextForm.h"

#include "document/LineTools.h"
#include "shared/forPlefs.h"
#include "text/ParallelParts.h"
#include "text/UnicodeNormalization.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace OpenedTextForm {

namespace {

// Composition never joins characters across a line feed, so a large text is composed in parts of
// about a mebibyte that end after one, as many parts at a time as there are cores, each into a
// string of its slot that keeps its room from round to round (fresh memory for every part would
// cost the kernel as much as composing). Each round's parts are written back into the text itself
// before the next round: composing rarely makes a part longer, so the peak stays the text and one
// round of parts instead of the text twice. Parts that changed are written back side by side, as
// their places no longer hold anything unread; an unchanged part that must move goes in order.
// Should a part come out longer than the room before the next part not yet read, the rest goes to
// a new string.
QString composeInParts(QString text) {
    constexpr qsizetype kPart = 1024 * 1024;
    const qsizetype n = text.size();
    if (n < 4 * kPart || Parallel::workerCount(2) < 2) return UnicodeNormalization::NFC_Safety(text);
    QChar* data = text.data(); // its own copy from here on, if it was shared
    std::vector<qsizetype> bounds{0};
    while (bounds.back() < n) {
        const qsizetype from = bounds.back() + kPart;
        const qsizetype end = from >= n ? n : std::find(data + from, data + n, QChar(u'\n')) - data + 1;
        bounds.push_back(std::min(end, n));
    }
    const size_t parts = bounds.size() - 1;
    const size_t slots = Parallel::workerCount(parts);
    std::vector<QString> composed(slots);
    std::vector<char> changed(slots);
    std::vector<qsizetype> places(slots);
    QString grown;
    bool growing = false;
    qsizetype at = 0; // where the next part goes
    for (size_t first = 0; first < parts; first += slots) {
        const size_t count = std::min(slots, parts - first);
        Parallel::forEachPart(count, [&](std::size_t i, std::size_t) {
            const size_t k = first + i;
            changed[i] = UnicodeNormalization::NFC_SafetyInto(
                QStringView(data + bounds[k], bounds[k + 1] - bounds[k]), composed[i]);
        });
        const auto partOf = [&](size_t i) {
            const size_t k = first + i;
            return changed[i] ? QStringView(composed[i]) : QStringView(data + bounds[k], bounds[k + 1] - bounds[k]);
        };
        // Where each part goes while the text keeps its room; `fits` parts do.
        size_t fits = 0;
        bool inOrder = false; // an unchanged part must move
        for (qsizetype place = at; !growing && fits < count; ++fits) {
            const size_t k = first + fits;
            const qsizetype size = partOf(fits).size();
            if (place + size > bounds[k + 1]) break;
            places[fits] = place;
            inOrder |= !changed[fits] && place != bounds[k];
            place += size;
        }
        const auto writeBack = [&](size_t i) {
            const QStringView part = partOf(i);
            if (part.data() != data + places[i])
                std::memmove(data + places[i], part.data(), size_t(part.size()) * sizeof(QChar));
        };
        if (inOrder) {
            for (size_t i = 0; i < fits; ++i)
                writeBack(i);
        } else {
            Parallel::forEachPart(fits, [&](std::size_t i, std::size_t) {
                if (changed[i]) writeBack(i);
            });
        }
        if (fits > 0) at = places[fits - 1] + partOf(fits - 1).size();
        for (size_t i = fits; i < count; ++i) {
            if (!growing) {
                growing = true;
                grown.reserve(n + n / 8);
                grown.append(QStringView(data, at));
            }
            grown.append(partOf(i));
        }
    }
    if (growing) return grown;
    text.truncate(at);
    return text;
}

} // namespace

QString prepare(QString text) {
    // Composition never joins characters across CR or LF, so composing first gives the same text;
    // the line breaks are then rewritten inside the composed copy instead of a third one.
    if (forPlefs::pOpenConposite) text = composeInParts(std::move(text));
    if (forPlefs::pOpenReplaceAllWithLF) text = LineTools::toLF(std::move(text));
    return text;
}

} // namespace OpenedTextForm
