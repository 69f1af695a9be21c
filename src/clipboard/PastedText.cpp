// Another program's bytes decoded one way for every route.
#include "clipboard/PastedText.h"

#include "fileio/Codecs.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace PastedText {

namespace {

// The bytes of `bytes` in the encoding ICU names `name`; each byte or sequence it cannot map
// becomes U+FFFD. The text is never longer in units than the bytes.
QString throughIcu(const char* name, QByteArrayView bytes) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(name, &status), &ucnv_close);
    if (U_FAILURE(status)) return QString(bytes.size(), QChar::ReplacementCharacter);
    QString text(bytes.size() + 1, Qt::Uninitialized); // one more lets the converter end the text
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()),
                                         int32_t(text.size()), bytes.data(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status)) return QString(bytes.size(), QChar::ReplacementCharacter);
    text.truncate(length);
    return text;
}

// A character set that COMPOUND_TEXT designates into GL or GR.
enum class Set {
    Ascii,
    JisRoman,    // JIS X 0201, its Latin half: ASCII but for YEN SIGN and OVERLINE
    JisKatakana, // JIS X 0201, its katakana half
    Latin,       // a right half of ISO 8859 (GR only), by the converter `converter`
    Double,      // a set of 94 × 94 (JIS X 0208, GB 2312, KS C 5601), through its EUC form
    Unknown,     // a set the program does not know: U+FFFD for each character
};
struct Designation {
    Set set = Set::Ascii;
    const char* converter = nullptr; // ICU's name of the EUC or ISO 8859 form
};

// The designation an escape sequence's intermediate bytes and final byte name: GL for "(" and
// "$(" (and "$", the old form), GR for ")", "-" and "$)".
Designation designated(QByteArrayView intermediates, char final) {
    if (intermediates == "(" || intermediates == ")") {
        if (final == 'B') return {Set::Ascii};
        if (final == 'J') return {Set::JisRoman};
        if (final == 'I') return {Set::JisKatakana};
    } else if (intermediates == "-") {
        static constexpr std::pair<char, const char*> kLatin[] = {
            {'A', "ISO-8859-1"}, {'B', "ISO-8859-2"}, {'C', "ISO-8859-3"},
            {'D', "ISO-8859-4"}, {'F', "ISO-8859-7"}, {'G', "ISO-8859-6"},
            {'H', "ISO-8859-8"}, {'L', "ISO-8859-5"}, {'M', "ISO-8859-9"}};
        for (const auto& [letter, name] : kLatin)
            if (final == letter) return {Set::Latin, name};
    } else if (intermediates == "$(" || intermediates == "$)" || intermediates == "$") {
        if (final == 'A') return {Set::Double, "GB2312"};
        if (final == 'B' || final == '@') return {Set::Double, "EUC-JP"};
        if (final == 'C') return {Set::Double, "EUC-KR"};
    }
    return {Set::Unknown};
}

// The text of a run of graphic bytes (all of GL, 0x20–0x7F, or all of GR, 0xA0–0xFF) in `set`.
QString inSet(const Designation& set, QByteArrayView run) {
    QString text;
    switch (set.set) {
    case Set::Ascii:
    case Set::JisRoman:
        for (const char byte : run) {
            const char16_t c = char16_t(uchar(byte) & 0x7F);
            text += set.set == Set::JisRoman && c == 0x5C   ? QChar(0xA5)
                    : set.set == Set::JisRoman && c == 0x7E ? QChar(0x203E)
                                                            : QChar(c);
        }
        return text;
    case Set::JisKatakana:
        for (const char byte : run) {
            const int c = uchar(byte) & 0x7F;
            text += c >= 0x21 && c <= 0x5F ? QChar(char16_t(0xFF61 + c - 0x21)) : QChar::ReplacementCharacter;
        }
        return text;
    case Set::Latin: {
        QByteArray high(run.data(), run.size());
        for (char& byte : high)
            byte = char(uchar(byte) | 0x80);
        return throughIcu(set.converter, high);
    }
    case Set::Double: {
        // The EUC form: each byte with its high bit; a space or DEL of GL stays itself.
        QByteArray euc;
        for (qsizetype at = 0; at < run.size();) {
            const uchar byte = uchar(run[at]);
            if (byte == 0x20 || byte == 0x7F) {
                text += throughIcu(set.converter, euc) + QChar(char16_t(byte));
                euc.clear();
                ++at;
                continue;
            }
            euc += char(byte | 0x80);
            ++at;
        }
        return text + throughIcu(set.converter, euc);
    }
    case Set::Unknown:
        return QString(run.size(), QChar::ReplacementCharacter);
    }
    return text;
}

// COMPOUND_TEXT: ISO 2022 as the X conventions use it. GL starts as ASCII and GR as the right half
// of Latin-1; escape sequences designate other sets into them; a UTF-8 segment stands between
// ESC % G and ESC % @; an extended segment of another encoding (ESC % / and its length) and a
// set the program does not know read as U+FFFD; direction marks (CSI … ]) are no text.
QString fromCompoundText(QByteArrayView bytes) {
    QString text;
    Designation gl{Set::Ascii}, gr{Set::Latin, "ISO-8859-1"};
    const qsizetype size = bytes.size();
    for (qsizetype at = 0; at < size;) {
        const uchar byte = uchar(bytes[at]);
        if (byte == 0x1B) {
            qsizetype end = at + 1;
            while (end < size && uchar(bytes[end]) >= 0x20 && uchar(bytes[end]) <= 0x2F)
                ++end;
            if (end >= size) break; // a sequence cut off at the end: no text
            const QByteArrayView intermediates = bytes.sliced(at + 1, end - at - 1);
            const char final = bytes[end];
            at = end + 1;
            if (intermediates == "%" && final == 'G') {
                const qsizetype stop = QByteArrayView(bytes).indexOf("\x1b%@", at);
                const qsizetype segmentEnd = stop < 0 ? size : stop;
                text += decode(bytes.sliced(at, segmentEnd - at), Form::Utf8);
                at = stop < 0 ? size : stop + 3;
            } else if (intermediates == "%/" && at + 2 <= size) {
                const qsizetype length =
                    (qsizetype(uchar(bytes[at]) & 0x7F) << 7) | (uchar(bytes[at + 1]) & 0x7F);
                text += QChar::ReplacementCharacter;
                at = std::min(size, at + 2 + length);
            } else if (!intermediates.isEmpty() && intermediates != "%") {
                const Designation set = designated(intermediates, final);
                const bool toGl = intermediates == "(" || intermediates == "$(" || intermediates == "$";
                (toGl ? gl : gr) = set;
            }
            continue;
        }
        if (byte == 0x9B) { // CSI: a direction mark, up to its final byte
            ++at;
            while (at < size && !(uchar(bytes[at]) >= 0x40 && uchar(bytes[at]) <= 0x7E))
                ++at;
            ++at;
            continue;
        }
        if (byte < 0x20 || (byte >= 0x80 && byte < 0xA0)) {
            text += byte < 0x20 ? QChar(char16_t(byte)) : QChar::ReplacementCharacter;
            ++at;
            continue;
        }
        // A run of graphic bytes in one half.
        const bool right = byte >= 0xA0;
        qsizetype end = at;
        while (end < size &&
               (right ? uchar(bytes[end]) >= 0xA0 : uchar(bytes[end]) >= 0x20 && uchar(bytes[end]) < 0x80))
            ++end;
        text += inSet(right ? gr : gl, bytes.sliced(at, end - at));
        at = end;
    }
    return text;
}

} // namespace

QString decode(QByteArrayView bytes, Form form) {
    switch (form) {
    case Form::Latin1:
        return QString::fromLatin1(bytes);
    case Form::CompoundText:
        return fromCompoundText(bytes);
    case Form::Utf8:
        break;
    }
    // Well-formed UTF-8 (nearly every text) by the program's own decoder, straight into its place;
    // the rest by Qt's, which marks each fault with U+FFFD (a sequence cut off at the end too) and
    // keeps a leading U+FEFF as the program's own does.
    if (std::optional<QString> decoded = Codecs::decodeUTF8(bytes)) return *std::move(decoded);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QString asOneLine(const QString& text) {
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') continue; // CR LF: one break
        const bool lineBreak = c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
        line += lineBreak ? QChar(u' ') : QChar(c);
    }
    return line;
}

} // namespace PastedText
