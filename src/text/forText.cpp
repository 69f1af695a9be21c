// One-pass replace-all and text measurement.
#include "text/forText.h"

#include "shared/LongWork.h"

#include <QFontMetricsF>
#include <QStringMatcher>

namespace forText {

namespace {

// One scan of the source: the matcher's skip table is built once and every search resumes where
// the last occurrence ended.
QString replaceAll(const QString& source, const QString& find, const QString& replacement,
                   Qt::CaseSensitivity cs) {
    if (source.isEmpty()) return QString();
    if (find.isEmpty()) return source;
    const QStringMatcher matcher(find, cs);
    qsizetype hit = matcher.indexIn(source, 0);
    if (hit < 0) return source;
    const QStringView whole(source);
    QString result;
    result.reserve(source.size());
    qsizetype from = 0;
    do {
        result.append(whole.sliced(from, hit - from));
        result.append(replacement);
        from = hit + find.size();
        hit = matcher.indexIn(whole, from);
        LongWork::poll();
    } while (hit >= 0);
    result.append(whole.sliced(from));
    return result;
}

} // namespace

QString ReplaceFastAll(const QString& source, const QString& find, const QString& replacement) {
    return replaceAll(source, find, replacement, Qt::CaseInsensitive);
}

QString ReplaceFastAllB(const QString& source, const QString& find, const QString& replacement) {
    return replaceAll(source, find, replacement, Qt::CaseSensitive);
}

double textWidth(const QString& text, const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

} // namespace forText
