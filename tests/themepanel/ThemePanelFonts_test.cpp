// The interface font wins over a platform theme's: a theme that sets its own, larger application
// font (qt6ct does so once the event loop runs, and again when its settings change) leaves the
// theme panel's labels in the interface font, each text within its box.
#include "FitSupport.h"
#include "document/ui/Shell.h"
#include "text/Installed.h"
#include "themepanel/ui/ThemePanel.h"

#include "app/ui/App.h"
#include "shared/AliveTheme.h"
#include "shared/ui/ToolPanel.h"
#include "text/NSFont.h"
#include "themes/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// What such a platform theme does: the application's font set anew, larger.
void platformThemeSetsItsFont() {
    QFont large = QApplication::font();
    large.setPixelSize(24);
    QApplication::setFont(large);
    QCoreApplication::processEvents();
}

void expectInterfaceFont(ThemePanel* panel) {
    const QFont interfaceFont = NSFont::getSystemFontDefault();
    EXPECT_EQ(QApplication::font(), interfaceFont);
    const QList<QLabel*> labels = panel->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    for (const QLabel* label : labels) {
        if (!label->isVisibleTo(panel) || label->text().isEmpty()) continue;
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_EQ(label->font().pixelSize(), interfaceFont.pixelSize());
        EXPECT_LE(tovtest::advance(label, label->text()), label->width());
    }
    for (const QCheckBox* box : panel->findChildren<QCheckBox*>())
        EXPECT_EQ(box->font().pixelSize(), interfaceFont.pixelSize()) << box->text().toStdString();
}

} // namespace

TEST(ThemePanelFonts, APlatformThemesFontGivesWayToTheInterfaceFont) {
    AliveTheme::DefaultThemeClass = Theme::makeDefaultThemeClass();
    Theme::ALL = {AliveTheme::DefaultThemeClass};

    // Before the panel is made, and again while it shows.
    platformThemeSetsItsFont();
    Installed<PanelServices>::get().showThemePanel();
    QCoreApplication::processEvents();
    ThemePanel* panel = ThemePanel::existing();
    ASSERT_TRUE(panel);
    expectInterfaceFont(panel);
    platformThemeSetsItsFont();
    expectInterfaceFont(panel);

    delete ThemePanel::existing();
}
