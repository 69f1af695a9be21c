// Where the text primitives send a failure they report themselves (a pattern that does not
// compile, a search that reached a limit): to the installed TextServices, which shows it as an
// alert (or writes it to the standard error in a program without alerts).
#pragma once

#include <QString>

namespace TextError {

// Hands the message to the installed TextServices.
void report(const QString& message);

} // namespace TextError
