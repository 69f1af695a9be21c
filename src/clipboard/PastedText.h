// The text of the bytes another program hands over (a paste, a drop, a trim of its clipboard), one
// decoding for every route that takes it, so that the same bytes give the same text wherever they
// land: in a document, a text area or a line field.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace PastedText {

// What the bytes are, as their owner labelled them.
enum class Form {
    Utf8,         // UTF8_STRING, text/plain;charset=utf-8
    Latin1,       // STRING: a unit a byte
    CompoundText, // COMPOUND_TEXT: ISO 2022 with the X conventions (Japanese in JIS X 0208 among them)
};

// The text of `bytes`. Bytes that are not well formed become U+FFFD as Qt reads them (UTF-8: one
// for each maximal part of a sequence that cannot go on; COMPOUND_TEXT: one for each character its
// converter cannot map), never an error: another program's text is taken as it can be read. A
// byte-order mark stays in the text. Never longer than `bytes` in units.
QString decode(QByteArrayView bytes, Form form);

// `text` as one line, as a line field holds it: each line break (CR LF, CR, LF, NEL, LS, PS)
// becomes one space.
QString asOneLine(const QString& text);

} // namespace PastedText
