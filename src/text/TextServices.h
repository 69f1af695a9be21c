// What the text primitives ask of the layers above them: showing a failure they report themselves
// (a pattern that does not compile, a search that reached a limit). The application answers it
// with an alert (see app/ui/AppLinks.h), installed at launch; a program without the application
// (a fuzzer, a benchmark) installs StandardErrorTextServices, and the message goes to the standard
// error.
#pragma once

#include "text/Installed.h"

#include <QString>

class TextServices {
public:
    virtual ~TextServices() = default;

    virtual void reportTextError(const QString& message) = 0;
};

// A program's answer without alerts: the message on the standard error.
class StandardErrorTextServices : public TextServices {
public:
    void reportTextError(const QString& message) override;
};
