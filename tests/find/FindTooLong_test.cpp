// A regular-expression search that the engine's match limit or the budget of processor time stops
// ends the whole command with one alert, in the interface's language, saying that the search took
// too long (not "RegEx Error: " and the engine's English message, which reads as if the pattern
// were wrong): no wrap-around after it, no "Not found" or "No Change" bubble, no beep, and the text
// and the selection as they were. A pattern that does not compile says so in its own words.
#include "FindPanelWindow.h"
#include "ShownLongWork.h"
#include "TestSupport.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "find/ui/FindPanel.h"
#include "shared/Localization.h"
#include "text/PcreRegex.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <chrono>

namespace {

enum class Command { Next, Previous, ReplaceAll };
enum class Stop { MatchLimit, Budget };

struct Case {
    const char* what;
    Command command;
    Stop stop;
    const char* language;
};

const Case kCases[] = {
    {"NextAtTheMatchLimitInEnglish", Command::Next, Stop::MatchLimit, "en"},
    {"NextAtTheMatchLimitInJapanese", Command::Next, Stop::MatchLimit, "ja"},
    {"PreviousAtTheMatchLimitInEnglish", Command::Previous, Stop::MatchLimit, "en"},
    {"PreviousAtTheMatchLimitInJapanese", Command::Previous, Stop::MatchLimit, "ja"},
    {"PreviousOutOfBudgetInEnglish", Command::Previous, Stop::Budget, "en"},
    {"NextOutOfBudgetInJapanese", Command::Next, Stop::Budget, "ja"},
    {"ReplaceAllAtTheMatchLimitInJapanese", Command::ReplaceAll, Stop::MatchLimit, "ja"},
    {"ReplaceAllOutOfBudgetInEnglish", Command::ReplaceAll, Stop::Budget, "en"},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

// At the first start position "(a|aa)+c" tries every way of splitting the line's "a" into "a"
// and "aa": for 60 of them far more than the engine's match limit allows. For the budget, lines of
// 28 "a", each position a few hundred thousand tries, with no processor time to spend after the
// first run of one position. A "c" comes later, so that the engine must try.
QString textFor(Stop stop) {
    if (stop == Stop::MatchLimit) return QString(60, u'a') + QStringLiteral("\nc\n");
    const QString line = QString(28, u'a') + u'\n';
    return line.repeated(64) + QStringLiteral("c\n");
}

class FindTooLong : public ::testing::TestWithParam<Case>, public tovtest::FindPanelWindow {
protected:
    void SetUp() override {
        links.beeper = [this] { ++beeps; };
        if (GetParam().stop == Stop::Budget)
            PcreBudget::setAllowance(
                PcreAllowance{std::chrono::milliseconds(0), 1, std::nullopt, std::chrono::milliseconds(0)});
        Localization::setInterfaceLanguage(QString::fromLatin1(GetParam().language));
    }
    void TearDown() override {
        Localization::setInterfaceLanguage(QString());
        PcreBudget::setAllowance(PcreAllowance{});
        window->closeWithoutAsking();
    }

    tovtest::ShownLongWork host;
    int beeps = 0;
};

TEST_P(FindTooLong, OneAlertSaysTheSearchTookTooLongAndTheCommandEnds) {
    const Case& c = GetParam();
    const QString text = textFor(c.stop);
    view->setString(text);
    window->show();
    // Find Previous searches before the selection, Find Next after it: both have the text to search.
    const TextRange selected = c.command == Command::Previous ? TextRange{text.size(), 0} : TextRange{0, 0};
    view->setSelectedRange(selected.start, selected.length);
    panel->findTextArea->setString(QStringLiteral("(a|aa)+c"));
    panel->CheckRegEx->setChecked(true);
    panel->CheckWrapAround->setChecked(true);
    panel->CheckInSelection->setChecked(false);

    tovtest::RecordingAlertSink alerts;
    switch (c.command) {
    case Command::Next:
        panel->findNext();
        break;
    case Command::Previous:
        panel->findPrevious();
        break;
    case Command::ReplaceAll:
        panel->runReplaceAll();
        break;
    }

    const bool japanese = QLatin1String(c.language) == QLatin1String("ja");
    ASSERT_EQ(alerts.alerts.size(), 1) << alerts.alerts.value(1).message.toStdString();
    EXPECT_EQ(alerts.alerts[0].message.toStdString(),
              japanese ? "検索に時間がかかりすぎました。" : "The search took too long.");
    EXPECT_EQ(alerts.alerts[0].explanation.toStdString(),
              japanese ? "検索を中止しました。書類は変更されていません。"
                       : "It was stopped, and the document was not changed.");
    // No bubble came: neither "Wrapped around" nor "Not found" nor "No Change" (each beeps).
    EXPECT_EQ(panel->bubble(), nullptr);
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(view->selectedRange(), selected);
    EXPECT_EQ(view->copyOfWholeText(), text);
    EXPECT_FALSE(view->model()->isModified());
}

INSTANTIATE_TEST_SUITE_P(Commands, FindTooLong, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.what);
                         });

// A pattern that does not compile is no search that took too long: its alert gives the engine's
// message under the label of a regular expression's failure, in the interface's language.
TEST(FindPatternError, TheAlertsLabelIsInTheInterfacesLanguage) {
    const struct {
        const char* language;
        const char* message;
    } cases[] = {
        {"en", "RegEx Error: \nmissing closing parenthesis"},
        {"ja", "正規表現エラー：\nmissing closing parenthesis"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Localization::setInterfaceLanguage(QString::fromLatin1(c.language));
        tovtest::FindPanelWindow found;
        found.view->setString(QStringLiteral("a(b"));
        found.window->show();
        found.panel->findTextArea->setString(QStringLiteral("(b"));
        found.panel->CheckRegEx->setChecked(true);
        tovtest::RecordingAlertSink alerts;
        found.panel->findNext();
        ASSERT_GE(alerts.alerts.size(), 1);
        EXPECT_EQ(alerts.alerts[0].message.toStdString(), c.message);
        found.window->closeWithoutAsking();
    }
    Localization::setInterfaceLanguage(QString());
}

} // namespace
