// The form an opened plain text takes before a document window shows it.
#include "document/OpenedTextForm.h"

#include "document/LineTools.h"
#include "shared/forPlefs.h"
#include "text/GrowingText.h"
#include "text/ParallelParts.h"
#include "text/UnicodeNormalization.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace OpenedTextForm {

namespace {

// Composition never joins characters across a line feed, and a part that ends after one holds each
// CR LF whole, so a large text is composed and has its line breaks made LF in parts of half a
// mebibyte that end after a line feed, on every core, and the parts are written back into the text
// itself in order as they come, while the next ones are made: composing rarely makes a part longer,
// so each part fits in the room its own characters left, and the peak stays the text and a few parts
// instead of the text twice. Each part is composed into the string of its slot, which keeps its room
// from part to part (fresh memory for every part would cost the kernel about as much as composing);
// one that composing leaves as it is has its line breaks rewritten where it lies, which nothing
// writes to before it is used. Should a part come out longer than the room before the next part not
// yet read, the rest goes to a new string.
QString formInParts(QString text, bool compose, bool lineFeeds) {
    constexpr qsizetype kPart = 512 * 1024;
    const qsizetype n = text.size();
    // A text held elsewhere that is not composed is only copied where it has a CR.
    if (n < 8 * kPart || Parallel::workerCount(2) < 2 || (!compose && !text.isDetached())) {
        if (compose) text = UnicodeNormalization::NFC_Safety(text);
        if (lineFeeds) text = LineTools::toLF(std::move(text));
        return text;
    }
    QChar* data = text.data(); // its own copy from here on, if it was shared
    // A part ends after an LF; in a line that goes on for more than a part (a file of one long
    // line), before an ASCII character that follows no CR. Composing never reaches back over an
    // ASCII character (nothing composes with what comes before it, nor moves past it), and a CR LF
    // is never cut, so each part is composed and its breaks made LF as in the whole.
    const auto partEnd = [&](qsizetype from) {
        if (from >= n) return n;
        const qsizetype reach = std::min(n, from + kPart);
        const QChar* lineFeed = std::find(data + from, data + reach, QChar(u'\n'));
        if (lineFeed != data + reach) return qsizetype(lineFeed - data) + 1;
        for (qsizetype p = from; p < n; ++p) {
            const char16_t unit = data[p].unicode();
            if (unit == u'\n') return p + 1;
            if (unit < 0x80 && unit != u'\r' && data[p - 1] != QChar(u'\r')) return p;
        }
        return n;
    };
    std::vector<qsizetype> bounds{0};
    while (bounds.back() < n)
        bounds.push_back(partEnd(bounds.back() + kPart));
    const size_t parts = bounds.size() - 1;
    const size_t slots = 2 * Parallel::workerCount(parts);
    std::vector<QString> composed(slots);
    std::vector<char> changed(slots);
    std::vector<qsizetype> inPlace(slots); // the length of a part left where it lies
    const auto source = [&](size_t k) { return QStringView(data + bounds[k], bounds[k + 1] - bounds[k]); };
    QString grown;
    bool growing = false;
    qsizetype at = 0; // where the next part goes
    // A part being made lies after every place a part is written to: part k goes below the end of
    // its own characters.
    Parallel::makeInOrder(
        parts, slots,
        [&](size_t k, size_t slot) {
            const QStringView part = source(k);
            changed[slot] = compose && UnicodeNormalization::NFC_SafetyInto(part, composed[slot]);
            if (changed[slot] && lineFeeds)
                composed[slot] = LineTools::toLF(std::move(composed[slot]));
            else if (!changed[slot])
                inPlace[slot] =
                    lineFeeds
                        ? LineTools::toLFInPlace(reinterpret_cast<char16_t*>(data + bounds[k]), part.size())
                        : part.size();
        },
        [&](size_t k, size_t slot) {
            const QStringView part =
                changed[slot] ? QStringView(composed[slot]) : QStringView(data + bounds[k], inPlace[slot]);
            if (!growing && at + part.size() > bounds[k + 1]) {
                growing = true;
                grown.reserve(n + n / 8);
                GrowingText::appendInSlices(grown, QStringView(data, at));
            }
            if (growing) {
                GrowingText::appendInSlices(grown, part);
            } else {
                // A part that did not change is the text's own characters, maybe already in place.
                if (part.data() != data + at)
                    std::memmove(data + at, part.data(), size_t(part.size()) * sizeof(QChar));
                at += part.size();
            }
            return true;
        });
    if (growing) return grown;
    text.truncate(at);
    return text;
}

} // namespace

QString prepare(QString text) {
    // Composition never joins characters across CR or LF, so composing first gives the same text;
    // the line breaks are then rewritten inside the composed copy instead of a third one.
    if (!forPlefs::pOpenConposite && !forPlefs::pOpenReplaceAllWithLF) return text;
    return formInParts(std::move(text), forPlefs::pOpenConposite, forPlefs::pOpenReplaceAllWithLF);
}

} // namespace OpenedTextForm
