// A Perl row that never ends, run as long work: the program keeps painting while perl works, the
// progress window comes, and its Cancel ends perl and the run, the text kept.
#include "ShownLongWork.h"
#include "TestSupport.h"
#include "formatting/FormattingRun.h"
#include "formatting/FormattingServices.h"
#include "shared/ui/LongWorkHost.h"
#include "text/Installed.h"
#include "text/LongWork.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(PerlRowCancel, CancelEndsAPerlRowThatNeverEnds) {
    tovtest::ShownLongWork host;
    LongWork::setShowAfterMs(0);
    LongWork::setPumpIntervalMs(1);
    // Longer than the test program may run: only the Cancel can end this row.
    const int timeout = Formatting::perlRowTimeoutMs();
    Formatting::setPerlRowTimeoutMs(10 * 60 * 1000);
    Formatting::RowClass forever;
    forever.kind = QStringLiteral("RegEx: Perl");
    forever.find = QStringLiteral("1 while 1;");
    Formatting::RowClass after; // never reached
    after.kind = QStringLiteral("non-RegEx");
    after.find = QStringLiteral("a");
    after.replace = QStringLiteral("b");
    after.caseless = QStringLiteral("0");

    int clicks = 0;
    host.setPumpHook([&] {
        QPushButton* cancel = LongWorkHost::cancelButton(LongWorkHost::progressWindow());
        if (!cancel || clicks > 0) return;
        ++clicks;
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    QString result = QStringLiteral("unchanged");
    const bool ended = LongWork::run(host, QStringLiteral("Running"), true, [&] {
        result = Formatting::runUserSet(Installed<FormattingServices>::get(), QStringLiteral("abc\n"),
                                        {forever, after});
    });
    host.setPumpHook({});
    Formatting::setPerlRowTimeoutMs(timeout);
    LongWork::setShowAfterMs(1000);
    LongWork::setPumpIntervalMs(50);

    EXPECT_FALSE(ended);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(result, QStringLiteral("unchanged"));
    EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);
}

} // namespace
