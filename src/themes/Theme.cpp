// The theme model's records and identities.
#include "themes/Theme.h"
#include "shared/DateTimeID.h"
#include "shared/Localized.h"
#include "shared/forPlefs.h"

#include <QGuiApplication>
#include <QPalette>

#include <cmath>
#include <limits>

namespace Theme {

// Entries may be null; every lookup in this file skips null entries.
QList<ThemePtr> ALL;

namespace {

// Everything but ID, Name and ParentThemeID.
void copyValues(ThemeClass& to, const ThemeClass& from) {
    // These are the 15 values a theme carries. The list must grow with ThemeClass, because
    // makeNewThemeClassChild and makeNewThemeClassParent copy values only through this function.
    to.FontName = from.FontName;
    to.FontSize = from.FontSize;
    to.LineSpacing = from.LineSpacing;
    to.InvisiblesFontID = from.InvisiblesFontID;
    to.TabWidthCount = from.TabWidthCount;
    to.TabWidthBase = from.TabWidthBase;
    to.TextColor = from.TextColor;
    to.BackColor = from.BackColor;
    to.InsertionPointColor = from.InsertionPointColor;
    to.SelectColor = from.SelectColor;
    to.InvisiblesColor = from.InvisiblesColor;
    to.TabLinesColor = from.TabLinesColor;
    to.SelectColorUseSystem = from.SelectColorUseSystem;
    to.ShowInvisibles = from.ShowInvisibles;
    to.ShowTabLines = from.ShowTabLines;
}

// The desktop's selected-text background, as it is now.
Color selectedTextBackgroundColor() {
    // Without a QGuiApplication, such as in a core-only process, a default QPalette is used
    // instead, so no GUI call is made.
    const QPalette palette = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                 ? QGuiApplication::palette()
                                 : QPalette();
    const QColor c = palette.color(QPalette::Active, QPalette::Highlight).toRgb();
    return Color::fromRgb(c.red(), c.green(), c.blue());
}

bool sameID(const QString& a, const QString& b) {
    // Theme IDs are matched with letter case ignored everywhere in this file.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool takenElsewhere(const QString& id, const QList<ThemePtr>& list, qsizetype ignoreIndex) {
    // The entry at ignoreIndex is skipped, so a record replacing that slot does not collide with
    // its own old ID.
    for (qsizetype i = 0; i < list.size(); ++i)
        if (i != ignoreIndex && list[i] && sameID(list[i]->ID, id)) return true;
    return false;
}

} // namespace

QString makeThemeID() {
    return DateTimeID::now();
}

ThemePtr makeDefaultThemeClass() {
    auto theme = std::make_shared<ThemeClass>();
    theme->ID = makeThemeID();
    // The built-in theme is its own parent, which marks it as a saved theme and not a working
    // copy.
    theme->ParentThemeID = theme->ID;
    theme->Name = Localized::kDefault();
    theme->FontName = QStringLiteral("HiraKakuProN-W3");
    theme->FontSize = 12.0;
    theme->LineSpacing = 7;
    theme->InvisiblesFontID = 2;
    theme->TabWidthCount = 2;
    theme->TabWidthBase = 1;
    theme->TextColor = Color(0x000000);
    theme->BackColor = Color(0xFFFFFF);
    theme->InsertionPointColor = Color(0x000000);
    theme->InvisiblesColor = Color(0xFF00FF);
    theme->SelectColor = selectedTextBackgroundColor();
    theme->TabLinesColor = Color(0xEDEDED);
    theme->SelectColorUseSystem = true;
    theme->ShowInvisibles = true;
    theme->ShowTabLines = true;
    return theme;
}

ThemePtr makeNewThemeClassChild(const ThemeClass& theme) {
    auto child = std::make_shared<ThemeClass>();
    child->ID = makeThemeID();
    // The child keeps the source's ParentThemeID, so a child made from a working copy still points
    // at the saved theme it came from. Unlike a parent's ID, the child's new ID is not checked
    // against ALL.
    child->ParentThemeID = theme.ParentThemeID;
    child->Name = theme.Name + QStringLiteral(" Child");
    copyValues(*child, theme);
    return child;
}

ThemePtr makeNewThemeClassParent(const QString& name, const ThemeClass& theme) {
    auto parent = std::make_shared<ThemeClass>();
    // The ID is checked against ALL because this record is about to be saved there.
    parent->ID = makeUniqueThemeID(makeThemeID(), ALL);
    parent->ParentThemeID = parent->ID;
    parent->Name = name;
    copyValues(*parent, theme);
    return parent;
}

ThemePtr makeNewThemeClassPrefs() {
    auto theme = std::make_shared<ThemeClass>();
    theme->ID = forPlefs::pRecentThemeID;
    theme->ParentThemeID = forPlefs::pRecentParentThemeID;
    theme->Name = QStringLiteral("prefs");
    theme->FontName = forPlefs::pEditFontName;
    theme->FontSize = forPlefs::pEditFontSize;
    // The stored line spacing is a real number, so it is truncated here: 7.9 becomes 7.
    theme->LineSpacing = truncateToInteger(forPlefs::pEditLineSpacing);
    theme->InvisiblesFontID = forPlefs::pEditInvisiblesFontID;
    theme->TabWidthCount = forPlefs::pEditTabWidthCount;
    theme->TabWidthBase = forPlefs::pEditTabWidthBase;
    theme->TextColor = forPlefs::pEditTextColor;
    theme->BackColor = forPlefs::pEditBackColor;
    theme->InsertionPointColor = forPlefs::pEditInsertionPointColor;
    theme->SelectColor = forPlefs::pEditSelectColor;
    theme->InvisiblesColor = forPlefs::pEditInvisiblesColor;
    theme->TabLinesColor = forPlefs::pEditTabLinesColor;
    theme->SelectColorUseSystem = forPlefs::pEditSelectColorUseSystem;
    theme->ShowInvisibles = forPlefs::pEditShowInvisibles;
    theme->ShowTabLines = forPlefs::pEditShowTabLines;
    return theme;
}

qint64 ThemeID2ArrayIndex(const QString& id) {
    // An empty ID, an unknown ID and a match at the first entry all return 0, so the caller cannot
    // tell them apart.
    if (id.isEmpty()) return 0;
    for (qsizetype i = 0; i < ALL.size(); ++i)
        if (ALL[i] && sameID(ALL[i]->ID, id)) return i;
    return 0;
}

QString makeUniqueThemeID(const QString& id, const QList<ThemePtr>& list, qsizetype ignoreIndex) {
    return DateTimeID::makeUnique(
        id, [&](const QString& candidate) { return takenElsewhere(candidate, list, ignoreIndex); });
}

ThemePtr withUniqueID(const ThemePtr& theme, const QList<ThemePtr>& list, qsizetype ignoreIndex) {
    if (!theme) return theme;
    const QString id = makeUniqueThemeID(theme->ID, list, ignoreIndex);
    // When the ID is already unique, the same pointer comes back unchanged.
    if (id == theme->ID) return theme;
    // The record is copied so that the record the caller passed keeps its old ID.
    auto copy = std::make_shared<ThemeClass>(*theme);
    // ParentThemeID follows the new ID only for a saved theme (its own parent); a working copy
    // keeps pointing at its parent.
    if (sameID(copy->ParentThemeID, copy->ID)) copy->ParentThemeID = id;
    copy->ID = id;
    return copy;
}

qint64 truncateToInteger(double value) {
    // NaN is checked first because every comparison with NaN is false, and casting NaN to an
    // integer is undefined.
    if (std::isnan(value)) return 0;
    // As a double this value is exactly 2^63, one past qint64's maximum, so any value that is at
    // least this large would overflow the cast. -2^63 is exactly the minimum. For example, 1e19
    // gives the maximum and -3.7 gives -3.
    constexpr double limit = 9223372036854775807.0; // 2^63
    if (value >= limit) return std::numeric_limits<qint64>::max();
    if (value <= -limit) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(value));
}

} // namespace Theme
