// The shipped formatting sets on a UTF-8 file with a byte-order mark, run from the switch bar and
// from the formatting panel: the rows work on the text after the mark, which stays first and is
// saved as it was read.
#include "TestSupport.h"
#include "app/ui/App.h"
#include "document/ui/SwitchBarMenu.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "formatpanel/ui/FormatPanel.h"
#include "formatting/FormattingFile.h"
#include "formatting/FormattingRun.h"
#include "formatting/FormattingServices.h"
#include "shared/EncodingTables.h"
#include "shared/forPlefs.h"
#include "text/Installed.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The mark as one character of the view's text. Each expected text begins with it, because the
// rows must leave it as the first character.
const QChar kMark(0xFEFF);

// Finds a set in Formatting::ALL by its name and returns the first match, skipping null entries.
// It returns -1 when no set has that name, which the callers catch with ASSERT_GE before the index
// is used.
qsizetype shippedSet(const char* name) {
    for (qsizetype i = 0; i < Formatting::ALL.size(); ++i)
        if (Formatting::ALL.at(i) && Formatting::ALL.at(i)->setname == QLatin1String(name)) return i;
    return -1;
}

// The shipped sets in force, and a window on a file of `bytes`.
Window1* openShipped(const QByteArray& bytes) {
    // With the formatting file removed and ALL emptied, the read starts from no sets left by an
    // earlier test, so the shipped set names can be looked up by shippedSet.
    QFile::remove(Formatting::getFormattingFile());
    Formatting::ALL.clear();
    Formatting::ReadFormattingXML(tovtest::installedAlerts());
    // Opening and saving preferences are set on every call because other tests may change them.
    // Line breaks are kept as read, so the saved bytes can be compared one for one, and a run
    // works on the whole text, not only a selection.
    forPlefs::pOpenReplaceAllWithLF = false;
    forPlefs::pOpenConposite = false;
    forPlefs::pSaveLineBreaksID = qint64(LineBreakID::Keep);
    forPlefs::pSaveEncodingID = 0;
    forPlefs::pSaveAttachEA = false;
    forPlefs::pDocumentRunSelectOnly = false;
    // The counter gives each call its own folder (marked1, marked2, …), so a later call never
    // reopens a window on an earlier file.
    static int opened = 0;
    const QString file =
        tovtest::freshFolder(QStringLiteral("marked%1").arg(++opened)) + QStringLiteral("/m.txt");
    EXPECT_TRUE(tovtest::writeFile(file, bytes));
    // The first call starts the app on the file and later calls open it in the running app. Either
    // way App::w must then be the window on this file, which the next check confirms.
    if (!App::w)
        App::startUp({file});
    else
        App::Event_OpenDocument({file});
    Window1* window = App::w.data();
    EXPECT_TRUE(window && window->documentFile() == file);
    return window;
}

// Builds the same item a switch-bar choice of a formatting set would carry and hands it to
// SwitchBarMenu::carryOut. An ASSERT here only leaves this helper; the caller's next checks still
// run and fail on the unchanged text.
void runFromSwitchBar(Window1* window, const char* set) {
    SwitchBarMenu::Item item;
    item.tagKind = SwitchBarMenu::TagKind::FormattingSet;
    item.index = shippedSet(set);
    ASSERT_GE(item.index, 0) << set;
    SwitchBarMenu::carryOut(window, item);
}

} // namespace

TEST(MarkedTextRuns, WhitespaceRowsLeaveTheMarkFirstAndTheSaveKeepsIt) {
    tovtest::RecordingAlertSink alerts;
    // The byte-order mark as its three UTF-8 bytes, put before each case's text. The expected
    // strings carry it as the single character kMark.
    const QByteArray mark = "\xEF\xBB\xBF";
    // For the first case, the two spaces before "a" and the single space before "b" each end as
    // one U+3000, and the space and U+3000 after "a" are removed. For the third case, the spaces
    // inside the full-width parentheses are removed.
    const struct {
        QByteArray text; // after the mark
        QString expected;
    } cases[] = {
        {"  a \xE3\x80\x80\n b\n", QString(kMark) + QStringLiteral(u"\u3000a\n\u3000b\n")},
        {"a\n", QString(kMark) + QStringLiteral("a\n")},
        {"\xEF\xBC\x88 a \xEF\xBC\x89\n", QString(kMark) + QStringLiteral(u"（a）\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Window1* window = openShipped(mark + c.text);
        ASSERT_TRUE(window);
        runFromSwitchBar(window, "Whitespace and Blank Lines");
        EXPECT_EQ(window->myTextView->copyOfWholeText(), c.expected);
        window->handleMenuCommand(QStringLiteral("FileSave"));
        // The bytes are compared as hex, so a difference shows where it is. Because c.expected
        // holds kMark, its UTF-8 starts with EF BB BF once: the save must write the mark exactly
        // once, neither dropping nor doubling it.
        EXPECT_EQ(tovtest::readFile(window->documentFile()).toHex(' '), c.expected.toUtf8().toHex(' '));
    }
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST(MarkedTextRuns, EveryShippedSetWorksOnTheTextAfterTheMark) {
    tovtest::RecordingAlertSink alerts;
    const QString body = QStringLiteral(u"  ab 12 ｱｲ (x)\n　ＡＢ　１２ 〜\n\n\n end  \n");
    for (const char* set : {"Japanese Tidy-Up", "Whitespace and Blank Lines", "Short Words Full Width"}) {
        SCOPED_TRACE(set);
        Window1* window = openShipped("\xEF\xBB\xBF" + body.toUtf8());
        ASSERT_TRUE(window);
        ASSERT_GE(shippedSet(set), 0);
        // The expected text is the set run straight on the body without the mark, with the mark
        // put back in front. The window's run must match this, which shows the rows only see the
        // text after the mark.
        const QString expected =
            QString(kMark) + Formatting::runUserSet(Installed<FormattingServices>::get(), body,
                                                    *Formatting::ALL.at(shippedSet(set)));
        // If the set left the body unchanged, the equality below would hold whether or not the run
        // did anything. This assertion rules that out.
        ASSERT_NE(expected, QString(kMark) + body);
        runFromSwitchBar(window, set);
        EXPECT_EQ(window->myTextView->copyOfWholeText(), expected);

        // The formatting panel, on the whole text and on a selection that holds the mark.
        window->myTextView->editing().undo();
        ASSERT_EQ(window->myTextView->copyOfWholeText(), QString(kMark) + body);
        ASSERT_TRUE(App::menuCommand(QStringLiteral("ToolsFormatPanel")));
        FormatPanel* panel = FormatPanel::current();
        ASSERT_TRUE(panel);
        // The panel's pop-up lists the sets in the order of Formatting::ALL, so the same index
        // chooses the same set.
        panel->PopupFormSet->setCurrentIndex(int(shippedSet(set)));
        App::w = window;
        panel->RunFormattingSet();
        EXPECT_EQ(window->myTextView->copyOfWholeText(), expected);
        window->myTextView->editing().undo();
        panel->CheckBoxSelection->setChecked(true);
        // The selection runs from 0, so it includes the mark. The result must still equal the
        // whole-text run.
        window->myTextView->setSelectedRange(0, window->myTextView->copyOfWholeText().size());
        panel->RunFormattingSet();
        EXPECT_EQ(window->myTextView->copyOfWholeText(), expected);
        // Unchecked again so that the next set's panel run starts on the whole text.
        panel->CheckBoxSelection->setChecked(false);
    }
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST(MarkedTextRuns, ALineByLineSetGivesItsEditsAfterTheMarkAsOneStep) {
    tovtest::RecordingAlertSink alerts;
    const QString body = QStringLiteral(u"  ab 12 ｱｲ\nrow  \r\nＡＢ ｶﾞ\n");
    Window1* window = openShipped("\xEF\xBB\xBF" + body.toUtf8());
    ASSERT_TRUE(window);
    auto set = std::make_shared<Formatting::SetClass>();
    set->setname = QStringLiteral("Line rows");
    set->id = QStringLiteral("line rows");
    for (const char* kind : {"Alphabet: RepAllWithFull", "EOL: DelWhite", "Katakana: RepAllWithFull"}) {
        Formatting::RowClass row;
        row.kind = QString::fromLatin1(kind);
        row.use = QStringLiteral("1");
        set->arrRow.append(row);
    }
    Formatting::ALL.append(set);
    // This guards the case being about a set whose rows all work line by line. With any other set,
    // the single undo step checked below would not test the line-by-line path.
    ASSERT_TRUE(Formatting::runUserSetEdits(Installed<FormattingServices>::get(), body,
                                            set->arrRow)); // its rows work line by line
    const QString expected =
        QString(kMark) + Formatting::runUserSet(Installed<FormattingServices>::get(), body, *set);
    ASSERT_NE(expected, QString(kMark) + body);
    QuimbrelTextView* view = window->myTextView;
    runFromSwitchBar(window, "Line rows");
    EXPECT_EQ(view->copyOfWholeText(), expected);
    runFromSwitchBar(window, "Line rows"); // nothing changes: no step
    // One undo brings back the original text. This shows the first run was a single step and the
    // second run added none.
    view->editing().undo();
    EXPECT_EQ(view->copyOfWholeText(), QString(kMark) + body);
    view->editing().redo();
    EXPECT_EQ(view->copyOfWholeText(), expected);
    EXPECT_TRUE(alerts.alerts.isEmpty());
}
