// The part of the benchmark text that CP932 can hold, for the benchmarks that read or write CP932.
#pragma once

#include "fileio/Codecs.h"

#include <QString>

#include <array>

namespace bench {

// The text without the characters CP932 cannot hold or reads back as another character.
inline QString cp932HoldableText(const QString& text) {
    std::array<qint8, 0x10000> holds;
    holds.fill(-1);
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        qint8& known = holds[c.unicode()];
        if (known < 0) {
            const auto bytes = c.isSurrogate() ? std::nullopt : Codecs::encodeCP932(QStringView(&c, 1));
            known = bytes && Codecs::decodeCP932(*bytes) == QString(c);
        }
        if (known) out += c;
    }
    return out;
}

} // namespace bench
