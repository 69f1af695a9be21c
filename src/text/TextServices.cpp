// The answers to a text primitive's failure that need no window.
#include "text/TextServices.h"

#include <cstdio>

void StandardErrorTextServices::reportTextError(const QString& message) {
    std::fprintf(stderr, "%s\n\n", qUtf8Printable(message));
}

TextServices& ownPatternFailures() {
    static StandardErrorTextServices toStandardError;
    return toStandardError;
}
