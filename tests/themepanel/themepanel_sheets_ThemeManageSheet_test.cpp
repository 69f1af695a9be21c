// The theme-managing sheet: its working list, the gear menu, Delete and Backspace, separators,
// export and import of ".theme" files, and Save and Cancel with the panel's pop-up, Theme.xml and
// View > Themes.
#include "FitSupport.h"
#include "themepanel/ui/ThemeManageSheet.h"

#include "../themes/ThemeTestSupport.h"
#include "LowerLinksStandIn.h"
#include "TestSupport.h"
#include "app/ui/MainMenuBar.h"
#include "controls/ListRows.h"
#include "controls/RowDragText.h"
#include "controls/ui/AdvanceButton.h"
#include "shared/AliveTheme.h"
#include "shared/forPlefs.h"
#include "shared/ui/Alive.h"
#include "themepanel/ui/ThemeMenu.h"
#include "themepanel/ui/ThemeSheets.h"
#include "themepanel_sheets_FakeHost.h"
#include "themes/ThemeFile.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

namespace {

using sheettest::FakeHost;
using sheettest::names;
using sheettest::setThemes;

// Opens the sheet on a fake panel with `themes` saved and row `selected` of its pop-up selected.
struct Fixture {
    // The file dialogs' answers are the test's.
    tovtest::LowerLinksStandIn links;
    // Held by pointer so the host is built only after setThemes has filled Theme::ALL, since the
    // FakeHost constructor reads that list for its pop-up rows and its working copy.
    std::unique_ptr<FakeHost> host;
    ThemeManageSheet* sheet = nullptr;
    // The order matters: the default theme and the saved themes must exist before the host copies
    // them, and the host must exist before the sheet opens on it. The sheet is found through
    // Alive::myThemeManageSheet, and qobject_cast leaves it null if that widget is not a
    // ThemeManageSheet.
    Fixture(const QStringList& themes, int selected = -1) {
        AliveTheme::DefaultThemeClass = Theme::makeDefaultThemeClass();
        setThemes(themes);
        host = std::make_unique<FakeHost>(selected);
        ThemeSheets::showThemeManageSheet(*host, themeServices());
        sheet = qobject_cast<ThemeManageSheet*>(Alive::myThemeManageSheet.data());
    }
    // Tests that click Save or Cancel or press Escape have already cleared
    // Alive::myThemeManageSheet, so only a sheet that is still open is rejected here.
    ~Fixture() {
        if (Alive::myThemeManageSheet) sheet->reject();
    }
    // Reads column 0 of the sheet's own working list, which can differ from Theme::ALL until Save.
    QStringList rows() const {
        QStringList texts;
        for (int row = 0; row < sheet->ListboxTheme->rows()->count(); ++row)
            texts << sheet->ListboxTheme->rows()->cell(row, 0);
        return texts;
    }
    int selected() const { return sheet->ListboxTheme->selectedRow(); }
    void select(int row) { sheet->ListboxTheme->setSelectedRow(row); }
    // The file dialogs answer with `path` (empty: dismissed) and note what they proposed.
    void answerDialogs(const QString& path, QString* proposed = nullptr) {
        // The lambda copies both the answer and the pointer, so it stays usable after
        // answerDialogs returns. Each dialog must be Qt's own dialog and offer only the .theme
        // filter; the proposed name is the file name of its first selected file.
        links.fileDialog = [path, proposed](QFileDialog* dialog) {
            EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
            EXPECT_EQ(dialog->nameFilters(), QStringList{"Theme File (*.theme)"});
            if (proposed) *proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            return path;
        };
    }
};

// The enabled state of the gear menu's items, in order: Delete, Add Separator, Export, Import.
QList<bool> gearStates(ThemeManageSheet* sheet) {
    // Separator items are skipped, so the list holds exactly the four item states named above.
    QList<bool> states;
    tovtest::LowerLinksStandIn links;
    // Returning nullptr chooses no item, so opening the menu only records its states and runs
    // nothing.
    links.menu = [&](QMenu* menu, const QPoint&) {
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) states << a->isEnabled();
        return nullptr;
    };
    Q_EMIT sheet->SettingButton1->Action(3, 3);
    links.menu = {};
    return states;
}

QString writeTheme(const QString& name, const Theme::ThemeClass& theme) {
    // Each name gets its own fresh folder, so two files written by one test cannot overwrite each
    // other.
    const QString path = tovtest::freshFolder(QStringLiteral("in-") + name) + QStringLiteral("/t.theme");
    EXPECT_TRUE(Theme::SaveThemeXMLFileSingle(tovtest::installedAlerts(), path, theme));
    return path;
}

} // namespace

TEST(ThemeManageSheet, ListsTheSavedThemesAtTheStoredSize) {
    forPlefs::pThemeManageSheetWidth = 333;
    forPlefs::pThemeManageSheetHeight = 444;
    {
        Fixture f({"Night", "-", "Day"}, 2);
        ASSERT_NE(f.sheet, nullptr);
        EXPECT_EQ(f.sheet->parentWidget(), &f.host->window);
        EXPECT_EQ(f.rows(), (QStringList{"Night", "-", "Day"}));
        // The host's pop-up has row 2 selected, but the sheet opens with no row selected and only
        // marks that row.
        EXPECT_EQ(f.selected(), -1);
        for (int row = 0; row < 3; ++row) {
            // Pointer equality: the sheet's rows are the same shared objects as Theme::ALL, not
            // copies.
            EXPECT_EQ(f.sheet->entryOf(row), Theme::ALL[row]); // the very objects
            EXPECT_EQ(f.sheet->isMarkedRow(row), row == 2);
        }
        EXPECT_EQ(f.sheet->size(), QSize(333, 444));
        EXPECT_EQ(f.sheet->ListboxTheme->greyRows(), RowStripes::GreyRows::Even);
        // Row 1 is a "-" separator, and it is as high as a theme row.
        EXPECT_EQ(f.sheet->ListboxTheme->visualRect(f.sheet->ListboxTheme->rows()->index(1, 0)).height(), 21);
        // It cannot be made smaller than its minimum; closing stores its size.
        f.sheet->resize(100, 100);
        // The minimum is 270 by 150, so a resize to 100 by 100 is clamped to that.
        EXPECT_EQ(f.sheet->size(), QSize(270, 150));
        f.sheet->CancelButton->click();
        EXPECT_EQ(Alive::myThemeManageSheet, nullptr);
        // The stored size is the clamped one, not the one that was asked for.
        EXPECT_EQ(forPlefs::pThemeManageSheetWidth, 270);
        EXPECT_EQ(forPlefs::pThemeManageSheetHeight, 150);
    }
    // No saved themes: an empty list at the built-in size.
    forPlefs::pThemeManageSheetWidth = 400;
    Fixture empty({});
    EXPECT_TRUE(empty.rows().isEmpty());
    EXPECT_EQ(empty.sheet->size(), QSize(270, 250));
}

// As the cases show, Delete and Export need a selected row, Add Separator needs at least two rows
// whatever is selected, and Import is always enabled.
TEST(ThemeManageSheet, GearMenuStates) {
    struct Case {
        QStringList themes;
        int select;
        QList<bool> wanted; // Delete, Add Separator, Export, Import
    } cases[] = {
        {{}, -1, {false, false, false, true}},     {{"A"}, -1, {false, false, false, true}},
        {{"A"}, 0, {true, false, true, true}},     {{"A", "B"}, -1, {false, true, false, true}},
        {{"A", "B"}, 1, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.themes.join(',').toStdString() + " " + std::to_string(c.select));
        // A fresh fixture per case; its destructor rejects the sheet, so the next case opens a new
        // one.
        Fixture f(c.themes);
        f.select(c.select);
        EXPECT_EQ(gearStates(f.sheet), c.wanted);
    }
}

// Traced from the cases: deleting the last row selects the one before it, and deleting the first
// row selects the new first row. When the only theme goes, a new theme is added and nothing is
// selected. With {"T","-"} a new theme is appended after the lone separator, while with
// {"T","-","-"} the two separators are left alone. With no selection nothing happens.
TEST(ThemeManageSheet, DeleteSelectsTheNextRowAndKeepsATheme) {
    struct Case {
        QStringList themes;
        int row;
        QStringList after;
        int selectedAfter;
    } cases[] = {
        {{"A", "B", "C"}, 2, {"A", "B"}, 1}, {{"A", "B", "C"}, 0, {"B", "C"}, 0},
        {{"A"}, 0, {"Snow White"}, -1},      {{"T", "-"}, 0, {"-", "Snow White"}, 0},
        {{"T", "-", "-"}, 0, {"-", "-"}, 0}, {{"A", "B"}, -1, {"A", "B"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.themes.join(',').toStdString() + " " + std::to_string(c.row));
        Fixture f(c.themes);
        f.select(c.row);
        f.sheet->DeletSelectRow();
        EXPECT_EQ(f.rows(), c.after);
        EXPECT_EQ(f.selected(), c.selectedAfter);
        // Deleting changes only the sheet's working list; Theme::ALL stays as it was until Save.
        EXPECT_EQ(names(Theme::ALL), c.themes); // only the sheet's list changed
        // A theme added so that the list keeps one has a ParentThemeID equal to its own ID.
        if (c.after.endsWith("Snow White")) {
            const Theme::ThemePtr made = f.sheet->entryOf(int(c.after.size() - 1));
            EXPECT_EQ(made->ParentThemeID, made->ID);
        }
    }
}

TEST(ThemeManageSheet, BackspaceDeletesWhenThereAreRows) {
    Fixture f({"A", "B"});
    f.sheet->ListboxTheme->setFocus();
    // With no row selected, Backspace deletes nothing.
    QTest::keyClick(f.sheet->ListboxTheme, Qt::Key_Backspace); // no selection: nothing
    EXPECT_EQ(f.rows(), (QStringList{"A", "B"}));
    f.select(0);
    QTest::keyClick(f.sheet->ListboxTheme, Qt::Key_Backspace);
    EXPECT_EQ(f.rows(), QStringList{"B"});
    // Only Backspace deletes; Qt::Key_Delete leaves the rows unchanged.
    QTest::keyClick(f.sheet->ListboxTheme, Qt::Key_Delete); // forward delete is not Delete
    EXPECT_EQ(f.rows(), QStringList{"B"});
}

TEST(ThemeManageSheet, AddSeparatorAppendsAFreshSeparator) {
    Fixture f({"A", "B"});
    f.select(0);
    tovtest::LowerLinksStandIn links;
    links.menu = [](QMenu* menu, const QPoint&) { return menu->actions().value(2); };
    Q_EMIT f.sheet->SettingButton1->Action(0, 0);
    Q_EMIT f.sheet->SettingButton1->Action(0, 0);
    links.menu = {};
    // Separators are appended at the end, not at the selection, and the selection stays on row 0.
    EXPECT_EQ(f.rows(), (QStringList{"A", "B", "-", "-"}));
    EXPECT_EQ(f.selected(), 0);
    const Theme::ThemePtr first = f.sheet->entryOf(2);
    const Theme::ThemePtr second = f.sheet->entryOf(3);
    // A fresh separator carries the default ThemeClass values and no parent ID.
    EXPECT_EQ(QStringList(themetest::values(*first)), themetest::values(Theme::ThemeClass{}));
    EXPECT_TRUE(first->ParentThemeID.isEmpty());
    // Two separators added one after the other still get IDs that differ when case is ignored.
    EXPECT_NE(first->ID.toLower(), second->ID.toLower());
}

TEST(ThemeManageSheet, ExportWritesAtOnceUnderANewID) {
    Fixture f({"Night", "a/b"});
    Theme::ALL[0]->TextColor = Color(0x123456);
    const QString folder = tovtest::freshFolder(QStringLiteral("out"));

    // Dismissed, or without a selection: nothing.
    f.answerDialogs(QString());
    // The first call has no selection, and the second has the dialog dismissed, so the folder must
    // stay empty.
    f.sheet->ExportTheme();
    f.select(0);
    f.sheet->ExportTheme();
    EXPECT_TRUE(QDir(folder).isEmpty());

    QString proposed;
    f.answerDialogs(folder + QStringLiteral("/n.theme"), &proposed);
    f.sheet->ExportTheme();
    // The proposed file name is the theme's name plus ".theme".
    EXPECT_EQ(proposed, QStringLiteral("Night.theme"));
    f.select(1);
    f.answerDialogs(folder + QStringLiteral("/ab.theme"), &proposed);
    f.sheet->ExportTheme();
    // The "/" in "a/b" is replaced by "_" in the proposed name.
    EXPECT_EQ(proposed, QStringLiteral("a_b.theme"));

    // The export has already been written, so cancelling the sheet does not undo it.
    f.sheet->CancelButton->click();
    const Theme::ThemePtr written =
        Theme::ReadThemeXMLFileSingle(tovtest::installedAlerts(), folder + QStringLiteral("/n.theme"));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->Name, QStringLiteral("Night"));
    // The exported copy gets a new ID, and its ParentThemeID follows that ID.
    EXPECT_NE(written->ID, Theme::ALL[0]->ID);
    EXPECT_EQ(written->ParentThemeID, written->ID);
    EXPECT_EQ(themetest::values(*written), themetest::values(*Theme::ALL[0]));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/ab.theme")));
    // Export writes only the chosen file and leaves the saved-themes file alone.
    EXPECT_FALSE(QFile::exists(Theme::getThemesFile()));
}

TEST(ThemeManageSheet, ImportAddsAUniquelyNamedThemeOrNothing) {
    Fixture f({"Night", "Day"});
    // The imported theme carries Day's ID, so the import has to give it a new one.
    Theme::ThemeClass night = themetest::fullTheme(Theme::ALL[1]->ID); // Day's ID
    night.Name = QStringLiteral("night");
    night.ParentThemeID = night.ID;
    const QString nightFile = writeTheme(QStringLiteral("night"), night);
    Theme::ThemeClass dash = themetest::fullTheme(QStringLiteral("2020-01-01 00:00:00"));
    dash.Name = QStringLiteral("-");
    const QString dashFile = writeTheme(QStringLiteral("dash"), dash);
    const QString emptyFile = tovtest::freshFolder(QStringLiteral("empty")) + QStringLiteral("/e.theme");
    ASSERT_TRUE(tovtest::writeFile(emptyFile, {}));

    // Dismissed, empty or gone: no row, no message.
    tovtest::RecordingAlertSink alerts;
    // A dismissed dialog, an empty file and a missing file each add nothing and raise no alert.
    for (const QString& path : QStringList{QString(), emptyFile, emptyFile + QStringLiteral(".gone")}) {
        f.answerDialogs(path);
        f.sheet->ImxportTheme();
    }
    EXPECT_EQ(f.rows(), (QStringList{"Night", "Day"}));
    EXPECT_TRUE(alerts.alerts.isEmpty());
    // Not a theme file: the reader's message, and no row.
    const QString junk = tovtest::freshFolder(QStringLiteral("junk")) + QStringLiteral("/j.theme");
    // Text that is not XML gives exactly one alert and no row.
    ASSERT_TRUE(tovtest::writeFile(junk, "not xml"));
    f.answerDialogs(junk);
    f.sheet->ImxportTheme();
    EXPECT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(f.rows(), (QStringList{"Night", "Day"}));

    f.answerDialogs(nightFile);
    // Importing "night" twice: it clashes with "Night" even though only the case differs, so both
    // copies get a time stamp.
    f.sheet->ImxportTheme();
    f.sheet->ImxportTheme();
    f.answerDialogs(dashFile);
    // The first "-" keeps its name because no row has it yet, while the second gets a stamp.
    f.sheet->ImxportTheme();
    f.sheet->ImxportTheme();
    const QStringList rows = f.rows();
    ASSERT_EQ(rows.size(), 6);
    const QRegularExpression dated(
        QStringLiteral("^(night|-)( \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)+$"));
    EXPECT_TRUE(dated.match(rows[2]).hasMatch()) << rows[2].toStdString();
    // The second import finds the first's name taken within the same second (a second stamp is
    // added), or stamps a later second on a busy machine.
    EXPECT_TRUE(dated.match(rows[3]).hasMatch()) << rows[3].toStdString();
    // mid(6) skips "night " (6 characters), so the fixed-width stamps compare as text in time
    // order.
    EXPECT_TRUE(rows[3].startsWith(rows[2] + u' ') || rows[3].mid(6) > rows[2].mid(6)) << rows[3].toStdString();
    EXPECT_EQ(rows[4], QStringLiteral("-"));
    EXPECT_TRUE(dated.match(rows[5]).hasMatch() && rows[5].startsWith(QStringLiteral("- ")))
        << rows[5].toStdString();

    // Every ID unique; a saved theme's ParentThemeID follows its ID.
    QStringList ids;
    for (int row = 0; row < rows.size(); ++row)
        ids << f.sheet->entryOf(row)->ID.toLower();
    ids.removeDuplicates();
    // IDs are lowered before duplicates are removed, so six entries left means no two rows share
    // an ID even when case is ignored.
    EXPECT_EQ(ids.size(), 6);
    for (int row : {2, 3}) {
        EXPECT_EQ(f.sheet->entryOf(row)->ParentThemeID, f.sheet->entryOf(row)->ID);
        EXPECT_EQ(themetest::values(*f.sheet->entryOf(row)), themetest::values(night));
    }
    // Importing also touches only the working list.
    EXPECT_EQ(names(Theme::ALL), (QStringList{"Night", "Day"}));
}

TEST(ThemeManageSheet, SaveMakesTheListTheSavedThemes) {
    Fixture f({"Night", "-", "Day", "Dusk"}, 2);
    const QList<Theme::ThemePtr> before = Theme::ALL;
    // Day moves to the top, Night goes.
    f.sheet->ListboxTheme->rows()->moveRowsTo({2}, 0);
    f.select(1);
    f.sheet->DeletSelectRow();
    ASSERT_EQ(f.rows(), (QStringList{"Day", "-", "Dusk"}));
    f.sheet->SaveButton->click();

    EXPECT_EQ(Alive::myThemeManageSheet, nullptr);
    // Saving puts the same shared objects into Theme::ALL in the sheet's order; none are copied.
    EXPECT_EQ(Theme::ALL, (QList<Theme::ThemePtr>{before[2], before[1], before[3]}));
    EXPECT_EQ(f.host->rows, (QStringList{"Day", "-", "Dusk"}));
    // The marked theme Day is selected again at its new row 0. `applied` stays empty because the
    // host's opening flag holds off applying during the rebuild, and the flag is cleared again
    // afterwards.
    EXPECT_EQ(f.host->selected, 0);
    EXPECT_TRUE(f.host->applied.isEmpty());
    EXPECT_FALSE(f.host->opening);
    EXPECT_EQ(f.host->marks, 1);
    const QList<Theme::ThemePtr> inMemory = Theme::ALL;
    // Reading the file back replaces Theme::ALL, so the in-memory list is put back afterwards for
    // the checks that follow.
    Theme::ReadThemeXMLFile(tovtest::installedAlerts());
    EXPECT_EQ(names(Theme::ALL), (QStringList{"Day", "-", "Dusk"}));
    EXPECT_EQ(Theme::ALL[0]->ID, before[2]->ID);
    Theme::ALL = inMemory;
    QStringList ticked;
    // The first two View > Themes actions are skipped, and of the theme items only Day is ticked.
    for (QAction* a : MainMenuBar::menu(QStringLiteral("ViewTheme"))->actions().mid(2))
        if (a->isChecked()) ticked << a->text();
    EXPECT_EQ(ticked, QStringList{"Day"});
}

TEST(ThemeManageSheet, SaveSelectsTheFirstThemeWhenTheMarkedOneIsGone) {
    struct Case {
        QStringList themes;
        int marked;
        int deleted;
        int wanted;
    } cases[] = {
        {{"-", "A", "B"}, 2, 2, 1}, // the first entry that is not a separator
        {{"A", "B"}, -1, -1, 0},    // nothing was selected at opening
        {{"T", "-", "-"}, 0, 0, 1}, // only separators: the last
    };
    // The cases: if the marked row is deleted, the first non-separator row is selected; if nothing
    // was marked, row 0; if only separators are left, the last row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.themes.join(',').toStdString());
        Fixture f(c.themes, c.marked);
        f.select(c.deleted);
        f.sheet->DeletSelectRow();
        f.sheet->SaveButton->click();
        EXPECT_EQ(f.host->selected, c.wanted);
        EXPECT_TRUE(f.host->applied.isEmpty());
        // The saved file is removed so the next case starts without one.
        QFile::remove(Theme::getThemesFile());
    }
}

TEST(ThemeManageSheet, SavingAnEmptyListLeavesThePopupUnselected) {
    Fixture f({});
    f.sheet->SaveButton->click();
    EXPECT_TRUE(Theme::ALL.isEmpty());
    EXPECT_EQ(f.host->selected, -1);
    EXPECT_TRUE(f.host->rows.isEmpty());
    // Saving an empty list still writes the themes file, with zero bytes.
    EXPECT_EQ(QFileInfo(Theme::getThemesFile()).size(), 0);
    EXPECT_EQ(MainMenuBar::menu(QStringLiteral("ViewTheme"))->actions().value(2)->text(),
              QStringLiteral("No Theme"));
}

TEST(ThemeManageSheet, CancelDiscardsTheList) {
    Fixture f({"Night", "Day"}, 1);
    const QList<Theme::ThemePtr> before = Theme::ALL;
    f.select(0);
    f.sheet->DeletSelectRow();
    f.sheet->addSeparator();
    // Escape cancels just as the Cancel button does: Theme::ALL, the pop-up and the themes file
    // stay untouched.
    QTest::keyClick(f.sheet, Qt::Key_Escape);
    EXPECT_EQ(Alive::myThemeManageSheet, nullptr);
    EXPECT_EQ(Theme::ALL, before);
    EXPECT_EQ(f.host->rows, (QStringList{"Night", "Day"}));
    EXPECT_EQ(f.host->selected, 1);
    EXPECT_FALSE(QFile::exists(Theme::getThemesFile()));
}

TEST(ThemeManageSheet, RowsNeitherLeaveTheListNorArriveFromElsewhere) {
    Fixture f({"Night", "Day"});
    SheetListBox* list = f.sheet->ListboxTheme;
    EXPECT_TRUE(list->rowsReorderable());
    EXPECT_TRUE(list->dragEnabled());

    // A row's drag carries no text another list or a document could take.
    QMimeData dragged;
    dragged.setText(QStringLiteral("Night"));
    bool answer = false;
    // The handler answers false and clears the text it was given, so the drag carries nothing
    // outside the list.
    Q_EMIT list->DragRow(&dragged, 0, &answer);
    EXPECT_FALSE(answer);
    EXPECT_FALSE(dragged.hasText());

    // A formatting row dragged in from another list is refused.
    QMimeData foreign;
    foreign.setText(RowDragText::join({"Row", "non-RegEx", "Row", "f", "r", "0", "", "1"}));
    // The row text is one that RowDragText accepts, so this list's refusal below is its own rule.
    ASSERT_TRUE(RowDragText::acceptedRow(foreign.text()));
    const QPoint at = list->visualRect(list->rows()->index(1, 0)).center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &foreign, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    // Refused at the drag-enter stage; the drop is sent as well to check that it changes no rows.
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(at, actions, &foreign, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
    EXPECT_EQ(f.rows(), (QStringList{"Night", "Day"}));
}

// The saved themes' rows are 21 points high, a point to a pixel.
TEST(ThemeManageSheet, RowsAreTwentyOnePointsHigh) {
    Fixture f({"Night", "-", "Day"}, 2);
    ASSERT_NE(f.sheet, nullptr);
    // Every row is checked, the separator in row 1 included.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(tovtest::rowHeight(f.sheet->ListboxTheme, row), 21);
}
