// Replace-all on plain texts in one pass, and the width of a text in a font.
#pragma once

#include "text/TextEdits.h"

#include <QFont>
#include <QString>

namespace forText {

// Every occurrence of find, taken left to right without overlap and ignoring letter case (Qt's
// case-insensitive comparison), replaced by replacement as given. An empty source gives an empty
// text; an empty find gives the source unchanged.
QString ReplaceFastAll(const QString& source, const QString& find, const QString& replacement);

// The same with occurrences that are identical unit for unit (no case folding, no normalization).
QString ReplaceFastAllB(const QString& source, const QString& find, const QString& replacement);

// The occurrences that ReplaceFastAll (Qt::CaseInsensitive) or ReplaceFastAllB (Qt::CaseSensitive)
// replace, as the edits that make its result.
void ReplaceAllEdits(const QString& source, const QString& find, const QString& replacement,
                     Qt::CaseSensitivity cs, TextEdits& edits);

// The advance width of the text drawn in the font, in the units of widget geometry (the unit a Mac
// calls a point).
double textWidth(const QString& text, const QFont& font);

} // namespace forText
