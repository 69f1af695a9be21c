// The reporter of the text primitives' failures.
#include "text/TextError.h"

#include "text/TextServices.h"

#include <cstdio>

namespace TextError {

void report(const QString& message) {
    if (TextServices* services = Installed<TextServices>::installed())
        services->reportTextError(message);
    else
        std::fprintf(stderr, "%s\n\n", qUtf8Printable(message));
}

} // namespace TextError
