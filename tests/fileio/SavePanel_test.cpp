// The save sheet: its presets, the accessory controls and their interplay, Cancel, and OK saving
// with the choices made in it.
#include "../document/DocumentWindowTestSupport.h"

#include "app/ui/App.h"
#include "document/SaveDocument.h"
#include "shared/EncodingTables.h"
#include "shared/ExtendedAttributes.h"
#include "shared/Localization.h"
#include "shared/forPlefs.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>

using doctest::Doc;
using SavePanel::MyNSSavePanel;

namespace {

// Setting the index alone does not emit activated, which Qt sends only for a choice made by hand,
// so the signal is emitted here too to make the change look like a pick by the user to anything
// that listens for it.
void choose(QComboBox* popup, int index) {
    popup->setCurrentIndex(index);
    Q_EMIT popup->activated(index);
}

// Finds the pop-up row through EncodingSetting's own mapping rather than a fixed index, so the
// tests follow the pop-up's order if it changes.
int encodingItem(EncodingID code) {
    return int(EncodingSetting::SaveEncodingID2PopupMenuID(code));
}

// Reaches the name field by its Qt object name, which exists only because the sheet uses Qt's own
// dialog and not the desktop's.
QString nameField(MyNSSavePanel* panel) {
    return panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
}

} // namespace

// The choice in force and the preferences are set to differ on purpose, so each control shows
// which of the two it starts from.
TEST(SavePanel, StartsFromTheChoicesInForceAndThePreferences) {
    const QString dir = tovtest::freshFolder(QStringLiteral("start"));
    const QString file = dir + QStringLiteral("/memo.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "x"));
    // CP932 is expected at row 9 of the encoding pop-up, and Keep at row 3 of the line-break
    // pop-up.
    App::saveChoices().encodingID = EncodingID::CP932;
    App::saveChoices().lineBreaksID = LineBreakID::Keep;
    App::saveChoices().addEA = false;
    forPlefs::pSaveAttachEA = true;
    forPlefs::pSaveForciblyAddTXT = false;

    Doc doc;
    doc->setWindowTitle(QStringLiteral("memo.txt"));
    // The sheet gets the alert sink, the file's path, the document window and the choices in
    // force, and it opens at once.
    MyNSSavePanel* panel =
        SavePanel::ShowSavePanel(tovtest::installedAlerts(), file, doc.window, true, App::saveChoices());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->w, doc.window.data());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
    // Canonical paths are compared because the fresh folder may be reached through a symbolic link
    // that the dialog resolves.
    EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir(dir).canonicalPath());
    EXPECT_EQ(nameField(panel), QStringLiteral("memo.txt"));
    EXPECT_EQ(panel->labelText(QFileDialog::FileName), QStringLiteral("Save AS: "));
    EXPECT_TRUE(panel->defaultSuffix().isEmpty());

    // Eleven encodings in all, from Auto at row 0 to MacJapanese at row 10.
    ASSERT_EQ(panel->popup1->count(), 11);
    EXPECT_EQ(panel->popup1->itemText(0), QStringLiteral("Auto"));
    EXPECT_EQ(panel->popup1->itemText(10), QStringLiteral("MacJapanese"));
    EXPECT_EQ(panel->popup1->currentIndex(), 9); // CP932
    EXPECT_EQ(panel->popup2->count(), 4);
    EXPECT_EQ(panel->popup2->itemText(3), QStringLiteral("Don’t Replace"));
    // Row 3 is Keep: the line-break rows follow LineBreakID's values, which is what the line-break
    // test relies on when it casts a row to an ID.
    EXPECT_EQ(panel->popup2->currentIndex(), 3);
    EXPECT_TRUE(panel->checkboxEA->isChecked()); // from the preference, not from the choice in force
    EXPECT_FALSE(App::saveChoices().addEA);
    EXPECT_FALSE(panel->checkboxTXT->isChecked());
    EXPECT_EQ(panel->checkboxTXT->text(), QStringLiteral("Forcibly add the extension “.txt”"));
    EXPECT_EQ(panel->label->text(), QStringLiteral("File Encoding: "));

    // The accessory view's frames: the top row with its bottom 60 points above the view's bottom,
    // the boxes below it, left-aligned with the encoding pop-up.
    EXPECT_EQ(panel->customview->size(), QSize(550, 96));
    // QRect::bottom() is top plus height minus one, so one is added: 96 less 60 gives 36.
    EXPECT_EQ(panel->label->geometry().bottom() + 1, 36);
    EXPECT_EQ(panel->label->height(), 19);
    // At y 14 with a height of 22, the pop-up also ends at 36, on the label's bottom line.
    EXPECT_EQ(panel->popup1->geometry(), QRect(panel->label->geometry().right() + 1, 14, 220, 22));
    // right() is x plus width minus one, so adding 9 leaves a gap of 8 pixels between the two
    // pop-ups.
    EXPECT_EQ(panel->popup2->geometry(), QRect(panel->popup1->geometry().right() + 9, 14, 120, 22));
    // The boxes sit 24 apart, at 42 and 66, and start at the encoding pop-up's x rather than the
    // label's.
    EXPECT_EQ(panel->checkboxEA->geometry(), QRect(panel->popup1->x(), 42, 220, 22));
    EXPECT_EQ(panel->checkboxTXT->geometry(), QRect(panel->popup1->x(), 66, 220, 22));
    const int labelWidth = panel->label->width();
    // The label, the pop-ups of 220 and 120 and the view less 20 make the row centred: for a label
    // 100 wide, (530 − 440) / 2 gives x 45.
    EXPECT_EQ(panel->label->x(), (550 - 20 - (labelWidth + 220 + 120)) / 2);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Save AS"));
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), QStringLiteral("Save"));
    EXPECT_EQ(panel->labelText(QFileDialog::Reject), QStringLiteral("Cancel"));
    // The file-type pop-up is hidden, so only the accessory controls choose the format.
    EXPECT_FALSE(panel->findChild<QWidget*>(QStringLiteral("fileTypeCombo"))->isVisible());
    // The label is measured in the font it is drawn in, so the whole row fits the view.
    EXPECT_EQ(panel->label->font().pixelSize(), 12);
    // The row must lie within the 550-wide view, x from 0 to 549, whatever the label's width.
    EXPECT_GE(panel->label->x(), 0);
    EXPECT_LE(panel->popup2->geometry().right(), 549);
    // Closes this sheet before the Japanese one opens on the same window.
    panel->reject();

    // The Japanese interface: the label 12 points high, on the same bottom line.
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    // With Auto in force the encoding pop-up starts at row 0.
    App::saveChoices().encodingID = EncodingID::Auto;
    // An empty path still leaves the sheet in a folder that exists.
    MyNSSavePanel* ja =
        SavePanel::ShowSavePanel(tovtest::installedAlerts(), QString(), doc.window, true, App::saveChoices());
    // The Japanese label is 12 high rather than 19, and the check below shows it keeps the same
    // bottom line at 36.
    EXPECT_EQ(ja->label->height(), 12);
    EXPECT_EQ(ja->label->text(), QStringLiteral("ファイルのエンコーディング："));
    EXPECT_EQ(ja->labelText(QFileDialog::Accept), QStringLiteral("保存"));
    EXPECT_EQ(ja->label->geometry().bottom() + 1, 36);
    EXPECT_EQ(ja->popup1->currentIndex(), 0);
    EXPECT_TRUE(QDir(ja->directory()).exists());
    EXPECT_GE(ja->label->x(), 0);
    EXPECT_LE(ja->popup2->geometry().right(), 549);
    // An empty language gives back the default interface language for the tests that follow.
    Localization::setInterfaceLanguage(QString());
}

// One sheet runs through every step in order, so each step starts from the pop-up state the
// previous one left.
TEST(SavePanel, EncodingChoiceSetsTheLineBreaks) {
    struct Step {
        const char* what;
        bool cp932CRLF, macCR;
        EncodingID code; // chosen encoding, or NotDetermined: the line-break pop-up chosen by hand
        int lineBreaks; // chosen by hand when code is -1
        int shown;      // the line-break pop-up afterwards, and the choice in force
    };
    // With the two rules on, CP932 moves to row 1 and MacJapanese to row 2, and other encodings go
    // back to the preference's row 0. With the rules off, CP932 and MacJapanese keep row 1 from
    // the hand choice just before.
    const Step steps[] = {
        {"CP932 with CRLF", true, true, EncodingID::CP932, 0, 1},
        {"UTF-8 back to the preference", true, true, EncodingID::UTF8, 0, 0},
        {"CR by hand", true, true, EncodingID::NotDetermined, 2, 2},
        {"UTF-16 resets it", true, true, EncodingID::UTF16, 0, 0},
        {"MacJapanese with CR", true, true, EncodingID::MacJapanese, 0, 2},
        {"Auto", true, true, EncodingID::Auto, 0, 0},
        {"CRLF by hand", false, false, EncodingID::NotDetermined, 1, 1},
        {"CP932 without its rule", false, false, EncodingID::CP932, 0, 1},
        {"MacJapanese without its rule", false, false, EncodingID::MacJapanese, 0, 1},
        {"ASCII", false, false, EncodingID::ASCII, 0, 0},
    };
    // LF is the preference, and the steps show it as row 0.
    forPlefs::pSaveLineBreaksID = qint64(LineBreakID::LF);
    // Keep is in force at the start, and the first choice of an encoding replaces it.
    App::saveChoices().lineBreaksID = LineBreakID::Keep;
    Doc doc;
    MyNSSavePanel* panel =
        SavePanel::ShowSavePanel(tovtest::installedAlerts(), QString(), doc.window, true, App::saveChoices());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The rules are changed between steps on the open sheet, so the steps show they are read
        // when a choice is made and not when the sheet opens.
        forPlefs::pSaveLineBreaksCP932CRLF = s.cp932CRLF;
        forPlefs::pSaveLineBreaksMacJPCR = s.macCR;
        // NotDetermined only marks a step that picks a line-break row by hand instead of an
        // encoding.
        if (s.code == EncodingID::NotDetermined) {
            choose(panel->popup2, s.lineBreaks);
        } else {
            choose(panel->popup1, encodingItem(s.code));
            // The encoding chosen is written into the choices in force at once, not only when the
            // sheet is confirmed.
            EXPECT_EQ(App::saveChoices().encodingID, s.code);
        }
        EXPECT_EQ(panel->popup2->currentIndex(), s.shown);
        // The row shown and the ID in force agree because the rows follow LineBreakID's order.
        EXPECT_EQ(App::saveChoices().lineBreaksID, LineBreakID(s.shown));
    }
}

TEST(SavePanel, BoxesChangeTheSaveOnly) {
    forPlefs::pSaveAttachEA = true;
    forPlefs::pSaveForciblyAddTXT = true;
    App::saveChoices().addEA = true;
    Doc doc;
    MyNSSavePanel* panel =
        SavePanel::ShowSavePanel(tovtest::installedAlerts(), QString(), doc.window, true, App::saveChoices());
    // With the ".txt" preference on, the sheet starts with "txt" as the dialog's default suffix.
    EXPECT_EQ(panel->defaultSuffix(), QStringLiteral("txt"));
    // The point (8, 11) is near the left end of the 22-high box, at its vertical middle, where the
    // click toggles it.
    QTest::mouseClick(panel->checkboxEA, Qt::LeftButton, {}, QPoint(8, 11));
    EXPECT_FALSE(panel->checkboxEA->isChecked());
    // Clearing the box clears addEA in the choices in force.
    EXPECT_FALSE(App::saveChoices().addEA);
    QTest::mouseClick(panel->checkboxTXT, Qt::LeftButton, {}, QPoint(8, 11));
    // Each click on the ".txt" box takes the default suffix away or gives it back.
    EXPECT_TRUE(panel->defaultSuffix().isEmpty());
    QTest::mouseClick(panel->checkboxTXT, Qt::LeftButton, {}, QPoint(8, 11));
    EXPECT_EQ(panel->defaultSuffix(), QStringLiteral("txt"));
    // Neither click changes the preferences themselves.
    EXPECT_TRUE(forPlefs::pSaveAttachEA);
    EXPECT_TRUE(forPlefs::pSaveForciblyAddTXT);
    panel->reject();
    // The next sheet starts from the preferences again.
    MyNSSavePanel* next =
        SavePanel::ShowSavePanel(tovtest::installedAlerts(), QString(), doc.window, true, App::saveChoices());
    // addEA in force is now false, yet the new box is checked, because the box starts from the
    // preference.
    EXPECT_TRUE(next->checkboxEA->isChecked());
}

TEST(SavePanel, CancelSavesNothingAndKeepsTheChoice) {
    // Preference 0 is what the reload below turns into Auto.
    forPlefs::pSaveEncodingID = 0;
    const QString dir = tovtest::freshFolder(QStringLiteral("cancel"));
    Doc doc;
    // Typing makes the document changed, and Cancel must leave it so.
    doc.type(QStringLiteral("abc"));
    MyNSSavePanel* panel =
        SavePanel::ShowSavePanel(tovtest::installedAlerts(), QString(), doc.window, true, App::saveChoices());
    panel->setDirectory(dir);
    choose(panel->popup1, encodingItem(EncodingID::UTF16BE));
    // Escape rejects the sheet the way the Cancel button does.
    QTest::keyClick(panel, Qt::Key_Escape);
    // The sheet is deleted with deleteLater, so the pending deletions run before its absence is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(doctest::savePanel(doc.window), nullptr);
    EXPECT_TRUE(QDir(dir).isEmpty());
    // The encoding chosen before Cancel stays in force.
    EXPECT_EQ(App::saveChoices().encodingID, EncodingID::UTF16BE);
    EXPECT_TRUE(doc->isDocumentChanged());
    // File > Save loads the preferences again before it asks.
    doc->handleMenuCommand(QStringLiteral("FileSave"));
    EXPECT_EQ(App::saveChoices().encodingID, EncodingID::Auto);
    EXPECT_EQ(doctest::savePanel(doc.window)->popup1->currentIndex(), 0);
}

TEST(SavePanel, OkSavesWithTheChoicesMadeInTheSheet) {
    forPlefs::pSaveEncodingID = 0;
    forPlefs::pSaveAttachEA = true;
    forPlefs::pSaveForciblyAddTXT = true;
    const QString dir = tovtest::freshFolder(QStringLiteral("ok"));
    Doc doc;
    // Two lines with an LF, which the CRLF choice below must turn into CR LF.
    doc.load(QStringLiteral("a\nb"));
    doc->handleMenuCommand(QStringLiteral("FileSaveAs"));
    MyNSSavePanel* panel = doctest::savePanel(doc.window);
    ASSERT_NE(panel, nullptr);
    // The line-break row is found by casting the ID, since rows follow LineBreakID's values.
    choose(panel->popup1, encodingItem(EncodingID::UTF16));
    choose(panel->popup2, int(LineBreakID::CRLF));
    // Clears the extended-attribute box, which the preference had checked.
    QTest::mouseClick(panel->checkboxEA, Qt::LeftButton, {}, QPoint(8, 11));
    doctest::confirmSavePanel(panel, dir, QStringLiteral("wide"));

    // The name "wide" gets ".txt" because the forced-extension preference is on.
    const QString file = dir + QStringLiteral("/wide.txt");
    // The length of 10 is given because the literal holds NULs: the two-byte mark, then a, CR, LF
    // and b at two bytes each.
    EXPECT_EQ(tovtest::readFile(file), QByteArray("\xFF\xFE"
                                                  "a\0\r\0\n\0b\0",
                                                  10));
    EXPECT_EQ(doc->EncodingInfoLabel->text(), QStringLiteral("File Saved: BOM | UTF-16"));
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("wide.txt"));
    EXPECT_TRUE(doc->fc->HasBOM);
    // The box cleared in the sheet decides this save: no attribute is written.
    EXPECT_FALSE(doc->fc->HasEA);
    EXPECT_EQ(doc->fc->LinebreaksID, LineBreakID::CRLF);
    EXPECT_FALSE(XAttr::get(file, SaveDocument::kTextEncodingAttribute).has_value()); // removed
}

// While ".txt" is forced, a name typed with another extension brings the question whether to keep
// that extension or to use ".txt" in its place; no question without the rule, for ".txt" in any
// letter case, or for a name without an extension (which gets ".txt").
TEST(SavePanel, AnotherExtensionBringsTheQuestion) {
    using Other::AlertButton;
    // Each case gives the interface language, the name typed, whether ".txt" is forced, the answer
    // the sink gives and the one file expected.
    const struct Case {
        const char* lang;
        const char* typed;
        bool forced;
        AlertButton answer;
        const char* saved;
        // The question as asked: message, then the ".txt" button, then the typed extension's.
        QStringList question;
    } cases[] = {
        {"en",
         "notes.md",
         true,
         AlertButton::Action,
         "notes.txt",
         {QStringLiteral("You have used the extension “.md” at the end of the name. The standard extension "
                         "is “.txt”."),
          QStringLiteral("Use .txt"), QStringLiteral("Use .md")}},
        {"en", "memo.md", false, AlertButton::Action, "memo.md", {}},
        {"en",
         "notes.md",
         true,
         AlertButton::Cancel,
         "notes.md",
         {QStringLiteral("You have used the extension “.md” at the end of the name. The standard extension "
                         "is “.txt”."),
          QStringLiteral("Use .txt"), QStringLiteral("Use .md")}},
        {"ja",
         "a.b.csv",
         true,
         AlertButton::Action,
         "a.b.txt",
         {QStringLiteral("名前の末尾に拡張子“.csv”が使われています。標準の拡張子は“.txt”です。"),
          QStringLiteral(".txtを使用"), QStringLiteral(".csvを使用")}},
        {"en", "notes.TXT", true, AlertButton::Action, "notes.TXT", {}},
        {"en", "notes", true, AlertButton::Action, "notes.txt", {}},
    };
    // Numbers the folders so each case gets a fresh one.
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Localization::setInterfaceLanguage(QString::fromLatin1(c.lang));
        forPlefs::pSaveForciblyAddTXT = c.forced;
        forPlefs::pSaveEncodingID = 0;
        // A folder of its own: the panel's name completion would offer the file of the last case.
        const QString dir = tovtest::freshFolder(QStringLiteral("extension-%1").arg(++folder));
        // The sink answers each alert with the case's button: Action keeps ".txt", Cancel keeps
        // the typed extension.
        tovtest::RecordingAlertSink alerts(c.answer);
        Doc doc;
        doc.load(QStringLiteral("x"));
        doc->handleMenuCommand(QStringLiteral("FileSaveAs"));
        MyNSSavePanel* panel = doctest::savePanel(doc.window);
        ASSERT_NE(panel, nullptr);
        // The name as the name field holds it, then Save.
        panel->setDirectory(dir);
        // selectFile puts the name into the name field as though it were typed.
        panel->selectFile(QString::fromLatin1(c.typed));
        panel->accept();
        // Lets the question and the save run before anything is checked.
        QCoreApplication::processEvents();
        if (c.question.isEmpty()) {
            EXPECT_TRUE(alerts.alerts.isEmpty());
        } else {
            ASSERT_EQ(alerts.alerts.size(), 1);
            const Other::AlertRequest& asked = alerts.alerts.first();
            // The ".txt" caption is on the action button and the typed extension's on the cancel
            // button, which is why Cancel keeps ".md".
            EXPECT_EQ((QStringList{asked.message, asked.actionCaption, asked.cancelCaption}), c.question);
            EXPECT_TRUE(asked.showCancel);
            EXPECT_FALSE(asked.showAlternate);
        }
        // Exactly one file, so an answer never writes both names. For "a.b.csv" only the last
        // extension is replaced.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QString::fromLatin1(c.saved)});
    }
    // Goes back to English, which the other tests expect.
    Localization::setInterfaceLanguage(QStringLiteral("en"));
}

// A name that holds a control character (a line break, a tab, DEL, a C1 control) is refused with
// an alert, and the sheet stays open for another name, which saves; nothing is written before.
TEST(SavePanel, RefusesANameWithAControlCharacter) {
    // With ".txt" not forced, the names keep what is typed, as the last name shows.
    forPlefs::pSaveForciblyAddTXT = false;
    forPlefs::pSaveEncodingID = 0;
    const QString dir = tovtest::freshFolder(QStringLiteral("control"));
    Doc doc;
    doc.load(QStringLiteral("x"));
    doc->handleMenuCommand(QStringLiteral("FileSaveAs"));
    MyNSSavePanel* panel = doctest::savePanel(doc.window);
    ASSERT_NE(panel, nullptr);
    panel->setDirectory(dir);
    for (const QString& name :
         {QStringLiteral("two\nlines\n"), QStringLiteral("a\tb"), QStringLiteral("cr\r"),
          QStringLiteral(u"del\u007f"), QStringLiteral(u"c1\u0085")}) {
        SCOPED_TRACE(name.toStdString());
        // A new sink for each name, so each refusal counts one alert of its own.
        tovtest::RecordingAlertSink alerts;
        // The text is set directly, because selectFile would not carry the control characters
        // through unchanged.
        panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
        panel->accept();
        QCoreApplication::processEvents();
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_EQ(alerts.alerts.first().message,
                  QStringLiteral("The name holds a line break, a tab or another control character, which a "
                                 "file name cannot hold."));
        // The sheet stays open, so the same panel takes the next name.
        EXPECT_TRUE(panel->isVisible());
        // Hidden entries are listed too, so a partly written or dot-named file would also count.
        EXPECT_TRUE(QDir(dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    tovtest::RecordingAlertSink alerts;
    doctest::confirmSavePanel(panel, dir, QStringLiteral("one line"));
    EXPECT_TRUE(alerts.alerts.isEmpty());
    // Saved under the name as given, with no ".txt" added, since the rule is off.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("one line")});
}
