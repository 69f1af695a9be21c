// An alert sink for the benchmarks: none is expected, so each alert is printed and counted. And
// what a benchmark gives the code it calls to show alerts through.
#pragma once

#include "app/ui/AppLinks.h"
#include "shared/Alerts.h"

#include <cstdio>

namespace bench {

// What a benchmark gives a text view or a core function it calls: each alert goes to the sink
// installed at that moment, as the application's links answer.
inline Other::AlertSink& installedAlerts() {
    return App::installedAlerts();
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
