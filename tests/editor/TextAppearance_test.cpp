// The appearance value: from and to a theme record, the two ways of naming its font, and equality.
#include "../themes/ThemeTestSupport.h"
#include "editor/TextAppearance.h"
#include "text/NSFont.h"
#include "text/PointSize.h"

#include <gtest/gtest.h>

#include <functional>

// A theme's appearance fields go into a TextAppearance and, through writeTo, back into another
// record unchanged, with the font built from the theme's FontName and FontSize.
TEST(TextAppearance, AThemesFieldsComeBackFromItsAppearance) {
    const Theme::ThemeClass theme = themetest::fullTheme();
    const TextAppearance look = TextAppearance::of(theme);
    EXPECT_EQ(look.myFont, NSFont::getNSFont(theme.FontName, theme.FontSize));
    EXPECT_EQ(look.substituteFontName(), QStringLiteral("Invisibles4-R"));

    // The target record starts with an ID of its own, so the test shows that writeTo leaves ID,
    // Name and ParentThemeID alone and fills only the values compared.
    Theme::ThemeClass written;
    written.ID = QStringLiteral("kept");
    look.writeTo(written);
    EXPECT_EQ(themetest::values(written), themetest::values(theme));
    EXPECT_EQ(written.ID, QStringLiteral("kept")); // the record's own fields stay
    EXPECT_TRUE(written.Name.isEmpty());
    EXPECT_TRUE(written.ParentThemeID.isEmpty());
    // Reading the written record again gives an equal appearance, which closes the round trip.
    EXPECT_EQ(TextAppearance::of(written), look);
}

// setFont with a name and a size keeps both as given even when another font draws, while setFont
// with a QFont takes its name from the font's PostScript name and its size from PointSize::of.
TEST(TextAppearance, AThemeNamesItsFontWhileAPickedFontNamesItself) {
    TextAppearance look;
    look.setFont(QStringLiteral("HiraKakuProN-W3"), 13.0); // not installed: a stand-in draws
    EXPECT_EQ(look.myFontName, QStringLiteral("HiraKakuProN-W3"));
    EXPECT_DOUBLE_EQ(look.myFontSize, 13.0);
    // myFont is the font that draws, so its PostScript name differs from the name that is kept.
    EXPECT_NE(NSFont::postScriptName(look.myFont), look.myFontName);

    const QFont picked = NSFont::getNSFont(QStringLiteral("DejaVu Sans"), 11.0);
    look.setFont(picked);
    EXPECT_EQ(look.myFont, picked);
    EXPECT_EQ(look.myFontName, NSFont::postScriptName(picked));
    EXPECT_DOUBLE_EQ(look.myFontSize, PointSize::of(picked));
}

TEST(TextAppearance, EveryFieldTakesPartInEquality) {
    const std::function<void(TextAppearance&)> changes[] = {
        [](TextAppearance& a) { a.myFont = NSFont::getNSFont(QStringLiteral("DejaVu Serif"), 30.0); },
        [](TextAppearance& a) { a.myFontName = QStringLiteral("Other"); },
        [](TextAppearance& a) { a.myFontSize = 20.0; },
        [](TextAppearance& a) { a.myLineSpacing = 3; },
        [](TextAppearance& a) { a.myTextColor = Color(0x123456); },
        [](TextAppearance& a) { a.myBackgraundColor = Color(0x123456); },
        [](TextAppearance& a) { a.myInsertionPointColor = Color(0x123456); },
        [](TextAppearance& a) { a.myInvisiblesColor = Color(0x123456); },
        [](TextAppearance& a) { a.mySelectedColor = Color(0x123456); },
        [](TextAppearance& a) { a.myTabLinesColor = Color(0x123456); },
        [](TextAppearance& a) { a.myUseSystemColor = true; },
        [](TextAppearance& a) { a.myShowInvisibles = false; },
        [](TextAppearance& a) { a.myShowTabLines = true; },
        [](TextAppearance& a) { a.myTabWidthBase = 1; },
        [](TextAppearance& a) { a.myTabWidthCount = 8; },
        [](TextAppearance& a) { a.myInvisiblesFontID = 2; },
    };
    int index = 0;
    for (const auto& change : changes) {
        // Each change starts from a default appearance, so exactly one field differs from
        // TextAppearance().
        TextAppearance changed;
        change(changed);
        // A field left out of operator== would make the changed appearance equal to the default
        // and fail here; the index streamed is that change's place in the list.
        EXPECT_NE(changed, TextAppearance()) << index;
        // Equality is of values: a second appearance with the same change is equal to it.
        TextAppearance same;
        change(same);
        EXPECT_EQ(changed, same) << index;
        ++index;
    }
}
