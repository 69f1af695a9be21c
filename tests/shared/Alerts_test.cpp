// The quit request: queued, so it works before the event loop runs and lets the caller finish.
#include "shared/Alerts.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(AppQuit, QueuedUntilTheEventLoopRuns) {
    int calls = 0;
    Other::setQuitHandler([&calls] {
        ++calls;
        QCoreApplication::exit(7);
    });
    Other::AppQuit();
    EXPECT_EQ(calls, 0); // the caller's remaining code runs first
    EXPECT_EQ(QCoreApplication::exec(), 7);
    EXPECT_EQ(calls, 1);
    Other::setQuitHandler(nullptr);
}

TEST(AppQuit, WithoutHandlerTheEventLoopEnds) {
    Other::AppQuit();
    EXPECT_EQ(QCoreApplication::exec(), 0);
}
