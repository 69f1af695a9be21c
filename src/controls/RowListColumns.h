// The cell layout of a row in the lists of formatting rows and stock items.
#pragma once

#include <QString>

namespace RowListColumns {

// Column 0 is the only visible one; it carries the row's check box where the list shows one.
constexpr int Caption = 0;
constexpr int Kind = 1;
constexpr int Name = 2;
constexpr int Find = 3;
constexpr int Replace = 4;
constexpr int Caseless = 5;
constexpr int Note = 6;
constexpr int Use = 7;
constexpr int Count = 8;

// The use column holds the check box's state as text.
inline QString useText(bool checked) {
    return checked ? QStringLiteral("1") : QStringLiteral("0");
}
inline bool isUsed(const QString& useCell) {
    return useCell == QLatin1String("1");
}

} // namespace RowListColumns
