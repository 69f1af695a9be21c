// The text encodings the program knows, and the one conversion between them and the numbers that
// stand for them where they are stored.
#pragma once

#include <QtGlobal>

#include <optional>

// A text encoding, or one of the choices that stand where an encoding may be. Each value is the
// number stored for it (the "OpenEncodingID" and "SaveEncodingID" preferences): never renumber one.
// A switch on it names every value and has no default, so that the compiler points to every switch
// a new encoding must reach.
enum class EncodingID : qint64 {
    NotDetermined = -1, // not determined, or not supported
    Auto = 0,           // detect on opening; keep the file's own on saving
    UTF8 = 1,
    UTF16 = 2, // read little-endian; written little-endian behind a byte-order mark
    UTF16LE = 3,
    UTF16BE = 4,
    ASCII = 5,
    CP932 = 6,
    MacJapanese = 7,
    ShiftJIS = 11, // as a guess names it: the user says CP932 or MacJapanese
    EUCJP = 12,
    ISO2022JP = 13,
    UTF32 = 14,
    UTF32LE = 17,
    UTF32BE = 18,
    Shift_JIS = 19, // as the extended attribute names it: read as MacJapanese
    Doc = 101,      // 101 to 104: display names of refused document types only
    Docx = 102,
    Rtf = 103,
    Rtfd = 104,
};

namespace EncodingSetting {

// The encoding a stored number stands for. A number that stands for none is kept as it is: it has
// no name, no pop-up item, no reader and no writer, so an opening or a save with it is refused with
// the message for an encoding without one, and writing the preferences writes the number back.
constexpr EncodingID encodingFromStored(qint64 stored) {
    return static_cast<EncodingID>(stored);
}

// The number stored for an encoding.
constexpr qint64 storedEncoding(EncodingID id) {
    return static_cast<qint64>(id);
}

// The forms of text the program reads and writes itself. The readers and writers switch over
// these, so that an encoding given a form here reaches each of them.
enum class EncodingForm { UTF8, UTF16, UTF16LE, UTF16BE, ASCII, CP932, MacJapanese };

// The form a save writes an encoding in; none for an encoding without a writer.
constexpr std::optional<EncodingForm> writtenForm(EncodingID id) {
    switch (id) {
    case EncodingID::UTF8:
        return EncodingForm::UTF8;
    case EncodingID::UTF16:
        return EncodingForm::UTF16;
    case EncodingID::UTF16LE:
        return EncodingForm::UTF16LE;
    case EncodingID::UTF16BE:
        return EncodingForm::UTF16BE;
    case EncodingID::ASCII:
        return EncodingForm::ASCII;
    case EncodingID::CP932:
        return EncodingForm::CP932;
    case EncodingID::MacJapanese:
        return EncodingForm::MacJapanese;
    case EncodingID::NotDetermined:
    case EncodingID::Auto:
    case EncodingID::ShiftJIS:
    case EncodingID::EUCJP:
    case EncodingID::ISO2022JP:
    case EncodingID::UTF32:
    case EncodingID::UTF32LE:
    case EncodingID::UTF32BE:
    case EncodingID::Shift_JIS:
    case EncodingID::Doc:
    case EncodingID::Docx:
    case EncodingID::Rtf:
    case EncodingID::Rtfd:
        break;
    }
    return std::nullopt; // also a stored number that stands for no encoding
}

// The form an opening reads an encoding in; none for an encoding without a reader. Shift_JIS, as
// the attribute names it, is read as MacJapanese; ShiftJIS, as a guess names it, is settled by the
// user before the text is read.
constexpr std::optional<EncodingForm> readForm(EncodingID id) {
    return id == EncodingID::Shift_JIS ? EncodingForm::MacJapanese : writtenForm(id);
}

} // namespace EncodingSetting
