// The set managing sheet on a real formatting panel, opened from its gear menu: the working list
// of set objects, the gear menu, Delete and Backspace, separators and the "Untitled" set, Save
// with the emptiness rule, the pop-up, Formatting.xml and the reselection, Cancel, the stored
// size and the stripes; and the panel's mark recomputed once a sheet has closed.
#include "formatsheets/ui/FormatManageSheet.h"

#include "PixelSupport.h"
#include "SetSheetsFixture.h"
#include "controls/RowDragText.h"
#include "controls/ui/AdvanceButton.h"
#include "formatsheets/ui/FormatNameSheet.h"
#include "shared/forPlefs.h"
#include "shared/ui/Alive.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

using namespace settest;

namespace {

using Tag = FormatManageSheet::GearTag;

// open builds the sets, opens the panel on them and picks kManage from the panel's gear menu. It
// returns the sheet registered in Alive, or null when that menu item did not open one; callers
// wrap the call in ASSERT_TRUE. rows, select and selected read and set the sheet's list directly.
class FormatManageSheetTest : public PanelFixture {
protected:
    // Opens the panel on `names` (ids one second apart, each set one row named after it) with
    // the set at `current` shown, then the sheet from the gear menu.
    FormatManageSheet* open(const QStringList& names, int current) {
        // Each set's id comes from its index plus 10 seconds, so no two ids match. A set named "-"
        // gets no rows; every other set gets one row named after it.
        QList<Formatting::SetPtr> sets;
        for (int i = 0; i < names.size(); ++i)
            sets << set(names[i], QStringLiteral("2020-01-01 00:00:%1").arg(i + 10),
                        names[i] == "-" ? QList<Formatting::RowClass>() : QList{row(names[i] + " row")});
        openPanel(sets, current);
        // openPanel may fail an ASSERT internally. HasFatalFailure stops here with null instead of
        // pressing the gear of a panel that is not there.
        if (HasFatalFailure()) return nullptr;
        pressGear(panel->SettingButton1, FormatPanel::kManage);
        return sheet = qobject_cast<FormatManageSheet*>(Alive::myFormatManageSheet.data());
    }
    QStringList rows() const {
        QStringList texts;
        for (int r = 0; r < sheet->ListboxSets->rows()->count(); ++r)
            texts << sheet->ListboxSets->rows()->cell(r, 0);
        return texts;
    }
    void select(int r) { sheet->ListboxSets->setSelectedRow(r); }
    // -1 means no row is selected.
    int selected() const { return sheet->ListboxSets->selectedRow(); }
    void save() { QTest::mouseClick(sheet->SaveButton, Qt::LeftButton); }

    FormatManageSheet* sheet = nullptr;
};

} // namespace

TEST_F(FormatManageSheetTest, OpensOnTheVerySetsWithTheCurrentOneMarkedAndNoneSelected) {
    ASSERT_TRUE(open({"A", "-", "B"}, 2));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(rows(), (QStringList{"A", "-", "B"}));
    EXPECT_EQ(selected(), -1);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(sheet->setOf(r), Formatting::ALL[r]); // the same objects, no copies
        EXPECT_EQ(sheet->isMarkedRow(r), r == 2);
    }
    // The panel's gear menu is now live for every sheet item of an unchanged set.
    sheet->reject();
    const QMap<int, bool> gear = pressGear(panel->SettingButton1);
    for (const int tag :
         {FormatPanel::kNew, FormatPanel::kSaveAs, FormatPanel::kChangeName, FormatPanel::kManage})
        EXPECT_TRUE(gear.value(tag)) << tag;
}

// Delete and Export need a selected row; Add Separator and Import do not. The menu opens one pixel
// up and left of the button's bottom-left corner, in global coordinates.
TEST_F(FormatManageSheetTest, TheGearMenuEnablesByTheSelectionAndPopsUpAtTheButtonsCorner) {
    ASSERT_TRUE(open({"A", "B"}, 0));
    QMap<int, bool> states = pressGear(sheet->SettingButton1);
    EXPECT_EQ(states, (QMap<int, bool>{{Tag::TagDelete, false},
                                       {Tag::TagAddSeparator, true},
                                       {Tag::TagExport, false},
                                       {Tag::TagImport, true}}));
    EXPECT_EQ(menuAt,
              sheet->SettingButton1->mapToGlobal(QPoint(0, sheet->SettingButton1->height())) - QPoint(1, 1));
    select(1);
    states = pressGear(sheet->SettingButton1);
    EXPECT_EQ(states, (QMap<int, bool>{{Tag::TagDelete, true},
                                       {Tag::TagAddSeparator, true},
                                       {Tag::TagExport, true},
                                       {Tag::TagImport, true}}));
    // Add Separator appends, whatever is selected, and keeps the selection.
    select(0);
    pressGear(sheet->SettingButton1, Tag::TagAddSeparator);
    EXPECT_EQ(rows(), (QStringList{"A", "B", "-"}));
    EXPECT_EQ(selected(), 0);
    EXPECT_TRUE(sheet->setOf(2)->arrRow.isEmpty());
    // Row 0 ("A") is still selected from select(0), so Delete removes "A" and leaves the appended
    // separator.
    pressGear(sheet->SettingButton1, Tag::TagDelete);
    EXPECT_EQ(rows(), (QStringList{"B", "-"}));
}

TEST_F(FormatManageSheetTest, DeletingSelectsTheNextRowAndKeepsASetInTheList) {
    struct Case {
        const char* what;
        QStringList sets;
        int deleted;
        QStringList left;
        int selectedAfter;
    };
    // The list must always hold a set. When deletion leaves none, or only one separator,
    // "Untitled" is added: {"-", "A"} minus "A" gives {"-", "Untitled"}. Two separators or a "--"
    // name are enough as they are. After deleting the last row of three, the new last row (1) is
    // selected.
    const Case cases[] = {
        {"a middle row", {"A", "B", "C"}, 1, {"A", "C"}, 1},
        {"the last row", {"A", "B", "C"}, 2, {"A", "B"}, 1},
        {"the only set", {"A"}, 0, {"Untitled"}, -1},
        {"one separator left", {"-", "A"}, 1, {"-", "Untitled"}, 0},
        {"two separators left", {"-", "A", "-"}, 1, {"-", "-"}, 1},
        {"a hyphen name is no separator", {"--", "A"}, 1, {"--"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(open(c.sets, 0));
        select(c.deleted);
        QTest::keyClick(sheet->ListboxSets, Qt::Key_Backspace);
        EXPECT_EQ(rows(), c.left);
        EXPECT_EQ(selected(), c.selectedAfter);
        if (c.left.contains("Untitled")) {
            // The added "Untitled" set has no rows, and its id differs from every set already in
            // Formatting::ALL.
            const Formatting::SetPtr untitled = sheet->setOf(int(c.left.indexOf("Untitled")));
            EXPECT_TRUE(untitled->arrRow.isEmpty());
            for (const Formatting::SetPtr& other : Formatting::ALL)
                EXPECT_NE(untitled->id, other->id);
        }
        // Nothing reaches the sets before Save.
        EXPECT_EQ(namesOf(Formatting::ALL), c.sets);
        // Each case ends as a finished test would: the sheet is closed, the fixture is torn down
        // by hand and quitting is reset before the next open.
        sheet->reject();
        TearDown();
        quitting = false;
    }
}

TEST_F(FormatManageSheetTest, BackspaceWithoutSelectionIsTakenAndChangesNothing) {
    ASSERT_TRUE(open({"A", "B"}, 0));
    QTest::keyClick(sheet->ListboxSets, Qt::Key_Backspace);
    EXPECT_EQ(rows(), (QStringList{"A", "B"}));
    // With no row selected, the gear's Delete is disabled, so choosing it is a no-op.
    pressGear(sheet->SettingButton1, Tag::TagDelete); // disabled: nothing chosen
    EXPECT_EQ(rows(), (QStringList{"A", "B"}));
}

TEST_F(FormatManageSheetTest, SaveAppliesTheNewOrderAndKeepsTheCurrentSetChosen) {
    ASSERT_TRUE(open({"A", "-", "B", "C"}, 3));
    const Formatting::SetPtr c = Formatting::ALL[3];
    // C, the current set, moves from row 3 to row 0. The current-set mark follows the set object,
    // not the row number.
    sheet->ListboxSets->rows()->moveRowsTo({3}, 0); // as a drag within the list moves it
    EXPECT_TRUE(sheet->isMarkedRow(0));
    save();
    EXPECT_EQ(Alive::myFormatManageSheet, nullptr);
    EXPECT_EQ(namesOf(Formatting::ALL), (QStringList{"C", "A", "-", "B"}));
    EXPECT_EQ(Formatting::ALL[0], c);
    EXPECT_EQ(namesOf(storedSets()), namesOf(Formatting::ALL));
    // In the pop-up the separator shows as an empty item. After Save, index 0 is C, the same
    // object as before, and the panel shows C's row unchanged (isSame).
    EXPECT_EQ(popupItems(), (QStringList{"C", "A", "", "B"}));
    EXPECT_EQ(panel->PopupFormSet->currentIndex(), 0);
    EXPECT_EQ(forPlefs::pFormattingPopupID, 0);
    EXPECT_EQ(panelCaptions(), QStringList{"C row"});
    EXPECT_TRUE(panel->PopupFormSet->rowTag(0) == c->arrRow);
    EXPECT_TRUE(panel->isSame);
}

// Deleting A, the current set, leaves {"-", "B"}. The choice skips the separator at 0 and lands on
// B at index 1.
TEST_F(FormatManageSheetTest, SaveAfterDeletingTheCurrentSetChoosesTheFirstSetPastSeparators) {
    ASSERT_TRUE(open({"-", "A", "B"}, 1));
    select(1);
    sheet->DeletSelectRow();
    save();
    EXPECT_EQ(namesOf(Formatting::ALL), (QStringList{"-", "B"}));
    EXPECT_EQ(panel->PopupFormSet->currentIndex(), 1);
    EXPECT_EQ(panelCaptions(), QStringList{"B row"});
}

TEST_F(FormatManageSheetTest, SaveEmptiesTheSetsOnlyWhenEveryRowIsASeparator) {
    struct Case {
        const char* what;
        QStringList sets;
        int deleted;
        QStringList saved;
        int chosen;
    };
    // Saving empties the sets only when every row left is a separator. In that case the formatting
    // file does not exist afterwards, and the pop-up is empty with index -1. A "--" or empty name
    // counts as a set and is kept and chosen.
    const Case cases[] = {
        {"two separators left", {"-", "A", "-"}, 1, {}, -1},
        {"a hyphen name is a set", {"-", "A", "--"}, 1, {"-", "--"}, 1},
        {"an empty name is a set", {"", "A", "-"}, 1, {"", "-"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(open(c.sets, 1));
        select(c.deleted);
        sheet->DeletSelectRow();
        save();
        EXPECT_EQ(namesOf(Formatting::ALL), c.saved);
        EXPECT_EQ(QFile::exists(Formatting::getFormattingFile()), !c.saved.isEmpty());
        EXPECT_EQ(panel->PopupFormSet->count(), c.saved.size());
        EXPECT_EQ(panel->PopupFormSet->currentIndex(), c.chosen);
        if (c.saved.isEmpty()) {
            EXPECT_TRUE(panelCaptions().isEmpty());
        }
        TearDown();
        quitting = false;
    }
}

TEST_F(FormatManageSheetTest, CancelDropsEveryEdit) {
    ASSERT_TRUE(open({"A", "-", "B"}, 2));
    const QList<Formatting::SetPtr> before = Formatting::ALL;
    select(0);
    sheet->DeletSelectRow();
    sheet->addSeparator();
    sheet->ListboxSets->rows()->moveRowsTo({2}, 0);
    // Return is taken by the list and the sheet stays open. Escape then rejects it, and every
    // delete, separator and move made before is dropped.
    QTest::keyClick(sheet->ListboxSets, Qt::Key_Return); // Return does not press Save
    EXPECT_EQ(Alive::myFormatManageSheet, sheet);
    QTest::keyClick(sheet->ListboxSets, Qt::Key_Escape);
    EXPECT_EQ(Alive::myFormatManageSheet, nullptr);
    EXPECT_EQ(Formatting::ALL, before);
    EXPECT_EQ(popupItems(), (QStringList{"A", "", "B"}));
    EXPECT_EQ(panel->PopupFormSet->currentIndex(), 2);
    EXPECT_TRUE(fileUnchanged());
}

TEST_F(FormatManageSheetTest, NewSeparatorsAndUntitledSetsGetIdsNoOtherSetHas) {
    ASSERT_TRUE(open({"A"}, 0));
    // A set already holds the id a new set made now would get.
    Formatting::ALL[0]->id = Formatting::makeSetID();
    for (int i = 0; i < 3; ++i)
        sheet->addSeparator();
    select(0);
    // After three separators are appended the rows are A,-,-,-. Deleting A leaves three
    // separators, then two, then one, and at that point "Untitled" is added.
    sheet->DeletSelectRow(); // three separators stay: no "Untitled"
    select(0);
    sheet->DeletSelectRow();
    select(0);
    sheet->DeletSelectRow(); // one separator left: "Untitled" joins
    EXPECT_EQ(rows(), (QStringList{"-", "Untitled"}));
    QStringList ids = {Formatting::ALL[0]->id};
    for (int r = 0; r < 2; ++r) {
        EXPECT_FALSE(ids.contains(sheet->setOf(r)->id, Qt::CaseInsensitive));
        ids << sheet->setOf(r)->id;
    }
}

TEST_F(FormatManageSheetTest, TheSizeIsStoredAndRaisedToTheMinimum) {
    struct Case {
        qint64 width, height;
        QSize opened;
    };
    // The sheet's minimum is 270×150, so a stored 200×100 opens raised to that and 400×320 opens
    // as stored. Closing stores the size the sheet had back into the preferences.
    const Case cases[] = {{200, 100, {270, 150}}, {400, 320, {400, 320}}};
    for (const Case& c : cases) {
        forPlefs::pFormatManageSheetWidth = c.width;
        forPlefs::pFormatManageSheetHeight = c.height;
        ASSERT_TRUE(open({"A"}, 0));
        EXPECT_EQ(sheet->size(), c.opened);
        sheet->reject();
        EXPECT_EQ(forPlefs::pFormatManageSheetWidth, c.opened.width());
        EXPECT_EQ(forPlefs::pFormatManageSheetHeight, c.opened.height());
        TearDown();
        quitting = false;
    }
}

TEST_F(FormatManageSheetTest, EvenRowsAreGreyAndTheSelectionIsLeftToTheHighlight) {
    tovtest::setDark(false);
    ASSERT_TRUE(open({"A", "B", "C"}, 0));
    select(2);
    QApplication::processEvents();
    // Each row's colour is read 3 pixels in from its right edge on its centre line. Row 0 is an
    // even row and grey. Row 1 is odd and not grey. Row 2 is even but selected, so it shows the
    // highlight instead of grey.
    const QImage picture = sheet->ListboxSets->viewport()->grab().toImage();
    const auto colourOf = [&](int r) {
        const QRect rect = sheet->ListboxSets->visualRect(sheet->ListboxSets->rows()->index(r, 0));
        return QColor(picture.pixel(rect.right() - 3, rect.center().y()));
    };
    EXPECT_EQ(colourOf(0), QColor(0xF1F2F2));
    EXPECT_NE(colourOf(1), QColor(0xF1F2F2));
    EXPECT_NE(colourOf(2), QColor(0xF1F2F2));
}

TEST_F(FormatManageSheetTest, ThePanelRecomputesItsMarkOnceASheetHasClosed) {
    // kNew is reached by closing the manage sheet and choosing New, so the name sheet is the one
    // open. Both kinds of sheet must recompute the mark when they close.
    for (const int tag : {FormatPanel::kManage, FormatPanel::kNew}) {
        SCOPED_TRACE(tag);
        ASSERT_TRUE(open({"A", "B"}, 0));
        if (tag != FormatPanel::kManage) {
            sheet->reject();
            pressGear(panel->SettingButton1, tag);
        }
        ASSERT_TRUE(Alive::myFormatManageSheet || Alive::myFormatNameSheet);
        // A row reaches the list while the sheet is open (as the find panel adds one).
        panel->Listbox1->rows()->addRow({"added", "non-RegEx", "", "f", "r", "0", "", "1"}, true);
        // The row added while the sheet is open leaves isSame unchanged. It only becomes false
        // once the sheet has closed and the panel compares again.
        EXPECT_TRUE(panel->isSame);
        if (Alive::myFormatManageSheet) Alive::myFormatManageSheet->reject();
        if (Alive::myFormatNameSheet) Alive::myFormatNameSheet->reject();
        EXPECT_FALSE(panel->isSame);
        TearDown();
        quitting = false;
    }
}

namespace {

// The file dialog left open on the sheet, answered with `path` as a user types it.
bool chooseFile(FormatManageSheet* sheet, const QString& path) {
    // The last visible file dialog among the sheet's children is the one still open. Its
    // "fileNameEdit" line edit is looked up by name and filled in, then the dialog is accepted.
    // The function returns false when either is missing.
    QFileDialog* dialog = nullptr;
    for (QFileDialog* each : sheet->findChildren<QFileDialog*>())
        if (each->isVisible()) dialog = each;
    if (!dialog) return false;
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!field) return false;
    field->setText(path);
    static_cast<QDialog*>(dialog)->accept();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

} // namespace

TEST_F(FormatManageSheetTest, ExportedSetsComeBackAsNewLastRowsThatOnlySaveKeeps) {
    ASSERT_TRUE(open({"A", "B"}, 0));
    const QString path = tovtest::freshFolder(QStringLiteral("sets")) + QStringLiteral("/A.set");
    select(0);
    pressGear(sheet->SettingButton1, Tag::TagExport);
    // Exporting the selected set A writes the chosen file. Formatting.xml stays unchanged and the
    // sheet stays open.
    ASSERT_TRUE(chooseFile(sheet, path));
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(fileUnchanged());
    EXPECT_EQ(Alive::myFormatManageSheet, sheet);

    // Imported while its set is still listed: a second "A" with an id of its own, unselected.
    pressGear(sheet->SettingButton1, Tag::TagImport);
    ASSERT_TRUE(chooseFile(sheet, path));
    EXPECT_EQ(rows(), (QStringList{"A", "B", "A"}));
    EXPECT_EQ(selected(), 0);
    const Formatting::SetPtr imported = sheet->setOf(2);
    EXPECT_NE(imported, Formatting::ALL[0]);
    // The imported copy is a different object, its id differs from A's even ignoring case, and its
    // rows equal A's.
    EXPECT_NE(imported->id.toLower(), Formatting::ALL[0]->id.toLower());
    EXPECT_EQ(imported->arrRow, Formatting::ALL[0]->arrRow);

    // Cancel drops it; imported again and saved, it joins the sets, the pop-up and the file.
    sheet->reject();
    EXPECT_EQ(namesOf(Formatting::ALL), (QStringList{"A", "B"}));
    EXPECT_TRUE(fileUnchanged());
    pressGear(panel->SettingButton1, FormatPanel::kManage);
    sheet = qobject_cast<FormatManageSheet*>(Alive::myFormatManageSheet.data());
    ASSERT_TRUE(sheet);
    // After Cancel, the sheet is opened afresh. Only an import followed by Save makes the third
    // "A" reach ALL, the stored file and the pop-up, while the choice stays at index 0.
    pressGear(sheet->SettingButton1, Tag::TagImport);
    ASSERT_TRUE(chooseFile(sheet, path));
    save();
    EXPECT_EQ(namesOf(Formatting::ALL), (QStringList{"A", "B", "A"}));
    EXPECT_EQ(namesOf(storedSets()), namesOf(Formatting::ALL));
    EXPECT_EQ(popupItems(), (QStringList{"A", "B", "A"}));
    EXPECT_EQ(panel->PopupFormSet->currentIndex(), 0);
}

TEST_F(FormatManageSheetTest, TheListTakesItsOwnRowsBackThoughTheirDragCarriesNoText) {
    ASSERT_TRUE(open({"A", "B", "C"}, 0));
    // What a drag of one of its rows carries: the list's own mark, its text taken away.
    QMimeData dragged;
    dragged.setText(QStringLiteral("C"));
    dragged.setData(RowDragText::listMarkFormat(), "the list");
    bool answer = false;
    // The list is handed the drag of its own row 2. The emitted signal takes the text out of the
    // mime data, as the check after it requires.
    Q_EMIT sheet->ListboxSets->DragRow(&dragged, 2, &answer);
    ASSERT_FALSE(dragged.hasText());
    // The rows' model must accept it between rows, or the view refuses the drop.
    EXPECT_TRUE(sheet->ListboxSets->model()->canDropMimeData(&dragged, Qt::MoveAction, 0, 0, {}));
}
