// Decoding CP932 and MacJapanese whole, in blocks of bytes and in parts on all cores, gives what
// decoding their codes one by one and joining the results gives; bytes that are not valid anywhere
// refuse the whole.
#include "fileio/Codecs.h"
#include "fileio/DoubleByteCodec.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using Decode = std::optional<QString> (*)(QByteArrayView);

// One code and what it decodes to alone.
struct Code {
    QByteArray bytes;
    QString text;
};

// Codes joined, with where each begins.
struct Joined {
    QByteArray bytes;
    QString text;
    std::vector<qsizetype> starts;

    // The first place at or after `at` where a code begins (or the end).
    qsizetype startFrom(qsizetype at) const {
        const auto found = std::lower_bound(starts.begin(), starts.end(), at);
        return found == starts.end() ? bytes.size() : *found;
    }
};

// Every valid code of the codec (every byte alone and every two-byte code), each with its text.
std::vector<Code> validCodes(Decode decode) {
    std::vector<Code> codes;
    for (int lead = 0; lead < 256; ++lead) {
        const QByteArray one(1, char(lead));
        if (const auto text = decode(one)) {
            codes.push_back({one, *text});
            continue;
        }
        for (int trail = 0; trail < 256; ++trail) {
            const QByteArray two = one + char(trail);
            if (const auto text = decode(two)) codes.push_back({two, *text});
        }
    }
    return codes;
}

// A repeatable stream of numbers.
struct Random {
    quint32 state;
    quint32 next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

// Kinds of text, as lists of code choices: each picks a code from the ones it accepts.
enum class Kind { Mixed, Ascii, DoubleByte, UserArea, Katakana, Breaks, LeadRangeTrails };

bool accepts(Kind kind, const Code& code) {
    const auto lead = uchar(code.bytes[0]);
    const bool twoBytes = code.bytes.size() == 2;
    switch (kind) {
    case Kind::Mixed:
        return true;
    case Kind::Ascii:
        return lead < 0x80;
    case Kind::DoubleByte:
        return twoBytes;
    case Kind::UserArea:
        return twoBytes && code.text[0].unicode() >= 0xE000 && code.text[0].unicode() < 0xF900;
    case Kind::Katakana:
        return lead >= 0xA1 && lead <= 0xDF;
    case Kind::Breaks:
        return lead == '\r' || lead == '\n' || lead == ' ' || (twoBytes && lead == 0x82);
    case Kind::LeadRangeTrails: // trail bytes that could themselves lead
        return twoBytes && ((uchar(code.bytes[1]) >= 0x81 && uchar(code.bytes[1]) <= 0x9F) ||
                            uchar(code.bytes[1]) >= 0xE0);
    }
    return false;
}

// About `size` bytes of codes of the kind (runs of a kind for Mixed), and the text of each code
// joined: the reference decoding.
Joined makeText(const std::vector<Code>& codes, Kind kind, qsizetype size, quint32 seed) {
    std::vector<const Code*> pool[7];
    for (const Code& code : codes)
        for (int k = 0; k < 7; ++k)
            if (accepts(Kind(k), code)) pool[k].push_back(&code);
    Random random{seed};
    Joined made;
    Kind run = kind;
    while (made.bytes.size() < size) {
        if (kind == Kind::Mixed && random.next() % 8 == 0) run = Kind(random.next() % 7);
        const std::vector<const Code*>& from = pool[int(run)].empty() ? pool[0] : pool[int(run)];
        const Code& code = *from[random.next() % from.size()];
        made.starts.push_back(made.bytes.size());
        made.bytes += code.bytes;
        made.text += code.text;
    }
    return made;
}

struct CodecCase {
    const char* name;
    Decode decode;
    QByteArray invalidAlone; // a byte no code begins with
};

const CodecCase kCodecs[] = {
    {"CP932", Codecs::decodeCP932, "\x85"},
    {"MacJapanese", Codecs::decodeMacJapanese, "\x7F"},
};

// Runs check(whether the loop is the one in use) with each loop that reads blocks of bytes that
// this processor runs, the one in use last, and leaves that one in use.
template <class Check> void withEachBlockLoop(Check check) {
    const int kinds = DoubleByteCodec::blockLoopKinds();
    for (int kind = 0; kind < kinds; ++kind) {
        SCOPED_TRACE(testing::Message() << "block loop " << kind);
        DoubleByteCodec::setBlockLoopsForTesting(kind);
        check(kind == kinds - 1);
    }
}

// Large inputs (decoded in parts on all cores) only through the loop in use: the others read the
// blocks of a part as they read those of a small input.
constexpr qsizetype kLarge = 1024 * 1024;

TEST(DoubleByteCodec, TextsOfEveryKindDecodeAsTheirCodesJoined) {
    constexpr qsizetype kSizes[] = {0, 1, 63, 64, 65, 127, 128, 129, 1000, 200 * 1024, 9 * 1024 * 1024};
    withEachBlockLoop([&](bool inUse) {
        for (const CodecCase& codec : kCodecs) {
            const std::vector<Code> codes = validCodes(codec.decode);
            ASSERT_GT(codes.size(), 7000u) << codec.name;
            for (int kind = 0; kind < 7; ++kind) {
                for (const qsizetype size : kSizes) {
                    if (size > kLarge &&
                        (!inUse || (kind != int(Kind::Mixed) && kind != int(Kind::DoubleByte))))
                        continue;
                    const Joined text = makeText(codes, Kind(kind), size, quint32(kind * 1000 + size));
                    const std::optional<QString> decoded = codec.decode(text.bytes);
                    ASSERT_TRUE(decoded.has_value()) << codec.name << " kind " << kind << " size " << size;
                    EXPECT_TRUE(*decoded == text.text) << codec.name << " kind " << kind << " size " << size;
                }
            }
        }
    });
}

// A two-byte code after every count of single bytes puts its lead byte at every place of a block
// of 64 bytes, its last place included (the trail then lies in the next block).
TEST(DoubleByteCodec, LeadBytesAtEveryPlaceOfABlock) {
    withEachBlockLoop([&](bool) {
        for (const CodecCase& codec : kCodecs) {
            const QByteArray codes[] = {"\x82\xA0", "\x88\x9F", "\xE0\x40", "\x81\x81", "\x93\xFA"};
            for (const QByteArray& code : codes) {
                const std::optional<QString> alone = codec.decode(code);
                ASSERT_TRUE(alone.has_value()) << codec.name << " " << code.toHex().constData();
                for (int before = 0; before < 130; ++before) {
                    for (const char single : {'a', '\xB1'}) {
                        const QByteArray pad(before, single);
                        const QByteArray bytes = pad + code + code + pad + code;
                        const QString padText = *codec.decode(pad);
                        EXPECT_EQ(codec.decode(bytes), padText + *alone + *alone + padText + *alone)
                            << codec.name << " " << code.toHex().constData() << " after " << before;
                    }
                }
            }
        }
    });
}

// Bytes that are not valid refuse the whole, wherever they are: a byte no code begins with, a
// lead byte before a byte no code has as its trail (a line break, a blank), a lead byte at the
// end; at the start, at the edges of blocks and of the parts of a large input, and at the end.
TEST(DoubleByteCodec, InvalidBytesAnywhereRefuseTheWhole) {
    withEachBlockLoop([&](bool inUse) {
        for (const CodecCase& codec : kCodecs) {
            const std::vector<Code> codes = validCodes(codec.decode);
            for (const qsizetype size : {qsizetype(300), qsizetype(9 * 1024 * 1024)}) {
                if (size > kLarge && !inUse) continue;
                const Joined text = makeText(codes, Kind::Mixed, size, 77);
                const QByteArray faults[] = {codec.invalidAlone, "\x82\n", "\x82\r", "\x82 ", "\x81\x7F"};
                const qsizetype places[] = {
                    0, 62, 63, 64, 65, size / 2, 1024 * 1024 - 1, 1024 * 1024, text.bytes.size() - 1};
                for (const QByteArray& fault : faults) {
                    for (const qsizetype at : places) {
                        if (at >= text.bytes.size()) continue;
                        QByteArray bytes = text.bytes;
                        bytes.insert(text.startFrom(at), fault);
                        EXPECT_FALSE(codec.decode(bytes).has_value())
                            << codec.name << " " << fault.toHex().constData() << " at " << at << " of "
                            << size;
                    }
                    EXPECT_FALSE(codec.decode(QByteArray(text.bytes + fault)).has_value()) << codec.name;
                }
                EXPECT_FALSE(codec.decode(QByteArray(text.bytes + "\x82")).has_value())
                    << codec.name << " lead at the end";
            }
            EXPECT_EQ(codec.decode(QByteArray()), QString());
            EXPECT_FALSE(codec.decode("\x82").has_value());
        }
    });
}

// A part decoded into a room of its exact length fills it and writes nothing past it, and one unit
// short of room it is refused, still writing nothing past the room: at every length up to a few
// blocks, in each kind of text, where the bytes are read a block and several characters at a time.
TEST(DoubleByteCodec, APartDecodesWithinItsRoom) {
    const std::pair<const char*, const DoubleByteCodec*> codecs[] = {
        {"CP932", &DoubleByteCodec::cp932()}, {"MacJapanese", &DoubleByteCodec::macJapanese()}};
    static constexpr char16_t kUntouched = 0xFFFF;
    withEachBlockLoop([&](bool) {
        for (const auto& [name, codec] : codecs) {
            const std::vector<Code> codes =
                validCodes(name == QByteArrayView("CP932") ? Codecs::decodeCP932 : Codecs::decodeMacJapanese);
            for (int kind = 0; kind < 7; ++kind) {
                const Joined text = makeText(codes, Kind(kind), 400, quint32(kind + 5));
                for (std::size_t n = 0; n < text.starts.size(); ++n) {
                    const QByteArrayView part(text.bytes.constData(), text.starts[n]);
                    const QString expected = *codec->decode(part);
                    ASSERT_EQ(codec->partLength(part), expected.size())
                        << name << " kind " << kind << " codes " << n;
                    for (const qsizetype room : {expected.size(), expected.size() - 1}) {
                        if (room < 0) continue;
                        std::vector<char16_t> out(std::size_t(room) + 80, kUntouched);
                        const qsizetype written = codec->decodePart(part, out.data(), room);
                        EXPECT_EQ(written, room == expected.size() ? room : -1)
                            << name << " kind " << kind << " codes " << n << " room " << room;
                        if (written >= 0) {
                            EXPECT_TRUE(QStringView(out.data(), written) == expected)
                                << name << " kind " << kind;
                        }
                        EXPECT_TRUE(std::all_of(out.begin() + room, out.end(),
                                                [](char16_t u) { return u == kUntouched; }))
                            << name << " kind " << kind << " codes " << n << " room " << room;
                    }
                }
            }
        }
    });
}

} // namespace
