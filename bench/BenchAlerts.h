// An alert sink for the benchmarks: none is expected, so each alert is printed and counted.
#pragma once

#include "shared/Alerts.h"

#include <cstdio>

namespace bench {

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
