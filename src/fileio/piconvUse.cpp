// CP932 conversions of the save, through the in-process codec.
#include "fileio/piconvUse.h"

#include "fileio/Codecs.h"
#include "fileio/TextConv.h"

namespace piconvUse {

std::optional<QByteArray> piconvUTF8toCP932(const QString& text) {
    return Codecs::encodeCP932(TextConv::dropLeadingBOM(text));
}

std::optional<QString> piconvCP932toUTF8(const QByteArray& bytes) {
    return Codecs::decodeCP932(bytes);
}

} // namespace piconvUse
