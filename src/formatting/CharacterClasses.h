// The five character classes of the formatting conversions: their built-in values and the values
// in force, each one PCRE bracket expression that the user may edit.
#pragma once

#include <QString>

namespace Formatting {

struct CharClasses {
    QString whitespacesA;           // line-start and line-end whitespace
    QString whitespacesB;           // whitespace around full-width brackets
    QString fullWidthLeftBrackets;  // opening full-width brackets
    QString fullWidthRightBrackets; // closing full-width brackets
    QString fullWidthChars;         // what counts as a full-width character

    bool operator==(const CharClasses&) const = default;
};

// The built-in values, the one definition that start-up and the class sheet share.
const CharClasses& builtInCharClasses();

// The classes in force, read anew at every conversion so that an edit takes effect at the next run.
CharClasses currentCharClasses();
void setCurrentCharClasses(const CharClasses& classes);

} // namespace Formatting
