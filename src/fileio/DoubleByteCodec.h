// The engine behind the CP932 and MacJapanese codecs: flat lookup tables built once from the
// generated code tables, one pass over the input each way.
#pragma once

#include "fileio/CodecTables.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

struct DoubleByteBlockReader;

class DoubleByteCodec {
public:
    // userAreaLastLead: when non-zero, the codes F040 to <userAreaLastLead>FC are added as the
    // user-defined area, mapped to the Private Use Area from U+E000 both ways.
    DoubleByteCodec(const CodecTables::CodecData& data, quint8 userAreaLastLead);

    std::optional<QString> decode(QByteArrayView bytes) const;
    // A large input taken in parts: a part that begins at the input's start or right after a byte
    // that begins a part (below 0x40, which no code has as its lead or trail byte) decodes alone
    // as it does within the whole. partLength() is at least what decodePart() writes of the part,
    // and exactly that when the part is valid; -1 when it finds the part not valid.
    static bool beginsPartAfter(uchar byte) { return byte < 0x40; }
    qsizetype partLength(QByteArrayView part) const;
    // Decodes a part into `out`, which has room for `room` units, writing nothing past it: the
    // units written, or -1 when the bytes are not valid or need more room.
    qsizetype decodePart(QByteArrayView part, char16_t* out, qsizetype room) const;
    std::optional<QByteArray> encode(QStringView text) const;
    // encode() into `out`, which has room for two bytes a unit: the end of what it wrote, or
    // nullptr when the text holds a character the codec cannot hold.
    uchar* encodeInto(QStringView text, uchar* out) const;
    // The most units one code stands for (1 when no code stands for several), and whether a unit
    // begins such a run: a text cut where no run can cross encodes piece by piece as it does whole.
    int longestSequence() const { return longestSequence_; }
    bool beginsSequence(char16_t unit) const {
        return encode_[unit] >= kStarterBase && encode_[unit] != kLoss;
    }
    // Whether every unit of the text has a code alone that decodes back to it: for a codec whose
    // codes each stand for one unit (longestSequence() 1), whether encode() gives bytes that
    // decode to the text, found from a table without making the bytes.
    bool holdsEachUnit(QStringView text) const;
    // Whether the bytes decode to exactly `text`: decode(bytes) == text, without building the
    // decoded text (the loss check of a save compares a whole document this way).
    bool decodesTo(QByteArrayView bytes, QStringView text) const;

    // The bytes are read in blocks by one of several loops, each built for the instructions of some
    // processors: how many this processor runs (the last, the fastest, is used), and which is used
    // from now on (0 the plainest), so that tests go through each.
    static int blockLoopKinds();
    static void setBlockLoopsForTesting(int kind);

    // The codec singletons, built on first use.
    static const DoubleByteCodec& cp932();
    static const DoubleByteCodec& macJapanese();

private:
    struct Sequence {
        quint16 code;
        quint8 length;
        char16_t units[5];
    };
    // A character that begins at least one sequence the encoder knows.
    struct Starter {
        quint16 aloneCode;              // the code of the character alone, or kLoss
        std::vector<quint16> sequences; // indexes into sequences_, longest first
    };

    void addDecoded(quint16 code, char16_t unit);
    void addSequence(quint16 code, const CodecTables::Sequence& sequence, char16_t* slot);
    void addUserArea(quint8 lastLead);
    void setUpFastPaths();
    void writeCode(quint16 code, uchar*& out) const;
    // The UTF-16 length of [in, end), or -1 when the bytes are not valid.
    qsizetype decodedLength(const uchar* in, const uchar* end) const;
    // Decodes [in, end) into [o, oEnd): the end of what it wrote, or nullptr when the bytes are not
    // valid or need more room (then it may have written some). It writes at most
    // countUnits(in, end) units.
    char16_t* decodeInto(const uchar* in, const uchar* end, char16_t* o, const char16_t* oEnd) const;
    // The number of units decodeInto() writes for valid bytes, at least what it writes for any:
    // the bytes less their lead bytes where every code stands for one unit, else decodedLength()
    // (-1 when the bytes are not valid).
    qsizetype countUnits(const uchar* in, const uchar* end) const;
    // With inBlocks_: what reading the bytes 64 at a time takes of the tables.
    DoubleByteBlockReader blockReader() const;

    // Decode tables: a UTF-16 code unit, or a marker from the surrogate range, which no code
    // decodes to: kInvalid, kLeadByte, or kSequenceBase + index into sequences_.
    static constexpr char16_t kInvalid = 0xDFFF;
    static constexpr char16_t kLeadByte = 0xDFFE;
    static constexpr char16_t kSequenceBase = 0xD800;
    // Encode table values: a single byte (< 0x100), a two-byte code, kStarterBase + index into
    // starters_, or kLoss. No code reaches 0xFD00 (lead bytes end at FC).
    static constexpr quint16 kStarterBase = 0xFD00;
    static constexpr quint16 kLoss = 0xFFFF;

    std::array<char16_t, 256> single_;
    std::array<char16_t, 0x8000> double_; // by (lead - 0x80) * 256 + trail
    std::array<quint16, 0x10000> encode_;
    std::vector<Sequence> sequences_;
    std::vector<Starter> starters_;
    int longestSequence_ = 1;
    // Bytes are read 64 at a time where every code stands for one unit and the lead bytes lie in
    // two ranges of bytes that are lead bytes or not valid alone (a byte read as a lead byte that
    // is none makes the bytes not valid either way).
    bool inBlocks_ = false;
    struct ByteRange {
        quint8 first, last;
    };
    ByteRange leadRanges_[2] = {};
    bool plainAscii_ = false; // every byte below 0x80 decodes to itself, and the unit back to it
    std::array<quint64, 0x10000 / 64> heldAlone_{}; // a bit for each unit holdsEachUnit() takes
    // With inBlocks_: what a character that begins with a byte decodes to, by the byte after it *
    // 256 + that byte (the two read as one little-endian word).
    std::vector<char16_t> pair_;
};
