// Where the text primitives send a failure they report themselves (a pattern that does not
// compile, a search that reached a limit): to the reporter the layer above installs, which shows it
// as an alert.
#pragma once

#include <QString>

#include <functional>

namespace TextError {

// Hands the message to the installed reporter; without one it goes to the standard error.
void report(const QString& message);
// Installs the reporter (an empty one goes back to the standard error).
void setReporter(std::function<void(const QString& message)> reporter);

} // namespace TextError
