// The Save page: every encoding row and its code both ways, the line-break rows, the four boxes
// clicked as the user clicks them, values that have no row left stored as they were, and a change
// that lasts through a quit and a launch.
#include "PrefsTestSupport.h"
#include "controls/ui/SmallCheckBox.h"
#include "controls/ui/SmallLabel.h"
#include "prefswindow/ui/SaveSettingControl.h"
#include "shared/EncodingTables.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

using namespace prefstest;

namespace {

// Row of the save pop-up → the code it stores; the other rows are separators.
const struct {
    // The row is the pop-up's index. Rows 1, 6 and 8 are separators with no code, so 11 rows hold
    // 8 encodings.
    int row;
    const char* text;
    EncodingID id;
} kSaveRows[] = {
    {0, "Auto", EncodingID::Auto},        {2, "UTF-8", EncodingID::UTF8},
    {3, "UTF-16", EncodingID::UTF16},     {4, "UTF-16LE", EncodingID::UTF16LE},
    {5, "UTF-16BE", EncodingID::UTF16BE}, {7, "ASCII", EncodingID::ASCII},
    {9, "CP932", EncodingID::CP932},      {10, "MacJapanese", EncodingID::MacJapanese},
};

// openByMenu brings back the window that is already open, if any, so the Save button is clicked on
// that same window.
SaveSettingControl* savePage() {
    PrefsWindow* window = openByMenu();
    clickTool(window, window->Toolbar1->ToolItemSave);
    return window->SaveSettingControl1;
}

// The pop-up's row chosen as the user chooses it: the list opened, the row clicked.
void choose(QComboBox* popup, int row) {
    // The list is opened and the row scrolled into view, so that its visualRect lies inside the
    // viewport where the click lands.
    popup->showPopup();
    QAbstractItemView* list = popup->view();
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    // Hides the list in case the click left it open.
    popup->hidePopup();
}

} // namespace

TEST_F(PrefsTest, AFreshSavePageShowsTheDefaultsAndItsTexts) {
    SaveSettingControl* page = savePage();
    // 11 rows: the 8 encodings of kSaveRows and the 3 separators.
    EXPECT_EQ(page->PopupSave->count(), 11);
    EXPECT_EQ(page->PopupSave->currentText(), QStringLiteral("Auto"));
    EXPECT_TRUE(page->CheckBoxEA->isChecked());
    EXPECT_EQ(page->PopupMenu1->currentIndex(), 0);
    // Four line-break rows. Row 3 leaves line breaks as they are.
    EXPECT_EQ(page->PopupMenu1->count(), 4);
    EXPECT_EQ(page->PopupMenu1->itemText(3), QString::fromUtf8("Don\u2019t Replace"));
    EXPECT_TRUE(page->CheckBoxCRLF->isChecked());
    EXPECT_TRUE(page->CheckBoxCR->isChecked());
    EXPECT_TRUE(page->CheckBoxExtension->isChecked());
    EXPECT_EQ(page->CheckBoxExtension->text(),
              QString::fromUtf8("Forcibly add \u201C.txt\u201D in Save Panel"));
    EXPECT_EQ(page->SmallLabel3->text(), QStringLiteral("File Encoding:"));
    EXPECT_EQ(page->SmallLabel1->text(), QStringLiteral("Replace All Line Breaks:"));
    EXPECT_EQ(page->SmallLabel2->text(), QStringLiteral("File Extension:"));
    EXPECT_EQ(page->Label1->text(), QStringLiteral("Default setting when saving a file"));
    EXPECT_LT(page->CheckBoxCR->font().pixelSize(), page->CheckBoxEA->font().pixelSize());
}

TEST_F(PrefsTest, EverySaveEncodingRowStoresItsCodeAndEveryCodeShowsItsRow) {
    // Each row gets a fresh window: choose it, then delete the window and reopen it. The reopened
    // pop-up must show that row read back from the stored code.
    for (const auto& r : kSaveRows) {
        SaveSettingControl* page = savePage();
        EXPECT_EQ(page->PopupSave->itemText(r.row), QString::fromLatin1(r.text));
        // -99 is a code no row stores, so a choice that writes nothing shows up in the check.
        forPlefs::pSaveEncodingID = -99;
        // A combo box reports no change for its current row. Row 0 (Auto) is the fresh default, so
        // Auto is reached from row 2, and every other row from row 0.
        choose(page->PopupSave, r.row == 0 ? 2 : 0); // away first, so that the row is a change
        choose(page->PopupSave, r.row);
        // The stored value is storedEncoding(id), not the row number. For example, the UTF-16 row
        // 3 stores 2.
        EXPECT_EQ(forPlefs::pSaveEncodingID, EncodingSetting::storedEncoding(r.id)) << r.text;
        delete PrefsWindow::current();

        // Reopened, the stored code shows the same row.
        EXPECT_EQ(savePage()->PopupSave->currentIndex(), r.row) << r.text;
        delete PrefsWindow::current();
    }
    // The separators cannot be chosen.
    SaveSettingControl* page = savePage();
    // The separator rows lack ItemIsEnabled, so they cannot be picked.
    for (int row : {1, 6, 8})
        EXPECT_FALSE(page->PopupSave->model()->flags(page->PopupSave->model()->index(row, 0)) &
                     Qt::ItemIsEnabled);
}

// The Open pop-up has 10 rows with separators at 1, 5 and 7, and no plain UTF-16 row. Its row
// numbers therefore differ from the Save pop-up's for the same code.
TEST_F(PrefsTest, EveryOpenEncodingRowMapsToItsCodeAndBack) {
    const struct {
        int row;
        EncodingID id;
    } openRows[] = {{0, EncodingID::Auto},       {2, EncodingID::UTF8},  {3, EncodingID::UTF16LE},
                    {4, EncodingID::UTF16BE},    {6, EncodingID::ASCII}, {8, EncodingID::CP932},
                    {9, EncodingID::MacJapanese}};
    // Each menu entry's encodingID must agree with the row-to-code functions.
    const QList<EncodingSetting::MenuItem> menu = EncodingSetting::OpenEncodingMenu();
    ASSERT_EQ(menu.size(), 10);
    for (const auto& r : openRows) {
        EXPECT_EQ(EncodingSetting::OpenPopupMenuID2EncodingID(r.row), r.id) << r.row;
        EXPECT_EQ(EncodingSetting::OpenEncodingID2PopupMenuID(r.id), r.row) << r.id;
        EXPECT_EQ(menu.at(r.row).encodingID, r.id);
    }
    // The Save table is checked here without a window, through the same conversion functions both
    // ways.
    for (const auto& r : kSaveRows) {
        EXPECT_EQ(EncodingSetting::SavePopupMenuID2EncodingID(r.row), r.id) << r.row;
        EXPECT_EQ(EncodingSetting::SaveEncodingID2PopupMenuID(r.id), r.row) << r.id;
    }
}

TEST_F(PrefsTest, EachLineBreakRowAndBoxStoresItsValueAlone) {
    SaveSettingControl* page = savePage();
    // The order 3, 1, 2, 0 makes each row a change from the one before. The stored ID equals the
    // row number.
    for (int row : {3, 1, 2, 0}) {
        choose(page->PopupMenu1, row);
        EXPECT_EQ(forPlefs::pSaveLineBreaksID, row);
    }
    const struct {
        QCheckBox* box;
        bool* preference;
    } boxes[] = {
        {page->CheckBoxEA, &forPlefs::pSaveAttachEA},
        {page->CheckBoxCRLF, &forPlefs::pSaveLineBreaksCP932CRLF},
        {page->CheckBoxCR, &forPlefs::pSaveLineBreaksMacJPCR},
        {page->CheckBoxExtension, &forPlefs::pSaveForciblyAddTXT},
    };
    // All four boxes start checked. Counting the false values before and after a click proves that
    // exactly one preference changed. The second click checks the box again, so the next box
    // starts from the same state.
    for (const auto& b : boxes) {
        const std::array<bool, 4> before = {forPlefs::pSaveAttachEA, forPlefs::pSaveLineBreaksCP932CRLF,
                                            forPlefs::pSaveLineBreaksMacJPCR, forPlefs::pSaveForciblyAddTXT};
        click(b.box);
        EXPECT_FALSE(*b.preference) << qPrintable(b.box->objectName());
        const std::array<bool, 4> after = {forPlefs::pSaveAttachEA, forPlefs::pSaveLineBreaksCP932CRLF,
                                           forPlefs::pSaveLineBreaksMacJPCR, forPlefs::pSaveForciblyAddTXT};
        EXPECT_EQ(std::count(after.begin(), after.end(), false) -
                      std::count(before.begin(), before.end(), false),
                  1);
        // Turning one option off must not disable any of the other boxes.
        for (const auto& other : boxes)
            EXPECT_TRUE(other.box->isEnabled());
        click(b.box);
        EXPECT_TRUE(*b.preference);
    }
}

TEST_F(PrefsTest, StoredSaveValuesWithoutARowAreShownAsNoneAndStayStored) {
    // 11, -1 and 101 match no encoding row, and 7 matches no line-break row. The encoding pop-up
    // falls back to row 0, and the line-break pop-up shows no row at all.
    for (qint64 id : {qint64(11), qint64(-1), qint64(101)}) {
        forPlefs::pSaveEncodingID = id;
        forPlefs::pSaveLineBreaksID = 7;
        SaveSettingControl* page = savePage();
        EXPECT_EQ(page->PopupSave->currentIndex(), 0) << id;
        EXPECT_EQ(page->PopupMenu1->currentIndex(), -1);
        // Opening and closing the page must leave the unmatched values stored exactly as they
        // were.
        delete PrefsWindow::current();
        EXPECT_EQ(forPlefs::pSaveEncodingID, id);
        EXPECT_EQ(forPlefs::pSaveLineBreaksID, 7);
    }
}

// quitAndRelaunch writes the preferences, clears memory to defaults, and reads the file back. So
// the values below come from the file.
TEST_F(PrefsTest, SaveChoicesLastThroughAQuitAndALaunch) {
    SaveSettingControl* page = savePage();
    choose(page->PopupSave, 3);     // UTF-16
    choose(page->PopupMenu1, 3);    // Don't Replace
    click(page->CheckBoxEA);        // off
    click(page->CheckBoxExtension); // off
    quitAndRelaunch();
    EXPECT_FALSE(PrefsWindow::current()); // the quit closed it
    // The UTF-16 row, row 3, stores code 2.
    EXPECT_EQ(forPlefs::pSaveEncodingID, 2);
    EXPECT_EQ(forPlefs::pSaveLineBreaksID, 3);
    EXPECT_FALSE(forPlefs::pSaveAttachEA);
    EXPECT_FALSE(forPlefs::pSaveForciblyAddTXT);
    // A box left alone keeps its default through the quit and the launch.
    EXPECT_TRUE(forPlefs::pSaveLineBreaksCP932CRLF);
    page = savePage();
    EXPECT_EQ(page->PopupSave->currentText(), QStringLiteral("UTF-16"));
    EXPECT_EQ(page->PopupMenu1->currentIndex(), 3);
    EXPECT_FALSE(page->CheckBoxEA->isChecked());
    EXPECT_FALSE(page->CheckBoxExtension->isChecked());
    EXPECT_TRUE(page->CheckBoxCR->isChecked());
}
