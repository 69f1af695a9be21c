// The module piconvUse: converts between the system's text and CP932 bytes for the save.
//
// The conversions now run in process with the CP932 codec: no outside converter and no temporary
// file. Like TextConv's converters, the conversion to CP932 refuses (std::nullopt: the save's loss
// path) a text holding a character CP932 cannot hold, after dropping one leading U+FEFF. A few
// characters encode one way only (U+00A5 becomes 5C), so the save's round trip through
// piconvCP932toUTF8 still decides whether the text survived.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace piconvUse {

std::optional<QByteArray> piconvUTF8toCP932(const QString& text);
// CP932 bytes as text; std::nullopt when they are not valid CP932.
std::optional<QString> piconvCP932toUTF8(const QByteArray& bytes);

} // namespace piconvUse
