// The find bar on a large document: typing searches beside the window's thread, which goes on
// taking keys (each typed character replaces the search, and the newest text is what is found),
// Escape closes the bar and ends a slow search, Return and Shift+Return run as long work that
// Escape and Cancel end; every match is the one the find panel's Find finds ignoring case. The
// search reads the document where it lies: typing finds in a room far smaller than a copy of the
// text.
#include "AddressSpaceLimit.h"
#include "FindPanelWindow.h"
#include "LongWorkTestSupport.h"
#include "LowerLinksStandIn.h"
#include "ShownLongWork.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/FindBar.h"
#include "document/ui/Window1.h"
#include "editor/TextModel.h"
#include "editor/ui/QuimbrelTextView.h"
#include "find/ui/FindPanel.h"
#include "shared/ui/LongWorkHost.h"
#include "text/LongWork.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QThread>

#include <malloc.h>

#include <gtest/gtest.h>

namespace {

// A find text that is nowhere and that the matcher compares nearly whole at each place of a run
// of "a", forwards and backwards: a search through such a run takes seconds.
QString slowFindText() {
    return QString(100, u'a') + u'b' + QString(100, u'a');
}

// Sentences without a "q" around a run of "a" in lines of a thousand, about 4 Mi units; a lone
// "Q", "quick" and "QUICK" where the test says.
struct LargeText {
    LargeText() {
        const QString sentence = QStringLiteral("the lazy dog jumps over the brown fox %1\n");
        QString part;
        for (int i = 0; part.size() < (qsizetype(1) << 20); ++i)
            part += sentence.arg(i % 10);
        const QString run = QString(QString(1000, u'a') + u'\n').repeated(2000);
        text = part + QStringLiteral("quick ") + part + run + part + QStringLiteral("Q ") + part +
               QStringLiteral("QUICK ") + part;
        caret = 2 * part.size() + 6 + run.size() / 2; // inside the run
    }
    QString text;
    qsizetype caret;
};

class FindBarSearch : public ::testing::Test, public tovtest::FindPanelWindow {
protected:
    void SetUp() override {
        static const LargeText large;
        text = &large;
        // The document owns its text and has been edited: its storage is in pieces.
        view->setString(QString(large.text.constData(), large.text.size()));
        view->setSelectedRange(0, 0);
        QTest::keyClicks(view, QStringLiteral("x"));
        view->setSelectedRange(view->model()->length() / 3, 0);
        QTest::keyClicks(view, QStringLiteral("y"));
        ASSERT_FALSE(view->model()->sharesText());
        window->show();
        window->handleMenuCommand(QStringLiteral("EditFindBar"));
        bar = window->findBar;
        ASSERT_TRUE(bar->isVisible());
        view->setSelectedRange(text->caret, 0);
    }
    void TearDown() override {
        host.setPumpHook({});
        window->closeWithoutAsking();
        LongWork::setShowAfterMs(1000);
        LongWork::setPumpIntervalMs(50);
    }

    // Whether a search that typing started still reads: the text shows the busy cursor meanwhile.
    bool searching() const { return view->viewport()->cursor().shape() == Qt::BusyCursor; }
    void waitForTheSearch() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !searching(); }, tovtest::kPatientMs));
    }
    // What the find panel's Find Next (Previous) selects from `from`, ignoring case; the selection
    // is put back.
    TextRange panelFinds(const QString& what, TextRange from, bool previous) {
        const TextRange before = view->selectedRange();
        view->setSelectedRange(from.start, from.length);
        panel->findTextArea->setString(what);
        panel->CheckIgnoreCase->setChecked(true);
        panel->CheckRegEx->setChecked(false);
        previous ? panel->findPrevious() : panel->findNext();
        const TextRange found = view->selectedRange();
        view->setSelectedRange(before.start, before.length);
        return found;
    }

    const LargeText* text = nullptr;
    FindBar* bar = nullptr;
    tovtest::ShownLongWork host;
};

TEST_F(FindBarSearch, TypingTakesEveryKeyAndTheNewestTextIsFoundAsTheFindPanelFindsIt) {
    QLineEdit* field = bar->field();
    const TextRange caret{text->caret, 0};
    QTest::keyClick(field, Qt::Key_Q);
    // The key is taken at once: the search reads beside, and its answer comes later.
    EXPECT_TRUE(searching());
    EXPECT_EQ(view->selectedRange(), caret);
    // Typed while it reads, each character replaces the search.
    QTest::keyClicks(field, QStringLiteral("uick"));
    EXPECT_EQ(field->text(), QStringLiteral("quick"));
    EXPECT_EQ(view->selectedRange(), caret);
    waitForTheSearch();
    const TextRange quick = view->selectedRange();
    EXPECT_EQ(quick, panelFinds(QStringLiteral("quick"), caret, false));
    EXPECT_EQ(view->model()->text(quick.start, quick.length), QStringLiteral("QUICK"));
    EXPECT_FALSE(bar->notFoundShown());
    QCoreApplication::processEvents(); // no answer of a replaced search comes after
    EXPECT_EQ(view->selectedRange(), quick);

    // Return and Shift+Return: next and previous, round the ends, as the panel's Find Next and
    // Find Previous.
    const struct {
        Qt::KeyboardModifiers modifiers;
        bool previous;
    } steps[] = {{Qt::NoModifier, false},
                 {Qt::ShiftModifier, true},
                 {Qt::ShiftModifier, true},
                 {Qt::NoModifier, false}};
    for (const auto& step : steps) {
        const TextRange from = view->selectedRange();
        QTest::keyClick(field, Qt::Key_Return, step.modifiers);
        EXPECT_EQ(view->selectedRange(), panelFinds(QStringLiteral("quick"), from, step.previous))
            << "from " << from.start;
        EXPECT_NE(view->selectedRange(), from);
    }

    // Return while the search that typing started reads finishes that search, from where typing
    // searches; Shift+Return searches back from there instead.
    for (const auto& step : {steps[1], steps[0]}) {
        const TextRange typedAt{view->selectedRange().start, 0};
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QStringLiteral("q"));
        EXPECT_TRUE(searching());
        QTest::keyClick(field, Qt::Key_Return, step.modifiers);
        EXPECT_FALSE(searching());
        EXPECT_EQ(view->selectedRange(), panelFinds(QStringLiteral("q"), typedAt, step.previous))
            << "previous " << step.previous;
        EXPECT_EQ(view->selectedRange().length, 1);
    }

    // A text that is nowhere: "Not found", the selection as it was.
    const TextRange before = view->selectedRange();
    QTest::keyClicks(field, QStringLiteral("z"));
    waitForTheSearch();
    EXPECT_TRUE(bar->notFoundShown());
    EXPECT_EQ(view->selectedRange(), before);
}

TEST_F(FindBarSearch, EscapeClosesTheBarAndEndsASlowSearch) {
    QLineEdit* field = bar->field();
    const QString slow = slowFindText();
    field->setText(slow.chopped(1));
    QTest::keyClick(field, Qt::Key_A);
    EXPECT_TRUE(searching());
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(searching());
    QCoreApplication::processEvents();
    EXPECT_EQ(view->selectedRange(), (TextRange{text->caret, 0}));
    EXPECT_FALSE(bar->notFoundShown());
    EXPECT_EQ(field->text(), slow);
}

enum class Way { Cancel, Escape };

struct ReturnCase {
    const char* what;
    bool previous;
    Way way;
};

const ReturnCase kReturnCases[] = {
    {"NextByCancel", false, Way::Cancel},
    {"NextByEscape", false, Way::Escape},
    {"PreviousByCancel", true, Way::Cancel},
    {"PreviousByEscape", true, Way::Escape},
};

void PrintTo(const ReturnCase& c, std::ostream* out) {
    *out << c.what;
}

class FindBarReturn : public FindBarSearch, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(FindBarReturn, ReturnIsLongWorkThatEscapeAndCancelEnd) {
    const ReturnCase& c = GetParam();
    LongWork::setShowAfterMs(0);
    LongWork::setPumpIntervalMs(0);
    QLineEdit* field = bar->field();
    field->setText(slowFindText());
    const TextRange caret{text->caret, 0};

    // At the first pump with the progress window shown, the user cancels it.
    QString named;
    bool offered = false;
    tovtest::endAtFirstWindow(host, named, offered, c.way == Way::Escape ? field : nullptr);
    tovtest::RecordingAlertSink alerts;
    QTest::keyClick(field, Qt::Key_Return, c.previous ? Qt::ShiftModifier : Qt::NoModifier);
    host.setPumpHook({});

    EXPECT_EQ(named, QStringLiteral("Finding “%1”…").arg(QString(39, u'a') + QChar(0x2026)));
    EXPECT_TRUE(offered) << "no Cancel";
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_EQ(view->selectedRange(), caret);
    EXPECT_FALSE(bar->notFoundShown());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);
    EXPECT_FALSE(LongWork::busy());

    // The bar finds again.
    field->setText(QStringLiteral("quick"));
    QTest::keyClick(field, Qt::Key_Return, c.previous ? Qt::ShiftModifier : Qt::NoModifier);
    EXPECT_EQ(view->selectedRange(), panelFinds(QStringLiteral("quick"), caret, c.previous));
    EXPECT_EQ(view->selectedRange().length, 5);
}

INSTANTIATE_TEST_SUITE_P(Keys, FindBarReturn, ::testing::ValuesIn(kReturnCases),
                         [](const ::testing::TestParamInfo<ReturnCase>& info) {
                             return std::string(info.param.what);
                         });

// Typing one letter into the find bar of an edited document finds it in a room of a quarter of the
// text's size: the search reads the document's pieces, never a copy of the whole. The text is
// larger than the room that a heap of another thread keeps in reserve (64 MiB), which a copy could
// otherwise take. Only the bar's own events are delivered meanwhile: painting (the text's layout,
// Qt's raster threads) is no part of this.
TEST(FindBarMemory, TypingFindsInARoomSmallerThanTheText) {
    TOVTEST_SKIP_WITH_ADDRESS_SANITIZER();
    // Large blocks are mapped and given back to the system: the room is all the room the child has.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    tovtest::LowerLinksStandIn links;
    Window1* window = App::createNewWindow();
    QuimbrelTextView* view = window->myTextView;
    const QString line = QStringLiteral("the lazy dog jumps over the brown fox\n");
    // The letter is only before the middle, where the search starts: it reads round the whole text.
    const QString text = line + QStringLiteral("Q") + line.repeated((qsizetype(48) << 20) / line.size());
    view->setString(QString(text.constData(), text.size()));
    view->setSelectedRange(0, 0);
    QTest::keyClicks(view, QStringLiteral("x"));
    view->setSelectedRange(text.size() / 2, 0);
    QTest::keyClicks(view, QStringLiteral("y"));
    ASSERT_FALSE(view->model()->sharesText());
    window->handleMenuCommand(QStringLiteral("EditFindBar"));
    FindBar* bar = window->findBar;
    const long room = 24L << 20; // a copy of the text takes 96 MiB
    const QByteArray report = tovtest::runUnderAddressSpaceLimit(room, [&]() -> QByteArray {
        QTest::keyClick(bar->field(), Qt::Key_Q);
        while (view->viewport()->cursor().shape() == Qt::BusyCursor) {
            QThread::msleep(1);
            QCoreApplication::sendPostedEvents(bar, QEvent::MetaCall);
        }
        const TextRange found = view->selectedRange();
        return QByteArray::number(found.start) + " " + QByteArray::number(found.length);
    });
    EXPECT_EQ(report, QByteArray::number(line.size() + 1) + " 1"); // after the letter typed at the start
    window->closeWithoutAsking();
}

} // namespace
