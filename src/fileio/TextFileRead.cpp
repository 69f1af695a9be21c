// Reads whole files and decodes them strictly with the in-process codecs.
#include "fileio/TextFileRead.h"

#include "fileio/Codecs.h"
#include "shared/HugePages.h"

#include <QFile>

#include <optional>

namespace TextFileRead {

namespace {

// The whole file; empty when it cannot be opened or a read fails. A file of many megabytes is read
// into huge pages in place of readAll's 4 KiB pages, whose faults cost more than the reading.
std::optional<QByteArray> readAllBytes(QFile& in) {
    const qint64 size = in.size();
    if (size <= 0) {
        const QByteArray bytes = in.readAll(); // a device that cannot tell its size
        if (in.error() != QFileDevice::NoError) return std::nullopt;
        return bytes;
    }
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    Memory::adviseHugePages(bytes.data(), std::size_t(bytes.size()));
    qsizetype got = 0;
    while (got < bytes.size()) {
        const qint64 n = in.read(bytes.data() + got, bytes.size() - got);
        if (n < 0) return std::nullopt;
        if (n == 0) break; // the file became shorter since it was measured
        got += qsizetype(n);
    }
    bytes.truncate(got);
    if (got == size) bytes += in.readAll(); // or longer
    if (in.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

template <class Decode> ReadResult readWith(const QString& file, Decode decode) {
    if (file.isEmpty()) return {};
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return {};
    const std::optional<QByteArray> bytes = readAllBytes(in);
    if (!bytes) return {};
    std::optional<QString> text = decode(*bytes);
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
