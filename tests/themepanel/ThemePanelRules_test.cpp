// The theme panel's rules: the difference test, the label and font-field texts, the steppers and
// the font search's test.
#include "themepanel/ThemePanelRules.h"

#include "../themes/ThemeTestSupport.h"
#include "shared/Localized.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Theme::ThemeClass;
using ThemePanelRules::Stepper;

TEST(ThemePanelRules, EveryEditedValueCountsAndNothingElse) {
    ThemeClass saved = themetest::fullTheme();
    // Switched off so that a changed SelectColor counts; the loop at the end shows that with the
    // system colour on, the stored selection colour is ignored.
    saved.SelectColorUseSystem = false;
    struct Case {
        const char* name;
        std::function<void(ThemeClass&)> change;
        bool same;
    };
    // Each case names a change and whether the theme stays the same. ID, Name, ParentThemeID and
    // the font name's letter case do not count; every other edited value does, alone or together.
    const Case cases[] = {
        {"nothing", [](ThemeClass&) {}, true},
        {"ID, Name and ParentThemeID",
         [](ThemeClass& t) {
             t.ID = QStringLiteral("x");
             t.Name = QStringLiteral("y");
             t.ParentThemeID = QStringLiteral("z");
         },
         true},
        {"font name in other letter case", [](ThemeClass& t) { t.FontName = t.FontName.toUpper(); }, true},
        {"font name", [](ThemeClass& t) { t.FontName = QStringLiteral("DejaVuSans"); }, false},
        {"font size", [](ThemeClass& t) { t.FontSize += 0.5; }, false},
        {"text colour", [](ThemeClass& t) { t.TextColor = Color(1); }, false},
        {"background", [](ThemeClass& t) { t.BackColor = Color(1); }, false},
        {"cursor", [](ThemeClass& t) { t.InsertionPointColor = Color(1); }, false},
        {"invisibles colour", [](ThemeClass& t) { t.InvisiblesColor = Color(1); }, false},
        {"invisibles font", [](ThemeClass& t) { t.InvisiblesFontID += 1; }, false},
        {"line spacing", [](ThemeClass& t) { t.LineSpacing += 1; }, false},
        {"selection colour", [](ThemeClass& t) { t.SelectColor = Color(1); }, false},
        {"system colour switch", [](ThemeClass& t) { t.SelectColorUseSystem = !t.SelectColorUseSystem; },
         false},
        {"show invisibles", [](ThemeClass& t) { t.ShowInvisibles = !t.ShowInvisibles; }, false},
        {"show tab lines", [](ThemeClass& t) { t.ShowTabLines = !t.ShowTabLines; }, false},
        {"tab lines colour", [](ThemeClass& t) { t.TabLinesColor = Color(1); }, false},
        {"tab unit", [](ThemeClass& t) { t.TabWidthBase = (t.TabWidthBase + 1) % 3; }, false},
        {"tab width", [](ThemeClass& t) { t.TabWidthCount += 1; }, false},
        {"several at once",
         [](ThemeClass& t) {
             t.TabWidthCount += 1;
             t.BackColor = Color(1);
         },
         false},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so one case's change never carries into the next.
        ThemeClass working = saved;
        c.change(working);
        EXPECT_EQ(ThemePanelRules::isSameTheme(working, saved), c.same) << c.name;
    }

    // The selection colour counts only while the working copy does not take the system's.
    ThemeClass working = saved;
    working.SelectColor = Color(0x010203);
    ThemeClass base = saved;
    for (bool useSystem : {true, false}) {
        working.SelectColorUseSystem = base.SelectColorUseSystem = useSystem;
        EXPECT_EQ(ThemePanelRules::isSameTheme(working, base), useSystem) << useSystem;
    }
}

TEST(ThemePanelRules, LabelsAndFontField) {
    // The expected labels are built from the localized words, so the test holds in either
    // interface language.
    const QString spacing = Localized::kLineSpacing() + QStringLiteral(": ");
    const QString tab = Localized::kTabWidth() + QStringLiteral(": ");
    // Line spacing below 0 shows as 0, e.g. -1 gives "0".
    EXPECT_EQ(ThemePanelRules::lineSpacingLabel(-1), spacing + QStringLiteral("0"));
    EXPECT_EQ(ThemePanelRules::lineSpacingLabel(0), spacing + QStringLiteral("0"));
    EXPECT_EQ(ThemePanelRules::lineSpacingLabel(7), spacing + QStringLiteral("7"));
    EXPECT_EQ(ThemePanelRules::lineSpacingLabel(1234567), spacing + QStringLiteral("1234567"));
    // Tab width below 1 shows as 1, e.g. 0 and -5 both give "1".
    EXPECT_EQ(ThemePanelRules::tabWidthLabel(0), tab + QStringLiteral("1"));
    EXPECT_EQ(ThemePanelRules::tabWidthLabel(-5), tab + QStringLiteral("1"));
    EXPECT_EQ(ThemePanelRules::tabWidthLabel(8), tab + QStringLiteral("8"));
    // The size shows without a fractional part when it is whole (13 gives "13") and with one when
    // it is not (12.5 gives "12.5").
    EXPECT_EQ(ThemePanelRules::fontInfoText(QStringLiteral("F"), 13), QStringLiteral("F - 13 pt"));
    EXPECT_EQ(ThemePanelRules::fontInfoText(QStringLiteral("F"), 12.5), QStringLiteral("F - 12.5 pt"));
    EXPECT_EQ(ThemePanelRules::fontInfoText(QStringLiteral("F"), 100), QStringLiteral("F - 100 pt"));
}

// Each case sets one stepped field to `before`, steps it once and checks what step returns and the
// field's new value. When step reports no change, every other value must be unchanged too.
TEST(ThemePanelRules, SteppersStopAtTheirBounds) {
    struct Case {
        const char* name;
        Stepper stepper;
        bool up;
        double before;
        bool changes;
        double after;
    };
    const Case cases[] = {
        {"spacing up", Stepper::LineSpacing, true, 0, true, 1},
        {"spacing down at 0", Stepper::LineSpacing, false, 0, false, 0},
        {"spacing down", Stepper::LineSpacing, false, 5, true, 4},
        {"spacing below 0", Stepper::LineSpacing, false, -2, false, -2},
        {"tab up", Stepper::TabWidth, true, 1, true, 2},
        {"tab down at 1", Stepper::TabWidth, false, 1, false, 1},
        {"tab down", Stepper::TabWidth, false, 4, true, 3},
        {"size up", Stepper::FontSize, true, 12, true, 13},
        {"size down", Stepper::FontSize, false, 12, true, 11},
        {"size down at 9", Stepper::FontSize, false, 9, true, 9},
        {"size down from 9.5", Stepper::FontSize, false, 9.5, true, 8.5},
        {"size down from 8.5", Stepper::FontSize, false, 8.5, true, 8.5},
        {"invisibles down raises", Stepper::Invisibles, false, 2, true, 3},
        {"invisibles down at 5", Stepper::Invisibles, false, 5, false, 5},
        {"invisibles up lowers", Stepper::Invisibles, true, 2, true, 1},
        {"invisibles up at 1", Stepper::Invisibles, true, 1, false, 1},
        {"stored 9, down", Stepper::Invisibles, false, 9, true, 5},
        {"stored 9, up", Stepper::Invisibles, true, 9, true, 4},
        {"stored 0, up", Stepper::Invisibles, true, 0, true, 1},
        {"stored 0, down", Stepper::Invisibles, false, 0, true, 2},
    };
    for (const Case& c : cases) {
        ThemeClass t = themetest::fullTheme();
        // Reads the stepped field as a double, so one `after` column serves both the integer
        // fields and the fractional font size.
        const auto field = [&t](Stepper s) -> double {
            switch (s) {
            case Stepper::LineSpacing:
                return double(t.LineSpacing);
            case Stepper::TabWidth:
                return double(t.TabWidthCount);
            case Stepper::FontSize:
                return t.FontSize;
            case Stepper::Invisibles:
                return double(t.InvisiblesFontID);
            }
            return 0;
        };
        switch (c.stepper) {
        case Stepper::LineSpacing:
            // The integer fields take `before` truncated to qint64; all the integer cases use
            // whole numbers, so nothing is lost.
            t.LineSpacing = qint64(c.before);
            break;
        case Stepper::TabWidth:
            t.TabWidthCount = qint64(c.before);
            break;
        case Stepper::FontSize:
            t.FontSize = c.before;
            break;
        case Stepper::Invisibles:
            t.InvisiblesFontID = qint64(c.before);
            break;
        }
        // Taken after `before` is written, so the check at 294 compares the theme from just before
        // the step.
        const QStringList othersBefore = themetest::values(t);
        EXPECT_EQ(ThemePanelRules::step(t, c.stepper, c.up), c.changes) << c.name;
        EXPECT_EQ(field(c.stepper), c.after) << c.name;
        if (!c.changes) {
            EXPECT_EQ(themetest::values(t), othersBefore) << c.name;
        }
    }
}

TEST(ThemePanelRules, SearchTestAndDefaultName) {
    // The search ignores letter case and matches anywhere in the name, spaces included: "sans m"
    // is found in "DejaVu Sans Mono".
    EXPECT_TRUE(ThemePanelRules::IsInStrFast(QStringLiteral("DejaVu Sans Mono"), QStringLiteral("sans m")));
    EXPECT_TRUE(ThemePanelRules::IsInStrFast(QStringLiteral("DejaVu Sans Mono"), QStringLiteral("DEJAVU")));
    EXPECT_FALSE(ThemePanelRules::IsInStrFast(QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto")));
    // An empty search lists every font, one-letter names too.
    EXPECT_TRUE(ThemePanelRules::IsInStrFast(QStringLiteral("A"), QString()));
    // An empty search matches even an empty name.
    EXPECT_TRUE(ThemePanelRules::IsInStrFast(QString(), QString()));
}

// The default theme is known by its shipped ID or by its name in either interface language,
// whichever language the program runs in now.
TEST(ThemePanelRules, DefaultThemeByIdentity) {
    // The shipped ID is compared with another ID string that is not the default's.
    const QString id = QString::fromLatin1(ThemePanelRules::kShippedDefaultThemeID);
    const QString other = QStringLiteral("2020-01-01 00:00:02");
    // The shipped ID counts whatever the name, and in upper case as well. Under another ID, a name
    // counts only when it equals a default name without regard to letter case. A longer name, or
    // an empty ID with an empty name, does not count.
    const struct {
        QString id;
        QString name;
        bool isDefault;
    } cases[] = {
        {id, QStringLiteral("Snow White"), true},
        {id, QStringLiteral("Renamed"), true},
        {id.toUpper(), QString(), true},
        {other, QStringLiteral("Snow White"), true},
        {other, QStringLiteral("SNOW WHITE"), true},
        {other, QStringLiteral("\u30B9\u30CE\u30FC\u30DB\u30EF\u30A4\u30C8"), true},
        {other, QStringLiteral("Snow White 2"), false},
        {other, QString(), false},
        {QString(), QString(), false},
    };
    // Every case is run under both interface languages; the expected result is the same in each.
    for (const char* lang : {"en", "ja"}) {
        Localization::setInterfaceLanguage(QString::fromLatin1(lang));
        for (const auto& c : cases)
            EXPECT_EQ(ThemePanelRules::isDefaultTheme(c.id, c.name), c.isDefault) << lang << ' ' << c.id.toStdString() << ' ' << c.name.toStdString();
    }
    // Restores English so that tests run after this one start in the same language.
    Localization::setInterfaceLanguage(QStringLiteral("en"));
}

} // namespace
