// A theme keeps the font name it gives, also where an installed stand-in draws that font: the
// window's working copy, the preferences snapshot and a theme saved from the window keep it; only a
// font the user picks writes its own PostScript name.
#include "AppearanceSupport.h"
#include "TestSupport.h"
#include "ThemeTestSupport.h"
#include "ThemeWindowSupport.h"
#include "app/ui/App.h"
#include "app/ui/AppLinks.h"
#include "document/ui/ThemeApply.h"
#include "shared/AliveTheme.h"
#include "shared/forPlefs.h"
#include "text/NSFont.h"
#include "themes/Theme.h"
#include "themes/ThemeFile.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <memory>

namespace {

using themetest::Document;

const QString kHiragino = QStringLiteral("HiraKakuProN-W3");
const QString kNoto = QStringLiteral("NotoSansCJKjp-Regular"); // the face that stands in for it

Theme::ThemePtr themeNaming(const QString& fontName, qint64 lineSpacing = 3) {
    auto theme = std::make_shared<Theme::ThemeClass>(themetest::fullTheme());
    theme->FontName = fontName;
    theme->FontSize = 13.0;
    theme->LineSpacing = lineSpacing;
    return theme;
}

} // namespace

TEST(ThemeFontName, TheWindowKeepsTheNameWhileTheStandInDraws) {
    Document doc;
    Theme::SetTheme(App::w, themeServices(), themeNaming(kHiragino), true, false, false);
    QuimbrelTextView& view = *doc.view;
    ASSERT_EQ(NSFont::postScriptName(view.appearance().myFont), kNoto); // drawn by the stand-in
    EXPECT_DOUBLE_EQ(view.appearance().myFont.pixelSize(), 13.0);
    EXPECT_EQ(view.sc->FontName, kHiragino);
    EXPECT_EQ(view.appearance().myFontName, kHiragino);

    // Setting the line spacing sets the font again; the name stays.
    tovtest::restyle(view, [](TextAppearance& look) { look.myLineSpacing = 9; });
    EXPECT_EQ(view.sc->FontName, kHiragino);
    // Zooming changes the size only.
    ASSERT_TRUE(doc.window->handleMenuCommand(QStringLiteral("ViewZoomIn")));
    EXPECT_EQ(view.sc->FontName, kHiragino);
    EXPECT_DOUBLE_EQ(view.sc->FontSize, 14.0);
    EXPECT_DOUBLE_EQ(view.appearance().myFont.pixelSize(), 14.0);

    // A theme saved from the window, through the theme file.
    Theme::ALL = {Theme::makeNewThemeClassParent(QStringLiteral("Saved"), *view.sc)};
    ASSERT_TRUE(Theme::SaveThemeXMLFile(tovtest::installedAlerts()));
    Theme::ALL.clear();
    Theme::ReadThemeXMLFile(tovtest::installedAlerts());
    ASSERT_EQ(Theme::ALL.size(), 1);
    EXPECT_EQ(Theme::ALL.first()->FontName, kHiragino);

    // A font the user picks writes its own name.
    tovtest::restyle(view, [](TextAppearance& look) {
        look.setFont(NSFont::getNSFont(QStringLiteral("DejaVu Sans"), 11.0));
    });
    EXPECT_EQ(view.sc->FontName, QStringLiteral("DejaVuSans"));
    EXPECT_DOUBLE_EQ(view.sc->FontSize, 11.0);
    App::w = nullptr;
}

// The last window's theme goes into the preferences at quit with the theme's own name.
TEST(ThemeFontName, ThePreferencesSnapshotKeepsTheName) {
    Document doc;
    Theme::SetTheme(App::w, themeServices(), themeNaming(kHiragino), true, false, false);
    App::closeThisWindow(doc.window.get());
    ASSERT_TRUE(AliveTheme::LastWindowThemeClass);
    EXPECT_EQ(AliveTheme::LastWindowThemeClass->FontName, kHiragino);
    forPlefs::UserDefaultsWrite();
    const QSettings stored(forPlefs::preferencesFilePath(), QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("EditFontName")).toString(), kHiragino);
    App::w = nullptr;
}

// Two themes that name different fonts hold different fonts, even when one face draws both: the
// second theme's name reaches the window and stays when its other values are applied after the font.
TEST(ThemeFontName, ThemesAreComparedByTheNamesTheyGive) {
    struct Case {
        QString first, second;
    };
    const Case cases[] = {{kHiragino, kNoto}, {kNoto, kHiragino}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.toStdString() + " then " + c.second.toStdString());
        Document doc;
        Theme::SetTheme(App::w, themeServices(), themeNaming(c.first, 3), true, false, false);
        EXPECT_EQ(doc.view->sc->FontName, c.first);
        Theme::SetTheme(App::w, themeServices(), themeNaming(c.second, 8), true, false, false);
        EXPECT_EQ(doc.view->sc->FontName, c.second);
        EXPECT_EQ(doc.view->appearance().myFontName, c.second);
        EXPECT_EQ(NSFont::postScriptName(doc.view->appearance().myFont), kNoto);
        App::w = nullptr;
    }
}
