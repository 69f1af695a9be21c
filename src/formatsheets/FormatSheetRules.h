// The row editor's rules that need no window: what a row's cells put into the editor, what the
// editor writes back, the cleaning of names, the automatic name, the sizes and the height of the
// two text areas.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace FormatSheetRules {

// What the row editor edits (the target it is made for). Any other code has no list to read or
// write.
enum Target : qint64 {
    kFormatPanelRow = 1, // the selected row of the formatting panel's list
    kStockRow = 2,       // the selected row of the stock window's list
    kNewStockItem = 3,   // a new stock item from the find panel's fields
    kNewFormatRow = 4,   // a new row of the formatting panel's set from the find panel's fields
};

// The sheet's fixed measures, in points.
inline constexpr int kDesignedWidth = 450;
inline constexpr int kDesignedHeight = 325;
inline constexpr int kMinimumWidth = 450;
inline constexpr int kMinimumHeight = 340;
inline constexpr int kMaximumSize = 32000;
inline constexpr int kCanvasHeight = 241; // the lower zone, which keeps to the bottom edge
inline constexpr int kFindTop = 18;
inline constexpr int kAreaGap = 8;

// The editor's fields as the controls hold them.
struct Fields {
    bool regEx = false; // Use RegEx ticked
    bool perl = false;  // the Perl button selected (else PCRE)
    bool ignoreCase = false;
    QString name;
    QString find;
    QString replace;
    QString note;
};

// What a list row (cells in the order of RowListColumns) opens as: a kind beginning with "RegEx"
// ticks Use RegEx, "RegEx: Perl" selects Perl, any other kind keeps PCRE; only a caseless "1"
// ticks Ignore case; a "UserSet" row's note (the id of the set it runs) is not shown. Kinds are
// compared ignoring letter case.
Fields fieldsOfRow(const QStringList& cells);

// The kind the editor writes for its mode.
QString kindOf(bool regEx, bool perl);

// Removes U+0000–U+001F, U+007F–U+009F, U+2028 and U+2029 wherever they stand.
QString cleanName(const QString& name);

// The Auto button's name: the find text cleaned as names are, then in literal and PCRE modes
// " ➡ " and the cleaned replace text. Nothing else is trimmed.
QString autoName(const QString& find, const QString& replace, bool perlMode);

// Cells 0 to 6 of the row that Save writes: the caption (the cleaned name, or the kind's caption
// without one), kind, cleaned name, find, replace (hidden in Perl mode, written all the same),
// caseless and note, as typed.
QStringList cellsToWrite(const Fields& fields);

// The height of each of the two text areas at a sheet height: what is left above the lower zone
// after the top margin and the gap between them, halved and truncated toward zero.
int textAreaHeight(int sheetHeight);

// A stored size below the minimum is raised to it (the stored value itself changes, so an unset
// size of 0 becomes the minimum).
void raiseToMinimum(qint64& storedWidth, qint64& storedHeight);

} // namespace FormatSheetRules
