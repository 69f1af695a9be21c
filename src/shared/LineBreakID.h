// The line-break form of a save.
#pragma once

#include <QtGlobal>

// The line breaks a save writes: each value is the number stored for it (the "SaveLineBreaksID"
// preference) and the item's index in every line-break pop-up, so never renumber one. A save with
// NotDetermined, or with a number that stands for no value, writes the line breaks as they are, as
// Keep does. A switch on it names every value and has no default, so that the compiler points to
// every switch a new form must reach.
enum class LineBreakID : qint64 {
    NotDetermined = -1, // no save has chosen one yet
    LF = 0,
    CRLF = 1,
    CR = 2,
    Keep = 3, // the line breaks as the text has them
};
