// Running a command in a copy of the test process whose address space may grow only a little.
#pragma once

#include "TestSupport.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

// AddressSanitizer reserves terabytes of address space for its shadow memory, and an allocation
// that fails under it ends the process with its report instead of throwing: a test that limits the
// address space cannot run in such a build. Used at the start of such a test, or in its SetUp.
#if defined(__SANITIZE_ADDRESS__)
#define TOVTEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVTEST_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef TOVTEST_ADDRESS_SANITIZER
#define TOVTEST_SKIP_WITH_ADDRESS_SANITIZER()                                                                \
    GTEST_SKIP() << "an address-space limit cannot hold under AddressSanitizer, which reserves "             \
                    "terabytes for its shadow memory and ends the process when an allocation fails"
#else
#define TOVTEST_SKIP_WITH_ADDRESS_SANITIZER() static_cast<void>(0)
#endif

namespace tovtest {

// Runs `command` in a copy of this process (runInChild) whose address space may grow by `room`
// bytes from then on, recording the alerts it shows. The report: what `command` returned, then
// each alert's message on a line of its own ("no limit" when the limit could not be set). Expects
// the copy to end by itself with exit code 0 within `timeoutMs`, by default a time only a hang
// reaches on a busy machine.
inline QByteArray runUnderAddressSpaceLimit(long room, const std::function<QByteArray()>& command,
                                            int timeoutMs = kPatientMs) {
    const ChildRun child = runInChild(
        [&]() -> QByteArray {
            RecordingAlertSink alerts;
            // The copy keeps the stacks of the threads this process ran; the first thread it starts
            // gives them back. Started now, before the room is measured, that room is what it has.
            std::thread([] {}).join();
            if (!limitAddressSpaceGrowth(room)) return "no limit";
            QByteArray report = command();
            for (const Other::AlertRequest& alert : alerts.alerts)
                report += "\n" + alert.message.toUtf8();
            return report;
        },
        timeoutMs, 8L << 30);
    EXPECT_TRUE(child.finished);
    EXPECT_EQ(child.exitCode, 0) << child.report.constData();
    return child.report;
}

} // namespace tovtest
