// The reporter of the text primitives' failures.
#include "text/TextError.h"

#include "text/TextServices.h"

#include <cstdio>

namespace TextError {

void report(const QString& message) {
    Installed<TextServices>::get().reportTextError(message);
}

} // namespace TextError

void StandardErrorTextServices::reportTextError(const QString& message) {
    std::fprintf(stderr, "%s\n\n", qUtf8Printable(message));
}
