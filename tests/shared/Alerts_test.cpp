// The quit request: queued, so it works before the event loop runs and lets the caller finish.
#include "app/ui/AppLinks.h"
#include "shared/Alerts.h"
#include "shared/SharedServices.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(AppQuit, QueuedUntilTheEventLoopRuns) {
    struct Shell : SharedServices {
        int calls = 0;
        void quit() override {
            ++calls;
            QCoreApplication::exit(7);
        }
    } shell;
    Installed<SharedServices>::install(&shell);
    Other::AppQuit();
    EXPECT_EQ(shell.calls, 0); // the caller's remaining code runs first
    EXPECT_EQ(QCoreApplication::exec(), 7);
    EXPECT_EQ(shell.calls, 1);
    Installed<SharedServices>::install(&App::defaults().quit);
}

TEST(AppQuit, WithoutHandlerTheEventLoopEnds) {
    Other::AppQuit();
    EXPECT_EQ(QCoreApplication::exec(), 0);
}
