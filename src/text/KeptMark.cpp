// The kept byte-order mark at the start of a document's text.
#include "text/KeptMark.h"

namespace KeptMark {

namespace {

constexpr char16_t kMark = 0xFEFF;

// The text past its kept mark, without a copy: `text` outlives every use of it.
QString pastMark(const QString& text) {
    return QString::fromRawData(text.constData() + 1, text.size() - 1);
}

} // namespace

bool opens(QStringView text, qsizetype start) {
    return start == 0 && !text.isEmpty() && text.front() == QChar(kMark);
}

QString workPastMark(const QString& text, qsizetype start,
                     const std::function<QString(const QString&)>& work) {
    if (!opens(text, start)) return work(text);
    // A result that is still the text given (nothing changed) is copied by the prepend.
    QString result = work(pastMark(text));
    result.prepend(QChar(kMark));
    return result;
}

std::optional<TextEdits> editsPastMark(
    const QString& text, qsizetype start,
    const std::function<std::optional<TextEdits>(const QString& past, qsizetype offset)>& work) {
    if (!opens(text, start)) return work(text, 0);
    return work(pastMark(text), 1);
}

} // namespace KeptMark
