// The shape of the generated CP932 and MacJapanese code tables (CodecTables.cpp).
#pragma once

#include <QtGlobal>

#include <cstddef>

namespace CodecTables {

// Values of the decode tables besides a decoded UTF-16 code unit.
inline constexpr char16_t kNone = 0xFFFF;     // no character: the byte or code is invalid
inline constexpr char16_t kLead = 0xFFFE;     // single bytes only: the first byte of a two-byte code
inline constexpr char16_t kSequence = 0xFFFD; // decodes to several characters: see the sequences

// The codes of one lead byte, by trail byte 0x40-0x7E then 0x80-0xFC (188 entries).
struct LeadRow {
    quint8 lead;
    char16_t units[188];
};

// A code that decodes to a sequence of characters.
struct Sequence {
    quint16 code; // a single byte, or lead * 256 + trail
    quint8 length;
    char16_t units[5];
};

// A character and the code the encoder writes for it.
struct EncodeEntry {
    char16_t unit;
    quint16 code;
};

struct CodecData {
    const char16_t* single; // 256 entries, by byte
    const LeadRow* rows;
    std::size_t rowCount;
    const Sequence* sequences;
    std::size_t sequenceCount;
    const EncodeEntry* preferred; // characters several codes decode to: the code the encoder picks
    std::size_t preferredCount;
    const EncodeEntry* oneWay; // characters the encoder writes that no code decodes to
    std::size_t oneWayCount;
};

extern const CodecData kCp932;
extern const CodecData kMacJapanese;

} // namespace CodecTables
