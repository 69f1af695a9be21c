// The checkup run over one text and the composite pass, with no window involved.
#include "checkup/CheckupRun.h"

#include "shared/forCodePoint.h"
#include "text/UnicodeNormalization.h"

namespace Checkup {

namespace {

QString regExError(const QString& engineMessage) {
    return QStringLiteral("RegEx Error: ") + QLatin1Char('\n') + engineMessage;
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

HitList RegExMBS_Checkup(const PcreSubject& subject, const QString& pattern, const QString& name,
                         QString& error) {
    HitList hits(name);
    if (subject.size() == 0 || pattern.isEmpty()) return hits;
    // The run never matches case-sensitively, whatever the item; the quick test at opening does.
    PcreRegex r(pattern, PcreOptions{true, true});
    if (!r.isValid()) {
        error = regExError(r.errorMessage());
        return hits;
    }
    PcreBudget budget; // one for the whole scan of this item
    qsizetype start = 0;
    for (;;) {
        const PcreRegex::Result result = r.exec(subject, start, budget);
        if (result == PcreRegex::Result::NoMatch) break;
        if (result == PcreRegex::Result::LimitReached) {
            error = regExError(r.errorMessage());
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
    QList<ItemResult> results(items.size());
    const PcreSubject subject(text); // checked once for every item
    for (qsizetype i = 0; i < items.size(); ++i) {
        const CheckupClass& item = items.at(i);
        if (item.Use != QLatin1String("1")) continue;
        results[i].hits = RegExMBS_Checkup(subject, item.RegEx, item.Name, results[i].error);
    }
    return results;
}

std::optional<QString> ConpositeALL(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    QString composed = UnicodeNormalization::NFC_Safety(text);
    if (composed.isEmpty() || composed == text) return std::nullopt;
    return composed;
}

} // namespace Checkup
