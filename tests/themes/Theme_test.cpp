// Theme records: the default, copies, the preference theme, IDs, lookup and unique IDs.
#include "TestSupport.h"
#include "ThemeTestSupport.h"
#include "shared/forPlefs.h"
#include "themes/Theme.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Theme;
using themetest::allFields;
using themetest::fullTheme;
using themetest::values;

namespace {
// Checks only the shape "yyyy-MM-dd HH:mm:ss" digit by digit: "2024-05-01 10:00:00" matches,
// "Old-Style" does not, and "2024-99-99 00:00:00" would still match.
bool isID(const QString& id) {
    return QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
        .match(id)
        .hasMatch();
}

// Reads an ID as a local time; a text that is not in this form gives an invalid QDateTime.
QDateTime idTime(const QString& id) {
    return QDateTime::fromString(id, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A list entry whose ParentThemeID equals its own ID, the form these tests treat as a saved theme;
// all its value fields stay zero.
ThemePtr entry(const QString& id, const QString& name = QStringLiteral("t")) {
    auto t = std::make_shared<ThemeClass>();
    t->ID = id;
    t->ParentThemeID = id;
    t->Name = name;
    return t;
}
} // namespace

// Three identity strings and an empty FontName give four empty texts; the other fourteen numbers,
// colours and flags each print as "0".
TEST(ThemeRecord, NewRecordHoldsZeroValues) {
    const ThemeClass t;
    EXPECT_EQ(allFields(t), (QStringList{"", "", "", "", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                         "0", "0", "0", "0"}));
}

TEST(ThemeRecord, MakeThemeIDIsTheLocalTime) {
    // One second early because an ID keeps only whole seconds: a call at 10:00:00.700 gives
    // 10:00:00, which is before that moment but not before 09:59:59.700.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    const QString id = makeThemeID();
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_TRUE(isID(id)) << qPrintable(id);
    EXPECT_GE(idTime(id), before);
    EXPECT_LE(idTime(id), after);
    // Records made within one second share their ID (working copies are not made unique).
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString first = makeThemeID();
        const ThemePtr a = makeNewThemeClassChild(ThemeClass());
        const ThemePtr b = makeNewThemeClassChild(ThemeClass());
        // If the second changed between the two clock readings, the two copies may straddle it, so
        // the attempt is dropped; after five such attempts nothing is checked.
        if (makeThemeID() != first) continue; // the clock moved on meanwhile
        EXPECT_EQ(a->ID, b->ID);
        break;
    }
}

TEST(ThemeRecord, DefaultTheme) {
    const ThemePtr t = makeDefaultThemeClass();
    EXPECT_TRUE(isID(t->ID));
    EXPECT_EQ(t->ParentThemeID, t->ID);
    EXPECT_EQ(t->Name, QStringLiteral("Snow White"));
    const QColor highlight = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    // Only red, green and blue are taken from the active highlight colour, so its alpha plays no
    // part in the expected value.
    const Color system = Color::fromRgb(highlight.red(), highlight.green(), highlight.blue());
    ThemeClass expected;
    expected.FontName = QStringLiteral("HiraKakuProN-W3");
    expected.FontSize = 12.0;
    expected.LineSpacing = 7;
    expected.InvisiblesFontID = 2;
    expected.TabWidthCount = 2;
    expected.TabWidthBase = 1;
    expected.TextColor = Color(0x000000);
    expected.BackColor = Color(0xFFFFFF);
    expected.InsertionPointColor = Color(0x000000);
    expected.InvisiblesColor = Color(0xFF00FF);
    expected.SelectColor = system;
    expected.TabLinesColor = Color(0xEDEDED);
    expected.SelectColorUseSystem = true;
    expected.ShowInvisibles = true;
    expected.ShowTabLines = true;
    EXPECT_EQ(values(*t), values(expected));

    // The selection colour is taken when the record is made and does not follow the desktop.
    QPalette changed = QGuiApplication::palette();
    // The global palette is changed after the record was made: the existing record keeps the old
    // colour, and only a newly made default reads the new one.
    changed.setColor(QPalette::Highlight, QColor(0x12, 0x34, 0x56));
    QGuiApplication::setPalette(changed);
    EXPECT_EQ(t->SelectColor, system);
    EXPECT_EQ(makeDefaultThemeClass()->SelectColor, Color(0x123456));
}

TEST(ThemeRecord, WorkingCopies) {
    const ThemeClass saved = fullTheme();
    const QStringList before = allFields(saved);
    const ThemePtr child = makeNewThemeClassChild(saved);
    EXPECT_TRUE(isID(child->ID));
    // fullTheme's ID lies in the past, so a fresh ID from the clock always differs from it.
    EXPECT_NE(child->ID, saved.ID);
    // fullTheme gives ParentThemeID a value that differs from its ID, so this check can tell the
    // two sources apart.
    EXPECT_EQ(child->ParentThemeID, saved.ParentThemeID); // the saved theme's ID, not the copied record's
    EXPECT_EQ(child->Name, QStringLiteral("Full Child"));
    EXPECT_EQ(values(*child), values(saved));
    // Compared with the texts taken before the copy, this shows that making a child leaves the
    // source record unchanged.
    EXPECT_EQ(allFields(saved), before);

    const ThemePtr grandchild = makeNewThemeClassChild(*child);
    // Each generation keeps the same ParentThemeID, so a copy of a copy still points at the saved
    // theme, while " Child" is appended once per generation.
    EXPECT_EQ(grandchild->ParentThemeID, saved.ParentThemeID);
    EXPECT_EQ(grandchild->Name, QStringLiteral("Full Child Child"));
    EXPECT_EQ(values(*grandchild), values(saved));
    EXPECT_NE(grandchild.get(), child.get());
}

TEST(ThemeRecord, SavedThemes) {
    const ThemeClass copy = fullTheme();
    const ThemePtr saved = makeNewThemeClassParent(QStringLiteral("  My theme &"), copy);
    EXPECT_TRUE(isID(saved->ID));
    EXPECT_EQ(saved->ParentThemeID, saved->ID); // whatever the copy's ParentThemeID was
    // The name is kept exactly as given; leading spaces and the ampersand are not altered.
    EXPECT_EQ(saved->Name, QStringLiteral("  My theme &"));
    EXPECT_EQ(values(*saved), values(copy));
}

TEST(ThemeRecord, SavedThemeIDIsUniqueInTheList) {
    // Entries hold every second from a second ago to ten seconds ahead, so the new ID must move past them.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    // ALL is the shared global list; it is emptied before the test and again at its end so other
    // tests never see these entries.
    ALL.clear();
    // Twelve entries cover now−1 s through now+10 s. Suppose start is 10:00:04: seconds 10:00:04
    // to 10:00:15 are all taken, so the first free second is 10:00:16, that is start+12. This
    // holds even if the clock ticks during the test.
    for (int s = 0; s <= 11; ++s)
        ALL.append(entry(start.addSecs(s).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    const ThemePtr saved = makeNewThemeClassParent(QStringLiteral("n"), fullTheme());
    EXPECT_EQ(saved->ID, start.addSecs(12).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    EXPECT_EQ(saved->ParentThemeID, saved->ID);
    ALL.clear();
}

TEST(ThemeRecord, PreferenceTheme) {
    forPlefs::pRecentThemeID = QStringLiteral("2021-02-03 04:05:06");
    forPlefs::pRecentParentThemeID = QStringLiteral("2020-01-01 00:00:00");
    forPlefs::pEditFontName = QStringLiteral("NotoSerifCJKjp-Regular");
    forPlefs::pEditFontSize = 15.5;
    forPlefs::pEditInvisiblesFontID = 3;
    forPlefs::pEditTabWidthCount = 6;
    forPlefs::pEditTabWidthBase = 0;
    forPlefs::pEditTextColor = Color(0x010101);
    forPlefs::pEditBackColor = Color(0x020202);
    forPlefs::pEditInsertionPointColor = Color(0x030303);
    forPlefs::pEditSelectColor = Color(0x040404);
    forPlefs::pEditInvisiblesColor = Color(0x050505);
    forPlefs::pEditTabLinesColor = Color(0x060606);
    forPlefs::pEditSelectColorUseSystem = true;
    forPlefs::pEditShowInvisibles = false;
    forPlefs::pEditShowTabLines = true;
    // Each stored double line spacing paired with the integer the record should hold: truncated
    // toward zero, NaN becomes 0, and a value too large is clamped to the qint64 maximum.
    const struct {
        double stored;
        qint64 lineSpacing;
    } cases[] = {
        {7.9, 7}, {-2.5, -2}, {0.0, 0}, {std::nan(""), 0}, {1e30, std::numeric_limits<qint64>::max()}};
    for (const auto& c : cases) {
        forPlefs::pEditLineSpacing = c.stored;
        const ThemePtr t = makeNewThemeClassPrefs();
        EXPECT_EQ(t->LineSpacing, c.lineSpacing) << c.stored;
        // The ID and parent come straight from the preference values and are not made from the
        // clock.
        EXPECT_EQ(t->ID, forPlefs::pRecentThemeID);
        EXPECT_EQ(t->ParentThemeID, forPlefs::pRecentParentThemeID);
        EXPECT_EQ(t->Name, QStringLiteral("prefs"));
        EXPECT_EQ(values(*t),
                  (QStringList{"NotoSerifCJKjp-Regular", "15.5", QString::number(c.lineSpacing), "3", "6",
                               "0", "10101", "20202", "30303", "50505", "40404", "60606", "1", "0", "1"}));
    }
    // Puts the global preference values back so later tests start from the defaults.
    forPlefs::resetToDefaults();
}

TEST(ThemeRecord, LookupByID) {
    const ThemePtr separator = entry(QStringLiteral("2024-01-01 00:00:01"), QStringLiteral("-"));
    // In these tests a separator is an entry named "-" whose ParentThemeID is empty.
    separator->ParentThemeID.clear();
    const QList<ThemePtr> list = {
        entry(QStringLiteral("2024-01-01 00:00:00")), separator, entry(QStringLiteral("Abc-Theme")),
        entry(QStringLiteral("2024-01-01 00:00:03")), entry(QStringLiteral("abc-theme"))};
    const struct {
        QList<ThemePtr> all;
        QString id;
        qint64 index;
    } cases[] = {
        {{}, QStringLiteral("2024-01-01 00:00:00"), 0},
        {{}, QString(), 0},
        {list, QString(), 0},
        {list, QStringLiteral("1999-01-01 00:00:00"), 0}, // not found: the first entry, not -1
        {list, QStringLiteral("2024-01-01 00:00:01"), 1}, // separators count as positions
        {list, QStringLiteral("2024-01-01 00:00:03"), 3},
        {list, QStringLiteral("ABC-THEME"), 2}, // letter case ignored, first match
        {list, QStringLiteral("abc-theme"), 2},
    };
    for (const auto& c : cases) {
        // The lookup reads the global ALL, so each case installs its own list before calling it.
        ALL = c.all;
        EXPECT_EQ(ThemeID2ArrayIndex(c.id), c.index) << qPrintable(c.id);
    }
    ALL.clear();
}

TEST(ThemeIdentity, UniqueIDsAdvanceBySeconds) {
    QList<ThemePtr> list;
    for (const char* id : {"2024-05-01 10:00:00", "2024-05-01 10:00:01", "2024-05-01 10:00:03",
                           "2024-12-31 23:59:59", "2024-03-31 02:30:00", "Old-Style"})
        list.append(entry(QString::fromLatin1(id)));
    const struct {
        const char* id;
        // The index of an entry to leave out of the comparison; −1 leaves none out.
        qsizetype ignore;
        const char* expected; // nullptr: a fresh ID from the clock
    } cases[] = {
        {"2024-05-01 09:59:59", -1, "2024-05-01 09:59:59"}, // free already
        {"2024-05-01 10:00:00", -1, "2024-05-01 10:00:02"},
        {"2024-05-01 10:00:01", -1, "2024-05-01 10:00:02"},
        {"2024-05-01 10:00:00", 0, "2024-05-01 10:00:00"}, // the entry it replaces does not count
        {"2024-05-01 10:00:00", 1, "2024-05-01 10:00:01"},
        {"2024-12-31 23:59:59", -1, "2025-01-01 00:00:00"},
        {"2024-03-31 02:30:00", -1, "2024-03-31 02:30:01"}, // whatever the local clock skips
        {"old-style", -1, nullptr},                         // equal with case ignored, not a date
    };
    for (const auto& c : cases) {
        const QString unique = makeUniqueThemeID(QString::fromLatin1(c.id), list, c.ignore);
        if (c.expected) {
            EXPECT_EQ(unique, QString::fromLatin1(c.expected)) << c.id;
        } else {
            // A fresh ID depends on the clock, so only its shape is checked.
            EXPECT_TRUE(isID(unique)) << qPrintable(unique);
        }
        // Whatever the case, the result must differ, with letter case ignored, from every entry
        // except the one that is ignored.
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i != c.ignore) {
                EXPECT_NE(unique.toLower(), list[i]->ID.toLower()) << c.id;
            }
        }
    }
}

TEST(ThemeIdentity, RecordsEnteringTheList) {
    const QList<ThemePtr> list = {entry(QStringLiteral("2024-05-01 10:00:00"))};
    const ThemePtr fresh = entry(QStringLiteral("2024-05-01 11:00:00"));
    // When the ID is free, the same record comes back and no copy is made.
    EXPECT_EQ(withUniqueID(fresh, list).get(), fresh.get()); // unique: the record itself

    const struct {
        QString parent;
        QString expectedParent;
    } cases[] = {
        {QStringLiteral("2024-05-01 10:00:00"), QStringLiteral("2024-05-01 10:00:01")}, // saved theme follows
        {QStringLiteral("2020-01-01 00:00:00"), QStringLiteral("2020-01-01 00:00:00")}, // working copy keeps
        {QString(), QString()},                                                         // separator keeps
    };
    for (const auto& c : cases) {
        const ThemePtr imported =
            std::make_shared<ThemeClass>(fullTheme(QStringLiteral("2024-05-01 10:00:00")));
        imported->ParentThemeID = c.parent;
        const ThemePtr entered = withUniqueID(imported, list);
        // ASSERT rather than EXPECT, because the checks that follow read both records and assume
        // they are different objects.
        ASSERT_NE(entered.get(), imported.get());
        EXPECT_EQ(entered->ID, QStringLiteral("2024-05-01 10:00:01"));
        EXPECT_EQ(entered->ParentThemeID, c.expectedParent);
        EXPECT_EQ(values(*entered), values(*imported));
        EXPECT_EQ(imported->ID, QStringLiteral("2024-05-01 10:00:00")); // the given record is not changed
    }
    // A null record gives null.
    EXPECT_EQ(withUniqueID(nullptr, list), nullptr);
}

TEST(ThemeIdentity, TruncateToInteger) {
    const struct {
        double value;
        qint64 expected;
    } cases[] = {{7.9, 7},
                 {-2.5, -2},
                 {-0.9, 0},
                 {1e300, std::numeric_limits<qint64>::max()},
                 {-1e300, std::numeric_limits<qint64>::min()},
                 {std::numeric_limits<double>::infinity(), std::numeric_limits<qint64>::max()},
                 {std::nan(""), 0}};
    // Truncation is toward zero (−0.9 gives 0), results are clamped to the qint64 range, infinity
    // becomes the maximum and NaN becomes 0.
    for (const auto& c : cases)
        EXPECT_EQ(truncateToInteger(c.value), c.expected) << c.value;
}
