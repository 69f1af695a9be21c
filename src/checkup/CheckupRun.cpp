// The checkup run over one text and the composite pass, with no window involved.
#include "checkup/CheckupRun.h"

#include "shared/LongWorkLocalized.h"
#include "shared/forCodePoint.h"
#include "text/KeptMark.h"
#include "text/LongWork.h"
#include "text/ParallelParts.h"
#include "text/UnicodeNormalization.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace Checkup {

namespace {

QString regExError(const QString& engineMessage) {
    return QStringLiteral("RegEx Error: ") + QLatin1Char('\n') + engineMessage;
}

// Whether the composed text reads as the text, compared a stretch at a time: hundreds of megabytes
// take a while on a busy machine, and each stretch is a chance for the work's own window to paint.
bool sameText(const QString& composed, const QString& text) {
    if (composed.size() != text.size()) return false;
    if (composed.constData() == text.constData()) return true;
    constexpr qsizetype kStretch = 256 * 1024;
    for (qsizetype at = 0; at < text.size(); at += kStretch) {
        const qsizetype units = std::min(kStretch, text.size() - at);
        if (QStringView(composed).sliced(at, units) != QStringView(text).sliced(at, units)) return false;
        LongWork::keepPainting();
    }
    return true;
}

} // namespace

qint32 HitList::codePointValue(qsizetype i) const {
    const QStringView text = matchText(i);
    if (text.isEmpty()) return -1;
    if (text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        return qint32(QChar::surrogateToUcs4(text[0], text[1]));
    return text[0].unicode();
}

QString HitList::codePoint(qsizetype i) const {
    const QStringView text = matchText(i);
    // Only the first character counts; the conversion looks at no more than a surrogate pair.
    return forCodePoint::CharacterToCodepoint(text.left(2).toString());
}

MatchClass HitList::at(qsizetype i) const {
    return {startUTF16(i), lenUTF16(i), codePoint(i), matchText(i).toString(), name_};
}

void HitList::append(const QString& text, qint64 start, qint64 length) {
    hits_.push_back({start, texts_.size(), qint32(length)});
    texts_.append(QStringView(text).mid(start, length));
}

qsizetype firstSearchedPosition(QStringView text) {
    return KeptMark::opens(text, 0) ? 1 : 0;
}

HitList RegExMBS_Checkup(const PcreSubject& subject, const QString& pattern, const QString& name,
                         QString& error, const std::atomic<bool>* stop) {
    HitList hits(name);
    if (subject.size() == 0 || pattern.isEmpty()) return hits;
    // The run never matches case-sensitively, whatever the item; the quick test at opening does.
    PcreRegex r(pattern, PcreOptions{true, true});
    if (!r.isValid()) {
        error = regExError(r.errorMessage());
        return hits;
    }
    qsizetype start = firstSearchedPosition(subject.text());
    PcreBudget budget(subject.size() - start); // one for the whole scan of this item
    budget.stopWhen(stop);
    for (;;) {
        const PcreRegex::Result result = r.exec(subject, start, budget);
        if (result == PcreRegex::Result::NoMatch) break;
        if (result == PcreRegex::Result::LimitReached) {
            error = LongWorkLocalized::kAlertSearchTookTooLong();
            return HitList(name);
        }
        const qsizetype ms = r.groupStart(0);
        const qsizetype me = r.groupEnd(0);
        hits.append(subject.text(), ms, me - ms);
        if (me > ms) {
            start = me;
        } else {
            if (me >= subject.size()) break;
            start = subject.nextCharacter(me, false);
        }
    }
    return hits;
}

QList<ItemResult> CheckupStart(const QString& text, const QList<CheckupClass>& items) {
    const PcreSubject subject(text); // checked once for every item
    std::vector<ItemResult> results(size_t(items.size()));
    std::vector<qsizetype> enabled;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items.at(i).Use == QLatin1String("1")) enabled.push_back(i);
    // Each item is a search of its own over the one subject, which no one changes meanwhile: the
    // items are shared out among the processor's cores, each search with its own compiled pattern,
    // budget and hit list, and the run returns when every item has been searched. Nothing here
    // touches a window or shows a message, so the caller's thread sees the same results as one
    // search after the other would give. A cancel is read from the one flag the long work raises;
    // a search it stopped says so in its error, and the results are dropped below.
    const std::atomic<bool>* cancelled = LongWork::cancelFlag();
    const auto search = [&](std::size_t k, std::size_t) {
        if (cancelled && cancelled->load(std::memory_order_relaxed)) return;
        const qsizetype i = enabled[k];
        ItemResult& result = results[size_t(i)];
        result.hits = RegExMBS_Checkup(subject, items.at(i).RegEx, items.at(i).Name, result.error, cancelled);
    };
    Parallel::forEachPart(enabled.size(), search, LongWork::whileWaiting, LongWork::pumpIntervalMs());
    LongWork::poll();
    return QList<ItemResult>(std::make_move_iterator(results.begin()),
                             std::make_move_iterator(results.end()));
}

std::optional<QString> ConpositeALL(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    QString composed = UnicodeNormalization::NFC_Safety(text);
    if (composed.isEmpty() || sameText(composed, text)) return std::nullopt;
    return composed;
}

} // namespace Checkup
