// The quit request: queued, so it works before the event loop runs and lets the caller finish.
#include "app/ui/App.h"
#include "app/ui/AppLinks.h"
#include "app/ui/AppQuit.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(RequestQuit, QueuedUntilTheEventLoopRuns) {
    struct Shell : QuitHandler {
        int calls = 0;
        void quit() override {
            ++calls;
            QCoreApplication::exit(7);
        }
    } shell;
    Installed<QuitHandler>::install(&shell);
    App::requestQuit();
    EXPECT_EQ(shell.calls, 0); // the caller's remaining code runs first
    EXPECT_EQ(QCoreApplication::exec(), 7);
    EXPECT_EQ(shell.calls, 1);
    Installed<QuitHandler>::install(&App::defaults().quit);
}

TEST(RequestQuit, WithoutHandlerTheEventLoopEnds) {
    App::requestQuit();
    EXPECT_EQ(QCoreApplication::exec(), 0);
}
