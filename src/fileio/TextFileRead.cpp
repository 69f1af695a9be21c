// Reads whole files and decodes them strictly with the in-process codecs.
#include "fileio/TextFileRead.h"

#include "fileio/Codecs.h"

#include <QFile>

#include <optional>

namespace TextFileRead {

namespace {

template <class Decode> ReadResult readWith(const QString& file, Decode decode) {
    if (file.isEmpty()) return {};
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) return {};
    std::optional<QString> text = decode(bytes);
    if (!text) return {ReadStatus::NotValid, QString()};
    return {ReadStatus::OK, std::move(*text)};
}

} // namespace

ReadResult ReadUTF8(const QString& file) {
    return readWith(file, Codecs::decodeUTF8);
}

ReadResult ReadUTF16LE(const QString& file) {
    return readWith(file, [](QByteArrayView bytes) { return Codecs::decodeUTF16(bytes, false); });
}

ReadResult ReadUTF16BE(const QString& file) {
    return readWith(file, [](QByteArrayView bytes) { return Codecs::decodeUTF16(bytes, true); });
}

ReadResult ReadMacJapanese(const QString& file) {
    return readWith(file, Codecs::decodeMacJapanese);
}

ReadResult ReadCP932(const QString& file) {
    return readWith(file, Codecs::decodeCP932);
}

} // namespace TextFileRead
