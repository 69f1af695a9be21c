// What the formatting engine asks of the layers above it: the checkup row's two calls into the
// checkup subsystem, and the sink that shows a row's alerts. The application answers them (see
// app/ui/AppLinks.h); whoever runs a set gives the answer with the run (Formatting::runUserSet).
#pragma once

#include <QString>

namespace Other {
class AlertSink;
}

class FormattingServices {
public:
    virtual ~FormattingServices() = default;

    // Whether an enabled checkup item matches somewhere in `text`.
    virtual bool CheckupCommon(const QString& text) = 0;
    // Shows the checkup panel, made when it does not exist; the run does not wait for the panel.
    virtual void ShowCheckupPanel() = 0;

    // The sink that shows what a row reports (a pattern's error, a Perl output too large).
    virtual Other::AlertSink& alertSink() = 0;
};
