// The New-document page: the two boxes clicked and the margins typed as the user does, keys the
// fields refuse, windows made afterwards taking the values while open ones keep theirs, and the
// values lasting through a quit and a launch.
#include "PrefsTestSupport.h"
#include "controls/ui/NumberTextField.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "prefswindow/ui/NewSettingControl.h"
#include "shared/Localization.h"

#include <QCheckBox>
#include <QLabel>

using namespace prefstest;

namespace {

// Opens the preferences window from the menu and shows the New page through its toolbar item; a
// test that needs the page filled again from the stored values deletes PrefsWindow::current() and
// calls this once more.
NewSettingControl* newPage() {
    PrefsWindow* window = openByMenu();
    clickTool(window, window->Toolbar1->ToolItemNEW);
    return window->NewSettingControl1;
}

// Empties a field from its end with Backspace, as the user does.
void erase(QLineEdit* field) {
    // End puts the cursor after the last character, so each Backspace takes one away and the field
    // stores its margin after every keystroke on the way to empty.
    QTest::keyClick(field, Qt::Key_End);
    while (!field->text().isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
}

// Runs the FileNew command and takes App::w as the window it made; the caller checks that it is
// not the window that was open before.
Window1* newDocumentWindow() {
    EXPECT_TRUE(App::menuCommand(QStringLiteral("FileNew")));
    return App::w;
}

} // namespace

TEST_F(PrefsTest, AFreshNewPageShowsTheDefaultsAndItsTexts) {
    NewSettingControl* page = newPage();
    EXPECT_TRUE(page->CheckBoxLineWrapText->isChecked());
    EXPECT_FALSE(page->CheckBoxReadingSpeed->isChecked());
    EXPECT_EQ(page->TextFieldMarginLR->text(), QStringLiteral("4"));
    EXPECT_EQ(page->TextFieldMarginTB->text(), QStringLiteral("13"));
    EXPECT_EQ(page->Label1->text(), QStringLiteral("Default setting for new document window"));
    EXPECT_EQ(page->Label2->text(), QStringLiteral("Large documents are handled faster.\n"
                                                   "Instead, the behavior of scrolling is unstable."));
    EXPECT_EQ(page->Label4->text(), QStringLiteral("LR:"));
    EXPECT_EQ(page->Label5->text(), QStringLiteral("TB:"));
}

TEST_F(PrefsTest, MarginsAreStoredAtEveryKeystrokeAndOnlyTwoDigitsAreTaken) {
    NewSettingControl* page = newPage();
    // Each field paired with the preference it writes, so the same keystrokes run on both margins.
    const struct {
        NumberTextField* field;
        qint64* margin;
    } fields[] = {{page->TextFieldMarginLR, &forPlefs::pMarginLR},
                  {page->TextFieldMarginTB, &forPlefs::pMarginTB}};
    for (const auto& f : fields) {
        erase(f.field);
        EXPECT_EQ(*f.margin, 0); // an empty field stores 0 at once
        EXPECT_EQ(f.field->text(), QString());
        QTest::keyClicks(f.field, QStringLiteral("2"));
        EXPECT_EQ(*f.margin, 2);
        // A letter, minus, point, comma, plus and space are all refused, so neither the text nor
        // the stored 2 changes.
        QTest::keyClicks(f.field, QStringLiteral("a-.,+ "));
        EXPECT_EQ(f.field->text(), QStringLiteral("2"));
        QTest::keyClicks(f.field, QStringLiteral("5"));
        EXPECT_EQ(*f.margin, 25);
        // A third digit is refused, so the two-digit value stays both shown and stored.
        QTest::keyClicks(f.field, QStringLiteral("7"));
        EXPECT_EQ(f.field->text(), QStringLiteral("25"));
        EXPECT_EQ(*f.margin, 25);
        // Home then Delete takes the leading 2 away from "25", so the field reads "5" and stores 5
        // at once.
        QTest::keyClick(f.field, Qt::Key_Home);
        QTest::keyClick(f.field, Qt::Key_Delete);
        EXPECT_EQ(*f.margin, 5);
        erase(f.field);
        EXPECT_EQ(*f.margin, 0);
    }
    // Each field stores into its own margin only.
    QTest::keyClicks(page->TextFieldMarginLR, QStringLiteral("9"));
    // The loop left both margins at 0, so TB still at 0 shows the 9 reached LR alone.
    EXPECT_EQ(forPlefs::pMarginLR, 9);
    EXPECT_EQ(forPlefs::pMarginTB, 0);
}

TEST_F(PrefsTest, NewWindowsTakeThePageWhileOpenWindowsKeepTheirs) {
    Window1* before = App::w;
    ASSERT_TRUE(before);
    NewSettingControl* page = newPage();
    click(page->CheckBoxLineWrapText);
    click(page->CheckBoxReadingSpeed);
    // Each click flips its box from the default (wrap on, reading speed off) and stores the new
    // value at once, with no window closed.
    EXPECT_FALSE(forPlefs::pNewDocLineWrapText);
    EXPECT_TRUE(forPlefs::pNewDocPrioritizeReadingSpeed);
    // Empty margin fields store 0, so the next new window gets an inset of (0, 0).
    erase(page->TextFieldMarginLR);
    erase(page->TextFieldMarginTB);

    Window1* after = newDocumentWindow();
    ASSERT_TRUE(after && after != before);
    // The wrap box sets the view's line wrap and the reading-speed box its non-contiguous layout.
    EXPECT_FALSE(after->myTextView->lineWrap());
    EXPECT_TRUE(after->myTextView->allowsNonContiguousLayout());
    EXPECT_EQ(after->myTextView->textContainerInset(), QSizeF(0, 0));
    EXPECT_TRUE(before->myTextView->lineWrap());
    EXPECT_FALSE(before->myTextView->allowsNonContiguousLayout());
    EXPECT_EQ(before->myTextView->textContainerInset(), QSizeF(4, 13));

    // The window's own command changes that window only; the page still shows the preference.
    after->myTextView->setAllowsNonContiguousLayout(false);
    // Deleting the window makes the next newPage build the page afresh from the stored
    // preferences, which the window's own change above did not touch.
    delete PrefsWindow::current();
    page = newPage();
    EXPECT_TRUE(page->CheckBoxReadingSpeed->isChecked());
    EXPECT_FALSE(page->CheckBoxLineWrapText->isChecked());
    EXPECT_EQ(page->TextFieldMarginLR->text(), QStringLiteral("0"));
}

TEST_F(PrefsTest, NewPageValuesLastThroughAQuitAndALaunch) {
    NewSettingControl* page = newPage();
    click(page->CheckBoxLineWrapText);
    erase(page->TextFieldMarginTB);
    QTest::keyClicks(page->TextFieldMarginTB, QStringLiteral("30"));
    // Only TB was typed, so LR keeps its default 4 through the relaunch.
    quitAndRelaunch();
    EXPECT_FALSE(forPlefs::pNewDocLineWrapText);
    EXPECT_EQ(forPlefs::pMarginTB, 30);
    EXPECT_EQ(forPlefs::pMarginLR, 4);
    page = newPage();
    EXPECT_FALSE(page->CheckBoxLineWrapText->isChecked());
    EXPECT_EQ(page->TextFieldMarginTB->text(), QStringLiteral("30"));
    ASSERT_TRUE(App::w);
    // The window open after the launch takes the stored margins as its inset.
    EXPECT_EQ(App::w->myTextView->textContainerInset(), QSizeF(4, 30));
}

TEST_F(PrefsTest, OpeningTheWindowChangesNoStoredValue) {
    // Values no control can show as they are: they stay as stored until the user changes them.
    forPlefs::pMarginLR = 150;
    forPlefs::pMarginTB = -5;
    forPlefs::pOpenEncodingID = 2;
    forPlefs::pSaveEncodingID = 42;
    forPlefs::pSaveLineBreaksID = -3;
    PrefsWindow* window = openByMenu();
    for (QAction* item :
         {window->Toolbar1->ToolItemSave, window->Toolbar1->ToolItemNEW, window->Toolbar1->ToolItemOpen})
        clickTool(window, item);
    // Showing the Save, New and Open pages fills their controls from these values; closing must
    // still leave each as set, including 150 with its three digits and -5 with a sign, both of
    // which the margin fields refuse to type.
    window->close();
    EXPECT_EQ(forPlefs::pMarginLR, 150);
    EXPECT_EQ(forPlefs::pMarginTB, -5);
    EXPECT_EQ(forPlefs::pOpenEncodingID, 2);
    EXPECT_EQ(forPlefs::pSaveEncodingID, 42);
    EXPECT_EQ(forPlefs::pSaveLineBreaksID, -3);
}

TEST_F(PrefsTest, TheMarginLabelsShowTheirWholeTextInEitherLanguage) {
    for (const char* language : {"en", "ja"}) {
        Localization::setInterfaceLanguage(QString::fromLatin1(language));
        NewSettingControl* page = newPage();
        const struct {
            QLabel* label;
            QWidget* field;
        } pairs[] = {{page->Label4, page->TextFieldMarginLR}, {page->Label5, page->TextFieldMarginTB}};
        for (const auto& p : pairs) {
            EXPECT_GE(p.label->width(), p.label->fontMetrics().horizontalAdvance(p.label->text()))
                << language;
            // geometry().right() is the label's last pixel, so +1 is the first after it and each
            // field starts 4 pixels past its label.
            EXPECT_EQ(p.label->geometry().right() + 1 + 4, p.field->x()) << language;
        }
        // The LR field ends before the TB label begins, so the two label and field pairs don't
        // overlap.
        EXPECT_LT(page->TextFieldMarginLR->geometry().right(), page->Label5->x());
        // Checked in both languages, so the Japanese label must fit without moving Label4's right
        // edge.
        EXPECT_EQ(page->Label4->geometry().right(), 107); // as laid out for English
        // Deleting the window lets the next language build its page anew.
        delete PrefsWindow::current();
    }
    Localization::setInterfaceLanguage(QString());
}
