// A text primitive's failure shown to the user: an alert with an OK button.
#pragma once

#include "text/TextServices.h"

namespace Other {

class AlertSink;

// A text primitive's failure as the user reads it: the label that begins a regular expression's
// failure in the interface's language (the engine's own message stays as it is).
QString shownTextError(const QString& message);

// Shows each failure reported to it as a plain alert with an OK button, through `sink`; a search
// that the engine's limits or its budget stopped says, in the interface's language, that it took
// too long (the engine's own words are English, and read as if the pattern were wrong).
class AlertedTextErrors : public TextServices {
public:
    explicit AlertedTextErrors(AlertSink& sink) : sink_(sink) {}
    void reportTextError(const QString& message) override;
    void reportSearchTooLong(const QString& message) override;

private:
    AlertSink& sink_;
};

} // namespace Other
