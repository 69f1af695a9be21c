// Where the text primitives send a failure they report themselves (a pattern that does not
// compile, a search that reached a limit): to the installed TextServices, which shows it as an
// alert.
#pragma once

#include <QString>

namespace TextError {

// Hands the message to the installed TextServices; without one it goes to the standard error.
void report(const QString& message);

} // namespace TextError
