// An alert sink for the benchmarks: none is expected, so each alert is printed and counted. And
// what a benchmark gives the code it calls to show alerts through.
#pragma once

#include "shared/Alerts.h"
#include "text/Installed.h"

#include <cstdio>

namespace bench {

// A sink that shows each alert through the one installed at that moment
// (Installed<Other::AlertSink>), as the application's links answer: what a benchmark gives a text
// view or a core function it calls. Lives for the whole program.
inline Other::AlertSink& installedAlerts() {
    class ToInstalled final : public Other::AlertSink {
    public:
        Other::AlertButton showAlert(const Other::AlertRequest& request) override {
            return Installed<Other::AlertSink>::get().showAlert(request);
        }
    };
    static ToInstalled sink;
    return sink;
}

class CountingSink : public Other::AlertSink {
public:
    Other::AlertButton showAlert(const Other::AlertRequest& request) override {
        ++count;
        std::printf("alert: %s %s\n", qPrintable(request.message), qPrintable(request.explanation));
        return Other::AlertButton::Action;
    }
    int count = 0;
};

} // namespace bench
