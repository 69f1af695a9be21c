// The digits field: typed keys outside the digits and editing keys are swallowed, and pasted,
// inserted or code-set text keeps its digits only.
#include "controls/NumberTextFieldRules.h"
#include "controls/ui/NumberTextField.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// keyAllowed judges the key and its text together. Only ASCII digits are allowed as typed
// characters; navigation and deletion keys pass even when their text is a control character.
// Return, Escape and PageUp are refused.
TEST(NumberTextField, TypedKeysOutsideTheDigitsAreSwallowed) {
    struct Case {
        const char* name;
        Qt::Key key;
        QString text;
        bool allowed;
    } cases[] = {
        {"0", Qt::Key_0, "0", true},
        {"9", Qt::Key_9, "9", true},
        {"a", Qt::Key_A, "a", false},
        {"space", Qt::Key_Space, " ", false},
        {"minus", Qt::Key_Minus, "-", false},
        {"period", Qt::Key_Period, ".", false},
        {"full-width 1", Qt::Key_unknown, QString(QChar(0xFF11)), false},
        {"Return", Qt::Key_Return, "\r", false},
        {"Escape", Qt::Key_Escape, QString(QChar(27)), false},
        {"PageUp", Qt::Key_PageUp, "", false},
        {"Home", Qt::Key_Home, "", true},
        {"End", Qt::Key_End, "", true},
        {"Backspace", Qt::Key_Backspace, "\b", true},
        {"Delete", Qt::Key_Delete, QString(QChar(127)), true},
        {"Tab", Qt::Key_Tab, "\t", true},
        {"Left", Qt::Key_Left, "", true},
        {"Right", Qt::Key_Right, "", true},
        {"Up", Qt::Key_Up, "", true},
        {"Down", Qt::Key_Down, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NumberTextFieldRules::keyAllowed(c.key, c.text, Qt::NoModifier), c.allowed);
    }
    // Ctrl chords are editing commands (copy, paste, undo), not typed characters.
    EXPECT_TRUE(NumberTextFieldRules::keyAllowed(Qt::Key_V, "\x16", Qt::ControlModifier));
}

TEST(NumberTextField, TypingKeepsDigitsAndTheEditingKeysWork) {
    NumberTextField field;
    field.show();
    QSignalSpy changes(&field, &QLineEdit::textChanged);
    // Seven keys are typed but only the three digits reach the text, so textChanged fires three
    // times.
    QTest::keyClicks(&field, "1a2 -.3");
    EXPECT_EQ(field.text(), "123");
    EXPECT_EQ(changes.count(), 3);
    // Left puts the cursor before 3, so Backspace removes the 2.
    QTest::keyClick(&field, Qt::Key_Left);
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), "13");
    QTest::keyClick(&field, Qt::Key_Home);
    QTest::keyClick(&field, Qt::Key_Delete);
    EXPECT_EQ(field.text(), "3");
    QTest::keyClick(&field, Qt::Key_End);
    // A keypad digit counts as a digit.
    QTest::keyClick(&field, Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(field.text(), "35");
    // Return is swallowed and leaves the text as it was.
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(field.text(), "35");
}

TEST(NumberTextField, PastedAndInsertedTextKeepsItsDigitsOnly) {
    NumberTextField field;
    field.show();
    field.setText("5");
    QApplication::clipboard()->setText("12a");
    // The pasted "12a" is filtered to "12" and inserted at the end, so the cursor ends at 3.
    field.paste();
    EXPECT_EQ(field.text(), "512");
    EXPECT_EQ(field.cursorPosition(), 3);
    QApplication::clipboard()->setText(QString::fromUtf8("\xEF\xBC\x91x"));
    // Ctrl+V passes keyAllowed, but the clipboard holds no ASCII digit, so nothing is inserted.
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier); // full-width 1 and a letter
    EXPECT_EQ(field.text(), "512");
    field.setCursorPosition(1);
    // "-7 8" is filtered to "78" and inserted after "5", giving "57812" with the cursor after the
    // 8.
    field.insert("-7 8");
    EXPECT_EQ(field.text(), "57812");
    EXPECT_EQ(field.cursorPosition(), 3);
    // Text set from code is filtered as well.
    field.setText("1,000 pt");
    EXPECT_EQ(field.text(), "1000");
}

TEST(NumberTextField, DigitsOnlyMovesTheCursorBackByTheCharactersRemovedBeforeIt) {
    int cursor = 4;
    // Cursor 4 in "1a2b3c" has two non-digits, a and b, before it, so it moves back to 2.
    EXPECT_EQ(NumberTextFieldRules::digitsOnly("1a2b3c", &cursor), "123");
    EXPECT_EQ(cursor, 2);
    EXPECT_EQ(NumberTextFieldRules::digitsOnly(""), "");
    EXPECT_EQ(NumberTextFieldRules::digitsOnly(QString::fromUtf8("\xD9\xA3"
                                                                 "4")),
              "4"); // Arabic-Indic 3
}
