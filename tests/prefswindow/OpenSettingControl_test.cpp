// The Open page beside the real checkup panel: a tick on either list is written to Checkup.xml and
// shows on the other list once, without the lists rebuilding each other again; the list's stripes
// and captions in both appearances; the encoding pop-up and the two boxes, and their values through
// a quit and a launch.
#include "FitSupport.h"
#include "PrefsTestSupport.h"
#include "checkup/Checkup.h"
#include "checkup/ui/CheckupPanel.h"
#include "checkup/ui/ContainerSetting.h"
#include "controls/ListRows.h"
#include "controls/ui/AddRemoveButtons.h"
#include "controls/ui/ListBoxGeneral.h"
#include "controls/ui/SmallLabel.h"
#include "prefswindow/ui/OpenSettingControl.h"
#include "shared/Localization.h"
#include "shared/ui/Alive.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>

using namespace prefstest;
using Checkup::ALL;

namespace {

// Two shipped items and two of the user's; Accent is off.
const char kItems[] =
    "<checkup ver=\"1\">"
    "<item name=\"ZeroWidthCharacters\" regex=\"[\\x{200B}-\\x{200D}]\" default=\"1\" use=\"1\"/>"
    "<item name=\"PUA\" regex=\"[\\x{E000}-\\x{F8FF}]\" default=\"1\" use=\"1\"/>"
    "<item name=\"Accent\" regex=\"e\\x{301}\" default=\"0\" use=\"0\"/>"
    "<item name=\"Dash\" regex=\"-\" default=\"0\" use=\"1\"/>"
    "</checkup>";

// Each row's tick in row order, read from the list's rows model, to compare against the use each
// item should have.
QList<bool> ticks(ListBoxGeneral* list) {
    QList<bool> t;
    for (int row = 0; row < list->rows()->count(); ++row)
        t.append(list->rows()->checkBox(row));
    return t;
}

// Picks a row as the user does: opens the pop-up, scrolls the row into view so far rows (8 and 9
// in the tests) can be reached, and clicks the centre of its rectangle.
void choose(QComboBox* popup, int row) {
    popup->showPopup();
    QAbstractItemView* view = popup->view();
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    popup->hidePopup();
}

// A light or dark palette for the whole application; only Window, Button, Base and the three text
// roles are set, and the caption and stripe colours the tests expect follow which of the two is in
// force.
QPalette palette(bool dark) {
    QPalette p;
    const QColor window = dark ? QColor(0x32, 0x32, 0x32) : QColor(0xEC, 0xEC, 0xEC);
    const QColor text = dark ? QColor(0xE6, 0xE6, 0xE6) : QColor(Qt::black);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::Base, dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(Qt::white));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, text);
    return p;
}

class OpenPageTest : public PrefsTest {
protected:
    void SetUp() override {
        // Checkup.xml is written before the base setup runs, so the four items of kItems are the
        // ones in place when the tests start.
        ASSERT_TRUE(tovtest::writeFile(Checkup::getCheckupFile(), kItems));
        PrefsTest::SetUp();
    }
    void TearDown() override {
        // The checkup panel is opened by its own menu command, apart from the preferences window,
        // so it is deleted here before the base teardown.
        delete Checkup::CheckupPanel::current();
        PrefsTest::TearDown();
    }
    OpenSettingControl* openPage() { return openByMenu()->OpenSettingControl1; }
    Checkup::CheckupPanel* checkupPanel() {
        EXPECT_TRUE(App::menuCommand(QStringLiteral("ToolsCheckupPanel")));
        return Checkup::CheckupPanel::current();
    }
    // The bytes of Checkup.xml, so a test sees what was written to disk and not only what is in
    // ALL.
    QByteArray stored() const { return tovtest::readFile(Checkup::getCheckupFile()); }
};

} // namespace

TEST_F(OpenPageTest, AFreshOpenPageShowsTheDefaultsAndOneRowPerItem) {
    OpenSettingControl* page = openPage();
    EXPECT_EQ(page->PopupOpen->count(), 10);
    EXPECT_EQ(page->PopupOpen->currentText(), QStringLiteral("Auto"));
    EXPECT_TRUE(page->CheckBoxReplaceLF->isChecked());
    EXPECT_TRUE(page->CheckBoxComposite->isChecked());
    EXPECT_EQ(page->SmallLabel2->text(), QStringLiteral("Combining Characters:"));
    EXPECT_EQ(page->SmallLabel3->text(), QStringLiteral("Checkup specific characters:"));
    ListBoxGeneral* list = page->ListBox1;
    ASSERT_EQ(list->rows()->count(), 4);
    // A shipped item shows its localized name rather than its key, while the user's Dash shows its
    // name as written.
    EXPECT_EQ(list->rows()->cell(0, 0), Checkup::LocalName(QStringLiteral("ZeroWidthCharacters")));
    EXPECT_NE(list->rows()->cell(0, 0), QStringLiteral("ZeroWidthCharacters"));
    EXPECT_EQ(list->rows()->cell(3, 0), QStringLiteral("Dash"));
    // Only column 0 shows; column 3 holds the use flag, as the tick test below reads it there, and
    // Accent's default and use are both 0.
    EXPECT_EQ(list->rows()->cells(2), (QStringList{"Accent", "", "0", "0"}));
    EXPECT_EQ(ticks(list), (QList<bool>{true, true, false, true}));
    for (int column = 1; column < 4; ++column)
        EXPECT_TRUE(list->isColumnHidden(column));
}

TEST_F(OpenPageTest, StripesOnTheEvenRowsAndCaptionsColouredByTheHiddenDefaultInBothAppearances) {
    OpenSettingControl* page = openPage();
    ListBoxGeneral* list = page->ListBox1;
    const QPalette original = QApplication::palette();
    for (bool dark : {false, true}) {
        QApplication::setPalette(palette(dark));
        // No row selected, so no selection colour replaces the caption colours being checked.
        list->setSelectedRow(-1);
        ListBoxGeneral::CellText user, shipped;
        // Asks the paint handler for each caption's colour as painting would: row 2 is Accent, a
        // user item with default 0, and row 0 a shipped item with default 1.
        Q_EMIT list->CellTextPaint(2, 0, &user);
        Q_EMIT list->CellTextPaint(0, 0, &shipped);
        // User items are purple, a lighter one on dark; shipped items take the appearance's plain
        // text colour.
        EXPECT_EQ(user.colour, dark ? QColor(0xFF, 0x99, 0xFF) : QColor(0x80, 0x00, 0x80));
        EXPECT_EQ(shipped.colour, dark ? QColor(Qt::white) : QColor(Qt::black));

        // The grey is on rows 0 and 2, away from the text at the rows' right end.
        const QImage shot = list->viewport()->grab().toImage();
        // Sampled 4 pixels in from the viewport's right edge, at each row's vertical centre.
        const int x = list->viewport()->width() - 4;
        const QColor grey = dark ? QColor(0x16, 0x16, 0x16) : QColor(0xF1, 0xF2, 0xF2);
        for (int row : {0, 2})
            EXPECT_EQ(shot.pixelColor(x, list->visualRect(list->rows()->index(row, 0)).center().y()).rgb(),
                      grey.rgb())
                << row << (dark ? " dark" : " light");
        for (int row : {1, 3})
            EXPECT_NE(shot.pixelColor(x, list->visualRect(list->rows()->index(row, 0)).center().y()).rgb(),
                      grey.rgb())
                << row;
    }
    // The palette is put back so later tests paint in the original appearance.
    QApplication::setPalette(original);
    // Even counts rows from 0, which is why rows 0 and 2 carry the grey.
    EXPECT_EQ(list->greyRows(), RowStripes::GreyRows::Even);
}

TEST_F(OpenPageTest, ATickOnEitherListIsWrittenAndShowsOnTheOtherOnce) {
    Checkup::CheckupPanel* panel = checkupPanel();
    ASSERT_TRUE(panel);
    ListBoxGeneral* theirs = panel->ContainerSetting1->ListBox1;
    OpenSettingControl* page = openPage();
    ListBoxGeneral* ours = page->ListBox1;
    // A modelReset means a list was rebuilt; counting them shows each tick rebuilds the other list
    // once and never the list clicked.
    QSignalSpy ourRebuilds(ours->rows(), &QAbstractItemModel::modelReset);
    QSignalSpy theirRebuilds(theirs->rows(), &QAbstractItemModel::modelReset);

    // The user unticks Dash on the Open page.
    tovtest::clickCheckBox(ours, 3);
    // The tick changes the item in ALL, the list's hidden use cell and Checkup.xml together.
    EXPECT_EQ(ALL.at(3).Use, QStringLiteral("0"));
    EXPECT_EQ(ours->rows()->cell(3, 3), QStringLiteral("0"));
    EXPECT_TRUE(stored().contains("name=\"Dash\" regex=\"-\" default=\"0\" use=\"0\""));
    EXPECT_EQ(ticks(theirs), (QList<bool>{true, true, false, false}));
    EXPECT_EQ(theirRebuilds.count(), 1);
    EXPECT_EQ(ourRebuilds.count(), 0);

    // ... and ticks it again: written again.
    tovtest::clickCheckBox(ours, 3);
    EXPECT_TRUE(stored().contains("name=\"Dash\" regex=\"-\" default=\"0\" use=\"1\""));
    EXPECT_EQ(ticks(theirs), (QList<bool>{true, true, false, true}));
    EXPECT_EQ(theirRebuilds.count(), 2);
    EXPECT_EQ(ourRebuilds.count(), 0);

    // The user ticks Accent in the checkup panel: the Open page follows, once.
    tovtest::clickCheckBox(theirs, 2);
    EXPECT_EQ(ALL.at(2).Use, QStringLiteral("1"));
    EXPECT_TRUE(stored().contains("name=\"Accent\" regex=\"e\\x{301}\" default=\"0\" use=\"1\""));
    EXPECT_EQ(ticks(ours), (QList<bool>{true, true, true, true}));
    // The page is rebuilt once and the clicked panel not at all; its count stays at 2 from the
    // page's two ticks.
    EXPECT_EQ(ourRebuilds.count(), 1);
    EXPECT_EQ(theirRebuilds.count(), 2);

    // An item added in the panel shows on the page at once, in its place.
    QTest::mouseClick(panel->ContainerSetting1->AddRemoveButtons1, Qt::LeftButton, {}, QPoint(8, 9));
    ASSERT_EQ(ALL.size(), 5);
    EXPECT_EQ(ours->rows()->count(), 5);
    // A new item comes last, named "empty", with default and use both 0.
    EXPECT_EQ(ours->rows()->cells(4), (QStringList{"empty", "", "0", "0"}));
}

TEST_F(OpenPageTest, WithoutTheCheckupPanelATickIsWrittenAlone) {
    // No checkup panel is open, so the tick below has only ALL and the file to update.
    ASSERT_FALSE(Alive::myCheckupPanel);
    OpenSettingControl* page = openPage();
    tovtest::clickCheckBox(page->ListBox1, 0);
    EXPECT_EQ(ALL.at(0).Use, QStringLiteral("0"));
    EXPECT_TRUE(stored().contains("name=\"ZeroWidthCharacters\""));
    // Only ZeroWidthCharacters can match default 1 with use 0 here, since PUA, the other shipped
    // item, keeps use 1.
    EXPECT_TRUE(stored().contains("default=\"1\" use=\"0\""));
    EXPECT_FALSE(Alive::myCheckupPanel);

    // Filling the page again writes nothing.
    const QByteArray before = stored();
    // SetList refills the page from ALL; the file must stay byte for byte as it was.
    page->SetList();
    EXPECT_EQ(stored(), before);
}

TEST_F(OpenPageTest, TheEncodingPopupStoresItsCodeAndAStoredCodeWithoutARowStays) {
    // The pop-up's rows are not in code order: code 5 is row 6, and the pairs below take rows 8,
    // 9, 0 and 2 to codes 6, 7, 0 and 1.
    forPlefs::pOpenEncodingID = 5;
    OpenSettingControl* page = openPage();
    EXPECT_EQ(page->PopupOpen->currentIndex(), 6);
    EXPECT_EQ(page->PopupOpen->currentText(), QStringLiteral("ASCII"));
    for (const auto& [row, id] : {std::pair{8, 6}, {9, 7}, {0, 0}, {2, 1}}) {
        choose(page->PopupOpen, row);
        EXPECT_EQ(forPlefs::pOpenEncodingID, id) << row;
    }
    delete PrefsWindow::current();

    forPlefs::pOpenEncodingID = 2; // UTF-16 has no row here
    page = openPage();
    // With no row for the stored code the pop-up shows row 0, yet closing the window leaves the
    // code at 2 rather than row 0's code 0.
    EXPECT_EQ(page->PopupOpen->currentIndex(), 0);
    delete PrefsWindow::current();
    EXPECT_EQ(forPlefs::pOpenEncodingID, 2);
}

TEST_F(OpenPageTest, OpenChoicesLastThroughAQuitAndALaunch) {
    OpenSettingControl* page = openPage();
    choose(page->PopupOpen, 9); // MacJapanese
    click(page->CheckBoxReplaceLF);
    click(page->CheckBoxComposite);
    tovtest::clickCheckBox(page->ListBox1, 1); // PUA off
    EXPECT_FALSE(forPlefs::pOpenReplaceAllWithLF);
    EXPECT_FALSE(forPlefs::pOpenConposite);
    quitAndRelaunch();
    // Row 9, MacJapanese, is stored as code 7.
    EXPECT_EQ(forPlefs::pOpenEncodingID, 7);
    EXPECT_FALSE(forPlefs::pOpenReplaceAllWithLF);
    EXPECT_FALSE(forPlefs::pOpenConposite);
    page = openPage();
    EXPECT_EQ(page->PopupOpen->currentText(), QStringLiteral("MacJapanese"));
    EXPECT_FALSE(page->CheckBoxReplaceLF->isChecked());
    EXPECT_FALSE(page->CheckBoxComposite->isChecked());
    // PUA was unticked on the page and Accent came off from Checkup.xml; both stay off after the
    // launch.
    EXPECT_EQ(ticks(page->ListBox1), (QList<bool>{true, false, false, true}));
}

// The checkup items' list: the system font at 12 points on rows 19 points high, in both languages.
TEST_F(OpenPageTest, TheItemListIsInTwelvePointTextOnNineteenPointRows) {
    for (const char* language : {"en", "ja"}) {
        // SCOPED_TRACE tags every failure below with the language it ran in.
        SCOPED_TRACE(language);
        Localization::setInterfaceLanguage(QString::fromLatin1(language));
        ListBoxGeneral* list = openPage()->ListBox1;
        ASSERT_GT(list->rows()->count(), 0);
        // pixelSize reads 12 only where the list's font size is set in pixels.
        EXPECT_EQ(list->font().pixelSize(), 12);
        for (int row = 0; row < list->rows()->count(); ++row)
            EXPECT_EQ(tovtest::rowHeight(list, row), 19);
        // Deleting the window lets the next language build its page from scratch.
        delete PrefsWindow::current();
    }
}
