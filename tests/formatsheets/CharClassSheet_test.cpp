// The character class sheet offscreen with real typing and clicks: restoring one class, an empty
// field, classes refused at Save, Cancel, Return and Escape, Tab out of the text area, the file
// written, a saved class reaching the conversions, and the formatting panel's item that opens it.
#include "LowerLinksStandIn.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "controls/ui/SettingButton.h"
#include "controls/ui/SuperTextArea.h"
#include "formatpanel/ui/FormatPanel.h"
#include "formatpanel/ui/FormatPanelServices.h"
#include "formatsheets/CharClassRules.h"
#include "formatsheets/ui/CharClassSheet.h"
#include "formatting/CharacterClasses.h"
#include "formatting/FormattingFile.h"
#include "formatting/FormattingRun.h"
#include "formatting/FormattingServices.h"
#include "shared/Localized.h"
#include "shared/ui/Alive.h"
#include "shared/ui/ToolPanel.h"
#include "text/Installed.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using Formatting::CharClasses;

namespace {

// Classes that compile alone and in a look-behind and are one bracket expression each, none the
// built-in value.
const std::array<QString, 5> kMine = {QStringLiteral("[x]"), QStringLiteral("[ y]"), QStringLiteral("[<]"),
                                      QStringLiteral("[>]"), QStringLiteral("[^a-z\\x{3000}]")};

// Each test starts with no class file on disk and kMine in force, so every class differs from the
// built-in one. A 700×500 parent is shown and the sheet is opened on it. TearDown puts the
// built-in classes back so later tests do not run on kMine.
class CharClassSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(Formatting::getCharClassFile());
        Formatting::setCurrentCharClasses(CharClassRules::fromArray(kMine));
        parent.resize(700, 500);
        parent.show();
        sheet = new CharClassSheet(&parent, Installed<FormatPanelServices>::get());
        sheet->openSheet();
        // The QPointer turns null if the sheet is deleted, so the wait also fails for a sheet that
        // closed at once.
        ASSERT_TRUE(tovtest::waitUntil([this] { return sheet && sheet->isVisible(); }, tovtest::kPatientMs));
    }
    void TearDown() override {
        // A sheet that closed itself during the test has already nulled the pointer, so only a
        // live sheet is deleted here.
        if (sheet) delete sheet.data();
        Formatting::setCurrentCharClasses(Formatting::builtInCharClasses());
    }
    // Field texts in index order 0 to kClassCount-1. This is the same order as kMine,
    // CharClassRules::toArray and inForce, so the lists compare element by element.
    QStringList fields() const {
        QStringList out;
        for (int i = 0; i < CharClassRules::kClassCount; ++i)
            out << sheet->fieldText(i);
        return out;
    }
    static QStringList inForce() {
        const auto values = CharClassRules::toArray(Formatting::currentCharClasses());
        return QStringList(values.begin(), values.end());
    }
    static QStringList list(const std::array<QString, 5>& values) {
        return QStringList(values.begin(), values.end());
    }
    // What a user does: empties a field and types into it.
    void retype(int index, const QString& text) {
        // Index 4 is the multi-line TextArea1. Indexes 0 to 3 are the line edits named TextField1
        // to TextField4, hence index + 1 in the name.
        QWidget* field = index == 4
                             ? static_cast<QWidget*>(sheet->TextArea1)
                             : sheet->findChild<QLineEdit*>(QStringLiteral("TextField%1").arg(index + 1));
        field->setFocus();
        // Ctrl+A then Delete clears the field the way a user would. With empty text nothing is
        // typed afterwards, leaving the field empty.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        if (!text.isEmpty()) QTest::keyClicks(field, text);
    }
    // The sheet closed and gone.
    bool closed() {
        // Posted deferred deletions are delivered first, so a sheet that scheduled its own
        // deletion on closing is gone before both pointers are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !sheet && !Alive::myCharClassSheet;
    }
    QWidget parent;
    QPointer<CharClassSheet> sheet;
    tovtest::RecordingAlertSink alerts;
};

} // namespace

TEST_F(CharClassSheetTest, OpensFilledFromTheClassesInForceAndRegistered) {
    EXPECT_EQ(fields(), list(kMine));
    EXPECT_EQ(Alive::myCharClassSheet, sheet.data());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->size(), QSize(640, 450));
    EXPECT_EQ(sheet->PushButtonRestore[2]->text(), Localized::kRestoreDefaults());

    // An empty class opens as an empty field.
    delete sheet.data();
    EXPECT_FALSE(Alive::myCharClassSheet);
    CharClasses classes = CharClassRules::fromArray(kMine);
    // Class 2, fullWidthLeftBrackets, is the one emptied. Its field (fieldText(2)) must open empty
    // rather than showing the built-in value.
    classes.fullWidthLeftBrackets.clear();
    Formatting::setCurrentCharClasses(classes);
    sheet = new CharClassSheet(&parent, Installed<FormatPanelServices>::get());
    EXPECT_EQ(sheet->fieldText(2), QString());
}

TEST_F(CharClassSheetTest, RestoreDefaultsPutsOnlyItsOwnClassIntoItsOwnField) {
    // For each button, all five fields are first reset to kMine so that earlier presses cannot
    // carry over. Pressing button k must change field k alone, to the built-in value at index k.
    for (int pressed = 0; pressed < CharClassRules::kClassCount; ++pressed) {
        for (int i = 0; i < CharClassRules::kClassCount; ++i)
            sheet->setFieldText(i, kMine[size_t(i)]);
        QTest::mouseClick(sheet->PushButtonRestore[size_t(pressed)], Qt::LeftButton);
        QStringList expected = list(kMine);
        expected[pressed] = CharClassRules::toArray(Formatting::builtInCharClasses())[size_t(pressed)];
        EXPECT_EQ(fields(), expected) << pressed;
    }
    EXPECT_EQ(inForce(), list(kMine)); // only the fields changed
    EXPECT_FALSE(QFile::exists(Formatting::getCharClassFile()));
    // There are only five classes, indexes 0 to 4, so 5 matches none. Field 4 still holds the
    // built-in value that the last loop round (pressed = 4) restored, and the call must leave it
    // as it is.
    sheet->PushButtonRestore_Action(5); // no such class: nothing
    EXPECT_EQ(sheet->fieldText(4), Formatting::builtInCharClasses().fullWidthChars);
}

TEST_F(CharClassSheetTest, CancelAfterRestoreAndTypingChangesNeitherClassesNorFile) {
    // The file holds the built-in classes while kMine is in force. The file and the classes in
    // force differ, so a change to either would show after Cancel.
    Formatting::setCurrentCharClasses(Formatting::builtInCharClasses());
    ASSERT_TRUE(Formatting::saveCharClassFile(tovtest::installedAlerts()));
    Formatting::setCurrentCharClasses(CharClassRules::fromArray(kMine));
    const QByteArray before = tovtest::readFile(Formatting::getCharClassFile());
    for (QPushButton* restore : sheet->PushButtonRestore)
        QTest::mouseClick(restore, Qt::LeftButton);
    retype(1, QStringLiteral("[z]"));
    QTest::mouseClick(sheet->PushButtonCancel, Qt::LeftButton);
    EXPECT_TRUE(closed());
    EXPECT_EQ(inForce(), list(kMine));
    EXPECT_EQ(tovtest::readFile(Formatting::getCharClassFile()), before);
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

// Saving with unchanged fields still writes the file. After the built-ins are put in force,
// reading the file must bring kMine back, which proves kMine came from the file.
TEST_F(CharClassSheetTest, SaveStoresTheFieldsAnEmptyOneAsBuiltInAndWritesTheFileAlsoUnchanged) {
    // Unchanged: the file is written all the same.
    QTest::mouseClick(sheet->PushButtonSave, Qt::LeftButton);
    EXPECT_TRUE(closed());
    EXPECT_EQ(inForce(), list(kMine));
    ASSERT_TRUE(QFile::exists(Formatting::getCharClassFile()));
    Formatting::setCurrentCharClasses(Formatting::builtInCharClasses());
    Formatting::getCharClassSetting(tovtest::installedAlerts());
    EXPECT_EQ(inForce(), list(kMine));

    // Typed, emptied and broken over lines: one line each, the emptied one built in.
    sheet = new CharClassSheet(&parent, Installed<FormatPanelServices>::get());
    sheet->openSheet();
    retype(0, QStringLiteral("[ab]"));
    // Field 3 is left empty. Save stores an empty field as the built-in class, which is why
    // expected holds fullWidthRightBrackets at index 3.
    retype(3, QString());
    retype(4, QStringLiteral("[c"));
    QTest::keyClick(sheet->TextArea1, Qt::Key_Return); // a line break in the area, which Save drops
    QTest::keyClicks(sheet->TextArea1, QStringLiteral("d]"));
    EXPECT_EQ(sheet->fieldText(4), QStringLiteral("[c\nd]"));
    sheet->setFieldText(2, QStringLiteral("[\r\n<\u2028\u2029]"));
    QTest::mouseClick(sheet->PushButtonSave, Qt::LeftButton);
    EXPECT_TRUE(closed());
    const QStringList expected = {QStringLiteral("[ab]"), kMine[1], QStringLiteral("[<]"),
                                  Formatting::builtInCharClasses().fullWidthRightBrackets,
                                  QStringLiteral("[cd]")};
    EXPECT_EQ(inForce(), expected);
    Formatting::setCurrentCharClasses(Formatting::builtInCharClasses());
    Formatting::getCharClassSetting(tovtest::installedAlerts());
    EXPECT_EQ(inForce(), expected);
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(CharClassSheetTest, ClassesThatCannotWorkAreRefusedAndTheSheetStaysOpen) {
    struct Case {
        int field;
        QString text;
        QString messageStart; // the message begins so
    };
    // A refusal from the regex engine starts with this prefix and is followed by the engine's own
    // text. A refusal from the bracket-expression rule starts with the localized message instead.
    const QString regexError = QStringLiteral("RegEx Error: \n");
    const QString notBracket = Localized::kCharClassNotOneBracketExpression();
    const QList<Case> cases = {
        {0, QStringLiteral("[a"), regexError},     // does not compile
        {1, QStringLiteral("[a]+"), regexError},   // compiles alone, not in a look-behind
        {2, QStringLiteral("\\"), regexError},     // a lone escape
        {3, QStringLiteral("a"), notBracket},      // no brackets
        {4, QStringLiteral("[a][b]"), notBracket}, // two bracket expressions
        {0, QStringLiteral(" "), notBracket},      // a space is not empty: kept, then refused
        {1, QStringLiteral("[a]|[b]"), notBracket}, {2, QStringLiteral("(?:[a])"), notBracket},
    };
    Formatting::setCurrentCharClasses(CharClassRules::fromArray(kMine));
    for (const Case& c : cases) {
        // Cleared on every case, so the count of one below refers to this Save alone.
        alerts.alerts.clear();
        retype(c.field, c.text);
        QTest::mouseClick(sheet->PushButtonSave, Qt::LeftButton);
        ASSERT_TRUE(sheet) << qPrintable(c.text);
        EXPECT_TRUE(sheet->isVisible()) << qPrintable(c.text);
        EXPECT_EQ(Alive::myCharClassSheet, sheet.data());
        ASSERT_EQ(alerts.alerts.size(), 1) << qPrintable(c.text);
        EXPECT_TRUE(alerts.alerts.first().message.startsWith(c.messageStart))
            << qPrintable(c.text) << ": " << qPrintable(alerts.alerts.first().message);
        if (c.messageStart == regexError) { // the engine's message follows
            EXPECT_GT(alerts.alerts.first().message.size(), c.messageStart.size());
        }
        EXPECT_EQ(sheet->fieldText(c.field), c.text); // as typed, for the user to mend
        EXPECT_EQ(inForce(), list(kMine));
        EXPECT_FALSE(QFile::exists(Formatting::getCharClassFile()));
        // The field is put back to its kMine value, so each case has exactly one bad field. After
        // the last case every field is valid again, and the final Save must close the sheet.
        sheet->setFieldText(c.field, kMine[size_t(c.field)]);
    }
    // Mended, it saves.
    QTest::mouseClick(sheet->PushButtonSave, Qt::LeftButton);
    EXPECT_TRUE(closed());
}

// Return, Enter and Escape are pressed on a line edit and on both buttons. None of these may close
// the sheet, save it, or change a field.
TEST_F(CharClassSheetTest, ReturnAndEscapePressNoButtonAndTabLeavesTheTextArea) {
    for (QWidget* target :
         {static_cast<QWidget*>(sheet->TextField1), static_cast<QWidget*>(sheet->PushButtonSave),
          static_cast<QWidget*>(sheet->PushButtonCancel)}) {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter);
        QTest::keyClick(target, Qt::Key_Escape);
    }
    EXPECT_FALSE(closed());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(QFile::exists(Formatting::getCharClassFile()));
    EXPECT_EQ(fields(), list(kMine));

    // Return in the text area is a line break; Tab and Shift+Tab move the focus.
    sheet->TextArea1->setFocus();
    // Ctrl+End moves the caret to the end, so Return appends "\n" after kMine[4] instead of
    // splitting it.
    QTest::keyClick(sheet->TextArea1, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(sheet->TextArea1, Qt::Key_Return);
    EXPECT_EQ(sheet->fieldText(4), kMine[4] + QStringLiteral("\n"));
    // Tab inserts no tab character and moves focus to PushButtonRestore[4]. Shift+Tab moves it to
    // PushButtonRestore[3], so the area sits between those two buttons in the focus order.
    QTest::keyClick(sheet->TextArea1, Qt::Key_Tab);
    EXPECT_EQ(sheet->fieldText(4), kMine[4] + QStringLiteral("\n"));
    EXPECT_EQ(sheet->focusWidget(), sheet->PushButtonRestore[4]);
    sheet->TextArea1->setFocus();
    QTest::keyClick(sheet->TextArea1, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(sheet->focusWidget(), sheet->PushButtonRestore[3]);
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(CharClassSheetTest, ASavedClassChangesWhatTheConversionsDoNext) {
    const QList<Formatting::RowClass> rows = {
        Formatting::RowClass{{}, {}, QStringLiteral("BOL: DelWhite"), {}, QStringLiteral("1"), {}, {}}};
    const QString text = QStringLiteral("xx\u3000a\n\u3000b");
    FormattingServices& installed = Installed<FormattingServices>::get();
    Formatting::setCurrentCharClasses(Formatting::builtInCharClasses());
    EXPECT_EQ(Formatting::runUserSet(installed, text, rows), QStringLiteral("xx\u3000a\nb"));
    delete sheet.data();
    sheet = new CharClassSheet(&parent, Installed<FormatPanelServices>::get());
    sheet->openSheet();
    retype(0, QStringLiteral("[x]"));
    QTest::mouseClick(sheet->PushButtonSave, Qt::LeftButton);
    EXPECT_TRUE(closed());
    EXPECT_EQ(Formatting::runUserSet(installed, text, rows), QStringLiteral("\u3000a\n\u3000b"));
}

TEST(CharClassLinks, ThePanelsItemOpensOneSheetModalOnThePanel) {
    tovtest::LowerLinksStandIn links;
    bool quitting = false;
    links.quitting = [&quitting] { return quitting; };
    QPointer<FormatPanel> panel = new FormatPanel(links, links);
    panel->show();
    const auto choose = [&] {
        links.menu = [](QMenu* menu, const QPoint&) -> QAction* {
            for (QAction* action : menu->actions())
                if (action->data() == QVariant(int(FormatPanel::kCharacterClass)) && action->isEnabled())
                    return action;
            return nullptr;
        };
        QTest::mouseClick(panel->SettingButton1, Qt::LeftButton);
    };
    choose();
    auto* sheet = qobject_cast<CharClassSheet*>(Alive::myCharClassSheet.data());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->parentWidget(), panel.data());
    EXPECT_TRUE(sheet->isVisible());
    // A second opening through the services must not create a second sheet. The child count below
    // stays at one.
    Installed<FormatPanelServices>::get().showCharClassSheet(
        panel); // a second opening brings the open one forward
    EXPECT_EQ(panel->findChildren<CharClassSheet*>().size(), 1);
    QTest::mouseClick(sheet->PushButtonCancel, Qt::LeftButton);
    // Cancel schedules the sheet's deletion. Delivering deferred deletions lets the checks see it
    // gone from Alive and from the panel's children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Alive::myCharClassSheet);
    EXPECT_TRUE(panel->findChildren<CharClassSheet*>().isEmpty());

    links.menu = {};
    quitting = true;
    delete panel.data();
}

// A folder created at the file's path makes the write fail. Save still closes the sheet and raises
// one "Save error: " alert. The new class stays in force even though the file on disk was not
// replaced.
TEST_F(CharClassSheetTest, AFailedWriteIsSaidAndTheSavedClassesStayInForce) {
    // A folder where the file should be: the write cannot replace it.
    ASSERT_TRUE(QDir().mkpath(Formatting::getCharClassFile()));
    retype(2, QStringLiteral("[(]"));
    QTest::mouseClick(sheet->PushButtonSave, Qt::LeftButton);
    EXPECT_TRUE(closed());
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(alerts.alerts.first().message.startsWith(QStringLiteral("Save error: ")))
        << qPrintable(alerts.alerts.first().message);
    EXPECT_EQ(Formatting::currentCharClasses().fullWidthLeftBrackets, QStringLiteral("[(]"));
    EXPECT_TRUE(QFileInfo(Formatting::getCharClassFile()).isDir());
    // The folder is removed so that later tests' QFile::remove on this path is not blocked by a
    // directory.
    QDir(Formatting::getCharClassFile()).removeRecursively();
}
