// A regular expression's Find Previous searches an edited document in a copy of its text: where the
// memory available cannot take the copy, the command ends with the memory alert, the document and
// the selection as they were, and the program lives (before, the failed copy ended it). A plain
// Find Next and Find Previous, and a regular expression's Find Next, read the text where it lies, and
// find in the same room. The copy a search keeps gives way to a later command that needs its room.
#include "AddressSpaceLimit.h"
#include "FindPanelWindow.h"
#include "RowBuilders.h"
#include "TestSupport.h"
#include "controls/ui/TextAreaFind.h"
#include "editor/TextModel.h"
#include "formatting/FormattingServices.h"
#include "text/Installed.h"
#include "text/PcreRegex.h"

#include <QCheckBox>
#include <QTest>

#include <malloc.h>
#include <sched.h>

#include <gtest/gtest.h>

namespace {

constexpr long kMiB = 1L << 20;

class FindMemory : public ::testing::Test, public tovtest::FindPanelWindow {};

// 40 Mi units and a typed key: a copy, 80 MiB, is larger than any block the heaps of other threads
// hold in reserve, so it cannot be made in the room the child is given.
TEST_F(FindMemory, ASearchWhoseCopyCannotBeMadeEndsWithTheMemoryAlertAndAPlainOneNeedsNone) {
    TOVTEST_SKIP_WITH_ADDRESS_SANITIZER();
    const QString text =
        QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789abc\n").repeated(qsizetype(1) << 20);
    view->setString(text);
    window->show();
    view->setSelectedRange(text.size(), 0);
    QTest::keyClick(view, Qt::Key_X);
    ASSERT_EQ(view->model()->length(), text.size() + 1);
    panel->CheckWrapAround->setChecked(true);
    panel->CheckInSelection->setChecked(false);
    const QByteArray tooLarge =
        "\n\xE2\x80\x9CPrevious\xE2\x80\x9D could not be completed: its result is too large "
        "for the memory available.";
    // From 10: the first line's "xyz0" at 23, or round the start to the last line's.
    const struct {
        const char* name;
        bool regEx;
        void (FindPanel::*command)();
        QByteArray report;
    } cases[] = {
        {"Next", false, &FindPanel::findNext, "selected 23+4"},
        {"Previous", false, &FindPanel::findPrevious, "selected 41943023+4"},
        {"Next", true, &FindPanel::findNext, "selected 23+4"},
        {"Previous", true, &FindPanel::findPrevious, "selected 10+0" + tooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.regEx ? " with RegEx" : ""));
        panel->findTextArea->setString(QStringLiteral("xyz0"));
        panel->CheckRegEx->setChecked(c.regEx);
        view->setSelectedRange(10, 0);
        const QByteArray report = tovtest::runUnderAddressSpaceLimit(16 * kMiB, [&]() -> QByteArray {
            (panel.data()->*c.command)();
            const TextRange selected = view->selectedRange();
            return "selected " + QByteArray::number(selected.start) + "+" +
                   QByteArray::number(selected.length);
        });
        EXPECT_EQ(report, c.report);
    }
}

// Nothing a regular expression's Find Next leaves behind on an edited text (80 MiB as a copy) takes
// the room a later command needs: a set run on the first 4 Mi units after the search finishes in
// room that it has after a plain search, far less than such a copy and the run need together
// (before, a kept copy had the run refused, until copies gave way to commands). The child runs on one core,
// so that no helper thread's stack or heap changes the room the run needs.
TEST_F(FindMemory, ASearchsKeptCopyGivesWayToACommandThatNeedsTheRoom) {
    TOVTEST_SKIP_WITH_ADDRESS_SANITIZER();
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024); // large blocks go back to the system when freed
    PcreBudget::setAllowance(tovtest::kPatientSearch);
    const QString text =
        QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789abc\n").repeated(qsizetype(1) << 20);
    view->setString(text);
    window->show();
    view->setSelectedRange(text.size(), 0);
    QTest::keyClick(view, Qt::Key_X);
    ASSERT_EQ(view->model()->length(), text.size() + 1);
    panel->CheckWrapAround->setChecked(true);
    panel->CheckInSelection->setChecked(false);
    panel->findTextArea->setString(QStringLiteral("xyz0"));
    const QList<Formatting::RowClass> rows{
        rowbuild::row(QStringLiteral("RegEx: PCRE"), QStringLiteral("a"), QStringLiteral("A"))};
    for (const bool regEx : {false, true}) {
        SCOPED_TRACE(regEx ? "after a RegEx search" : "after a plain search");
        panel->CheckRegEx->setChecked(regEx);
        view->setSelectedRange(10, 0);
        const QByteArray report = tovtest::runUnderAddressSpaceLimit(170 * kMiB, [&]() -> QByteArray {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(sched_getcpu(), &one);
            if (sched_setaffinity(0, sizeof one, &one) != 0) return "not on one core";
            panel->findNext();
            const TextRange found = view->selectedRange();
            view->setSelectedRange(0, qsizetype(4) << 20);
            Window1::runFormattingSet(
                window, QStringLiteral("Capitals"), true,
                [&](const QString& past, qsizetype offset) {
                    return Formatting::runUserSetEdits(Installed<FormattingServices>::get(), past, rows,
                                                       offset);
                },
                [&](const QString& whole) {
                    return Formatting::runUserSet(Installed<FormattingServices>::get(), whole, rows);
                });
            return "found at " + QByteArray::number(found.start) + ", then " +
                   view->model()->text(0, 4).toUtf8();
        });
        EXPECT_EQ(report, "found at 23, then Abcd");
    }
}

} // namespace
