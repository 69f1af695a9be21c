// Strict codecs: the Japanese ones through their lookup tables, the Unicode ones and ASCII here.
#include "fileio/Codecs.h"

#include "fileio/DoubleByteCodec.h"
#include "text/HugePages.h"
#include "text/LoneSurrogates.h"

#include <QStringDecoder>
#include <QtEndian>

namespace Codecs {

std::optional<QString> decodeCP932(QByteArrayView bytes) {
    return DoubleByteCodec::cp932().decode(bytes);
}

std::optional<QByteArray> encodeCP932(QStringView text) {
    return DoubleByteCodec::cp932().encode(text);
}

std::optional<QString> decodeMacJapanese(QByteArrayView bytes) {
    return DoubleByteCodec::macJapanese().decode(bytes);
}

std::optional<QByteArray> encodeMacJapanese(QStringView text) {
    return DoubleByteCodec::macJapanese().encode(text);
}

bool cp932DecodesTo(QByteArrayView bytes, QStringView text) {
    return DoubleByteCodec::cp932().decodesTo(bytes, text);
}

bool macJapaneseDecodesTo(QByteArrayView bytes, QStringView text) {
    return DoubleByteCodec::macJapanese().decodesTo(bytes, text);
}

std::optional<QString> decodeUTF8(QByteArrayView bytes) {
    // Stateless: an incomplete sequence at the end is an error, not input kept for later.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    // Decoded straight into a buffer that holds the longest result, so that a large file's text
    // is written once, into huge pages, and never copied or grown.
    QString text(decoder.requiredSpace(bytes.size()), Qt::Uninitialized);
    Memory::adviseHugePages(text.data(), std::size_t(text.size()) * sizeof(QChar));
    const QChar* end = decoder.appendToBuffer(text.data(), bytes);
    if (decoder.hasError()) return std::nullopt;
    text.truncate(end - text.constData());
    return text;
}

bool isWellFormed(QStringView text) {
    return Utf16::firstLoneSurrogate(text) < 0;
}

std::optional<QString> decodeUTF16(QByteArrayView bytes, bool bigEndian) {
    if (bytes.size() % 2) return std::nullopt;
    const uchar* data = reinterpret_cast<const uchar*>(bytes.data());
    qsizetype units = bytes.size() / 2;
    const char16_t firstUnit =
        units ? (bigEndian ? qFromBigEndian<quint16>(data) : qFromLittleEndian<quint16>(data)) : 0;
    if (units && firstUnit == 0xFEFF) {
        data += 2;
        --units;
    }
    QString text(units, Qt::Uninitialized);
    if (bigEndian)
        qFromBigEndian<quint16>(data, units, text.data());
    else
        qFromLittleEndian<quint16>(data, units, text.data());
    if (!isWellFormed(text)) return std::nullopt;
    return text;
}

std::optional<QByteArray> encodeUTF16(QStringView text, bool bigEndian) {
    if (!isWellFormed(text)) return std::nullopt;
    if (text.isEmpty()) return QByteArray(); // an empty view may hold no storage to copy from
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    if (bigEndian)
        qToBigEndian<quint16>(text.utf16(), text.size(), bytes.data());
    else
        qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

std::optional<QByteArray> encodeASCII(QStringView text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (const QChar c : text) {
        if (c.unicode() > 0x7F) return std::nullopt;
        *out++ = char(c.unicode());
    }
    return bytes;
}

} // namespace Codecs
