// Applying a theme and a colour to the current document window's text view, the theme panel, the
// shared colour panel and View > Themes, and the last window's theme without a window.
#include "document/ui/ThemeApply.h"

#include "../themes/ThemeTestSupport.h"
#include "../themes/ThemeWindowSupport.h"
#include "app/ui/App.h"
#include "app/ui/AppLinks.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/AliveTheme.h"
#include "text/NSFont.h"
#include "text/PointSize.h"
#include "themes/Theme.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <functional>
#include <memory>

namespace {

using themetest::Document;

// The panels and the submenu as the test has them: what each call asks is recorded in `calls` (the
// panel's colour wells in `shownTargets`), and the answers are the fields. Never installed: the
// calls reach it only through the functions it is given to.
class RecordingThemeServices : public ThemeServices {
public:
    bool panelExists = false;
    bool panelVisible = false;
    bool colorPanelVisible = false;
    Theme::ThemePtr workingCopy;
    // Each step in call order, as "panel", "retarget", "detach" or "menu N", so a test can check
    // the order SetTheme follows.
    QStringList calls;
    // The theme last passed to the panel, compared by pointer in
    // PanelColourPanelAndMenuStepsInOrder.
    Theme::ThemePtr shown;
    // The colour targets, in the order the panel was asked to show them.
    QList<int> shownTargets;

    RecordingThemeServices() = default;
    RecordingThemeServices(const RecordingThemeServices&) = delete;
    RecordingThemeServices& operator=(const RecordingThemeServices&) = delete;

    bool themePanelExists() override { return panelExists; }
    bool themePanelIsVisible() override { return panelVisible; }
    void themePanelShowTheme(const Theme::ThemePtr& theme) override {
        calls << QStringLiteral("panel");
        shown = theme;
    }
    // Returns workingCopy, which SetColor then changes in place, as the tests check through
    // panelCopy.
    Theme::ThemePtr themePanelWorkingCopy() override { return workingCopy; }
    void themePanelShowColor(int target) override { shownTargets << target; }
    void setPressedColorWellToColorPanel() override { calls << QStringLiteral("retarget"); }
    void colorPanelRemoveTarget() override { calls << QStringLiteral("detach"); }
    bool colorPanelIsVisible() override { return colorPanelVisible; }
    void RefrashViewThemeMenu(qint64 index) override { calls << QStringLiteral("menu %1").arg(index); }
    // Alerts go to the installed sink; this is the only call that is not recorded.
    Other::AlertSink& alertSink() override { return Installed<Other::AlertSink>::get(); }
};

// Each call builds a separate theme, so tests that compare pointers get a fresh object every time.
Theme::ThemePtr fullTheme() {
    auto theme = std::make_shared<Theme::ThemeClass>(themetest::fullTheme());
    theme->FontName = QStringLiteral("DejaVuSansMono");
    return theme;
}

} // namespace

TEST(ThemeApply, EveryFieldReachesTheViewAndItsWorkingCopy) {
    AliveTheme::DefaultThemeClass = Theme::makeDefaultThemeClass();
    Document doc;
    const Theme::ThemePtr theme = fullTheme();
    const Theme::ThemeClass before = *theme;
    // Judging by the later tests, the three flags are the window, the theme panel and the menu;
    // only the window flag is on here.
    Theme::SetTheme(App::w, themeServices(), theme, true, false, false);

    QuimbrelTextView& v = *doc.view;
    const Theme::ThemeClass& sc = *v.sc;
    struct Field {
        const char* name;
        QString view, working, wanted;
    };
    // Colours are compared as hex text and whole numbers as decimal, so a failing field prints
    // readable values under its name.
    const auto c = [](Color x) { return QString::number(x.value, 16); };
    const auto n = [](qint64 x) { return QString::number(x); };
    // Each row holds the value from the view's appearance, from the window's working copy and from
    // the theme; the first two must equal the theme's.
    const Field fields[] = {
        {"FontName", NSFont::postScriptName(v.appearance().myFont), sc.FontName, theme->FontName},
        {"FontSize", QString::number(v.appearance().myFontSize), QString::number(sc.FontSize),
         QString::number(theme->FontSize)},
        {"LineSpacing", n(v.appearance().myLineSpacing), n(sc.LineSpacing), n(theme->LineSpacing)},
        {"InvisiblesFontID", n(v.appearance().myInvisiblesFontID), n(sc.InvisiblesFontID),
         n(theme->InvisiblesFontID)},
        {"TabWidthCount", n(v.appearance().myTabWidthCount), n(sc.TabWidthCount), n(theme->TabWidthCount)},
        {"TabWidthBase", n(v.appearance().myTabWidthBase), n(sc.TabWidthBase), n(theme->TabWidthBase)},
        {"TextColor", c(v.appearance().myTextColor), c(sc.TextColor), c(theme->TextColor)},
        {"BackColor", c(v.appearance().myBackgraundColor), c(sc.BackColor), c(theme->BackColor)},
        {"InsertionPointColor", c(v.appearance().myInsertionPointColor), c(sc.InsertionPointColor),
         c(theme->InsertionPointColor)},
        {"InvisiblesColor", c(v.appearance().myInvisiblesColor), c(sc.InvisiblesColor),
         c(theme->InvisiblesColor)},
        {"SelectColor", c(v.appearance().mySelectedColor), c(sc.SelectColor), c(theme->SelectColor)},
        {"TabLinesColor", c(v.appearance().myTabLinesColor), c(sc.TabLinesColor), c(theme->TabLinesColor)},
        {"SelectColorUseSystem", n(v.appearance().myUseSystemColor), n(sc.SelectColorUseSystem),
         n(theme->SelectColorUseSystem)},
        {"ShowInvisibles", n(v.appearance().myShowInvisibles), n(sc.ShowInvisibles),
         n(theme->ShowInvisibles)},
        {"ShowTabLines", n(v.appearance().myShowTabLines), n(sc.ShowTabLines), n(theme->ShowTabLines)},
    };
    for (const Field& f : fields) {
        EXPECT_EQ(f.view, f.wanted) << f.name;
        EXPECT_EQ(f.working, f.wanted) << f.name;
    }
    // The font is drawn at the nearest whole pixel of the size in points; the size keeps its number.
    EXPECT_EQ(v.appearance().myFont.pixelSize(), PointSize::pixels(theme->FontSize));
    // A new working copy of the theme; the theme itself is untouched.
    EXPECT_NE(doc.view->sc, theme);
    // The working copy is a child: it keeps the theme's parent ID and takes the theme's name with
    // " Child" added.
    EXPECT_EQ(sc.ParentThemeID, theme->ParentThemeID);
    EXPECT_EQ(sc.Name, QStringLiteral("Full Child"));
    // values compares every field as text, so any field written back into the theme fails here.
    EXPECT_EQ(themetest::values(*theme), themetest::values(before));
    EXPECT_EQ(theme->Name, before.Name);
    // The tab lines stand at the theme's tab interval, in its colour, over its background.
    EXPECT_FALSE(v.tabLinePositions().empty());
    const QImage picture = v.viewport()->grab().toImage();
    const int x = int(v.tabLinePositions().front());
    // At the first tab line's x, 5 pixels above the bottom, the pixel has the tab line colour; 3
    // pixels to the right it has the background colour.
    EXPECT_EQ(QColor(picture.pixel(x, picture.height() - 5)),
              forNSColor::ColorToNSColor(theme->TabLinesColor));
    EXPECT_EQ(QColor(picture.pixel(x + 3, picture.height() - 5)),
              forNSColor::ColorToNSColor(theme->BackColor));

    // Applying the window's own working copy again gives another child.
    const Theme::ThemePtr own = doc.view->sc;
    Theme::SetTheme(App::w, themeServices(), own, true, false, false);
    EXPECT_NE(doc.view->sc, own);
    EXPECT_EQ(doc.view->sc->Name, QStringLiteral("Full Child Child"));
    EXPECT_EQ(doc.view->sc->ParentThemeID, theme->ParentThemeID);
    // With a window current, the last window's theme is left alone.
    EXPECT_EQ(AliveTheme::LastWindowThemeClass, nullptr);
}

// For both a fresh and an edited document, applying a theme changes no modified flag, no undo
// history and no text.
TEST(ThemeApply, KeepsTheChangedMarkAndTheUndoHistory) {
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed" : "unchanged");
        Document doc;
        if (changed) {
            doc.view->setSelectedRange(0, 0);
            // Typing "typed " at the start makes the one undoable edit.
            doc.view->editing().insertText(QStringLiteral("typed "));
        }
        const QString text = doc.view->model()->text();
        ASSERT_EQ(doc.view->myTextHasChanged, changed);
        ASSERT_EQ(doc.window->isWindowModified(), changed);
        Theme::SetTheme(App::w, themeServices(), fullTheme(), true, false, false);
        EXPECT_EQ(doc.view->myTextHasChanged, changed);
        EXPECT_EQ(doc.window->isWindowModified(), changed);
        EXPECT_EQ(doc.view->model()->isModified(), changed);
        // After the apply, undo is not left suspended.
        EXPECT_FALSE(doc.view->model()->isUndoSuspended());
        EXPECT_EQ(doc.view->model()->canUndo(), changed);
        EXPECT_EQ(doc.view->model()->text(), text);
        if (changed) {
            doc.view->editing().undo();
            // Undo removes only the typed text and gives back the document's starting text, so the
            // apply added no undo step.
            EXPECT_EQ(doc.view->model()->text(), QStringLiteral("a\tb\tc\nsecond line"));
        }
    }
}

TEST(ThemeApply, WithoutAWindowTheThemeBecomesTheLastWindowsTheme) {
    AliveTheme::DefaultThemeClass = Theme::makeDefaultThemeClass();
    ASSERT_TRUE(App::w.isNull());
    // A null theme with the window flag on makes a child of the default theme: its name gets "
    // Child" added and every field value stays the same.
    Theme::SetTheme(App::w, themeServices(), nullptr, true, true, true);
    ASSERT_NE(AliveTheme::LastWindowThemeClass, nullptr);
    EXPECT_EQ(AliveTheme::LastWindowThemeClass->Name,
              AliveTheme::DefaultThemeClass->Name + QStringLiteral(" Child"));
    EXPECT_EQ(themetest::values(*AliveTheme::LastWindowThemeClass),
              themetest::values(*AliveTheme::DefaultThemeClass));
    // The record itself, not a copy.
    const Theme::ThemePtr saved = fullTheme();
    // With the window flag off, the given theme becomes the last window's theme as the same
    // pointer.
    Theme::SetTheme(App::w, themeServices(), saved, false, false, false);
    EXPECT_EQ(AliveTheme::LastWindowThemeClass, saved);
}

TEST(ThemeApply, WindowSwitchOffLeavesTheWindowAlone) {
    Document doc;
    Theme::SetTheme(App::w, themeServices(), fullTheme(), true, false, false);
    const Theme::ThemePtr sc = doc.view->sc;
    const Theme::ThemePtr other = std::make_shared<Theme::ThemeClass>(themetest::fullTheme());
    // other differs from the applied theme in its background, so any change to the window would
    // show.
    other->BackColor = Color(0x123456);
    Theme::SetTheme(App::w, themeServices(), other, false, true, true);
    EXPECT_EQ(doc.view->sc, sc);
    // The background stays as the first apply left it, not other's 0x123456.
    EXPECT_EQ(doc.view->appearance().myBackgraundColor, Color(0x445566));
}

TEST(ThemeApply, PanelColourPanelAndMenuStepsInOrder) {
    // Two themes for the menu index; the second gets its own ID, so a parent equal to it ticks
    // index 1.
    Theme::ALL = {fullTheme(), fullTheme()};
    Theme::ALL[1]->ID = QStringLiteral("2024-01-01 00:00:01");
    struct Case {
        const char* name;
        bool toPanel, toMenu, panelExists, panelVisible, colorPanelVisible;
        QString parent;
        QStringList expected;
    };
    const QString second = QStringLiteral("2024-01-01 00:00:01");
    // From the cases: "detach" always comes first. "menu N" follows when toMenu is on, N being the
    // index of the theme whose ID matches the parent, or 0 when none matches. "panel" needs
    // toPanel and a panel that exists and is visible. "retarget" needs toPanel and a visible
    // colour panel, and the "no panel at all" case gets none.
    const Case cases[] = {
        {"everything", true, true, true, true, true, second, {"detach", "menu 1", "panel", "retarget"}},
        {"unknown parent ticks the first",
         false,
         true,
         true,
         true,
         false,
         QStringLiteral("nope"),
         {"detach", "menu 0"}},
        {"hidden panel is not filled", true, false, true, false, true, second, {"detach", "retarget"}},
        {"no panel at all", true, true, false, true, true, second, {"detach", "menu 1"}},
        {"panel switch off", false, false, true, true, false, second, {"detach"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingThemeServices services;
        services.panelExists = c.panelExists;
        services.panelVisible = c.panelVisible;
        services.colorPanelVisible = c.colorPanelVisible;
        auto theme = fullTheme();
        theme->ParentThemeID = c.parent;
        // The window flag is off, so only the panel, colour panel and menu steps are recorded.
        Theme::SetTheme(App::w, services, theme, false, c.toPanel, c.toMenu);
        EXPECT_EQ(services.calls, c.expected);
        if (c.expected.contains(QStringLiteral("panel"))) {
            // The panel receives the theme object itself.
            EXPECT_EQ(services.shown, theme);
        }
    }
}

TEST(ThemeApply, SetColorReachesTheViewAndThePanel) {
    Document doc;
    Theme::SetTheme(App::w, themeServices(), fullTheme(), true, false, false);
    using Getter = std::function<Color(const QuimbrelTextView&)>;
    struct Case {
        int target;
        Getter view;
    };
    // Six targets, each paired with a getter that reads the same colour from the view's
    // appearance.
    const Case cases[] = {
        {Theme::TargetText, [](const QuimbrelTextView& v) { return v.appearance().myTextColor; }},
        {Theme::TargetBackground, [](const QuimbrelTextView& v) { return v.appearance().myBackgraundColor; }},
        {Theme::TargetCursor, [](const QuimbrelTextView& v) { return v.appearance().myInsertionPointColor; }},
        {Theme::TargetSelection, [](const QuimbrelTextView& v) { return v.appearance().mySelectedColor; }},
        {Theme::TargetInvisibles, [](const QuimbrelTextView& v) { return v.appearance().myInvisiblesColor; }},
        {Theme::TargetTabLines, [](const QuimbrelTextView& v) { return v.appearance().myTabLinesColor; }},
    };
    // The panel's working copy, which SetColor must change along with the window's.
    const Theme::ThemePtr panelCopy = fullTheme();
    RecordingThemeServices services;
    services.panelExists = true;
    services.workingCopy = panelCopy;
    const QList<int>& shownTargets = services.shownTargets;
    // Each colour adds 0x010101 before use, so the targets get 0x112131 through 0x162636 and no
    // two share a colour.
    quint32 value = 0x102030;
    for (const Case& c : cases) {
        const Color color(value += 0x010101);
        // One call sets the view's appearance, the window's working copy and the panel's working
        // copy, and asks the panel to show that target.
        Theme::SetColor(App::w, services, color, c.target);
        EXPECT_EQ(c.view(*doc.view), color) << c.target;
        EXPECT_EQ(*Theme::colorOfTarget(*doc.view->sc, c.target), color) << c.target;
        EXPECT_EQ(*Theme::colorOfTarget(*panelCopy, c.target), color) << c.target;
    }
    // The panel received the targets as 0 to 5, in case order.
    EXPECT_EQ(shownTargets, (QList<int>{0, 1, 2, 3, 4, 5}));
    // With a window current, SetColor leaves the last window's theme unset.
    EXPECT_EQ(AliveTheme::LastWindowThemeClass, nullptr);

    // The tab lines are redrawn in the new colour at once.
    const QImage picture = doc.view->viewport()->grab().toImage();
    const int x = int(doc.view->tabLinePositions().front());
    // value now holds the last colour, the one given to TargetTabLines.
    EXPECT_EQ(forNSColor::NSColorToColor(QColor(picture.pixel(x, picture.height() - 5))), Color(value));

    // None, and targets that do not exist, change nothing.
    const QStringList before = themetest::values(*doc.view->sc);
    // TargetNone, -1 and 7 leave the working copy untouched and make no panel call.
    for (int target : {int(Theme::TargetNone), -1, 7})
        Theme::SetColor(App::w, services, Color(0xABCDEF), target);
    EXPECT_EQ(themetest::values(*doc.view->sc), before);
    // Still six, so the bad targets reached the panel not once.
    EXPECT_EQ(shownTargets.size(), 6);
}

TEST(ThemeApply, SetColorWithoutAWindowMakesThePanelsCopyTheLastWindowsTheme) {
    ASSERT_TRUE(App::w.isNull());
    const Theme::ThemePtr panelCopy = fullTheme();
    RecordingThemeServices services;
    services.panelExists = true;
    services.workingCopy = panelCopy;
    // Without a window the colour goes into the panel's working copy, which then becomes the last
    // window's theme as the same pointer.
    Theme::SetColor(App::w, services, Color(0x0000FF), Theme::TargetBackground);
    EXPECT_EQ(panelCopy->BackColor, Color(0x0000FF));
    EXPECT_EQ(AliveTheme::LastWindowThemeClass, panelCopy);
}
