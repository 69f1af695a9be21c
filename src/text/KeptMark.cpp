// The kept byte-order mark at the start of a document's text.
#include "text/KeptMark.h"

namespace KeptMark {

namespace {
constexpr char16_t kMark = 0xFEFF;
}

bool opens(QStringView text, qsizetype start) {
    return start == 0 && !text.isEmpty() && text.front() == QChar(kMark);
}

QString workPastMark(const QString& text, qsizetype start,
                     const std::function<QString(const QString&)>& work) {
    if (!opens(text, start)) return work(text);
    QString result = work(text.sliced(1));
    result.prepend(QChar(kMark));
    return result;
}

} // namespace KeptMark
