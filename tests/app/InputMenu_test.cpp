// The Input menu's command: the character read back from an item's text, and the receiving text.
#include "app/InputMenu.h"
#include "app/MenuDefinition.h"

#include <gtest/gtest.h>

using InputMenu::FieldsWindow;
using InputMenu::InputState;
using InputMenu::Target;

// Each item is looked up by its name in the menu definition, and the character read back from that
// item's text must be the one whose hex code the name carries after "Input_".
TEST(InputMenu, EveryItemInsertsTheCharacterItsNameGives) {
    const struct {
        const char* item;
        char16_t character;
    } cases[] = {
        {"Input_00A0", 0x00A0}, {"Input_2002", 0x2002}, {"Input_2003", 0x2003}, {"Input_2004", 0x2004},
        {"Input_2005", 0x2005}, {"Input_2006", 0x2006}, {"Input_2007", 0x2007}, {"Input_2008", 0x2008},
        {"Input_2009", 0x2009}, {"Input_200A", 0x200A}, {"Input_200B", 0x200B}, {"Input_00AD", 0x00AD},
        {"Input_2011", 0x2011}, {"Input_2013", 0x2013}, {"Input_2014", 0x2014}, {"Input_2015", 0x2015},
        {"Input_2500", 0x2500},
    };
    for (const auto& c : cases) {
        const MenuDefinition::Entry* entry = MenuDefinition::find(QString::fromLatin1(c.item));
        // ASSERT_NE returns from the whole test, so a missing item stops the loop and leaves the
        // later rows unchecked.
        ASSERT_NE(entry, nullptr) << c.item;
        EXPECT_EQ(InputMenu::characterOf(MenuDefinition::textOf(*entry)), QString(QChar(c.character)))
            << c.item;
    }
}

// Only text starting exactly with "U+" and followed by hex up to the first blank gives a
// character. Surrogates, values past U+10FFFF, non-hex digits and empty text give an empty string.
// A point above U+FFFF comes back as two UTF-16 units.
TEST(InputMenu, CharacterOfAnyText) {
    const struct {
        const char* text;
        const char16_t* expected;
    } cases[] = {
        {"U+2003", u"\u2003"}, // no blank: the whole rest
        {"u+2003  em", u""},   // "U+" is matched exactly
        {"x U+2003 y", u""},   // the first "U+" goes, the part before the first blank is "x"
        {"U+1F600  Emoji", u"\U0001F600"},
        {"U+110000  Too Long", u""},
        {"U+D800  Surrogate", u""},
        {"U+00zz  Not Hex", u""},
        {"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InputMenu::characterOf(QString::fromLatin1(c.text)), QString::fromUtf16(c.expected))
            << c.text;
}

TEST(InputMenu, TargetChoice) {
    const FieldsWindow closed;
    // As the case names use them, the four flags read as open, key, find field focused and replace
    // field focused.
    const FieldsWindow keyFind{true, true, true, false};
    const FieldsWindow keyReplace{true, true, false, true};
    const FieldsWindow keyNoFocus{true, true, false, false};
    const FieldsWindow notKeyFind{true, false, true, false};
    // The find panel is asked before the row editor, so "find panel key, find focused" wins over a
    // focused row editor. A key window with no focused field gives None even when the document
    // flag is true. A focused field in a window that is not key never counts.
    const struct {
        const char* what;
        InputState state;
        Target expected;
    } cases[] = {
        {"document key", {closed, closed, true}, Target::Document},
        {"nothing key", {closed, closed, false}, Target::None},
        {"find panel key, replace focused", {keyReplace, closed, true}, Target::FindPanelReplace},
        {"find panel key, find focused", {keyFind, keyReplace, true}, Target::FindPanelFind},
        {"find panel key, no field focused", {keyNoFocus, keyFind, true}, Target::None},
        {"find panel open but not key", {notKeyFind, closed, true}, Target::Document},
        {"row editor key, find focused", {notKeyFind, keyFind, true}, Target::RowEditorFind},
        {"row editor key, replace focused", {closed, keyReplace, false}, Target::RowEditorReplace},
        {"row editor key, no field focused", {closed, keyNoFocus, true}, Target::None},
        {"fields focused, another panel key", {notKeyFind, {true, false, false, true}, false}, Target::None},
    };
    // The `what` text is streamed into each failure message, naming the case that failed.
    for (const auto& c : cases)
        EXPECT_EQ(InputMenu::chooseTarget(c.state), c.expected) << c.what;
}
