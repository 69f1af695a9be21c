// The module TextConv: turns text into the bytes of a target encoding, and MacJapanese bytes back.
//
// Each converter to bytes refuses (std::nullopt: the save's loss path, nothing is written) a text
// holding a character its encoding cannot hold. Before encoding, one leading U+FEFF is dropped:
// it is the UTF-8 file's byte-order mark kept by the reader, and the target writes its own mark
// where it has one. The save's round-trip loss check therefore compares the decoded bytes with
// dropLeadingBOM(source). An empty text gives empty bytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace TextConv {

// The text without one leading U+FEFF.
QStringView dropLeadingBOM(QStringView text);

// The bytes FF FE, then the text in UTF-16LE.
std::optional<QByteArray> convToUTF16(const QString& text);
// UTF-16LE and UTF-16BE without a byte-order mark.
std::optional<QByteArray> convToUTF16LE(const QString& text);
std::optional<QByteArray> convToUTF16BE(const QString& text);
std::optional<QByteArray> convToASCII(const QString& text);
std::optional<QByteArray> convToMacJapanese(const QString& text);

// MacJapanese bytes as text; std::nullopt when they are not valid MacJapanese.
std::optional<QString> convMacJapaneseToUTF8(const QByteArray& bytes);

} // namespace TextConv
