// The shared colour panel: one lazy non-modal colour dialog bound to one colour of the theme
// panel's working copy, driven here through the real QColorDialog.
#include "themepanel/ui/ColorPanel.h"

#include "../themes/ThemeTestSupport.h"
#include "../themes/ThemeWindowSupport.h"
#include "StandInLinks.h"
#include "document/ui/ThemeApply.h"
#include "shared/AliveTheme.h"
#include "shared/ui/Alive.h"
#include "themes/Theme.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QCoreApplication>

#include <memory>

namespace {

using themetest::Document;

// The registry entry and the hook of a theme panel: a working copy, and a count of the colours
// that reached it.
// The theme panel as the colour panel sees it: a registered window told of each closing.
struct ClosingCounter : PanelWindow, ColorPanel::Owner {
    int closings = 0;
    void colorPanelClosed() override { ++closings; }
};

struct FakePanel : tovtest::StandInLinks {
    ClosingCounter panel;
    Theme::ThemePtr copy = std::make_shared<Theme::ThemeClass>(themetest::fullTheme());
    QList<int> shownTargets;
    const int& closings = panel.closings;
    int pressedWell = Theme::TargetNone; // what setPressedColorWellToColorPanel binds to
    FakePanel() {
        ColorPanel::resetForTesting();
        Alive::myThemePanel = &panel;
    }
    ~FakePanel() override {
        Alive::myThemePanel = nullptr;
        ColorPanel::resetForTesting();
    }
    bool themePanelIsVisible() override { return true; }
    Theme::ThemePtr themePanelWorkingCopy() override { return copy; }
    void themePanelShowColor(int target) override { shownTargets.append(target); }
    void themePanelShowTheme(const Theme::ThemePtr& theme) override {
        copy = Theme::makeNewThemeClassChild(*theme);
    }
    void setPressedColorWellToColorPanel() override {
        if (pressedWell == Theme::TargetNone) return;
        ColorPanel::Show(*this, pressedWell, *Theme::colorOfTarget(*copy, pressedWell));
        ColorPanel::setTarget(pressedWell);
    }
};

QColor q(quint32 rgb) {
    return forNSColor::ColorToNSColor(Color(rgb));
}

void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

TEST(ColorPanel, NothingExistsBeforeTheFirstShow) {
    FakePanel fake;
    ColorPanel::RemoveTarget();
    ColorPanel::Close();
    ColorPanel::setTarget(Theme::TargetText);
    EXPECT_FALSE(ColorPanel::exists());
    EXPECT_EQ(ColorPanel::dialog(), nullptr);
    EXPECT_FALSE(ColorPanel::isVisible());
    EXPECT_EQ(ColorPanel::target(), Theme::TargetNone);
    EXPECT_EQ(fake.closings, 0);
    // Applying a theme asks the colour panel, which still does not come into being.
    Theme::SetTheme(App::w, fake, fake.copy, false, false, false);
    EXPECT_FALSE(ColorPanel::exists());
}

TEST(ColorPanel, ShowMakesOneNonModalDialogShowingTheWellsColour) {
    FakePanel fake;
    ColorPanel::Show(fake, Theme::TargetBackground, fake.copy->BackColor);
    QColorDialog* dialog = ColorPanel::dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->testOption(QColorDialog::NoButtons));
    EXPECT_TRUE(dialog->testOption(QColorDialog::DontUseNativeDialog));
    EXPECT_FALSE(dialog->isModal());
    EXPECT_TRUE(ColorPanel::isVisible());
    EXPECT_EQ(ColorPanel::target(), Theme::TargetBackground);
    EXPECT_EQ(dialog->currentColor(), q(0x445566));

    // Re-targeting reuses the dialog and loads the other colour; loading is not a pick.
    ColorPanel::Show(fake, Theme::TargetCursor, fake.copy->InsertionPointColor);
    EXPECT_EQ(ColorPanel::dialog(), dialog);
    EXPECT_EQ(dialog->currentColor(), q(0x778899));
    // None keeps the dialog's colour.
    ColorPanel::Show(fake, Theme::TargetNone, Color(0xFFFFFF));
    EXPECT_EQ(dialog->currentColor(), q(0x778899));
    settle();
    EXPECT_TRUE(fake.shownTargets.isEmpty());
    EXPECT_EQ(fake.copy->BackColor, Color(0x445566));
    EXPECT_EQ(fake.copy->InsertionPointColor, Color(0x778899));
}

TEST(ColorPanel, TheStepsOfADragReachTheThemeOncePerTurn) {
    AliveTheme::DefaultThemeClass = Theme::makeDefaultThemeClass();
    Document doc;
    FakePanel fake;
    Theme::SetTheme(App::w, fake, fake.copy, true, false, false);
    ColorPanel::Show(fake, Theme::TargetText, fake.copy->TextColor);
    QColorDialog* dialog = ColorPanel::dialog();
    for (quint32 step : {0x100000u, 0x200000u, 0x300000u})
        dialog->setCurrentColor(q(step));
    // Nothing before the event loop turns, then only the last step.
    EXPECT_TRUE(fake.shownTargets.isEmpty());
    settle();
    EXPECT_EQ(fake.shownTargets, QList<int>{Theme::TargetText});
    EXPECT_EQ(fake.copy->TextColor, Color(0x300000));
    EXPECT_EQ(doc.view->appearance().myTextColor, Color(0x300000));

    // The next turn's pick is applied on its own.
    dialog->setCurrentColor(q(0x400000));
    settle();
    EXPECT_EQ(fake.shownTargets.size(), 2);
    EXPECT_EQ(fake.copy->TextColor, Color(0x400000));
}

TEST(ColorPanel, APickBelongsToTheBindingItWasMadeUnder) {
    FakePanel fake;
    ColorPanel::Show(fake, Theme::TargetText, fake.copy->TextColor);
    QColorDialog* dialog = ColorPanel::dialog();

    // Re-bound within the same turn: the pick still goes to the text colour.
    dialog->setCurrentColor(q(0x0A0B0C));
    ColorPanel::Show(fake, Theme::TargetInvisibles, fake.copy->InvisiblesColor);
    EXPECT_EQ(fake.copy->TextColor, Color(0x0A0B0C));
    EXPECT_EQ(fake.copy->InvisiblesColor, Color(0xAABBCC));
    settle();
    EXPECT_EQ(fake.shownTargets, QList<int>{Theme::TargetText});

    // Unbound: picks are dropped, and the dialog stays on screen.
    ColorPanel::RemoveTarget();
    EXPECT_TRUE(ColorPanel::isVisible());
    dialog->setCurrentColor(q(0x0D0E0F));
    settle();
    EXPECT_EQ(fake.shownTargets.size(), 1);
    EXPECT_EQ(fake.copy->InvisiblesColor, Color(0xAABBCC));

    // Without a theme panel, too.
    ColorPanel::setTarget(Theme::TargetInvisibles);
    Alive::myThemePanel = nullptr;
    dialog->setCurrentColor(q(0x111111));
    settle();
    EXPECT_EQ(fake.copy->InvisiblesColor, Color(0xAABBCC));
}

TEST(ColorPanel, ClosingReleasesTheWells) {
    FakePanel fake;
    ColorPanel::Show(fake, Theme::TargetSelection, fake.copy->SelectColor);
    QColorDialog* dialog = ColorPanel::dialog();

    // The dialog's own close keeps the target.
    dialog->close();
    EXPECT_FALSE(ColorPanel::isVisible());
    EXPECT_EQ(fake.closings, 1);
    EXPECT_EQ(ColorPanel::target(), Theme::TargetSelection);

    // Close unbinds as well; a closed dialog is not closed again.
    ColorPanel::Show(fake, Theme::TargetTabLines, fake.copy->TabLinesColor);
    ColorPanel::Close();
    EXPECT_FALSE(ColorPanel::isVisible());
    EXPECT_EQ(fake.closings, 2);
    EXPECT_EQ(ColorPanel::target(), Theme::TargetNone);
    ColorPanel::Close();
    EXPECT_EQ(fake.closings, 2);
    EXPECT_EQ(ColorPanel::dialog(), dialog);

    // Without a theme panel there are no wells to release.
    ColorPanel::Show(fake, Theme::TargetText, fake.copy->TextColor);
    Alive::myThemePanel = nullptr;
    dialog->close();
    EXPECT_EQ(fake.closings, 2);
}

TEST(ColorPanel, ApplyingAThemeRebindsToThePressedWellWithTheNewColour) {
    FakePanel fake;
    fake.pressedWell = Theme::TargetCursor;
    ColorPanel::Show(fake, Theme::TargetCursor, fake.copy->InsertionPointColor);

    Theme::ThemeClass other = themetest::fullTheme();
    other.InsertionPointColor = Color(0x123456);
    Theme::SetTheme(App::w, fake, std::make_shared<Theme::ThemeClass>(other), false, true, false);
    EXPECT_EQ(ColorPanel::target(), Theme::TargetCursor);
    EXPECT_EQ(ColorPanel::dialog()->currentColor(), q(0x123456));

    // With no well pressed it is left unbound, and what is picked then changes nothing.
    fake.pressedWell = Theme::TargetNone;
    Theme::SetTheme(App::w, fake, fake.copy, false, true, false);
    EXPECT_EQ(ColorPanel::target(), Theme::TargetNone);
    const Color before = fake.copy->InsertionPointColor;
    ColorPanel::dialog()->setCurrentColor(q(0x654321));
    settle();
    EXPECT_EQ(fake.copy->InsertionPointColor, before);

    // A closed dialog is not opened by applying a theme.
    fake.pressedWell = Theme::TargetCursor;
    ColorPanel::Close();
    Theme::SetTheme(App::w, fake, fake.copy, false, true, false);
    EXPECT_FALSE(ColorPanel::isVisible());
}
