// Find Next and Find Previous on a large text run as long work that can be cancelled, by the
// progress window's Cancel and by Escape: a regular expression that backtracks without end (which
// would hold the program until its budget ran out, then say "the search took too long") and a
// plain find text that is only found after wrapping round. A cancel leaves the text, the selection
// and the scroll position as they were, shows no alert and no message, and the panel finds again
// afterwards.
#include "FindPanelWindow.h"
#include "LongWorkTestSupport.h"
#include "ShownLongWork.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/Shell.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "find/ui/FindPanel.h"
#include "shared/ui/LongWorkHost.h"
#include "text/Installed.h"
#include "text/LongWork.h"
#include "text/PcreRegex.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace {

enum class Way { Cancel, Escape };

struct Case {
    const char* what;
    bool previous;
    bool regEx;
    Way way;
    // A text under a million characters, whose searches are over at once unless a pattern holds
    // them: they become long work only then.
    bool small = false;
};

const Case kCases[] = {
    {"NextRunawayPatternByCancel", false, true, Way::Cancel},
    {"NextRunawayPatternByEscape", false, true, Way::Escape},
    {"PreviousRunawayPatternByCancel", true, true, Way::Cancel},
    {"PreviousRunawayPatternByEscape", true, true, Way::Escape},
    {"NextPlainTextByCancel", false, false, Way::Cancel},
    {"NextPlainTextByEscape", false, false, Way::Escape},
    {"PreviousPlainTextByCancel", true, false, Way::Cancel},
    {"PreviousPlainTextByEscape", true, false, Way::Escape},
    {"NextRunawayPatternInASmallTextByCancel", false, true, Way::Cancel, true},
    {"PreviousRunawayPatternInASmallTextByEscape", true, true, Way::Escape, true},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

// Lines of 28 "a": at each of their positions "(a|aa)+c" tries every way of splitting the rest of
// the line into "a" and "aa" (some hundred thousand) before it fails; its one match is at the end
// (without a "c" in it the engine would see at once that a small text has no match). The plain find
// text is only at the very start, before the selection, and at the very end, after it.
QString runawayText(bool small) {
    const QString line = QString(28, u'a') + u'\n';
    const qsizetype units = small ? qsizetype(64) << 10 : qsizetype(1) << 20;
    return QStringLiteral("needle\n") + line.repeated(units / line.size() + 1) +
           QStringLiteral("ac\nneedle\n");
}

class FindCancel : public ::testing::TestWithParam<Case>, public tovtest::FindPanelWindow {
protected:
    void SetUp() override {
        // A cancel that works comes at the search's first pump; one that does not leaves the search
        // to run until this budget is spent, which then says so in an alert.
        PcreBudget::setAllowance(
            PcreAllowance{std::chrono::seconds(10), 1024, std::nullopt, std::chrono::milliseconds(0)});
        LongWork::setShowAfterMs(0);
        LongWork::setPumpIntervalMs(0);
    }
    void TearDown() override {
        host.setPumpHook({});
        delete panel.data();
        window->closeWithoutAsking();
        LongWork::setShowAfterMs(1000);
        LongWork::setPumpIntervalMs(50);
        PcreBudget::setAllowance(PcreAllowance{});
    }

    tovtest::ShownLongWork host;
};

TEST_P(FindCancel, ACancelledSearchLeavesTextSelectionAndScrollAsTheyWere) {
    const Case& c = GetParam();
    const QString text = runawayText(c.small);
    view->setString(text);
    window->show();
    const TextRange selected{text.size() / 2, 5};
    view->setSelectedRange(selected.start, selected.length);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 3);
    const int scrolled = view->verticalScrollBar()->value();
    panel->findTextArea->setString(c.regEx ? QStringLiteral("(a|aa)+c") : QStringLiteral("needle"));
    panel->CheckRegEx->setChecked(c.regEx);

    // At the first pump with the progress window shown, the user cancels it.
    QString named;
    bool offered = false;
    tovtest::endAtFirstWindow(host, named, offered, c.way == Way::Escape ? panel->findTextArea : nullptr);
    tovtest::RecordingAlertSink alerts;
    c.previous ? panel->findPrevious() : panel->findNext();
    host.setPumpHook({});

    EXPECT_EQ(named, QStringLiteral("Finding “%1”…").arg(panel->findTextArea->string()));
    EXPECT_TRUE(offered) << "no Cancel";
    EXPECT_TRUE(alerts.alerts.isEmpty())
        << QString(alerts.alerts.value(0).message + u' ' + alerts.alerts.value(0).explanation).toStdString();
    EXPECT_EQ(view->selectedRange(), selected);
    EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(view->copyOfWholeText(), text);
    EXPECT_FALSE(view->model()->isModified());
    EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);
    EXPECT_FALSE(LongWork::busy());

    // The panel finds again: a find text that is there, round the end of the text.
    panel->findTextArea->setString(QStringLiteral("needle"));
    panel->CheckRegEx->setChecked(false);
    c.previous ? panel->findPrevious() : panel->findNext();
    EXPECT_EQ(view->selectedRange(), (TextRange{c.previous ? 0 : text.size() - 7, 6}));
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Commands, FindCancel, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.what);
                         });

} // namespace
