// Converters between the system's text and the bytes the save writes.
#include "fileio/TextConv.h"

#include "fileio/Codecs.h"

namespace TextConv {

QStringView dropLeadingBOM(QStringView text) {
    return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
}

std::optional<QByteArray> convToUTF16(const QString& text) {
    // An empty text gives empty bytes here, so an empty UTF-16 save carries no FF FE mark at all.
    if (text.isEmpty()) return QByteArray();
    std::optional<QByteArray> bytes = Codecs::encodeUTF16(dropLeadingBOM(text), false);
    // The mark is added only after encoding succeeded; a refused text passes through as
    // std::nullopt.
    if (bytes) bytes->prepend("\xFF\xFE", 2);
    return bytes;
}

std::optional<QByteArray> convToUTF16LE(const QString& text) {
    return Codecs::encodeUTF16(dropLeadingBOM(text), false);
}

std::optional<QByteArray> convToUTF16BE(const QString& text) {
    // The flag picks the byte order: false above writes UTF-16LE, true here writes UTF-16BE.
    return Codecs::encodeUTF16(dropLeadingBOM(text), true);
}

std::optional<QByteArray> convToASCII(const QString& text) {
    return Codecs::encodeASCII(dropLeadingBOM(text));
}

std::optional<QByteArray> convToMacJapanese(const QString& text) {
    return Codecs::encodeMacJapanese(dropLeadingBOM(text));
}

std::optional<QString> convMacJapaneseToUTF8(const QByteArray& bytes) {
    return Codecs::decodeMacJapanese(bytes);
}

} // namespace TextConv
