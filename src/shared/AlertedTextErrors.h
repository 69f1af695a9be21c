// A text primitive's failure shown to the user: an alert with an OK button.
#pragma once

#include "text/TextServices.h"

namespace Other {

class AlertSink;

// Shows each failure reported to it as a plain alert with an OK button, through `sink`.
class AlertedTextErrors : public TextServices {
public:
    explicit AlertedTextErrors(AlertSink& sink) : sink_(sink) {}
    void reportTextError(const QString& message) override;

private:
    AlertSink& sink_;
};

} // namespace Other
