// The set naming sheet on a real formatting panel, opened from its gear menu: the proposal and
// the check of each mode, typing and pasting, Save's cleaning and check of what it saves, and the
// sets, the pop-up and Formatting.xml after Save or Cancel.
#include "formatsheets/ui/FormatNameSheet.h"

#include "SetSheetsFixture.h"
#include "controls/ui/SettingButton.h"
#include "formatpanel/ui/FormatPanelServices.h"
#include "formatsheets/SetNames.h"
#include "shared/forPlefs.h"
#include "shared/ui/Alive.h"
#include "text/Installed.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace settest;

namespace {

// These tests open the set naming sheet from the formatting panel's gear menu, over a fixture that
// holds five sets. They check the proposed name, whether Save is enabled and the "This name is
// used." message as text is typed, pasted and saved. After Save or Cancel they compare
// Formatting::ALL, the pop-up, the preference index and the stored file. Each test finds the open
// sheet through Alive::myFormatNameSheet, and the pointer being null again is how a test tells
// that the sheet has closed. kIdA is the id of set A, and a rename must keep it.
const QString kIdA = QStringLiteral("2020-01-01 00:00:01");

// Set order matters: "A Copy" and "a copy1" make Save As on A skip to a later copy suffix, and the
// separator "-" shows as an empty pop-up item.
class FormatNameSheetTest : public PanelFixture {
protected:
    // A with one stored row, a separator, "A Copy", "a copy1" and B without rows; A shown.
    void SetUp() override {
        openPanel({set("A", kIdA, {row("one")}), set("-", "2020-01-01 00:00:02"),
                   set("A Copy", "2020-01-01 00:00:03"), set("a copy1", "2020-01-01 00:00:04"),
                   set("B", "2020-01-01 00:00:05")},
                  0);
    }
    // Opens the sheet through the gear item of `mode`.
    FormatNameSheet* open(int mode) {
        // The array is indexed by the mode, so SetNames::SaveAs, Rename and New must be 0, 1 and 2
        // in that order for the matching gear item to be pressed.
        const int tags[] = {FormatPanel::kSaveAs, FormatPanel::kChangeName, FormatPanel::kNew};
        pressGear(panel->SettingButton1, tags[mode]);
        // Pressing the gear item returns nothing, so the sheet is fetched from the global pointer;
        // the mode check guards against an earlier sheet still being open.
        auto* sheet = qobject_cast<FormatNameSheet*>(Alive::myFormatNameSheet.data());
        EXPECT_TRUE(sheet && sheet->mode() == mode);
        return sheet;
    }
    // The field is cleared first so the paste replaces it instead of adding to it; pasting goes
    // through the clipboard, which keeps points that typing drops.
    void paste(FormatNameSheet* sheet, const QString& text) {
        sheet->TextFieldSetName->clear();
        QApplication::clipboard()->setText(text);
        sheet->TextFieldSetName->paste();
    }
    static QString message(FormatNameSheet* sheet) { return sheet->Label1->text(); }
};

} // namespace

TEST_F(FormatNameSheetTest, EachModeProposesAndChecksItsName) {
    struct Case {
        int mode;
        int current;
        QString proposal;
        bool saveEnabled;
    };
    // "B Copy" is free, so it gets no suffix. Rename proposes the current name with Save enabled,
    // and New proposes nothing with Save disabled.
    const Case cases[] = {
        {SetNames::SaveAs, 0, "A Copy2", true}, // "A Copy" and "a copy1" are taken
        {SetNames::SaveAs, 4, "B Copy", true},
        {SetNames::Rename, 0, "A", true},
        {SetNames::New, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        panel->selectSet(c.current);
        FormatNameSheet* sheet = open(c.mode);
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_EQ(sheet->TextFieldSetName->text(), c.proposal);
        EXPECT_EQ(sheet->TextFieldSetName->placeholderText(), QStringLiteral("Input set name"));
        EXPECT_EQ(sheet->SaveButton->isEnabled(), c.saveEnabled);
        EXPECT_EQ(message(sheet), QString());
        // Escape cancels, so after all four cases the set count and the file must be as they were.
        QTest::keyClick(sheet->TextFieldSetName, Qt::Key_Escape);
        EXPECT_EQ(Alive::myFormatNameSheet, nullptr);
    }
    EXPECT_EQ(Formatting::ALL.size(), 5);
    EXPECT_TRUE(fileUnchanged());
}

// The name is cleared both in the set and in the pop-up item, so neither can supply the proposal;
// Rename then falls back to "Untitled".
TEST_F(FormatNameSheetTest, RenamingAnUnnamedSetProposesUntitled) {
    Formatting::ALL[4]->setname.clear();
    panel->PopupFormSet->setItemText(4, QString());
    panel->selectSet(4);
    FormatNameSheet* sheet = open(SetNames::Rename);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->TextFieldSetName->text(), QStringLiteral("Untitled"));
    EXPECT_TRUE(sheet->SaveButton->isEnabled());
}

TEST_F(FormatNameSheetTest, TypingChecksEveryChangeAndSwallowsAPoint) {
    FormatNameSheet* sheet = open(SetNames::New);
    ASSERT_TRUE(sheet);
    struct Case {
        const char* typed;
        QString field;
        bool saveEnabled;
        bool used;
    };
    // A lone hyphen is refused without a message, while "b" and "a COPY" clash with "B" and "A
    // Copy" regardless of letter case. A typed point is dropped wherever it falls, so "x.y"
    // becomes "xy". "--" passes.
    const Case cases[] = {
        {"-", "-", false, false},           {"b", "b", false, true},
        {"a COPY", "a COPY", false, true},  {"x.y", "xy", true, false},
        {".hidden", "hidden", true, false}, {"--", "--", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        sheet->TextFieldSetName->clear();
        QTest::keyClicks(sheet->TextFieldSetName, QString::fromUtf8(c.typed));
        EXPECT_EQ(sheet->TextFieldSetName->text(), c.field);
        EXPECT_EQ(sheet->SaveButton->isEnabled(), c.saveEnabled);
        EXPECT_EQ(message(sheet), c.used ? QStringLiteral("This name is used.") : QString());
    }
    // A pasted point stays in the field.
    paste(sheet, QStringLiteral(".x"));
    EXPECT_EQ(sheet->TextFieldSetName->text(), QStringLiteral(".x"));
    // The check accepts text that starts with a point; removing the point is left to Save.
    EXPECT_TRUE(sheet->SaveButton->isEnabled());
}

TEST_F(FormatNameSheetTest, SaveStoresTheCleanedNameAndRefusesWhatCleaningSpoils) {
    struct Case {
        const char* what;
        int mode;
        QString pasted;
        QString saved; // empty: refused, the sheet stays open
        bool used;
    };
    // Save cleans the text before storing it: one leading point goes, and TAB, CR and LF go. It
    // then checks the result again. ".-" cleans to a lone hyphen and is refused silently, and
    // "\nB" and "a\t copy" clean to taken names, so they are refused with the message.
    const Case cases[] = {
        {"one leading point goes", SetNames::New, ".x", "x", false},
        {"of two points one stays", SetNames::New, "..x", ".x", false},
        {"TAB and line breaks go", SetNames::SaveAs, "C\tD\nE\r", "CDE", false},
        {"only a TAB", SetNames::New, "\t", "", false},
        {"a point before a hyphen", SetNames::New, ".-", "", false},
        {"a line break before a taken name", SetNames::New, "\nB", "", true},
        {"a TAB inside a taken name", SetNames::Rename, "a\t copy", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A is selected again each time, because a successful save moves the pop-up to the saved
        // set and the Rename case expects to edit set 0.
        panel->selectSet(0);
        const qsizetype before = Formatting::ALL.size();
        const QByteArray fileBefore = tovtest::readFile(Formatting::getFormattingFile());
        FormatNameSheet* sheet = open(c.mode);
        ASSERT_TRUE(sheet);
        paste(sheet, c.pasted);
        ASSERT_TRUE(sheet->SaveButton->isEnabled()); // the text as typed passes the check
        QTest::mouseClick(sheet->SaveButton, Qt::LeftButton);
        if (c.saved.isEmpty()) {
            EXPECT_EQ(Alive::myFormatNameSheet, sheet);
            EXPECT_FALSE(sheet->SaveButton->isEnabled());
            EXPECT_EQ(message(sheet), c.used ? QStringLiteral("This name is used.") : QString());
            EXPECT_EQ(Formatting::ALL.size(), before);
            EXPECT_EQ(Formatting::ALL[0]->setname, QStringLiteral("A"));
            EXPECT_EQ(tovtest::readFile(Formatting::getFormattingFile()), fileBefore);
            // The refused sheet stays open, so it is rejected here; otherwise the next open would
            // not create a fresh sheet.
            sheet->reject();
            continue;
        }
        EXPECT_EQ(Alive::myFormatNameSheet, nullptr);
        // Rename edits the current set in place at index 0, while Save As and New append a set at
        // the end.
        const int index = c.mode == SetNames::Rename ? 0 : int(Formatting::ALL.size() - 1);
        EXPECT_EQ(Formatting::ALL[index]->setname, c.saved);
        EXPECT_EQ(namesOf(storedSets()), namesOf(Formatting::ALL));
        EXPECT_EQ(panel->PopupFormSet->currentIndex(), index);
        EXPECT_EQ(panel->PopupFormSet->currentText(), c.saved);
    }
}

TEST_F(FormatNameSheetTest, NewSetsGoToTheEndWithUniqueIdsAndThePopupFollows) {
    // Save As copies the current set's stored rows, not the panel's working rows.
    panel->Listbox1->rows()->addRow({"working", "non-RegEx", "", "f", "r", "0", "", "1"}, true);
    // The service is called directly rather than through the gear, with the current set A as the
    // source of Save As.
    Installed<FormatPanelServices>::get().showNameSheet(panel, SetNames::SaveAs, {});
    auto* sheet = qobject_cast<FormatNameSheet*>(Alive::myFormatNameSheet.data());
    ASSERT_TRUE(sheet);
    QTest::mouseClick(sheet->SaveButton, Qt::LeftButton);
    // Two new sets within the same second.
    for (const char* name : {"N1", "N2"}) {
        Installed<FormatPanelServices>::get().showNameSheet(panel, SetNames::New, {});
        sheet = qobject_cast<FormatNameSheet*>(Alive::myFormatNameSheet.data());
        ASSERT_TRUE(sheet);
        QTest::keyClicks(sheet->TextFieldSetName, QString::fromUtf8(name));
        QTest::mouseClick(sheet->SaveButton, Qt::LeftButton);
    }
    // Save As on A proposes "A Copy2", because "A Copy" and "a copy1" are already taken, and each
    // set made later is appended after it.
    EXPECT_EQ(namesOf(Formatting::ALL),
              (QStringList{"A", "-", "A Copy", "a copy1", "B", "A Copy2", "N1", "N2"}));
    // The copy holds only A's stored row "one", not the "working" row added to the panel list.
    ASSERT_EQ(Formatting::ALL[5]->arrRow.size(), 1);
    EXPECT_EQ(Formatting::ALL[5]->arrRow[0].name, QStringLiteral("one"));
    EXPECT_TRUE(Formatting::ALL[7]->arrRow.isEmpty());
    QStringList ids;
    for (const Formatting::SetPtr& s : std::as_const(Formatting::ALL)) {
        // Ids are compared without regard to letter case. N1 and N2 are made within the same
        // second, so this catches two sets given the same id.
        EXPECT_FALSE(ids.contains(s->id, Qt::CaseInsensitive)) << s->id.toStdString();
        ids << s->id;
    }
    const QList<Formatting::SetPtr> stored = storedSets();
    EXPECT_EQ(namesOf(stored), namesOf(Formatting::ALL));
    EXPECT_EQ(stored[6]->id, Formatting::ALL[6]->id);
    // The separator set "-" appears as an empty pop-up item, while its stored name stays "-".
    EXPECT_EQ(popupItems(), (QStringList{"A", "", "A Copy", "a copy1", "B", "A Copy2", "N1", "N2"}));
    EXPECT_EQ(panel->PopupFormSet->currentIndex(), 7);
    EXPECT_EQ(forPlefs::pFormattingPopupID, 7);
    // The selected set N2 has no rows, so the panel list has no captions.
    EXPECT_TRUE(panelCaptions().isEmpty());
    EXPECT_TRUE(panel->PopupFormSet->rowTag(5) == Formatting::ALL[5]->arrRow);
}

TEST_F(FormatNameSheetTest, RenamingWritesOnlyAChangeAndKeepsTheId) {
    // The same name: nothing is written (the file stays away).
    QFile::remove(Formatting::getFormattingFile());
    FormatNameSheet* sheet = open(SetNames::Rename);
    ASSERT_TRUE(sheet);
    QTest::mouseClick(sheet->SaveButton, Qt::LeftButton);
    EXPECT_EQ(Alive::myFormatNameSheet, nullptr);
    EXPECT_FALSE(QFile::exists(Formatting::getFormattingFile()));

    // A change of letter case alone is a change.
    sheet = open(SetNames::Rename);
    ASSERT_TRUE(sheet);
    // "a" differs from "A" only in letter case, and this still counts as a change that is saved,
    // with the id kept.
    sheet->TextFieldSetName->setText(QStringLiteral("a"));
    QTest::mouseClick(sheet->SaveButton, Qt::LeftButton);
    const QList<Formatting::SetPtr> stored = storedSets();
    ASSERT_EQ(stored.size(), 5);
    EXPECT_EQ(stored[0]->setname, QStringLiteral("a"));
    EXPECT_EQ(stored[0]->id, kIdA);
    EXPECT_EQ(Formatting::ALL[0]->id, kIdA);
    EXPECT_EQ(popupItems(), (QStringList{"a", "", "A Copy", "a copy1", "B"}));
    EXPECT_EQ(panel->PopupFormSet->currentIndex(), 0);
    // Renaming does not reload the rows; the panel still lists A's row "one".
    EXPECT_EQ(panelCaptions(), QStringList{"one"});
}

TEST_F(FormatNameSheetTest, CancelAndEscapeChangeNothingAndReturnDoesNotSave) {
    FormatNameSheet* sheet = open(SetNames::SaveAs);
    ASSERT_TRUE(sheet);
    // Return in the field must not act as Save, so the sheet stays open.
    QTest::keyClick(sheet->TextFieldSetName, Qt::Key_Return);
    EXPECT_EQ(Alive::myFormatNameSheet, sheet);
    QTest::mouseClick(sheet->CancelButton, Qt::LeftButton);
    EXPECT_EQ(Alive::myFormatNameSheet, nullptr);
    sheet = open(SetNames::New);
    QTest::keyClicks(sheet->TextFieldSetName, QStringLiteral("Z"));
    QTest::keyClick(sheet->TextFieldSetName, Qt::Key_Escape);
    EXPECT_EQ(Alive::myFormatNameSheet, nullptr);
    EXPECT_EQ(Formatting::ALL.size(), 5);
    EXPECT_EQ(panel->PopupFormSet->count(), 5);
    EXPECT_TRUE(fileUnchanged());
}
