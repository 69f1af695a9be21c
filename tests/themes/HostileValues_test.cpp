// Numbers from a theme file or the preferences file that would size an allocation or a layout:
// whatever they hold, a real document window opens, lays out, paints and takes typing, the stored
// values are kept as they are and only their use is bounded.
#include "TestSupport.h"
#include "ThemeTestSupport.h"
#include "ThemeWindowSupport.h"
#include "app/ui/App.h"
#include "app/ui/AppLinks.h"
#include "document/ui/ThemeApply.h"
#include "document/ui/Window1.h"
#include "editor/LayoutLimits.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/AliveTheme.h"
#include "shared/forPlefs.h"
#include "text/NSFont.h"
#include "text/TabStops.h"
#include "themes/Theme.h"
#include "themes/ThemeFile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

// The extreme integers that the theme's integer fields are given below.
constexpr qint64 kHugeInt = std::numeric_limits<qint64>::max();
constexpr qint64 kLowInt = std::numeric_limits<qint64>::min();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The tallest row the largest font and line spacing can give, with room to spare.
constexpr double kMaxRowHeight = 3.0 * NSFont::kMaxPointSize + double(LayoutLimits::kMaxLineSpacing);

// A shown document window whose text has tabs, Japanese and a long line.
struct Document : themetest::Document {
    // The long line ends in a tab, so tab stops and tab lines are laid out far to the right.
    Document()
        : themetest::Document(QStringLiteral("a\tb\tc\n日本語\tテキスト\n") + QString(5000, u'x') + u'\t') {}
    // Clears App::w so nothing keeps a pointer to this window once it is destroyed.
    ~Document() { App::w = nullptr; }
};

// Lays out, paints and types into the view; every number it shows stays finite and bounded.
void expectSaneView(QuimbrelTextView& view) {
    const double interval = view.drawing().tabInterval();
    // The negated comparison form also fails on NaN, which a plain range check would let through.
    EXPECT_TRUE(interval >= 0.0 && interval <= TabStops::kMaxInterval) << interval;
    EXPECT_TRUE(std::isfinite(view.rowHeight()));
    EXPECT_GT(view.rowHeight(), 0.0);
    EXPECT_LE(view.rowHeight(), kMaxRowHeight);
    // The text starts 5 to the right of the edge, plus a margin bounded by kMaxMargin.
    EXPECT_LE(view.textOrigin().x(), 5.0 + double(LayoutLimits::kMaxMargin));
    EXPECT_GE(view.textOrigin().x(), 5.0);
    EXPECT_LE(view.textOrigin().y(), double(LayoutLimits::kMaxMargin));
    EXPECT_GE(view.textOrigin().y(), 0.0);
    // QFont reports -1 when the font was sized in points rather than pixels. Otherwise the size
    // must lie within NSFont's limits.
    const double points = view.appearance().myFont.pixelSize();
    EXPECT_TRUE(points == -1.0 || (points >= NSFont::kMinPointSize && points <= NSFont::kMaxPointSize))
        << points;
    // At most one tab line per pixel column plus one, so a tiny interval cannot produce unbounded
    // lines.
    EXPECT_LE(view.tabLinePositions().size(), size_t(view.viewport()->width()) + 1);

    EXPECT_FALSE(view.viewport()->grab().isNull());
    view.setSelectedRange(view.model()->length(), 0);
    // Typed at the end of the text: tabs around a CJK character with a variation selector, so
    // layout runs again on the bounded values.
    view.editing().insertText(QStringLiteral("\t\u845B\U000E0100\tz"));
    const QRectF caret = view.caretRect(view.model()->length());
    EXPECT_TRUE(std::isfinite(caret.x()) && std::isfinite(caret.y()) && std::isfinite(caret.height()));
    view.scrollRangeToVisible(view.model()->length(), 0);
    EXPECT_FALSE(view.viewport()->grab().isNull());
    // Hit-testing must land inside the text, from 0 to its length.
    const qsizetype at = view.positionAt(QPointF(30, 30));
    EXPECT_GE(at, 0);
    EXPECT_LE(at, view.model()->length());
}

struct Case {
    const char* name;
    // Changes one or more numbers of a full theme.
    std::function<void(Theme::ThemeClass&)> set;
    // What the view makes of it, beyond being sane.
    std::function<void(const QuimbrelTextView&)> expect = {};
};

void atWidestInterval(const QuimbrelTextView& v) {
    // A count of 4e9 or more tab units is brought down to the widest interval allowed.
    EXPECT_DOUBLE_EQ(v.drawing().tabInterval(), TabStops::kMaxInterval);
}
void atLargestSize(const QuimbrelTextView& v) {
    EXPECT_DOUBLE_EQ(v.appearance().myFont.pixelSize(), NSFont::kMaxPointSize);
}
void atWidestSpacing(const QuimbrelTextView& v) {
    // Even the bounded spacing keeps the row taller than kMaxLineSpacing, so a huge value is not
    // thrown away.
    EXPECT_GT(v.rowHeight(), double(LayoutLimits::kMaxLineSpacing));
}
void withoutSpacing(const QuimbrelTextView& v) {
    EXPECT_LT(v.rowHeight(), 40.0); // 13.5 points without extra space
}

// Each case gives one field an extreme value. Cases without an expect function are checked only
// for sanity and for keeping their values.
const Case kThemeCases[] = {
    {"tab count 4e9", [](Theme::ThemeClass& t) { t.TabWidthCount = 4000000000; }, atWidestInterval},
    {"tab count max", [](Theme::ThemeClass& t) { t.TabWidthCount = kHugeInt; }, atWidestInterval},
    {"tab count min", [](Theme::ThemeClass& t) { t.TabWidthCount = kLowInt; }},
    {"tab count negative", [](Theme::ThemeClass& t) { t.TabWidthCount = -4000000000; }},
    {"tab unit max", [](Theme::ThemeClass& t) { t.TabWidthBase = kHugeInt; }},
    {"tab unit min", [](Theme::ThemeClass& t) { t.TabWidthBase = kLowInt; }},
    {"font size 1e300", [](Theme::ThemeClass& t) { t.FontSize = 1e300; }, atLargestSize},
    {"font size largest", [](Theme::ThemeClass& t) { t.FontSize = std::numeric_limits<double>::max(); }},
    {"font size negative", [](Theme::ThemeClass& t) { t.FontSize = -1e300; }},
    {"font size 0", [](Theme::ThemeClass& t) { t.FontSize = 0.0; }},
    {"font size tiny", [](Theme::ThemeClass& t) { t.FontSize = 1e-300; }},
    {"font size infinite", [](Theme::ThemeClass& t) { t.FontSize = kInf; }},
    {"font size minus infinite", [](Theme::ThemeClass& t) { t.FontSize = -kInf; }},
    {"font size not a number", [](Theme::ThemeClass& t) { t.FontSize = kNaN; }},
    {"line spacing 4e9", [](Theme::ThemeClass& t) { t.LineSpacing = 4000000000; }},
    {"line spacing max", [](Theme::ThemeClass& t) { t.LineSpacing = kHugeInt; }, atWidestSpacing},
    {"line spacing min", [](Theme::ThemeClass& t) { t.LineSpacing = kLowInt; }, withoutSpacing},
    {"invisibles font max", [](Theme::ThemeClass& t) { t.InvisiblesFontID = kHugeInt; }},
    {"invisibles font min", [](Theme::ThemeClass& t) { t.InvisiblesFontID = kLowInt; }},
    {"everything at once",
     [](Theme::ThemeClass& t) {
         t.FontSize = 1e300;
         t.TabWidthCount = kHugeInt;
         // One unit times the largest count, together with extremes in every other field.
         t.TabWidthBase = 1;
         t.LineSpacing = kHugeInt;
         t.InvisiblesFontID = kLowInt;
     }},
};

bool sameNumber(double a, double b) {
    // NaN never equals itself, so two NaNs count as the same number.
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

// Each value through the theme file (written, read back, chosen) and, for the values a file
// cannot carry (not-a-number, infinities), as the record itself.
TEST(HostileValues, ThemeNumbersAreBoundedWhereTheViewUsesThem) {
    AliveTheme::DefaultThemeClass = Theme::makeDefaultThemeClass();
    for (const Case& c : kThemeCases) {
        SCOPED_TRACE(c.name);
        auto hostile = std::make_shared<Theme::ThemeClass>(themetest::fullTheme());
        // A named font and visible tab lines, so font sizing and tab line drawing both run.
        hostile->FontName = QStringLiteral("HiraKakuProN-W3");
        hostile->ShowTabLines = true;
        c.set(*hostile);

        // Round trip: this theme alone is written, the list is cleared, and the file is read back.
        Theme::ALL = {hostile};
        ASSERT_TRUE(Theme::SaveThemeXMLFile(tovtest::installedAlerts()));
        Theme::ALL.clear();
        Theme::ReadThemeXMLFile(tovtest::installedAlerts());
        ASSERT_EQ(Theme::ALL.size(), 1);
        const Theme::ThemePtr fromFile = Theme::ALL.first();

        // The theme read from the file, then the record itself, which can also hold infinities and
        // NaN.
        for (const Theme::ThemePtr& theme : {fromFile, hostile}) {
            Document doc;
            Theme::SetTheme(App::w, themeServices(), theme, true, false, false);
            if (c.expect) c.expect(*doc.view);
            expectSaneView(*doc.view);
            // The window's working copy keeps the numbers as the theme gives them.
            const Theme::ThemeClass& sc = *doc.view->sc;
            EXPECT_EQ(sc.TabWidthCount, theme->TabWidthCount);
            EXPECT_EQ(sc.TabWidthBase, theme->TabWidthBase);
            EXPECT_EQ(sc.LineSpacing, theme->LineSpacing);
            EXPECT_EQ(sc.InvisiblesFontID, theme->InvisiblesFontID);
            // The working copy keeps even the numbers the view bounds, and a NaN font size stays
            // NaN.
            EXPECT_TRUE(sameNumber(sc.FontSize, theme->FontSize)) << sc.FontSize;
        }
        // The file kept every finite value.
        if (std::isfinite(hostile->FontSize)) {
            EXPECT_EQ(themetest::values(*fromFile), themetest::values(*hostile));
        }
    }
}

// The same numbers in the preferences file reach a new window through the theme the preferences
// keep (the route of a launch), and the margins through the view's insets.
TEST(HostileValues, PreferenceNumbersAreBoundedWhereTheViewUsesThem) {
    struct PrefsCase {
        const char* key;
        QString value;
    };
    // Each case replaces one baseline key with an extreme string, which the reader has to parse.
    const PrefsCase cases[] = {
        {"TabWidthCount", QStringLiteral("4000000000")}, {"TabWidthCount", QString::number(kHugeInt)},
        {"TabWidthCount", QString::number(kLowInt)},     {"TabWidthBase", QString::number(kHugeInt)},
        {"EditFontSize", QStringLiteral("1e300")},       {"EditFontSize", QStringLiteral("-1e300")},
        {"EditFontSize", QStringLiteral("1e-300")},      {"EditFontSize", QStringLiteral("inf")},
        {"EditFontSize", QStringLiteral("nan")},         {"EditLineSpacing", QStringLiteral("1e300")},
        {"EditLineSpacing", QStringLiteral("-1e300")},   {"EditLineSpacing", QStringLiteral("nan")},
        {"InvisiblesFontID", QString::number(kHugeInt)}, {"MarginLR", QStringLiteral("4000000000")},
        {"MarginLR", QString::number(kLowInt)},          {"MarginTB", QString::number(kHugeInt)},
        {"MarginTB", QStringLiteral("-4000000000")},     {"findFontSize", QStringLiteral("1e300")},
    };
    for (const PrefsCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.toStdString());
        {
            // Scoped so the QSettings object writes to disk when it is destroyed, before the
            // preferences are read.
            QSettings store(forPlefs::preferencesFilePath(), QSettings::IniFormat);
            store.clear();
            store.setValue(QStringLiteral("Prefs Ver"), 6);
            store.setValue(QStringLiteral("RecentThemeID"), QStringLiteral("2024-01-02 03:04:05"));
            store.setValue(QStringLiteral("EditFontName"), QStringLiteral("HiraKakuProN-W3"));
            store.setValue(QStringLiteral("EditFontSize"), 12.0);
            store.setValue(QStringLiteral("TabWidthBase"), 1);
            store.setValue(QStringLiteral("TabWidthCount"), 2);
            store.setValue(QStringLiteral("EditShowTabLines"), true);
            store.setValue(QString::fromLatin1(c.key), c.value);
        }
        // Reset before reading, so no value from an earlier case survives.
        forPlefs::resetToDefaults();
        forPlefs::UserDefaultsRead();
        // With no last window theme and no current window, the new Document takes the theme built
        // from the preferences, as it would at launch.
        AliveTheme::LastWindowThemeClass = nullptr;
        AliveTheme::RecentThemeClass = Theme::makeNewThemeClassPrefs();
        App::w = nullptr;

        Document doc;
        expectSaneView(*doc.view);
        EXPECT_EQ(doc.view->sc->TabWidthCount, forPlefs::pEditTabWidthCount);
        EXPECT_EQ(doc.view->sc->FontSize, forPlefs::pEditFontSize);
        // The line spacing preference is a double, and the theme keeps only its integer part.
        EXPECT_EQ(doc.view->sc->LineSpacing, Theme::truncateToInteger(forPlefs::pEditLineSpacing));
        const QFont find =
            NSFont::getNSFont(QStringLiteral("SourceHanCodeJP-Regular"), forPlefs::pFindFontSize);
        EXPECT_LE(find.pixelSize(), NSFont::kMaxPointSize);
    }
}

// The crash as it was met: a tab-width count of four billion in the preferences at launch. The
// program starts, its window works, and quitting writes the numbers back unchanged.
TEST(HostileValues, LaunchWithHugeNumbersInThePreferences) {
    {
        QSettings store(forPlefs::preferencesFilePath(), QSettings::IniFormat);
        store.setValue(QStringLiteral("Prefs Ver"), 6);
        store.setValue(QStringLiteral("RecentThemeID"), QStringLiteral("2024-01-02 03:04:05"));
        store.setValue(QStringLiteral("EditFontName"), QStringLiteral("HiraKakuProN-W3"));
        store.setValue(QStringLiteral("EditFontSize"), QStringLiteral("1e300"));
        store.setValue(QStringLiteral("EditLineSpacing"), QStringLiteral("1e300"));
        store.setValue(QStringLiteral("TabWidthBase"), 1);
        store.setValue(QStringLiteral("TabWidthCount"), QStringLiteral("4000000000"));
        store.setValue(QStringLiteral("EditShowTabLines"), true);
        store.setValue(QStringLiteral("MarginLR"), QStringLiteral("4000000000"));
        store.setValue(QStringLiteral("MarginTB"), QStringLiteral("4000000000"));
        store.setValue(QStringLiteral("findFontSize"), QStringLiteral("1e300"));
        // Window frames with extreme coordinates, for both the main window and the find window.
        const QVariantList frame{2000000000, -2000000000, 2000000000, 2000000000};
        store.setValue(QString::fromUtf16(u"\uFF57indowSetting"), frame);
        store.setValue(QStringLiteral("find:WindowSetting"), frame);
    }
    tovtest::RecordingAlertSink alerts;
    // Starting with no arguments opens exactly one document window.
    App::startUp({});
    const QList<Window1*> windows = App::documentWindows();
    ASSERT_EQ(windows.size(), 1);
    QuimbrelTextView& view = *windows.first()->myTextView;
    // The stored count stays at 4e9 while the interval in use is bounded.
    EXPECT_EQ(view.sc->TabWidthCount, 4000000000);
    EXPECT_DOUBLE_EQ(view.drawing().tabInterval(), TabStops::kMaxInterval);
    view.setString(QStringLiteral("a\tb\n日本語"));
    expectSaneView(view);

    windows.first()->closeWithoutAsking();
    // Lets the close finish before App::Event_Close writes the preferences.
    QCoreApplication::processEvents();
    App::Event_Close();
    const QSettings stored(forPlefs::preferencesFilePath(), QSettings::IniFormat);
    // The numbers are written back as they were read, not as they were bounded.
    EXPECT_EQ(stored.value(QStringLiteral("TabWidthCount")).toString(), QStringLiteral("4000000000"));
    EXPECT_EQ(stored.value(QStringLiteral("MarginLR")).toString(), QStringLiteral("4000000000"));
    EXPECT_EQ(stored.value(QStringLiteral("EditFontSize")).toDouble(), 1e300);
}
