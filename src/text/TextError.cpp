// The reporter of the text primitives' failures.
#include "text/TextError.h"

#include <cstdio>

namespace TextError {
namespace {

std::function<void(const QString&)>& current() {
    static std::function<void(const QString&)> reporter;
    return reporter;
}

} // namespace

void report(const QString& message) {
    if (current())
        current()(message);
    else
        std::fprintf(stderr, "%s\n\n", qUtf8Printable(message));
}

void setReporter(std::function<void(const QString& message)> reporter) {
    current() = std::move(reporter);
}

} // namespace TextError
