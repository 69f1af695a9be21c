// The row editor offscreen over real panels: what it opens with for each target and kind, the
// modes and their layout, the name field's colour and Save's enabling, Auto, the Tab cycle and
// mouse presses typed as the user types them, sizes, Return and Escape, the Input menu, the
// Japanese layout and the opening from the formatting panel's double-click.
#include "FitSupport.h"
#include "FormatSheetFixture.h"

#include "app/ui/InputMenuActions.h"
#include "controls/ui/SmallLabel.h"
#include "shared/LocalizedMenu.h"

#include <QMenu>
#include <QPointer>

using namespace sheettest;

namespace {

struct Shown {
    bool regEx, perl, ignoreCase, ignoreCaseEnabled, examShown, replaceShown;
    const char* name;
    const char* find;
    const char* replace;
    const char* note;
    bool saveEnabled;
};

void expectShows(FormatSheet* s, const Shown& e) {
    EXPECT_EQ(s->CheckRegEx->isChecked(), e.regEx);
    EXPECT_EQ(s->RadioButtonPerl->isChecked(), e.perl);
    EXPECT_EQ(s->RadioButtonPCRE->isChecked(), !e.perl);
    EXPECT_EQ(s->RadioButtonPCRE->isEnabled(), e.regEx);
    EXPECT_EQ(s->RadioButtonPerl->isEnabled(), e.regEx);
    EXPECT_EQ(s->CheckIgnoreCase->isChecked(), e.ignoreCase);
    EXPECT_EQ(s->CheckIgnoreCase->isEnabled(), e.ignoreCaseEnabled);
    EXPECT_EQ(s->PushButtonExam->isVisible(), e.examShown);
    EXPECT_EQ(s->replaceTextArea->isVisible(), e.replaceShown);
    EXPECT_EQ(s->Label1->isVisible(), e.replaceShown);
    EXPECT_EQ(s->Label2->isVisible(), e.replaceShown);
    EXPECT_EQ(s->NameTextField->text(), QString::fromUtf8(e.name));
    EXPECT_EQ(s->findTextArea->string(), QString::fromUtf8(e.find));
    EXPECT_EQ(s->replaceTextArea->string(), QString::fromUtf8(e.replace));
    EXPECT_EQ(s->NoteTextField->string(), QString::fromUtf8(e.note));
    EXPECT_EQ(s->PushButtonSave->isEnabled(), e.saveEnabled);
}

QColor base(QWidget* w) {
    return w->palette().color(QPalette::Base);
}

const QColor kPale(0xFF, 0xFE, 0xE0);

} // namespace

// Targets 1 and 2: each kind of row opens in its mode with its cells; a UserSet row hides the id
// in its note; only caseless "1" ticks Ignore case.
TEST_F(RowEditor, OpensTheSelectedRowOfEachList) {
    const struct {
        int target;
        int row;
        Shown shown;
    } cases[] = {
        {1, kLiteral, {false, false, true, true, false, true, "lit", "a", "b", "note 1", true}},
        {1, kPcre, {true, false, false, true, true, true, "pc", "x+", "y", "note 2", true}},
        {1, kPerl, {true, true, true, false, true, false, "pl", "s/a/b/g", "kept", "note 3", true}},
        {1, kUserSet, {false, false, false, true, false, true, "", "", "", "", false}},
        {1, kBuiltIn, {false, false, true, true, false, true, "", "", "", "", false}},
        {2, 0, {false, false, false, true, false, true, "S1", "s", "t", "", true}},
        {2, 1, {true, true, false, false, true, false, "S2", "tr/a/b/", "", "sn", true}},
        {2, 2, {true, false, true, true, true, true, "S3", "q", "w", "", true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.target << " row " << c.row);
        FormatSheet* s = c.target == 1 ? onFormatRow(c.row) : onStockRow(c.row);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->target(), c.target);
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(s->parentWidget(), c.target == 1 ? static_cast<QWidget*>(format) : stock);
        EXPECT_EQ(Alive::myFormatSheet, s);
        expectShows(s, c.shown);
        // The name field: pale yellow while empty, white with text, dark text on both.
        EXPECT_EQ(base(s->NameTextField), c.shown.name[0] ? QColor(Qt::white) : kPale);
        EXPECT_EQ(s->NameTextField->palette().color(QPalette::Text), QColor(Qt::black));
        EXPECT_EQ(base(s->findTextArea), kPale);
        EXPECT_EQ(s->findTextArea->drawing().backgroundColor(), kPale);
        EXPECT_EQ(s->findTextArea->drawing().textColor(), QColor(Qt::black));
        s->PushButtonCancel_Action();
        EXPECT_FALSE(s->isVisible());
        EXPECT_EQ(Alive::myFormatSheet, nullptr);
        deleteLaterNow();
    }
    // Nothing of the lists changed.
    EXPECT_EQ(formatRows()->cell(kUserSet, 6), QString::fromLatin1(kOtherId));
    EXPECT_EQ(tovtest::readFile(Stock::getStocktFile()), stockBytes);
}

// Targets 3 and 4: the find panel's texts and ticks, an empty name and note, PCRE selected.
TEST_F(RowEditor, OpensWithTheFindPanelsFields) {
    for (qint64 target : {3, 4}) {
        for (bool regEx : {false, true}) {
            SCOPED_TRACE(testing::Message() << "target " << target << " regex " << regEx);
            findPanel(QStringLiteral("f\tx"), QStringLiteral("r"), regEx, !regEx);
            FormatSheet* s = onFindPanel(target);
            ASSERT_TRUE(s);
            EXPECT_EQ(s->parentWidget(), find.data());
            expectShows(s, {regEx, false, !regEx, true, regEx, true, "", "f\tx", "r", "", false});
            s->PushButtonCancel_Action();
            deleteLaterNow();
        }
    }
    // Any other code loads nothing: the designed state.
    findPanel(QStringLiteral("f"), QStringLiteral("r"), true, true);
    FormatSheet* s = onFindPanel(7);
    expectShows(s, {false, false, false, true, false, true, "", "", "", "", false});
}

// Use RegEx and the two radio buttons move between the three modes; texts, the tick of Ignore case
// and the radio choice survive every change.
TEST_F(RowEditor, ModeTransitionsByClicks) {
    FormatSheet* s = onFormatRow(kPerl);
    const auto click = [](QAbstractButton* b) {
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
    };
    // Perl → literal: the replace area and labels come back, enabled, white with black text.
    click(s->CheckRegEx);
    expectShows(s, {false, true, true, true, false, true, "pl", "s/a/b/g", "kept", "note 3", true});
    EXPECT_TRUE(s->replaceTextArea->isEnabled());
    EXPECT_EQ(s->replaceTextArea->drawing().backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(s->replaceTextArea->drawing().textColor(), QColor(Qt::black));
    EXPECT_EQ(s->PushButtonExam->y(), 41);
    // Literal → Perl again.
    click(s->CheckRegEx);
    expectShows(s, {true, true, true, false, true, false, "pl", "s/a/b/g", "kept", "note 3", true});
    EXPECT_FALSE(s->replaceTextArea->isEnabled());
    EXPECT_EQ(s->replaceTextArea->drawing().backgroundColor(), s->palette().color(QPalette::Window));
    EXPECT_EQ(s->replaceTextArea->drawing().textColor(), QColor(Qt::gray));
    EXPECT_EQ(s->PushButtonExam->y(), 23);
    // Perl → PCRE → Perl.
    click(s->RadioButtonPCRE);
    expectShows(s, {true, false, true, true, true, true, "pl", "s/a/b/g", "kept", "note 3", true});
    EXPECT_TRUE(s->replaceTextArea->isEnabled());
    click(s->RadioButtonPerl);
    expectShows(s, {true, true, true, false, true, false, "pl", "s/a/b/g", "kept", "note 3", true});
}

// The text areas fit the sheet's height: h = trunc((H − 267) / 2); in Perl mode the find area
// covers both.
TEST_F(RowEditor, TextAreasFollowTheHeight) {
    const struct { int height, h; } cases[] = {{340, 36}, {341, 37}, {342, 37}, {600, 166}};
    for (int r : {kPcre, kPerl}) {
        FormatSheet* s = onFormatRow(r);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "row " << r << " height " << c.height);
            s->resize(600, c.height);
            QCoreApplication::processEvents();
            EXPECT_EQ(s->Canvas1->geometry(), QRect(0, c.height - 241, 600, 241));
            EXPECT_EQ(s->replaceTextArea->geometry(), QRect(64, 18 + c.h + 8, 516, c.h));
            EXPECT_EQ(s->Label2->y(), 18 + c.h + 8);
            const int findHeight = r == kPerl ? 2 * c.h + 8 : c.h;
            EXPECT_EQ(s->findTextArea->geometry(), QRect(64, 18, 516, findHeight));
            // Right-anchored controls keep their distance to the right edge.
            EXPECT_EQ(s->PushButtonSave->geometry(), QRect(600 - 113, 201, 93, 20));
            EXPECT_EQ(s->NameTextField->geometry(), QRect(64, 56, 600 - 150, 22));
        }
        s->PushButtonCancel_Action();
    }
}

// The stored size, raised to the minimum, opens the sheet; closing stores the size by either
// button, and the next sheet opens at it.
TEST_F(RowEditor, SizeIsReadAndStored) {
    const qint64 cases[][4] = {{0, 0, 450, 340}, {800, 500, 800, 500}, {300, 200, 450, 340}};
    for (const auto& c : cases) {
        forPlefs::pFormatSheetWidth = c[0];
        forPlefs::pFormatSheetHeight = c[1];
        FormatSheet* s = onFormatRow(kLiteral);
        EXPECT_EQ(s->size(), QSize(int(c[2]), int(c[3])));
        EXPECT_EQ(forPlefs::pFormatSheetWidth, c[2]);
        EXPECT_EQ(forPlefs::pFormatSheetHeight, c[3]);
        EXPECT_EQ(s->minimumSize(), QSize(450, 340));
        s->PushButtonCancel_Action();
    }
    FormatSheet* s = onFormatRow(kLiteral);
    s->resize(610, 420);
    s->PushButtonCancel_Action();
    EXPECT_EQ(forPlefs::pFormatSheetWidth, 610);
    EXPECT_EQ(forPlefs::pFormatSheetHeight, 420);
    s = onFormatRow(kLiteral);
    EXPECT_EQ(s->size(), QSize(610, 420));
    s->resize(500, 400);
    typeName(s, QStringLiteral("z"));
    s->PushButtonSave_Action();
    EXPECT_EQ(forPlefs::pFormatSheetWidth, 500);
    EXPECT_EQ(forPlefs::pFormatSheetHeight, 400);
}

// Save is enabled exactly while the find text and the name are not empty, whatever the replace
// text; the name field is pale yellow while empty.
TEST_F(RowEditor, SaveEnablingAndNameColourFollowTyping) {
    FormatSheet* s = onFormatRow(kBuiltIn);
    activate(s);
    EXPECT_FALSE(s->PushButtonSave->isEnabled());
    QTest::keyClicks(s->NameTextField, QStringLiteral("n"));
    EXPECT_EQ(base(s->NameTextField), QColor(Qt::white));
    EXPECT_FALSE(s->PushButtonSave->isEnabled()); // no find text yet
    s->findTextArea->setFocus();
    QTest::keyClick(s->findTextArea, Qt::Key_Space);
    EXPECT_TRUE(s->PushButtonSave->isEnabled()); // a blank counts
    QTest::keyClick(s->findTextArea, Qt::Key_Backspace);
    EXPECT_FALSE(s->PushButtonSave->isEnabled());
    QTest::keyClick(s->findTextArea, Qt::Key_Return);
    EXPECT_TRUE(s->PushButtonSave->isEnabled()); // so does a line break
    EXPECT_TRUE(s->replaceTextArea->string().isEmpty());
    s->NameTextField->setFocus();
    QTest::keyClick(s->NameTextField, Qt::Key_Backspace);
    EXPECT_EQ(base(s->NameTextField), kPale);
    EXPECT_FALSE(s->PushButtonSave->isEnabled());
    // A name has no length limit.
    const QString longName(40000, u'n');
    s->NameTextField->setText(longName);
    EXPECT_EQ(s->NameTextField->text(), longName);
}

// Auto: the cleaned find text, " ➡ " and the cleaned replace text; the find text alone in Perl
// mode; the name field's change handling runs.
TEST_F(RowEditor, AutoNamesTheRow) {
    const struct {
        int row;
        const char* find;
        const char* replace;
        const char* name;
        bool saveEnabled;
    } cases[] = {
        {kLiteral, "a\nb", "c", "ab \xE2\x9E\xA1 c", true},
        {kPerl, "a\nb", "c", "ab", true},
        {kPcre, "a\tb", "", "ab \xE2\x9E\xA1 ", true},
        {kLiteral, "", "", " \xE2\x9E\xA1 ", false},
        {kPerl, "", "x", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormatSheet* s = onFormatRow(c.row);
        s->findTextArea->setString(QString::fromUtf8(c.find));
        s->replaceTextArea->setString(QString::fromUtf8(c.replace));
        QTest::mouseClick(s->PushButton1, Qt::LeftButton);
        EXPECT_EQ(s->NameTextField->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(base(s->NameTextField), c.name[0] ? QColor(Qt::white) : kPale);
        EXPECT_EQ(s->PushButtonSave->isEnabled(), c.saveEnabled);
        s->PushButtonCancel_Action();
    }
}

// Tab and Shift+Tab (Backtab) typed in the four fields move on in reading order (find, Exam,
// replace, the options, name, Naming, note, Cancel, Save), selecting a field's whole text when
// they reach it and leaving a find or replace area with a caret at its selection's start; no tab
// goes into them, and only Ctrl+Tab types one into the note.
TEST_F(RowEditor, TabOrderTyped) {
    FormatSheet* s = onFormatRow(kLiteral);
    activate(s);
    s->findTextArea->setString(QStringLiteral("find"));
    s->replaceTextArea->setString(QStringLiteral("repl"));
    s->NoteTextField->setString(QStringLiteral("note"));
    s->findTextArea->setFocus();
    s->findTextArea->setSelectedRange(1, 2);
    QTest::keyClick(s->findTextArea, Qt::Key_Tab);
    EXPECT_EQ(s->findTextArea->selectedRange(), (TextRange{1, 0}));
    EXPECT_TRUE(s->replaceTextArea->hasFocus()); // Exam hides in literal mode
    EXPECT_EQ(s->replaceTextArea->selectedRange(), (TextRange{0, 4}));
    QTest::keyClick(s->replaceTextArea, Qt::Key_Tab);
    EXPECT_EQ(s->replaceTextArea->selectedRange(), (TextRange{0, 0}));
    EXPECT_TRUE(s->CheckRegEx->hasFocus());
    s->replaceTextArea->setFocus();
    QTest::keyClick(s->replaceTextArea, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(s->findTextArea->hasFocus());
    EXPECT_EQ(s->findTextArea->selectedRange(), (TextRange{0, 4}));
    QTest::keyClick(s->findTextArea, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(s->PushButtonSave->hasFocus() || s->PushButtonCancel->hasFocus()); // back round
    s->NameTextField->setFocus();
    QTest::keyClick(s->NameTextField, Qt::Key_Tab);
    EXPECT_TRUE(s->PushButton1->hasFocus());
    s->NoteTextField->setFocus();
    QTest::keyClick(s->NoteTextField, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(s->PushButton1->hasFocus());
    s->NoteTextField->setFocus();
    s->NoteTextField->setSelectedRange(0, 4);
    QTest::keyClick(s->NoteTextField, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(s->NoteTextField->string(), QStringLiteral("\t"));
    QTest::keyClick(s->NoteTextField, Qt::Key_Tab);
    EXPECT_TRUE(s->PushButtonCancel->hasFocus());
    EXPECT_EQ(s->NoteTextField->string(), QStringLiteral("\t"));
    EXPECT_EQ(s->findTextArea->string(), QStringLiteral("find"));
    EXPECT_EQ(s->replaceTextArea->string(), QStringLiteral("repl"));
    EXPECT_EQ(s->NameTextField->text(), QStringLiteral("lit"));
    s->PushButtonCancel_Action();

    // Perl mode: Exam shows, and the hidden replace area is passed over both ways.
    s = onFormatRow(kPerl);
    activate(s);
    s->findTextArea->setFocus();
    QTest::keyClick(s->findTextArea, Qt::Key_Tab);
    EXPECT_TRUE(s->PushButtonExam->hasFocus());
    s->CheckRegEx->setFocus();
    QTest::keyClick(s->CheckRegEx, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(s->PushButtonExam->hasFocus());
    s->findTextArea->setSelectedRange(0, 0);
    QTest::keyClick(s->PushButtonExam, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(s->findTextArea->hasFocus());
    EXPECT_EQ(s->findTextArea->selectedRange(), (TextRange{0, 7}));
}

// A press in one area leaves the other's selection a caret at its start; the press itself goes on.
TEST_F(RowEditor, MousePressShrinksTheOtherSelection) {
    FormatSheet* s = onFormatRow(kLiteral);
    activate(s);
    s->findTextArea->setString(QStringLiteral("abcdef"));
    s->replaceTextArea->setString(QStringLiteral("uvwxyz"));
    s->findTextArea->setSelectedRange(2, 3);
    QTest::mouseClick(s->replaceTextArea->viewport(), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(s->findTextArea->selectedRange(), (TextRange{2, 0}));
    EXPECT_TRUE(s->replaceTextArea->hasFocus());
    s->replaceTextArea->setSelectedRange(1, 4);
    QTest::mouseClick(s->findTextArea->viewport(), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(s->replaceTextArea->selectedRange(), (TextRange{1, 0}));
    EXPECT_TRUE(s->findTextArea->hasFocus());
}

// Return and Escape press no button from a field or a check box (the sheet has no default button),
// and Alt+F4's close request is refused too; Return presses the button that has the focus.
TEST_F(RowEditor, ReturnPressesOnlyTheFocusedButton) {
    QPointer<FormatSheet> s = onFormatRow(kLiteral);
    activate(s);
    const QStringList before = cells(format->Listbox1, kLiteral);
    for (QWidget* focus : std::initializer_list<QWidget*>{s->NameTextField, s->CheckRegEx}) {
        focus->setFocus();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(QApplication::focusWidget(), key);
    }
    s->close();
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(cells(format->Listbox1, kLiteral), before);
    for (QPushButton* b : s->findChildren<QPushButton*>())
        EXPECT_FALSE(b->isDefault() || b->autoDefault()) << qPrintable(b->text());

    s->PushButtonCancel->setFocus();
    EXPECT_TRUE(s->PushButtonCancel->isDefault()) << "the default look follows the focus";
    QTest::keyClick(s->PushButtonCancel, Qt::Key_Return);
    EXPECT_FALSE(s && s->isVisible()) << "the focused Cancel took no Return";
    EXPECT_EQ(cells(format->Listbox1, kLiteral), before);
}

// Tools > Input puts its character into the focused area of the active row editor.
TEST_F(RowEditor, InputMenuInsertsIntoTheFocusedArea) {
    FormatSheet* s = onFormatRow(kLiteral);
    activate(s);
    for (TextAreaFind* area : {s->findTextArea, s->replaceTextArea}) {
        area->setFocus();
        area->selectAll();
        EXPECT_TRUE(InputMenuActions::IsFrontmostInputAblePanel());
        InputMenuActions::Event_Action(QStringLiteral("U+2014  Em Dash"));
        EXPECT_EQ(area->string(), QStringLiteral("\u2014"));
        EXPECT_EQ(area->selectedRange(), (TextRange{1, 0}));
    }
    s->NameTextField->setFocus();
    EXPECT_FALSE(InputMenuActions::IsFrontmostInputAblePanel());
    InputMenuActions::Event_Action(QStringLiteral("U+2014  Em Dash"));
    EXPECT_EQ(s->NameTextField->text(), QStringLiteral("lit"));
}

// Every activation registers the sheet; a closing sheet clears the entry even when it names the
// other open one.
TEST_F(RowEditor, RegistryFollowsActivationAndClosing) {
    FormatSheet* first = onFormatRow(kLiteral);
    FormatSheet* second = onStockRow(0);
    EXPECT_EQ(Alive::myFormatSheet, second);
    activate(first);
    EXPECT_EQ(Alive::myFormatSheet, first);
    activate(second);
    EXPECT_EQ(Alive::myFormatSheet, second);
    first->PushButtonCancel_Action();
    EXPECT_EQ(Alive::myFormatSheet, nullptr);
    EXPECT_TRUE(second->isVisible());
    format->activateWindow(); // away and back
    ASSERT_TRUE(
        tovtest::waitUntil([this] { return QApplication::activeWindow() == format; }, tovtest::kPatientMs));
    activate(second);
    EXPECT_EQ(Alive::myFormatSheet, second);
}

// Japanese: the mode row laid out from measured captions side by side, help tags with the
// versions, the labels' column 18 points narrower; English has no help tags.
TEST_F(RowEditor, JapaneseLayout) {
    App::versionPCRE = QStringLiteral("10.42");
    App::versionPerl = QStringLiteral("v5.36.0");
    FormatSheet* s = onFormatRow(kPcre);
    EXPECT_TRUE(s->RadioButtonPCRE->toolTip().isEmpty());
    EXPECT_TRUE(s->RadioButtonPerl->toolTip().isEmpty());
    EXPECT_EQ(s->Label1->width(), 60);
    s->PushButtonCancel_Action();

    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    s = onFormatRow(kPcre);
    EXPECT_EQ(s->RadioButtonPCRE->toolTip(), QStringLiteral("PCRE 10.42"));
    EXPECT_EQ(s->RadioButtonPerl->toolTip(), QStringLiteral("Perl v5.36.0"));
    EXPECT_EQ(s->CheckRegEx->x(), 16);
    EXPECT_EQ(s->RadioButtonPCRE->x(), s->CheckRegEx->geometry().right() + 1);
    EXPECT_EQ(s->RadioButtonPerl->x(), s->RadioButtonPCRE->geometry().right() + 1);
    EXPECT_EQ(s->CheckIgnoreCase->x(), s->RadioButtonPerl->geometry().right() + 1);
    EXPECT_GT(s->CheckRegEx->width(), 32);
    for (QWidget* label : std::initializer_list<QWidget*>{s->Label1, s->Label2, s->Label3, s->Label4})
        EXPECT_EQ(label->width(), 42);
    EXPECT_EQ(s->findTextArea->geometry().left(), 46);
    EXPECT_EQ(s->findTextArea->geometry().right(), s->width() - 21);
    EXPECT_EQ(s->NameTextField->geometry(), QRect(46, 56, 318, 22));
    // Exam under the labels' column, right-aligned with them, grown for its caption.
    EXPECT_EQ(s->PushButtonExam->geometry().right(), 41);
    EXPECT_EQ(s->PushButtonExam->y(), 41);
    EXPECT_GE(s->PushButtonExam->width(), 32);
    EXPECT_EQ(s->PushButtonSave->text(), LocalizedMenu::kSave());
}

// The Exam button's 10-point caption fits its small box in both languages, a point to a pixel.
TEST_F(RowEditor, TheExamCaptionFitsItsButton) {
    for (const char* language : {"en", "ja"}) {
        SCOPED_TRACE(language);
        Localization::setInterfaceLanguage(QString::fromLatin1(language));
        FormatSheet* s = onFormatRow(kPerl);
        QPushButton* exam = s->PushButtonExam;
        EXPECT_EQ(exam->font().pixelSize(), 10);
        const QRect box = tovtest::captionBox(exam);
        EXPECT_LE(tovtest::advance(exam, exam->text()), box.width()) << exam->text().toStdString();
        EXPECT_LE(QFontMetrics(exam->font()).tightBoundingRect(exam->text()).height(), box.height());
        for (QLabel* label : std::initializer_list<QLabel*>{s->Label1, s->Label2})
            EXPECT_LE(tovtest::advance(label, label->text()), label->contentsRect().width());
        s->PushButtonCancel_Action();
    }
}

// Where a control stands in the sheet; a label as tall as its text needs, however high its box.
QRect placeInSheet(const QWidget* control) {
    QRect place(control->mapTo(control->window(), QPoint(0, 0)), control->size());
    if (qobject_cast<const QLabel*>(control)) place.setHeight(qMax(place.height(), control->sizeHint().height()));
    return place;
}

// In literal, PCRE and Perl mode and in both languages, no two controls of the row editor that
// show overlap, and the Exam caption keeps air inside its frame: the button is not squeezed
// under the find label.
TEST_F(RowEditor, ControlsStandApartInBothLanguages) {
    const struct {
        int row;
        const char* mode;
    } kModes[] = {{kLiteral, "literal"}, {kPcre, "PCRE"}, {kPerl, "Perl"}};
    for (const char* language : {"en", "ja"}) {
        Localization::setInterfaceLanguage(QString::fromLatin1(language));
        for (const auto& mode : kModes) {
            SCOPED_TRACE(std::string(language) + " " + mode.mode);
            FormatSheet* s = onFormatRow(mode.row);
            QList<QWidget*> shown;
            for (QWidget* control : s->findChildren<QWidget*>())
                if (control != s->Canvas1 && control->parentWidget() &&
                    (control->parentWidget() == s || control->parentWidget() == s->Canvas1) &&
                    control->isVisibleTo(s) && !control->isWindow())
                    shown << control;
            for (qsizetype a = 0; a < shown.size(); ++a)
                for (qsizetype b = a + 1; b < shown.size(); ++b)
                    EXPECT_FALSE(placeInSheet(shown.at(a)).intersects(placeInSheet(shown.at(b))))
                        << shown.at(a)->metaObject()->className() << ' ' << shown.at(a)->objectName().toStdString()
                        << " and " << shown.at(b)->metaObject()->className() << ' '
                        << shown.at(b)->objectName().toStdString() << " overlap";
            QPushButton* exam = s->PushButtonExam;
            if (exam->isVisibleTo(s)) {
                const QRect box = tovtest::captionBox(exam);
                EXPECT_LE(tovtest::advance(exam, exam->text()) + 4, box.width()) << exam->text().toStdString();
                EXPECT_LE(QFontMetrics(exam->font()).tightBoundingRect(exam->text()).height() + 4, box.height());
                EXPECT_GE(exam->x(), 0);
            }
            s->PushButtonCancel_Action();
        }
    }
}

// A double-click with Ctrl held on a row of the formatting panel opens the row editor on it.
TEST_F(RowEditor, CtrlDoubleClickOnAFormatRowOpensTheEditor) {
    format->activateWindow();
    ASSERT_TRUE(
        tovtest::waitUntil([this] { return QApplication::activeWindow() == format; }, tovtest::kPatientMs));
    links.modifiers = [] { return Qt::KeyboardModifiers(Qt::ControlModifier); };
    const QPoint at = format->Listbox1->visualRect(formatRows()->index(kPerl, 0)).center();
    QTest::mouseDClick(format->Listbox1->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    links.modifiers = {};
    auto* s = qobject_cast<FormatSheet*>(format->CFS.data());
    ASSERT_TRUE(s);
    sheets.append(s);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->windowModality(), Qt::WindowModal);
    EXPECT_EQ(s->NameTextField->text(), QStringLiteral("pl"));
    EXPECT_TRUE(s->RadioButtonPerl->isChecked());
}

// The fields that have their own light backgrounds keep a dark text on them in the dark
// appearance, also when the appearance changes while the sheet is open.
TEST_F(RowEditor, FieldsStayReadableInTheDarkAppearance) {
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    for (bool changeWhileOpen : {false, true}) {
        SCOPED_TRACE(changeWhileOpen);
        if (!changeWhileOpen) QApplication::setPalette(dark);
        FormatSheet* s = onFormatRow(kBuiltIn);
        if (changeWhileOpen) QApplication::setPalette(dark);
        QCoreApplication::processEvents();
        EXPECT_EQ(s->findTextArea->drawing().backgroundColor(), kPale);
        EXPECT_EQ(s->findTextArea->drawing().textColor(), QColor(Qt::black));
        EXPECT_EQ(s->replaceTextArea->drawing().backgroundColor(), QColor(Qt::white));
        EXPECT_EQ(s->replaceTextArea->drawing().textColor(), QColor(Qt::black));
        EXPECT_EQ(base(s->NameTextField), kPale);
        EXPECT_EQ(s->NameTextField->palette().color(QPalette::Text), QColor(Qt::black));
        EXPECT_EQ(s->NoteTextField->drawing().backgroundColor(), QColor(Qt::white));
        EXPECT_EQ(s->NoteTextField->drawing().textColor(), QColor(Qt::black));
        s->PushButtonCancel_Action();
        QApplication::setPalette(light);
    }
}
