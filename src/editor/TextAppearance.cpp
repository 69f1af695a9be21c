// The look a text view is given: fonts found for names, and the value to and from a theme record.
#include "editor/TextAppearance.h"

#include "text/NSFont.h"
#include "text/PointSize.h"

void TextAppearance::setFont(const QString& name, double size) {
    // The stored name and size are the ones requested, not read back from the font that getNSFont
    // returns.
    myFont = NSFont::getNSFont(name, size);
    myFontName = name;
    myFontSize = size;
}

void TextAppearance::setFont(const QFont& picked) {
    // The stored name is the PostScript name, or the family when that name is empty; the size
    // comes from PointSize::of.
    const QString name = NSFont::postScriptName(picked);
    myFont = picked;
    myFontName = name.isEmpty() ? picked.family() : name;
    myFontSize = PointSize::of(picked);
}

QString TextAppearance::substituteFontName() const {
    // For example, an ID of 2 gives "Invisibles2-R".
    return QStringLiteral("Invisibles%1-R").arg(myInvisiblesFontID);
}

namespace {

// Each appearance field beside the theme field that records it; the font drawn is found apart.
template <class Visit> void forEachThemeField(Visit visit) {
    using Theme::ThemeClass;
    // Both of and writeTo walk this one list, so a field added here is read from and written to
    // the theme alike. myFont has no entry because it is looked up from the name and size.
    visit(&TextAppearance::myFontName, &ThemeClass::FontName);
    visit(&TextAppearance::myFontSize, &ThemeClass::FontSize);
    visit(&TextAppearance::myLineSpacing, &ThemeClass::LineSpacing);
    visit(&TextAppearance::myTextColor, &ThemeClass::TextColor);
    visit(&TextAppearance::myBackgraundColor, &ThemeClass::BackColor);
    visit(&TextAppearance::myInsertionPointColor, &ThemeClass::InsertionPointColor);
    visit(&TextAppearance::myInvisiblesColor, &ThemeClass::InvisiblesColor);
    visit(&TextAppearance::mySelectedColor, &ThemeClass::SelectColor);
    visit(&TextAppearance::myTabLinesColor, &ThemeClass::TabLinesColor);
    visit(&TextAppearance::myUseSystemColor, &ThemeClass::SelectColorUseSystem);
    visit(&TextAppearance::myShowInvisibles, &ThemeClass::ShowInvisibles);
    visit(&TextAppearance::myShowTabLines, &ThemeClass::ShowTabLines);
    visit(&TextAppearance::myTabWidthBase, &ThemeClass::TabWidthBase);
    visit(&TextAppearance::myTabWidthCount, &ThemeClass::TabWidthCount);
    visit(&TextAppearance::myInvisiblesFontID, &ThemeClass::InvisiblesFontID);
}

} // namespace

TextAppearance TextAppearance::of(const Theme::ThemeClass& theme) {
    TextAppearance look;
    // Copies each listed theme field first. setFont then finds the font to draw and sets the name
    // and size again from the same theme values.
    forEachThemeField([&](auto mine, auto recorded) { look.*mine = theme.*recorded; });
    look.setFont(theme.FontName, theme.FontSize);
    return look;
}

void TextAppearance::writeTo(Theme::ThemeClass& theme) const {
    // Only the listed fields are written back; the font object itself is not recorded, only its
    // name and size.
    forEachThemeField([&](auto mine, auto recorded) { theme.*recorded = this->*mine; });
}
