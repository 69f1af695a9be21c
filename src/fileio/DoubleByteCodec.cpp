// Builds the flat CP932 and MacJapanese lookup tables and converts with them.
#include "fileio/DoubleByteCodec.h"

#include "text/HugePages.h"
#include "text/ParallelParts.h"

#include <algorithm>
#include <cstring>

using namespace CodecTables;

namespace {

constexpr quint8 kUserAreaFirstLead = 0xF0;
constexpr char16_t kUserAreaFirstUnit = 0xE000;

constexpr int doubleIndex(quint8 lead, quint8 trail) {
    return (lead - 0x80) << 8 | trail;
}

constexpr quint8 trailAt(int index) {
    return quint8(index < 63 ? 0x40 + index : 0x41 + index);
}

// True for a decoded code unit, false for a marker (markers lie in the surrogate range).
constexpr bool isUnit(char16_t value) {
    return (value & 0xF800) != 0xD800;
}

const Sequence* findSequence(const CodecData& data, quint16 code) {
    for (std::size_t i = 0; i < data.sequenceCount; ++i) {
        if (data.sequences[i].code == code) return &data.sequences[i];
    }
    return nullptr;
}

} // namespace

DoubleByteCodec::DoubleByteCodec(const CodecData& data, quint8 userAreaLastLead) {
    single_.fill(kInvalid);
    double_.fill(kInvalid);
    encode_.fill(kLoss);

    const auto take = [&](quint16 code, char16_t value, char16_t* slot) {
        if (value == kNone) return;
        if (value == kLead)
            *slot = kLeadByte;
        else if (value == CodecTables::kSequence)
            addSequence(code, *findSequence(data, code), slot);
        else {
            *slot = value;
            addDecoded(code, value);
        }
    };
    for (int b = 0; b < 256; ++b)
        take(quint16(b), data.single[b], &single_[b]);
    for (std::size_t r = 0; r < data.rowCount; ++r) {
        const LeadRow& row = data.rows[r];
        for (int i = 0; i < 188; ++i) {
            const quint8 trail = trailAt(i);
            take(quint16(row.lead << 8 | trail), row.units[i], &double_[doubleIndex(row.lead, trail)]);
        }
    }
    for (std::size_t i = 0; i < data.preferredCount; ++i)
        encode_[data.preferred[i].unit] = data.preferred[i].code;
    for (std::size_t i = 0; i < data.oneWayCount; ++i)
        encode_[data.oneWay[i].unit] = data.oneWay[i].code;
    if (userAreaLastLead) addUserArea(userAreaLastLead);

    // The characters that begin a sequence send the encoder to their starter entry, which also
    // keeps the code of the character alone.
    for (std::size_t i = 0; i < sequences_.size(); ++i) {
        const char16_t first = sequences_[i].units[0];
        if (encode_[first] < kStarterBase || encode_[first] == kLoss) {
            starters_.push_back(Starter{encode_[first], {}});
            encode_[first] = quint16(kStarterBase + starters_.size() - 1);
        }
        starters_[encode_[first] - kStarterBase].sequences.push_back(quint16(i));
        longestSequence_ = std::max(longestSequence_, int(sequences_[i].length));
    }
    for (Starter& starter : starters_) {
        std::stable_sort(starter.sequences.begin(), starter.sequences.end(), [this](quint16 a, quint16 b) {
            return sequences_[a].length > sequences_[b].length;
        });
    }
}

void DoubleByteCodec::addDecoded(quint16 code, char16_t unit) {
    // Where several codes decode to one character, the first keeps it until the generated list of
    // preferred codes says otherwise.
    if (encode_[unit] == kLoss) encode_[unit] = code;
}

void DoubleByteCodec::addSequence(quint16 code, const CodecTables::Sequence& sequence, char16_t* slot) {
    Sequence copy{code, sequence.length, {}};
    std::copy(sequence.units, sequence.units + sequence.length, copy.units);
    *slot = char16_t(kSequenceBase + sequences_.size());
    sequences_.push_back(copy);
}

void DoubleByteCodec::addUserArea(quint8 lastLead) {
    char16_t unit = kUserAreaFirstUnit;
    for (int lead = kUserAreaFirstLead; lead <= lastLead; ++lead) {
        single_[lead] = kLeadByte;
        for (int i = 0; i < 188; ++i, ++unit) {
            const quint8 trail = trailAt(i);
            double_[doubleIndex(quint8(lead), trail)] = unit;
            encode_[unit] = quint16(lead << 8 | trail);
        }
    }
}

const DoubleByteCodec& DoubleByteCodec::cp932() {
    static const DoubleByteCodec codec(kCp932, 0); // Perl's table holds the user-defined area itself
    return codec;
}

const DoubleByteCodec& DoubleByteCodec::macJapanese() {
    static const DoubleByteCodec codec(kMacJapanese, 0xFC);
    return codec;
}

qsizetype DoubleByteCodec::decodedLength(const uchar* in, const uchar* end) const {
    qsizetype units = 0;
    while (in < end) {
        char16_t value = single_[*in];
        qsizetype width = 1;
        if (value == kLeadByte) {
            if (end - in < 2) return -1;
            value = double_[doubleIndex(in[0], in[1])];
            width = 2;
        }
        in += width;
        if (isUnit(value)) {
            ++units;
            continue;
        }
        if (value == kInvalid || value == kLeadByte) return -1;
        units += sequences_[value - kSequenceBase].length;
    }
    return units;
}

char16_t* DoubleByteCodec::decodeValid(const uchar* in, const uchar* end, char16_t* o) const {
    while (in < end) {
        char16_t value = single_[*in];
        qsizetype width = 1;
        if (value == kLeadByte) {
            value = double_[doubleIndex(in[0], in[1])];
            width = 2;
        }
        in += width;
        if (isUnit(value)) {
            *o++ = value;
            continue;
        }
        const Sequence& sequence = sequences_[value - kSequenceBase];
        o = std::copy(sequence.units, sequence.units + sequence.length, o);
    }
    return o;
}

std::optional<QString> DoubleByteCodec::decode(QByteArrayView bytes) const {
    const auto* in = reinterpret_cast<const uchar*>(bytes.data());
    const auto* const end = in + bytes.size();
    // Each part's length is counted (and its bytes checked) first, so that it is then written
    // straight into its place in a text of the exact size. A large text is taken in parts that
    // end after a line feed, on all cores: no code has that byte as its trail byte, so every part
    // starts where a character does.
    constexpr qsizetype kPart = 1024 * 1024;
    std::vector<const uchar*> bounds{in};
    const bool inParts = bytes.size() >= 8 * kPart && Parallel::workerCount(2) > 1;
    while (bounds.back() < end) {
        if (!inParts) {
            bounds.push_back(end);
            break;
        }
        const uchar* from = bounds.back() + std::min<qsizetype>(kPart, end - bounds.back());
        const auto* lf = static_cast<const uchar*>(std::memchr(from, '\n', std::size_t(end - from)));
        bounds.push_back(lf ? lf + 1 : end);
    }
    const std::size_t parts = bounds.size() - 1;
    std::vector<qsizetype> at(parts + 1, 0);
    Parallel::forEachPart(
        parts, [&](std::size_t k, std::size_t) { at[k + 1] = decodedLength(bounds[k], bounds[k + 1]); });
    for (std::size_t k = 1; k <= parts; ++k) {
        if (at[k] < 0) return std::nullopt;
        at[k] += at[k - 1];
    }
    QString out(at[parts], Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    Memory::adviseHugePages(o, std::size_t(out.size()) * 2);
    Parallel::forEachPart(
        parts, [&](std::size_t k, std::size_t) { decodeValid(bounds[k], bounds[k + 1], o + at[k]); });
    return out;
}

bool DoubleByteCodec::decodesTo(QByteArrayView bytes, QStringView text) const {
    const auto* in = reinterpret_cast<const uchar*>(bytes.data());
    const auto* const end = in + bytes.size();
    const char16_t* t = text.utf16();
    const char16_t* const tEnd = t + text.size();
    while (in < end) {
        char16_t value = single_[*in];
        qsizetype width = 1;
        if (value == kLeadByte) {
            if (end - in < 2) return false;
            value = double_[doubleIndex(in[0], in[1])];
            width = 2;
        }
        in += width;
        if (isUnit(value)) {
            if (t == tEnd || *t++ != value) return false;
            continue;
        }
        if (value == kInvalid || value == kLeadByte) return false;
        const Sequence& sequence = sequences_[value - kSequenceBase];
        if (tEnd - t < sequence.length || !std::equal(sequence.units, sequence.units + sequence.length, t))
            return false;
        t += sequence.length;
    }
    return t == tEnd;
}

void DoubleByteCodec::writeCode(quint16 code, uchar*& out) const {
    if (code >= 0x100) *out++ = uchar(code >> 8);
    *out++ = uchar(code);
}

std::optional<QByteArray> DoubleByteCodec::encode(QStringView text) const {
    QByteArray out(text.size() * 2, Qt::Uninitialized); // two bytes per character at most
    uchar* o = reinterpret_cast<uchar*>(out.data());
    Memory::adviseHugePages(o, std::size_t(out.size()));
    const uchar* const end = encodeInto(text, o);
    if (!end) return std::nullopt;
    out.truncate(end - o);
    return out;
}

uchar* DoubleByteCodec::encodeInto(QStringView text, uchar* o) const {
    const char16_t* s = text.utf16();
    const char16_t* const end = s + text.size();
    while (s < end) {
        const quint16 code = encode_[*s];
        if (code < 0x100) {
            *o++ = uchar(code);
            ++s;
        } else if (code < kStarterBase) {
            *o++ = uchar(code >> 8);
            *o++ = uchar(code);
            ++s;
        } else if (code == kLoss) {
            return nullptr;
        } else {
            const Starter& starter = starters_[code - kStarterBase];
            const Sequence* match = nullptr;
            for (const quint16 index : starter.sequences) {
                const Sequence& sequence = sequences_[index];
                if (end - s >= sequence.length &&
                    std::equal(sequence.units, sequence.units + sequence.length, s)) {
                    match = &sequence;
                    break;
                }
            }
            if (match) {
                writeCode(match->code, o);
                s += match->length;
            } else if (starter.aloneCode != kLoss) {
                writeCode(starter.aloneCode, o);
                ++s;
            } else {
                return nullptr;
            }
        }
    }
    return o;
}
