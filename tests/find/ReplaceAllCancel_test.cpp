// Replace All as long work on a large text: its Cancel, pressed while it searches, or Escape
// typed then, leaves the text and the undo history as they were.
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
#include <QTest>

#include <chrono>

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    bool regEx;
};

// A document window with a large text and the find panel over it, long work due at every pump and
// room for the searches on a loaded machine; the timings go back to the program's afterwards.
class ReplaceAllCancel : public ::testing::Test, public tovtest::FindPanelWindow {
protected:
    void SetUp() override {
        LongWork::setPumpIntervalMs(0);
        PcreBudget::setAllowance(tovtest::kPatientSearch);
        for (int i = 0; i < 100'000; ++i)
            original += QStringLiteral("one two\n");
    }
    void TearDown() override {
        delete panel.data();
        LongWork::setShowAfterMs(1000);
        LongWork::setPumpIntervalMs(50);
        LongWork::setShowAtOnceFrom(qsizetype(8) << 20);
        PcreBudget::setAllowance(PcreAllowance{});
    }

    tovtest::ShownLongWork host;
    QString original;
};

TEST_F(ReplaceAllCancel, CancelLeavesTextAndUndoAsTheyWere) {
    LongWork::setShowAfterMs(0);

    for (const bool byEscape : {false, true})
        for (const Case& c : {Case{"literal", false}, Case{"PCRE", true}}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(byEscape ? "Escape" : "Cancel");
            view->setString(original);
            window->CheckUndo();
            panel->findTextArea->setString(QStringLiteral("two"));
            panel->replaceTextArea->setString(QStringLiteral("2"));
            panel->CheckRegEx->setChecked(c.regEx);
            QString named;
            if (byEscape) {
                // Typed in the field the find text was typed in, at the first progress window.
                host.setPumpHook([&] {
                    QWidget* window = LongWorkHost::progressWindow();
                    if (!window || !named.isEmpty()) return;
                    named = LongWorkHost::nameShown(window);
                    QTest::keyClick(panel->findTextArea, Qt::Key_Escape);
                });
            } else {
                tovtest::cancelAtFirstWindow(host, named);
            }
            QTest::mouseClick(panel->ButtonReplaceAll, Qt::LeftButton);
            host.setPumpHook({});
            EXPECT_EQ(named, QStringLiteral("Replacing all “two”…"));
            EXPECT_EQ(view->copyOfWholeText(), original);
            EXPECT_FALSE(view->model()->canUndo());
            EXPECT_FALSE(view->model()->isModified());

            QTest::mouseClick(panel->ButtonReplaceAll, Qt::LeftButton); // not cancelled: it replaces
            EXPECT_EQ(view->copyOfWholeText(),
                      QString(original).replace(QStringLiteral("two"), QStringLiteral("2")));
            view->editing().undo();
            EXPECT_EQ(view->copyOfWholeText(), original);
        }
}

// On a text large enough for its writing to show the window at once, the window is asked for as
// soon as the search has found a match, so that it is on the screen (and Cancel works) while the
// search goes on, and the writing need not wait for the window system; nothing found, none shows.
TEST_F(ReplaceAllCancel, ALargeReplaceAllShowsItsWindowWhileItStillSearches) {
    LongWork::setShowAfterMs(1'000'000'000); // never due by the clock within a test
    LongWork::setShowAtOnceFrom(original.size());

    struct Case {
        const char* find;
        bool shown;
    };
    for (const Case& c : {Case{"two", true}, Case{"three", false}}) {
        SCOPED_TRACE(c.find);
        view->setString(original);
        panel->findTextArea->setString(QString::fromLatin1(c.find));
        panel->replaceTextArea->setString(QStringLiteral("2"));
        panel->CheckRegEx->setChecked(true);
        bool cancelOffered = false; // a window with Cancel at a pump, which only the search makes
        host.setPumpHook([&cancelOffered] {
            QPushButton* cancel = LongWorkHost::cancelButton(LongWorkHost::progressWindow());
            cancelOffered |= cancel && cancel->isEnabled();
        });
        QTest::mouseClick(panel->ButtonReplaceAll, Qt::LeftButton);
        host.setPumpHook({});
        EXPECT_EQ(cancelOffered, c.shown);
        EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);
        const QString replaced = QString(original).replace(QStringLiteral("two"), QStringLiteral("2"));
        EXPECT_EQ(view->copyOfWholeText(), c.shown ? replaced : original);
    }
}

// A pattern that backtracks without end ("(a|aa)+c" over lines of 28 "a", in the whole text or in a
// selection) holds Replace All in one search for as long as its budget allows: Cancel and Escape
// end it at once all the same, with the text as it was and no alert ("the search took too long").
TEST_F(ReplaceAllCancel, ARunawayPatternIsCancelledWhileItSearches) {
    LongWork::setShowAfterMs(0);
    // A cancel that is not heard leaves the search to run until this budget is spent.
    PcreBudget::setAllowance(
        PcreAllowance{std::chrono::seconds(10), 1024, std::nullopt, std::chrono::milliseconds(0)});
    const QString line = QString(28, u'a') + u'\n';
    const QString text = line.repeated(20'000);
    for (const bool inSelection : {false, true})
        for (const bool byEscape : {false, true}) {
            SCOPED_TRACE(inSelection ? "in the selection" : "in the whole text");
            SCOPED_TRACE(byEscape ? "Escape" : "Cancel");
            view->setString(text);
            view->setSelectedRange(inSelection ? 0 : 10, inSelection ? text.size() : 0);
            panel->findTextArea->setString(QStringLiteral("(a|aa)+c"));
            panel->replaceTextArea->setString(QStringLiteral("x"));
            panel->CheckRegEx->setChecked(true);
            panel->CheckInSelection->setChecked(inSelection);
            QString named;
            host.setPumpHook([&] {
                QWidget* window = LongWorkHost::progressWindow();
                if (!window || !named.isEmpty()) return;
                named = LongWorkHost::nameShown(window);
                if (byEscape)
                    QTest::keyClick(panel->findTextArea, Qt::Key_Escape);
                else
                    QTest::mouseClick(LongWorkHost::cancelButton(window), Qt::LeftButton);
            });
            tovtest::RecordingAlertSink alerts;
            QTest::mouseClick(panel->ButtonReplaceAll, Qt::LeftButton);
            host.setPumpHook({});
            EXPECT_EQ(named, QStringLiteral("Replacing all “(a|aa)+c”…"));
            EXPECT_TRUE(alerts.alerts.isEmpty()) << alerts.alerts.value(0).message.toStdString();
            EXPECT_EQ(view->copyOfWholeText(), text);
            EXPECT_FALSE(view->model()->canUndo());
        }
    panel->CheckInSelection->setChecked(false);
}

} // namespace
