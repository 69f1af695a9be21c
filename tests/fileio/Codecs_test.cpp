// The CP932 and MacJapanese codecs against Perl Encode, code by code, and the strictness of all codecs.
#include "TestSupport.h"
#include "fileio/Codecs.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QProcess>
#include <QStringDecoder>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

using Decoder = std::function<std::optional<QString>(QByteArrayView)>;
using Encoder = std::function<std::optional<QByteArray>(QStringView)>;

struct Codec {
    const char* perlName;
    Decoder decode;
    Encoder encode;
    int userAreaLastLead; // the last lead byte of the user-defined area
};

const Codec kCp932{"cp932", Codecs::decodeCP932, Codecs::encodeCP932, 0xF9};
const Codec kMacJapanese{"MacJapanese", Codecs::decodeMacJapanese, Codecs::encodeMacJapanese, 0xFC};

// Runs one perl program (no shell) and returns its output lines.
QList<QByteArray> perlLines(const char* program, const QString& encoding) {
    QProcess perl;
    perl.start(QStringLiteral("perl"),
               {QStringLiteral("-MEncode"), QStringLiteral("-e"), QString::fromLatin1(program), encoding});
    EXPECT_TRUE(perl.waitForFinished(tovtest::kPatientMs));
    EXPECT_EQ(perl.exitCode(), 0) << perl.readAllStandardError().constData();
    QList<QByteArray> lines = perl.readAllStandardOutput().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// "bytes-in-hex:units-in-hex" for every single byte and every pair of bytes whose first is 80-FF;
// "X" where Perl refuses the bytes or leaves an incomplete character undecoded.
constexpr char kPerlDecodeAll[] = R"PERL(
my $e = find_encoding($ARGV[0]) or die;
sub dec {
    my $s = shift;
    my $u = eval { $e->decode($s, Encode::FB_CROAK) };
    return (defined $u && !length $s) ? join(' ', map { sprintf '%04X', ord } split //, $u) : 'X';
}
print unpack('H*', chr $_), ':', dec(chr $_), "\n" for 0 .. 255;
for my $l (0x80 .. 0xFF) { for my $t (0 .. 255) { my $s = chr($l) . chr($t); print unpack('H*', $s), ':', dec($s), "\n"; } }
)PERL";

// "scalar-in-hex:bytes-in-hex" for every Unicode scalar value Perl encodes.
constexpr char kPerlEncodeAll[] = R"PERL(
my $e = find_encoding($ARGV[0]) or die;
for my $u (0 .. 0x10FFFF) {
    next if $u >= 0xD800 && $u <= 0xDFFF;
    my $c = chr $u;
    my $b = eval { $e->encode($c, Encode::FB_CROAK) };
    printf "%X:%s\n", $u, unpack('H*', $b) if defined $b && length $b;
}
)PERL";

QString unitsText(const std::optional<QString>& text) {
    if (!text) return QStringLiteral("X");
    QStringList units;
    for (const QChar c : *text)
        units << QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return units.join(QLatin1Char(' '));
}

// The user-defined area: lead F0 onwards, 188 codes a lead, from U+E000.
std::optional<char16_t> userAreaUnit(const Codec& codec, QByteArrayView code) {
    if (code.size() != 2) return std::nullopt;
    const int lead = quint8(code[0]), trail = quint8(code[1]);
    if (lead < 0xF0 || lead > codec.userAreaLastLead || trail < 0x40 || trail == 0x7F || trail > 0xFC)
        return std::nullopt;
    return char16_t(0xE000 + (lead - 0xF0) * 188 + (trail < 0x80 ? trail - 0x40 : trail - 0x41));
}

QByteArray userAreaCode(int index) {
    const int trail = index % 188;
    const char code[2] = {char(0xF0 + index / 188), char(trail < 63 ? 0x40 + trail : 0x41 + trail)};
    return QByteArray(code, 2);
}

void PrintTo(const Codec& codec, std::ostream* out) {
    *out << codec.perlName;
}

class CodecVsPerl : public ::testing::TestWithParam<Codec> {};

TEST_P(CodecVsPerl, DecodesEveryCodeAsPerlDoes) {
    const Codec& codec = GetParam();
    const QList<QByteArray> lines = perlLines(kPerlDecodeAll, QString::fromLatin1(codec.perlName));
    ASSERT_EQ(lines.size(), 256 + 128 * 256);
    int mismatches = 0, sequences = 0;
    for (const QByteArray& line : lines) {
        const QByteArray bytes = QByteArray::fromHex(line.left(line.indexOf(':')));
        QString expected = QString::fromLatin1(line.mid(line.indexOf(':') + 1));
        if (const auto unit = userAreaUnit(codec, bytes))
            expected = unitsText(QString(QChar(*unit))); // both codecs give the area to U+E000 on
        const QString actual = unitsText(codec.decode(bytes));
        if (actual != expected && ++mismatches <= 10)
            ADD_FAILURE() << line.constData() << " decoded as " << actual.toStdString();
        // A code that decodes to several characters encodes back from exactly those characters
        // (a pair of bytes whose first is a character of its own holds two codes instead).
        const bool oneCode = bytes.size() == 1 || !codec.decode(bytes.left(1));
        if (oneCode && expected.contains(QLatin1Char(' '))) {
            ++sequences;
            if (const auto text = codec.decode(bytes)) {
                EXPECT_EQ(codec.encode(*text), bytes) << line.constData();
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(sequences, QByteArrayView(codec.perlName) == "MacJapanese" ? 56 : 0);
}

TEST_P(CodecVsPerl, EncodesEveryScalarAsPerlDoes) {
    const Codec& codec = GetParam();
    QHash<char32_t, QByteArray> perl;
    for (const QByteArray& line : perlLines(kPerlEncodeAll, QString::fromLatin1(codec.perlName))) {
        const int colon = line.indexOf(':');
        perl.insert(char32_t(line.left(colon).toUInt(nullptr, 16)), QByteArray::fromHex(line.mid(colon + 1)));
    }
    ASSERT_GT(perl.size(), 7000);
    // The user-defined area is encoded from U+E000 on, as CP932 does it in Perl already.
    for (int i = 0; i <= (codec.userAreaLastLead - 0xF0) * 188 + 187; ++i)
        perl.insert(char32_t(0xE000 + i), userAreaCode(i));
    int mismatches = 0;
    for (char32_t u = 0; u <= 0x10FFFF; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        const auto units = QChar::fromUcs4(u); // not QString::fromUcs4, which drops U+FEFF
        const std::optional<QByteArray> ours = codec.encode(QStringView(units));
        const auto found = perl.constFind(u);
        const bool same = found == perl.constEnd() ? !ours : (ours && *ours == *found);
        if (!same && ++mismatches <= 10)
            ADD_FAILURE() << "U+" << QString::number(u, 16).toStdString() << " encoded as "
                          << (ours ? ours->toHex().toStdString() : "nothing");
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_P(CodecVsPerl, UserAreaRoundTripsBothWays) {
    const Codec& codec = GetParam();
    const int count = (codec.userAreaLastLead - 0xF0) * 188 + 188;
    QByteArray bytes;
    QString text;
    for (int i = 0; i < count; ++i) {
        bytes += userAreaCode(i);
        text += QChar(0xE000 + i);
    }
    EXPECT_EQ(codec.decode(bytes), text);
    EXPECT_EQ(codec.encode(text), bytes);
    EXPECT_EQ(codec.encode(QString(QChar(0xE000 + count))), std::nullopt); // just past the area
}

TEST_P(CodecVsPerl, RefusesInvalidBytesWholly) {
    const Codec& codec = GetParam();
    const QByteArray cases[] = {
        QByteArray("abc\x81", 4),     // lone lead byte at the end
        QByteArray("\x81", 1),        // only a lead byte
        QByteArray("\x81\x20xyz", 5), // trail byte below 40
        QByteArray("\x81\x7F", 2),    // trail byte 7F
        QByteArray("\x88\x20", 2),    // trail byte outside a row with codes
        QByteArray("\x81\xFD", 2),    // trail byte past FC
        QByteArray("\xEF\x40", 2),    // lead byte without codes in either encoding
    };
    for (const QByteArray& bytes : cases)
        EXPECT_EQ(codec.decode(bytes), std::nullopt) << bytes.toHex().constData();
    EXPECT_EQ(codec.decode(QByteArray()), QString());
}

TEST_P(CodecVsPerl, EncoderRefusesWhatItCannotHold) {
    const Codec& codec = GetParam();
    const QString cases[] = {
        QStringLiteral("abc\U0001F600"), // outside the BMP
        QStringLiteral("\u0301"),        // combining acute accent
        QStringLiteral("x\uF900"),       // compatibility ideograph
        QString(QChar(0xD800)) + u"a",   // unpaired surrogate
        QString(QChar(0xDC00)),
    };
    for (const QString& text : cases)
        EXPECT_EQ(codec.encode(text), std::nullopt) << text.toStdString();
    EXPECT_EQ(codec.encode(QString()), QByteArray());
}

INSTANTIATE_TEST_SUITE_P(Japanese, CodecVsPerl, ::testing::Values(kCp932, kMacJapanese),
                         [](const auto& info) { return std::string(info.param.perlName); });

TEST(DoubleByte, DecodesToAgreesWithDecodingAndComparing) {
    using Decode = std::optional<QString> (*)(QByteArrayView);
    using DecodesTo = bool (*)(QByteArrayView, QStringView);
    const struct {
        Decode decode;
        DecodesTo decodesTo;
    } codecs[] = {{Codecs::decodeCP932, Codecs::cp932DecodesTo},
                  {Codecs::decodeMacJapanese, Codecs::macJapaneseDecodesTo}};
    // Plain, double-byte, MacJapanese sequences (85AB, 8591), the user area, and invalid input.
    const QByteArray inputs[] = {
        QByteArray(),
        QByteArray("abc"),
        QByteArray("\x82\xa0\x88\x9f\r\n"),
        QByteArray("x\x85\xab\x85\x91y"),
        QByteArray("\xf0\x40"),
        QByteArray("abc\x81"),
        QByteArray("\x81\x20xyz"),
        QByteArray("\xfd\xfe\xff\x80\xa0"),
    };
    for (const auto& codec : codecs)
        for (const QByteArray& bytes : inputs) {
            const QString decoded = codec.decode(bytes).value_or(QStringLiteral("a"));
            QStringList candidates = {decoded, decoded + QLatin1Char('z'), QString()};
            if (!decoded.isEmpty()) {
                candidates << decoded.chopped(1);
                QString changed = decoded;
                changed[changed.size() / 2] = QChar(changed[changed.size() / 2].unicode() ^ 1);
                candidates << changed;
            }
            for (const QString& text : candidates)
                EXPECT_EQ(codec.decodesTo(bytes, text), codec.decode(bytes) == text)
                    << bytes.toHex().constData() << " " << unitsText(text).toStdString();
        }
}

TEST(MacJapanese, SpecialSingleBytesRoundTrip) {
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"\x5C", QStringLiteral("\u00A5")},
        {"\x80", QStringLiteral("\\")},
        {"\xA0", QStringLiteral("\u00A0")},
        {"\xFD", QStringLiteral("\u00A9")},
        {"\xFE", QStringLiteral("\u2122")},
        {"\xFF", QStringLiteral("\u2026\uF87F")},
        {"\x81\x63", QStringLiteral("\u2026")}, // the ellipsis alone has its own code
        {"\xFF\x81\x63", QStringLiteral("\u2026\uF87F\u2026")},
        {"\x86\x9E", QStringLiteral("\uF861FAX")},    // the hint character picks the code
        {"FAX", QStringLiteral("FAX")},               // plain letters stay letters
        {"\x87\x91", QStringLiteral("\u5927\u20DD")}, // ideograph in a circle
        {"\x91\xE5", QStringLiteral("\u5927")},
        {"\xED\x40\x83\x40", QStringLiteral("\u30A1\uF87E\u30A1")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Codecs::decodeMacJapanese(c.bytes), c.text) << c.bytes.toHex().constData();
        EXPECT_EQ(Codecs::encodeMacJapanese(c.text), c.bytes) << c.bytes.toHex().constData();
    }
    EXPECT_EQ(Codecs::decodeMacJapanese(QByteArray("\x7F", 1)), std::nullopt);
    EXPECT_EQ(Codecs::encodeMacJapanese(QStringLiteral("\uF861FA")), std::nullopt); // hint cut short
    EXPECT_EQ(Codecs::encodeMacJapanese(QStringLiteral("\uF87E")), std::nullopt);
}

TEST(Cp932, DuplicateCodesEncodeToOneChoice) {
    // NEC row 13 (87xx), the NEC-selected IBM rows (EDxx, EExx) and the IBM rows (FAxx-FCxx) share
    // characters; each encodes to the one code Perl Encode picks.
    const struct {
        QByteArray code;
        QByteArray encodedBack;
    } cases[] = {
        {"\xFA\x40", "\xFA\x40"}, {"\xEE\xEF", "\xFA\x40"}, // small roman numeral one
        {"\x87\x54", "\x87\x54"}, {"\xFA\x4A", "\x87\x54"}, // roman numeral one
        {"\x81\xCA", "\x81\xCA"}, {"\xEE\xF9", "\x81\xCA"}, {"\xFA\x54", "\x81\xCA"}, // not sign
        {"\xED\x40", "\xFA\x5C"}, {"\xFA\x5C", "\xFA\x5C"},
    };
    for (const auto& c : cases) {
        const auto text = Codecs::decodeCP932(c.code);
        ASSERT_TRUE(text) << c.code.toHex().constData();
        EXPECT_EQ(Codecs::encodeCP932(*text), c.encodedBack) << c.code.toHex().constData();
    }
}

TEST(Cp932, AgreesWithPiconvOnMixedText) {
    const QString text = QStringLiteral("日本語 English ｶﾀｶﾅ ①Ⅹ㈱ ～ － ￢ \u2225 \uE000 end\r\n");
    const auto bytes = Codecs::encodeCP932(text);
    ASSERT_TRUE(bytes);
    QProcess piconv;
    piconv.start(QStringLiteral("piconv"), {QStringLiteral("-f"), QStringLiteral("utf8"),
                                            QStringLiteral("-t"), QStringLiteral("cp932")});
    piconv.write(text.toUtf8());
    piconv.closeWriteChannel();
    ASSERT_TRUE(piconv.waitForFinished(tovtest::kPatientMs));
    EXPECT_EQ(piconv.exitCode(), 0);
    EXPECT_EQ(piconv.readAllStandardOutput(), *bytes);
    EXPECT_EQ(Codecs::decodeCP932(*bytes), text);
}

TEST(Utf8, ReadsStrictlyAndKeepsTheMark) {
    const struct {
        QByteArray bytes;
        std::optional<QString> text;
    } cases[] = {
        {"", QString()},
        {"A\xE3\x81\x82", QStringLiteral("Aあ")},
        {"\xEF\xBB\xBF"
         "A",
         QStringLiteral("\uFEFFA")}, // the mark stays
        {"\xF0\x9F\x98\x80", QStringLiteral("\U0001F600")},
        {"\xEF\xBF\xBE", QStringLiteral("\uFFFE")}, // a noncharacter is well-formed
        {"\xC0\x80", std::nullopt},                 // overlong
        {"\xE0\x80\xAF", std::nullopt},             // overlong
        {"\xED\xA0\x80", std::nullopt},             // encoded surrogate
        {"\xF4\x90\x80\x80", std::nullopt},         // past U+10FFFF
        {"\xE3\x81", std::nullopt},                 // cut short at the end
        {"a\x80z", std::nullopt},                   // stray continuation byte
        {"\xFF", std::nullopt},
        {"\xEF\xBF\xBD", QStringLiteral("\uFFFD")}, // a real U+FFFD is kept
    };
    for (const auto& c : cases)
        EXPECT_EQ(Codecs::decodeUTF8(c.bytes), c.text) << c.bytes.toHex().constData();
}

// The program's UTF-8 decoder against Qt's strict one (stateless, the mark kept), which it stands
// in for: every sequence of one and two bytes, every lead with every second byte and the bytes that
// bound the ranges of Table 3-7 after it, each alone and between runs of ASCII and of wider
// characters of every length around the decoder's blocks of 32 bytes. Both must refuse the same
// bytes and give the same text.
TEST(Utf8, DecodesAsQtsStrictDecoder) {
    const auto qtDecode = [](QByteArrayView bytes) -> std::optional<QString> {
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        QString text = decoder.decode(bytes);
        if (decoder.hasError()) return std::nullopt;
        return text;
    };
    const char bounds[] = {'\x00', '\x41', '\x7F', '\x80', '\x8F', '\x90', '\x9F', '\xA0',
                           '\xBF', '\xC0', '\xC2', '\xDF', '\xE0', '\xED', '\xF4', '\xFF'};
    std::vector<QByteArray> sequences;
    for (int lead = 0; lead < 256; ++lead) {
        sequences.push_back(QByteArray(1, char(lead)));
        for (int second = 0; second < 256; ++second) {
            const QByteArray two{char(lead), char(second)};
            sequences.push_back(two);
            if (lead < 0xC0) continue;
            for (const char third : bounds) {
                sequences.push_back(two + third);
                if (lead < 0xF0) continue;
                for (const char fourth : bounds)
                    sequences.push_back(two + third + fourth);
            }
        }
    }
    qsizetype valid = 0;
    for (const QByteArray& bytes : sequences) {
        const std::optional<QString> expected = qtDecode(bytes);
        valid += expected.has_value();
        ASSERT_EQ(Codecs::decodeUTF8(bytes), expected) << bytes.toHex().constData();
    }
    EXPECT_GT(valid, 60'000); // the valid sequences among them were many
    // Each kind of sequence amid other text, at every position around the blocks.
    const QByteArray amid[] = {
        "\xE3\x81\x82", "\xC3\xA9",     "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\xEF\xBB\xBF", "\xE3\x81",
        "\x80",         "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC1\xBF",         "\xE0\x9F\xBF", "\xF8"};
    const QByteArray fillers[] = {"a", "\xE3\x81\x84", "\xD0\x96"};
    for (const QByteArray& filler : fillers)
        for (int before = 0; before <= 40; ++before)
            for (int after = 0; after <= 34; after += 3)
                for (const QByteArray& sequence : amid) {
                    const QByteArray bytes = filler.repeated(before) + sequence + filler.repeated(after);
                    ASSERT_EQ(Codecs::decodeUTF8(bytes), qtDecode(bytes)) << bytes.toHex().constData();
                }
}

// Decoding into memory of the caller's stops at the room it is given: with room for exactly the
// text it is done, with a unit less it says so and writes nothing past the room.
TEST(Utf8, DecodesIntoItsRoomOnly) {
    const QString texts[] = {QStringLiteral("a").repeated(70),
                             QStringLiteral("あいう") + QStringLiteral("b").repeated(40),
                             QStringLiteral("x\U0001F600"), QStringLiteral("\u00E9")};
    for (const QString& text : texts) {
        const QByteArray bytes = text.toUtf8();
        std::vector<char16_t> memory(std::size_t(text.size()) + 40, u'#');
        const Codecs::Utf8Decoding done = Codecs::decodeUtf8Into(bytes, memory.data(), text.size());
        ASSERT_EQ(done.outcome, Codecs::Utf8Decoded::Done);
        EXPECT_EQ(QStringView(memory.data(), done.end), text);
        std::fill(memory.begin(), memory.end(), u'#');
        const qsizetype room = text.size() - 1;
        EXPECT_EQ(Codecs::decodeUtf8Into(bytes, memory.data(), room).outcome, Codecs::Utf8Decoded::NoRoom);
        EXPECT_TRUE(std::all_of(memory.begin() + room, memory.end(), [](char16_t u) { return u == u'#'; }))
            << qPrintable(text);
        EXPECT_EQ(Codecs::decodeUtf8Into(QByteArray(bytes + "\xFF"), memory.data(), text.size() + 1).outcome,
                  Codecs::Utf8Decoded::NotValid);
    }
}

// The UTF-8 writer gives Qt's bytes for texts of every length around its blocks of eight and of
// sixteen units, with characters of each width (a surrogate pair also across a block's edge and at
// the very end) in every mix, and never writes past the room of three bytes a unit it is promised.
TEST(Utf8, WritesAsQtDoesAndStaysInItsRoom) {
    const QString characters[] = {
        QStringLiteral("a"),          QString(QChar(0x7F)),     QString(QChar(0x80)),
        QStringLiteral("\u00E9"),     QStringLiteral("\u07FF"), QStringLiteral("\u0800"),
        QStringLiteral("あ"),         QStringLiteral("\uD7FF"), QStringLiteral("\uE000"),
        QStringLiteral("\uFFFF"),     QStringLiteral("\r\n"),   QStringLiteral("\U0001F600"),
        QStringLiteral("\U0010FFFF"),
    };
    constexpr int kCount = int(std::size(characters));
    std::vector<QString> texts;
    quint32 state = 7;
    for (int length = 0; length <= 72; ++length) {
        for (int mix = 0; mix < 24; ++mix) {
            QString text;
            while (text.size() < length) {
                state = state * 1664525u + 1013904223u;
                // Some mixes draw from few characters, so that runs of one width come up too.
                const int from = mix % 4 == 0 ? (mix / 4) % kCount : 0;
                const int span = mix % 4 == 0 ? 1 : mix % 4 == 1 ? 3 : kCount;
                text += characters[(from + int(state >> 16) % span) % kCount];
            }
            texts.push_back(text);
        }
    }
    for (int at = 0; at < 40; ++at) // a pair at every place around the first blocks' edges
        texts.push_back(QStringLiteral("あ").repeated(at) + QStringLiteral("\U0001F600") +
                        QStringLiteral("x").repeated(40 - at));
    for (const QString& text : texts) {
        const qsizetype room = text.size() * 3;
        std::vector<uchar> out(std::size_t(room) + 32, 0xA5);
        const uchar* end = Codecs::writeUtf8(text, out.data());
        const QByteArray expected = text.toUtf8();
        ASSERT_EQ(QByteArray(reinterpret_cast<const char*>(out.data()), end - out.data()), expected)
            << text.toUtf8().toHex(' ').constData();
        EXPECT_TRUE(std::all_of(out.begin() + room, out.end(), [](uchar b) { return b == 0xA5; }))
            << "written past its room: " << text.toUtf8().toHex(' ').constData();
    }
}

// Up to each stop, the writer that rewrites line breaks on the way gives writeUtf8's bytes of the
// units before it and leaves `from` at it, wherever the stop falls in a block of sixteen units,
// with one stop or two; a surrogate without its partner before a stop gives null, one after it is
// no matter yet. Nothing is written past the room of three bytes a unit.
TEST(Utf8, WritesUpToEachStopAndRefusesLoneSurrogates) {
    const QString characters[] = {
        QStringLiteral("a"),      QStringLiteral("\u00E9"),     QStringLiteral("あ"),
        QStringLiteral("\uFFFF"), QStringLiteral("\U0001F600"), QStringLiteral("\r"),
        QStringLiteral("\n"),     QString(QChar(0xD800)),       QString(QChar(0xDC00)),
        QStringLiteral(" "),
    };
    constexpr int kCount = int(std::size(characters));
    struct Stops {
        char16_t a, b;
    };
    const Stops stopSets[] = {{u'\r', u'\r'}, {u'\r', u'\n'}};
    quint32 state = 11;
    for (int length = 0; length <= 72; ++length) {
        for (int mix = 0; mix < 40; ++mix) {
            QString text;
            while (text.size() < length) {
                state = state * 1664525u + 1013904223u;
                // Mostly the letters and the wide characters, so that long runs between stops
                // come up; the stops and the lone surrogates now and then.
                const int pick = int(state >> 16) % 100;
                const int common = mix % 2 == 0 ? 1 : 5; // ASCII alone, or every width
                text += characters[pick < 92 ? pick % common : 5 + pick % (kCount - 5)];
            }
            for (const Stops stops : stopSets) {
                const char16_t* from = reinterpret_cast<const char16_t*>(text.utf16());
                const char16_t* const end = from + text.size();
                const qsizetype room = text.size() * 3;
                std::vector<uchar> out(std::size_t(room) + 32, 0xA5);
                uchar* o = out.data();
                const char16_t* line = from;
                while (line <= end) {
                    const char16_t* stop = line;
                    while (stop < end && *stop != stops.a && *stop != stops.b)
                        ++stop;
                    const QString units(reinterpret_cast<const QChar*>(line), stop - line);
                    const char16_t* at = line;
                    uchar* const before = o;
                    uchar* const written = Codecs::writeUtf8Until(at, end, o, stops.a, stops.b);
                    if (!Codecs::isWellFormed(units)) {
                        ASSERT_EQ(written, nullptr) << text.toUtf8().toHex(' ').constData();
                        break;
                    }
                    ASSERT_NE(written, nullptr) << text.toUtf8().toHex(' ').constData();
                    ASSERT_EQ(at, stop) << "at " << (line - reinterpret_cast<const char16_t*>(text.utf16()));
                    ASSERT_EQ(QByteArray(reinterpret_cast<const char*>(before), written - before),
                              units.toUtf8())
                        << units.toUtf8().toHex(' ').constData();
                    o = written;
                    if (stop == end) break;
                    *o++ = '|'; // the break as a save writes it, one byte for its unit
                    line = stop + 1;
                }
                EXPECT_TRUE(std::all_of(out.begin() + room, out.end(), [](uchar b) { return b == 0xA5; }))
                    << "written past its room: " << text.toUtf8().toHex(' ').constData();
            }
        }
    }
}

// Where a change of width meets the writer's blocks: one character of each width (a surrogate
// without its partner too) at every place of a run of another width over the first blocks, written
// whole, and up to a stop (one stop or two) after the text or right after that character.
TEST(Utf8, EveryPlaceOfAWidthChangeInTheBlocks) {
    const QString runs[] = {QStringLiteral("a"), QStringLiteral("\u00E9"), QStringLiteral("あ"),
                            QStringLiteral("\U0001F600")};
    const QString ones[] = {QStringLiteral("a"),          QStringLiteral("\u00E9"), QStringLiteral("あ"),
                            QStringLiteral("\U0001F600"), QString(QChar(0xD800)),  QString(QChar(0xDC00))};
    struct Stops {
        char16_t a, b;
    };
    constexpr qsizetype kUnits = 52;
    for (const QString& run : runs)
        for (const QString& one : ones)
            for (qsizetype at = 0; at * run.size() < kUnits; ++at) {
                const QString before = run.repeated(at) + one;
                const QString after = run.repeated((kUnits - at * run.size()) / run.size());
                const bool wellFormed = Codecs::isWellFormed(one);
                SCOPED_TRACE((before + after).toUtf8().toHex(' ').toStdString());
                const QString text = before + after;
                std::vector<uchar> out(std::size_t(text.size() + 2) * 3 + 32, 0xA5);
                const uchar* end = Codecs::writeUtf8(text, out.data());
                if (!wellFormed) {
                    EXPECT_EQ(end, nullptr);
                } else {
                    ASSERT_NE(end, nullptr);
                    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out.data()), end - out.data()),
                              text.toUtf8());
                }
                for (const Stops stops : {Stops{u'\r', u'\r'}, Stops{u'\n', u'\r'}})
                    for (const QString& head : {text, before}) {
                        const QString stopped = head + QChar(stops.b) + after;
                        const char16_t* from = reinterpret_cast<const char16_t*>(stopped.utf16());
                        const char16_t* const stop = from + head.size();
                        const uchar* written = Codecs::writeUtf8Until(
                            from, from + stopped.size(), out.data(), stops.a, stops.b);
                        if (!wellFormed) {
                            EXPECT_EQ(written, nullptr);
                            continue;
                        }
                        ASSERT_NE(written, nullptr);
                        EXPECT_EQ(from, stop);
                        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out.data()), written - out.data()),
                                  head.toUtf8());
                    }
            }
}

TEST(Utf16, DropsOneMarkAndRefusesUnpairedSurrogates) {
    const struct {
        QByteArray little;
        std::optional<QString> text;
    } cases[] = {
        {"", QString()},
        {QByteArray("A\0", 2), QStringLiteral("A")},
        {QByteArray("\xFF\xFE"
                    "A\0",
                    4),
         QStringLiteral("A")},                                         // one mark dropped
        {QByteArray("\xFF\xFE\xFF\xFE", 4), QStringLiteral("\uFEFF")}, // only one
        {QByteArray("\xFE\xFF"
                    "A\0",
                    4),
         QStringLiteral("\uFFFEA")},                                  // the other order's mark is text
        {QByteArray("=\xD8\0\xDE", 4), QStringLiteral("\U0001F600")}, // a pair
        {QByteArray("=\xD8", 2), std::nullopt},                       // high surrogate at the end
        {QByteArray("=\xD8"
                    "A\0",
                    4),
         std::nullopt},                          // high surrogate, then a letter
        {QByteArray("\0\xDE", 2), std::nullopt}, // low surrogate alone
        {QByteArray("A\0B", 3), std::nullopt},   // odd length
    };
    for (const auto& c : cases) {
        QByteArray big = c.little;
        for (qsizetype i = 0; i + 1 < big.size(); i += 2)
            std::swap(big[i], big[i + 1]);
        EXPECT_EQ(Codecs::decodeUTF16(c.little, false), c.text) << c.little.toHex().constData();
        EXPECT_EQ(Codecs::decodeUTF16(big, true), c.text) << big.toHex().constData();
        if (c.text) { // the mark aside, encoding gives the bytes back
            const QByteArray noMark = c.little.startsWith("\xFF\xFE") ? c.little.mid(2) : c.little;
            EXPECT_EQ(Codecs::encodeUTF16(*c.text, false), noMark);
        }
    }
    EXPECT_EQ(Codecs::encodeUTF16(QString(QChar(0xDC00)), true), std::nullopt);
    EXPECT_EQ(Codecs::encodeUTF16(QStringLiteral("A"), true), QByteArray("\0A", 2));
}

TEST(Utf16, WellFormedMeansEverySurrogatePaired) {
    const struct {
        QString text;
        bool wellFormed;
    } cases[] = {
        {QString(), true},
        {QStringLiteral("a\U0001F600b"), true},
        {QString(QChar(0xD83D)), false},                                 // high surrogate at the end
        {QString(QChar(0xDE00)), false},                                 // low surrogate alone
        {QString(QChar(0xD83D)) + QChar(u'a'), false},                   // high, then a letter
        {QString(QChar(0xDE00)) + QChar(0xD83D), false},                 // the pair reversed
        {QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE00), false}, // two highs, one low
    };
    for (const auto& c : cases)
        EXPECT_EQ(Codecs::isWellFormed(c.text), c.wellFormed) << c.text.size();
}

TEST(Ascii, HoldsSevenBitsOnly) {
    EXPECT_EQ(Codecs::encodeASCII(QStringLiteral("plain\t~\x7F")), QByteArray("plain\t~\x7F"));
    EXPECT_EQ(Codecs::encodeASCII(QStringLiteral("caf\u00E9")), std::nullopt);
    EXPECT_EQ(Codecs::encodeASCII(QString()), QByteArray());
}

} // namespace

// Inputs of many megabytes are decoded on all cores in parts that end after a line feed: the
// outcome is the one decoding of the small pieces they repeat gives, an invalid byte anywhere
// refuses the whole, and a lead byte before a line feed (which would end a part) stays invalid.
TEST(DoubleByte, LargeInputsDecodeAsAWhole) {
    using Decode = std::optional<QString> (*)(QByteArrayView);
    constexpr qsizetype kLarge = 9 * 1024 * 1024;
    const auto repeated = [](const QByteArray& piece) {
        return piece.repeated((kLarge + piece.size() - 1) / piece.size());
    };
    // Each codec's own double-byte codes and the user area; MacJapanese's with sequences (85AB, 8591).
    const struct {
        Decode decode;
        QByteArray lines, oneLine;
    } codecs[] = {
        {Codecs::decodeCP932, "x\x87\x40\x82\xa0\x88\x9f\xf0\x40 \xfa\x40\r\n", "\x82\xa0\x87\x40"},
        {Codecs::decodeMacJapanese, "x\x85\xab\x85\x91y \x82\xa0\x88\x9f\xf0\x40\r\n", "\x82\xa0\x85\xab"},
    };
    for (const auto& [decode, lines, oneLine] : codecs) {
        for (const QByteArray& piece : {lines, oneLine}) {
            const QByteArray bytes = repeated(piece);
            const std::optional<QString> small = decode(piece);
            ASSERT_TRUE(small.has_value()) << piece.toHex().constData();
            const std::optional<QString> whole = decode(bytes);
            ASSERT_TRUE(whole.has_value());
            EXPECT_TRUE(*whole == small->repeated(bytes.size() / piece.size()));
        }
        QByteArray late = repeated(lines);
        late[late.size() - 100] = '\x81'; // a lead byte before a space
        late[late.size() - 99] = ' ';
        EXPECT_FALSE(decode(late).has_value());
        QByteArray leadBeforeBreak = repeated(lines);
        const qsizetype edge = leadBeforeBreak.indexOf('\n', 3 * 1024 * 1024);
        leadBeforeBreak[edge - 1] = '\x82'; // in place of the CR: a lead byte with LF as its trail
        EXPECT_FALSE(decode(leadBeforeBreak).has_value());
        EXPECT_FALSE(decode(QByteArray(repeated(lines) + "\x82")).has_value());
    }
}
