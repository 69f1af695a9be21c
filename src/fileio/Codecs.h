// Strict in-process text codecs: CP932, MacJapanese, UTF-8, UTF-16 and ASCII.
//
// Every decoder refuses invalid input as a whole (no substitute characters): the result is empty
// (std::nullopt). Every encoder refuses a text that holds a character the encoding cannot hold,
// and writes nothing. Byte-order marks are left to the callers, except where noted.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace Codecs {

// CP932 as Perl Encode's "cp932" maps it, user-defined area F040-F9FC <-> U+E000-U+E757 included.
// Characters mapped by several codes (the NEC and IBM rows) encode to the code Perl picks; a few
// characters encode one way only (best fit, e.g. U+00A5 to 5C), so only a round trip shows a loss.
std::optional<QString> decodeCP932(QByteArrayView bytes);
std::optional<QByteArray> encodeCP932(QStringView text);

// MacJapanese as Perl Encode's "MacJapanese" maps it; the codes that decode to several characters
// encode back from exactly those characters, and the user-defined area F040-FCFC maps to
// U+E000-U+E98B both ways, the way CP932 maps its own.
std::optional<QString> decodeMacJapanese(QByteArrayView bytes);
std::optional<QByteArray> encodeMacJapanese(QStringView text);

// Whether the bytes are valid and decode to exactly `text` (decodeXxx(bytes) == text), without
// building the decoded text.
bool cp932DecodesTo(QByteArrayView bytes, QStringView text);
bool macJapaneseDecodesTo(QByteArrayView bytes, QStringView text);

// Well-formed UTF-8 only (no overlong forms, encoded surrogates or code points past U+10FFFF). A
// leading byte-order mark stays in the text as U+FEFF.
std::optional<QString> decodeUTF8(QByteArrayView bytes);

// The same decoding into memory of the caller's: the UTF-16 of `bytes` written at `out`, which
// has room for `room` units (as many as the bytes always do). NotValid when the bytes are not
// well-formed UTF-8 (a sequence cut off at their end included); NoRoom when their text would be
// longer than the room, of which nothing past it is written. What was written is undefined then.
enum class Utf8Decoded { Done, NotValid, NoRoom };
struct Utf8Decoding {
    Utf8Decoded outcome = Utf8Decoded::Done;
    char16_t* end = nullptr; // past the last unit written, when Done
};
Utf8Decoding decodeUtf8Into(QByteArrayView bytes, char16_t* out, qsizetype room);

// UTF-16 in the given byte order; one leading byte-order mark of that order is dropped. An odd
// number of bytes or an unpaired surrogate is invalid.
std::optional<QString> decodeUTF16(QByteArrayView bytes, bool bigEndian);
// The text in UTF-16 of the given byte order, no byte-order mark; an unpaired surrogate is refused.
std::optional<QByteArray> encodeUTF16(QStringView text, bool bigEndian);

// Whether every surrogate of the text is part of a pair, so that it has a form in every Unicode
// encoding.
bool isWellFormed(QStringView text);

// The UTF-8 of a well-formed text, as QString::toUtf8 gives it, written to `out`, which has room
// for three bytes a unit; returns the end of what it wrote. It may write scratch bytes past that
// end, never past the room of three bytes a unit. A text that is not well-formed gives null, found
// as it is written: a surrogate without its partner (one at the text's end too) has no UTF-8.
uchar* writeUtf8(QStringView text, uchar* out);
// writeUtf8 of the units from `from` up to the first that is `stopA` or `stopB` (give one twice
// for a single stop), or up to `end`; `from` is left at that unit (or `end`). One pass for a
// text whose line breaks are rewritten on the way, with no search for them beforehand. Null, as
// writeUtf8, at a surrogate without its partner among those units.
uchar* writeUtf8Until(const char16_t*& from, const char16_t* end, uchar* out, char16_t stopA, char16_t stopB);

// Characters U+0000 to U+007F only.
std::optional<QByteArray> encodeASCII(QStringView text);

} // namespace Codecs
