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
// about a mebibyte that end after one, as many parts at a time as there are cores. Each round's parts
// are written back into the text itself, in order, before the next round: composing rarely makes a
// part longer, so the peak stays the text and one round of parts instead of the text twice. Should a
// part come out longer than the room before the next part not yet read, the rest goes to a new
// string.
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
    std::vector<QString> composed(Parallel::workerCount(parts));
    QString grown;
    bool growing = false;
    qsizetype at = 0; // where the next part goes
    for (size_t first = 0; first < parts; first += composed.size()) {
        const size_t count = std::min(composed.size(), parts - first);
        const auto compose = [&](size_t i) {
            const size_t k = first + i;
            composed[i] = UnicodeNormalization::NFC_Safety(
                QString::fromRawData(data + bounds[k], bounds[k + 1] - bounds[k]));
        };
        Parallel::forEachPart(count, [&](std::size_t i, std::size_t) { compose(i); });
        for (size_t i = 0; i < count; ++i) {
            const size_t k = first + i;
            QString& part = composed[i];
            if (!growing && at + part.size() > bounds[k + 1]) {
                growing = true;
                grown.reserve(n + n / 8);
                grown.append(QStringView(data, at));
            }
            if (growing) {
                grown.append(part);
            } else {
                // A part that did not change is the text's own characters, maybe already in place.
                if (part.constData() != data + at)
                    std::memmove(data + at, part.constData(), size_t(part.size()) * sizeof(QChar));
                at += part.size();
            }
            part = QString();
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
