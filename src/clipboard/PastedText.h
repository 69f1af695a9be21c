// The text of the bytes another program hands over (a paste, a drop, a trim of its clipboard), one
// decoding for every route that takes it, so that the same bytes give the same text wherever they
// land: in a document, a text area or a line field.
#pragma once

#include "clipboard/XTextForm.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace PastedText {

// Reads a stretch of COMPOUND_TEXT that its decoder has found well formed: the escape sequences
// that designate the sets in use, then characters of those sets (and controls other than NUL), or
// one extended segment. Gives their text, or nullopt when it cannot read them all. On X this is
// Xlib's conversion, which wrote most such texts.
using CompoundTextReader = std::function<std::optional<QString>(QByteArrayView stretch)>;

// The text of `bytes`, in the form their owner labelled them with. A byte that cannot be read
// becomes U+FFFD, never an error and never a control character: another program's text is taken as
// it can be read. UTF-8: one U+FFFD for each maximal part of a sequence that cannot go on (the
// Unicode Standard's practice); a byte-order mark stays in the text. COMPOUND_TEXT: its escape
// sequences, controls, direction marks and UTF-8 segments are read here, its characters by `read`
// (each that `read` cannot map, each character of a set of 96 × 96, and each byte that is no whole
// character, becomes one U+FFFD, and so does a C1 control that `read` gives); without `read`, the
// characters of the sets COMPOUND_TEXT starts with (ASCII in GL, Latin-1's right half in GR) are
// read here too, and each other character, and each extended segment, is one U+FFFD. Never longer
// than `bytes` in units.
QString decode(QByteArrayView bytes, XTextForm::Form form, const CompoundTextReader& read = {});

// `text` as one line, as a line field holds it: each line break (CR LF, CR, LF, NEL, LS, PS)
// becomes one space.
QString asOneLine(const QString& text);

} // namespace PastedText
