// Where the caret goes in a text: by grapheme, by word, to line ends; CR LF is one step.
#pragma once

#include "editor/UndoStack.h"

class TextModel;

namespace TextNavigation {

// Where the text starts for the caret: after a byte-order mark (U+FEFF) that begins the text,
// which a UTF-8 file keeps so that it saves back byte for byte; 0 otherwise. No move, deletion,
// word or line below goes before it, so typing at the start never puts text before the mark.
qsizetype textStart(const TextModel& model);

// The next and previous grapheme boundary; a line break (CR LF included) is one step.
qsizetype nextGrapheme(const TextModel& model, qsizetype pos);
qsizetype previousGrapheme(const TextModel& model, qsizetype pos);

// The end of the next word and the start of the previous one (dictionary word breaks, so
// Japanese moves by words too); they go over line breaks.
qsizetype nextWordEnd(const TextModel& model, qsizetype pos);
qsizetype previousWordStart(const TextModel& model, qsizetype pos);

// The word (or run of other characters) at pos, for a double click; empty at an empty line.
TextRange wordAt(const TextModel& model, qsizetype pos);

// The logical line holding pos with its break, for a triple click.
TextRange lineAt(const TextModel& model, qsizetype pos);

} // namespace TextNavigation
