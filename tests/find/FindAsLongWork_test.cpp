// Find Next and Find Previous of a find text that is nowhere read the whole text, wrapping round
// it: on a large document they run as long work (the busy cursor at once) and give the windows
// chances to paint as they read, forwards and backwards.
#include "LowerLinksStandIn.h"
#include "PaintCounter.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/Shell.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "find/forTextViewFind.h"
#include "find/ui/FindPanel.h"
#include "text/Installed.h"
#include "text/LongWork.h"
#include "text/PcreRegex.h"
#include "text/PieceFind.h"

#include <QCheckBox>

#include <gtest/gtest.h>

namespace {

constexpr qsizetype kMiB = 16;

QString largeText() {
    const QString line = QStringLiteral("日本語の text と English words here.\n");
    return line.repeated(kMiB * 1024 * 1024 / 2 / line.size() + 1);
}

// Backwards from the end to the start: at least one chance to paint per MiB read.
TEST(FindPreviousReading, APlainFindTextThatIsNowhereLetsTheWindowsPaintAsTheTextIsRead) {
    const QString text = largeText();
    for (const bool ignoreCase : {false, true}) {
        SCOPED_TRACE(ignoreCase ? "ignoring case" : "exact");
        tovtest::PaintCounter counter;
        qsizetype hit = 0;
        ASSERT_TRUE(LongWork::run(counter, QStringLiteral("Finding"), false, [&] {
            PieceFind::Pieces pieces;
            pieces.append(text);
            hit = PieceFind::lastBefore(pieces, QStringLiteral("not in the text"), text.size(),
                                        ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive, nullptr);
        }));
        EXPECT_EQ(hit, -1);
        EXPECT_GE(counter.pumps, kMiB);
    }
}

struct Case {
    const char* what;
    bool previous;
    bool ignoreCase;
};

const Case kCases[] = {
    {"NextExact", false, false},
    {"NextIgnoringCase", false, true},
    {"PreviousExact", true, false},
    {"PreviousIgnoringCase", true, true},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

class FindAsLongWork : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        PcreBudget::setAllowance(tovtest::kPatientSearch);
        links.beeper = [] {};
        window = App::createNewWindow();
        Installed<PanelServices>::get().showFindPanel();
        panel = FindPanel::existing();
    }
    void TearDown() override {
        delete panel.data();
        window->closeWithoutAsking();
        PcreBudget::setAllowance(PcreAllowance{});
    }

    tovtest::LowerLinksStandIn links;
    Window1* window = nullptr;
    QPointer<FindPanel> panel;
};

// The whole text is read once or twice (from the selection on, and round again): the work is one,
// shown at once, with at least a chance to paint per MiB.
TEST_P(FindAsLongWork, AFindTextThatIsNowhereIsSoughtAsLongWork) {
    const Case& c = GetParam();
    QuimbrelTextView* view = window->myTextView;
    view->setString(largeText());
    const qsizetype middle = view->copyOfWholeText().size() / 2;
    view->setSelectedRange(middle, 0);
    panel->findTextArea->setString(QStringLiteral("not in the text"));
    panel->CheckIgnoreCase->setChecked(c.ignoreCase);
    panel->CheckRegEx->setChecked(false);
    tovtest::PaintCounter counter;
    c.previous ? panel->findPrevious() : panel->findNext();
    EXPECT_EQ(counter.scopes, 1);
    EXPECT_GE(counter.pumps, kMiB);
    EXPECT_EQ(view->selectedRange(), (TextRange{middle, 0}));
}

// A search in a small text is over at once: no busy cursor.
TEST_P(FindAsLongWork, ASmallTextIsSoughtAtOnce) {
    const Case& c = GetParam();
    window->myTextView->setString(QStringLiteral("one two three\n").repeated(1000));
    panel->findTextArea->setString(QStringLiteral("TWO"));
    panel->CheckIgnoreCase->setChecked(true);
    tovtest::PaintCounter counter;
    c.previous ? panel->findPrevious() : panel->findNext();
    EXPECT_EQ(counter.scopes, 0);
    EXPECT_EQ(window->myTextView->selectedRange().length, 3);
}

INSTANTIATE_TEST_SUITE_P(Commands, FindAsLongWork, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

} // namespace
