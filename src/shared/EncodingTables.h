// The module EncodingSetting: the codes of text encodings and line breaks, their names, the items of
// the encoding pop-ups, and the record of the choices a save is made with.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// EncodingID: the signed integer code of a text encoding (held in a qint64).
namespace EncodingID {
inline constexpr qint64 NotDetermined = -1; // not determined, or not supported
inline constexpr qint64 Auto = 0;           // detect on opening; keep the file's own on saving
inline constexpr qint64 UTF8 = 1;
inline constexpr qint64 UTF16 = 2; // read little-endian; written little-endian behind a byte-order mark
inline constexpr qint64 UTF16LE = 3;
inline constexpr qint64 UTF16BE = 4;
inline constexpr qint64 ASCII = 5;
inline constexpr qint64 CP932 = 6;
inline constexpr qint64 MacJapanese = 7;
inline constexpr qint64 ShiftJIS = 11; // as a guess names it: the user says CP932 or MacJapanese
inline constexpr qint64 EUCJP = 12;
inline constexpr qint64 ISO2022JP = 13;
inline constexpr qint64 UTF32 = 14;
inline constexpr qint64 UTF32LE = 17;
inline constexpr qint64 UTF32BE = 18;
inline constexpr qint64 Shift_JIS = 19; // as the extended attribute names it: read as MacJapanese
inline constexpr qint64 Doc = 101;      // 101 to 104: display names of refused document types only
inline constexpr qint64 Docx = 102;
inline constexpr qint64 Rtf = 103;
inline constexpr qint64 Rtfd = 104;
} // namespace EncodingID

// LineBreakID: the line-break form of a save, also the item index in every line-break pop-up.
namespace LineBreakID {
inline constexpr qint64 NotDetermined = -1;
inline constexpr qint64 LF = 0;
inline constexpr qint64 CRLF = 1;
inline constexpr qint64 CR = 2;
inline constexpr qint64 Keep = 3;
} // namespace LineBreakID

namespace EncodingSetting {

// One item of a pop-up menu; a separator has no title and the code 0.
struct MenuItem {
    QString title;
    bool isSeparator = false;
    qint64 encodingID = 0;

    bool operator==(const MenuItem&) const = default;
};

// The ten items of every encoding pop-up for opening, separators included.
QList<MenuItem> OpenEncodingMenu();
// The eleven items of every encoding pop-up for saving, separators included.
QList<MenuItem> SaveEncodingMenu();
// The items of every line-break pop-up: "LF", "CRLF", "CR" and the "keep" text; index = LineBreakID.
QStringList LineBreakMenu();

// The display name of a code; empty for -1 and for every code without one.
QString EncodingIDToName(qint64 id);
// The code an encoding name stands for, ignoring letter case, nothing trimmed; -1 for unknown names.
qint64 EncodingNameToEncodingID(const QString& name);

// Item index <-> code. An index of a separator, or outside the list, gives 0; a code without an
// item gives index 0 (the Auto item).
qint64 OpenPopupMenuID2EncodingID(qint64 index);
qint64 OpenEncodingID2PopupMenuID(qint64 id);
qint64 SavePopupMenuID2EncodingID(qint64 index);
qint64 SaveEncodingID2PopupMenuID(qint64 id);

// The choices a save is made with. The program holds one record that every document window shares
// and the save panel changes; held in memory only, 0, 0 and false at launch.
struct SaveChoices {
    qint64 encodingID = 0;   // EncodingID of the next save; 0 = keep the file's own
    qint64 lineBreaksID = 0; // LineBreakID of the next save
    bool addEA = false;      // the next save writes the text-encoding attribute (else removes it)
};

} // namespace EncodingSetting
