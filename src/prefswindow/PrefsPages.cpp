// The preferences window's page choice and margin reading.
#include "prefswindow/PrefsPages.h"

#include <limits>

namespace PrefsPages {

std::optional<PageChoice> pageForToolItem(const QString& name) {
    // Compared without letter case: the New button is named "ToolItemNEW".
    if (name.compare(u"ToolItemOpen", Qt::CaseInsensitive) == 0)
        return PageChoice{kOpenPage, kOpenPageHeight};
    if (name.compare(u"ToolItemSave", Qt::CaseInsensitive) == 0)
        return PageChoice{kSavePage, kOtherPageHeight};
    if (name.compare(u"ToolItemNew", Qt::CaseInsensitive) == 0) return PageChoice{kNewPage, kOtherPageHeight};
    return std::nullopt;
}

qint64 leadingNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // Only the integer part counts; whatever follows it (a fraction, letters) is dropped.
    constexpr qint64 kLimit = std::numeric_limits<int>::max();
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i)
        value = std::min(kLimit, value * 10 + (text.at(i).unicode() - u'0'));
    return negative ? -value : value;
}

} // namespace PrefsPages
