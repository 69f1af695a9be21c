// Window groups with the real tool panels (offscreen, where a frame set is the frame read back): a
// layout captured with panels shown, hidden and closed is put back after everything moved; panels
// a group shows are made and placed, panels it hides keep their place, the checkup panel is reset
// and kept at its minimum height, and the theme panel goes by its own visibility flag.
#include "TestSupport.h"
#include "app/ui/App.h"
#include "app/ui/AppLinks.h"
#include "checkup/ui/CheckupPanel.h"
#include "checkup/ui/CheckupServices.h"
#include "checkup/ui/CodepointPanel.h"
#include "document/ui/Shell.h"
#include "document/ui/Window1.h"
#include "find/ui/FindPanel.h"
#include "find/ui/FindServices.h"
#include "find/ui/StockPanel.h"
#include "formatpanel/ui/FormatPanel.h"
#include "shared/forPlefs.h"
#include "shared/ui/Alive.h"
#include "shared/ui/WindowEx.h"
#include "text/Installed.h"
#include "themepanel/ui/ThemePanel.h"
#include "windowgroups/ui/WindowGroups.h"

#include <gtest/gtest.h>

using namespace RegisterFrame;

namespace {

WindowPlacement::StoredFrame stored(const FrameRect& rect) {
    return {int(rect.Y), int(rect.X), int(rect.Width), int(rect.Height)};
}

void place(QWidget* window, const FrameRect& rect) {
    WindowEx::applyStoredFrame(window, stored(rect));
}

FrameRect frameOf(QWidget* window) {
    const WindowPlacement::StoredFrame frame = WindowEx::storedFrameOf(window);
    return {double(frame.x), double(frame.y), double(frame.width), double(frame.height)};
}

void apply(const WindowGroupClass& group) {
    WindowGroups::setGroup(App::windowGroupLinks(), &group, true);
    WindowGroups::setGroup(App::windowGroupLinks(), &group, false);
}

WindowGroupPtr capture(const QString& name) {
    WindowGroups::AppWindowHost host(App::windowGroupLinks());
    return captureGroup(host, name, frameOf(App::w));
}

FrameClass record(const char* kind, const FrameRect& rect, const char* visible) {
    return {QString::fromLatin1(kind), rect.X, rect.Y, rect.Width, rect.Height, QString::fromLatin1(visible)};
}

// Every frame lies on the offscreen screen (800 × 600) and above each panel's minimum size.
const FrameRect kTheme{10, 20, 300, 450};
const FrameRect kCheckup{50, 30, 300, 520};
const FrameRect kStock{100, 40, 320, 300};
const FrameRect kFind{20, 50, 640, 260};
const FrameRect kCodepoint{200, 60, 300, 220};
const FrameRect kDocument{30, 10, 600, 400};
const FrameRect kFormat{40, 90, 330, 450};

FrameRect shifted(const FrameRect& rect) {
    return {rect.X + 15, rect.Y + 25, rect.Width + 10, rect.Height - 5};
}

} // namespace

namespace RegisterFrame {
void PrintTo(const FrameClass& frame, std::ostream* out) {
    *out << frame.Kind.toStdString() << ' ' << frame.X << ' ' << frame.Y << ' ' << frame.Width << ' '
         << frame.Height << " \"" << frame.Visible.toStdString() << '"';
}
} // namespace RegisterFrame

TEST(PanelGroups, ACapturedLayoutOfThePanelsIsPutBackAfterEverythingChanged) {
    Window1* document = App::createNewWindow();
    ASSERT_TRUE(document);
    document->show();
    place(document, kDocument);

    ThemePanel::showPanel(themeServices());
    Checkup::CheckupPanel* checkup = Checkup::CheckupPanel::showPanel(Installed<CheckupServices>::get());
    StockPanel* stock = StockPanel::showPanel(Installed<FindServices>::get());
    FindPanel* find = FindPanel::instance(Installed<FindServices>::get());
    find->show();
    CodepointPanel* codepoint = CodepointPanel::instance(Installed<ShellServices>::get());
    codepoint->show();
    ThemePanel* theme = ThemePanel::existing();
    ASSERT_TRUE(theme && checkup && stock && find && codepoint);
    place(theme, kTheme);
    place(checkup, kCheckup);
    place(stock, kStock);
    place(find, kFind);
    place(codepoint, kCodepoint);
    codepoint->close(); // the close box hides it; it stays registered
    ASSERT_TRUE(Alive::myCodepointPanel);
    ASSERT_FALSE(codepoint->isVisible());

    forPlefs::pFormatPanelX = 70; // the formatting panel is closed: its stored frame is recorded
    forPlefs::pFormatPanelY = 80;
    const WindowGroupPtr group = capture(QStringLiteral("layout"));
    ASSERT_TRUE(group);
    const QList<FrameClass> expected = {
        record("ThemePanel", kTheme, "1"), record("CheckupPanel", kCheckup, "1"),
        record("StockPanel", kStock, "1"), record("FormatPanel", {70, 80, 300, 450}, "0"),
        record("FindPanel", kFind, "1"),   record("CodepointPanel", kCodepoint, "0"),
        record("Document", kDocument, "1")};
    EXPECT_EQ(group->Frames, expected);

    // Everything moves; the shown panels are hidden and the hidden one shown.
    place(document, shifted(kDocument));
    for (QWidget* panel : std::initializer_list<QWidget*>{theme, checkup, stock, find})
        place(panel, shifted(frameOf(panel)));
    theme->setIsVisible(false);
    checkup->hide();
    stock->hide();
    find->hide();
    codepoint->show(); // where it was: a panel a group hides stays where it is

    apply(*group);
    EXPECT_EQ(capture(QStringLiteral("layout"))->Frames, expected);
    EXPECT_TRUE(theme->IsVisible());
    EXPECT_TRUE(theme->isVisible());
    EXPECT_TRUE(checkup->isVisible());
    EXPECT_FALSE(codepoint->isVisible());
    EXPECT_EQ(Alive::myCodepointPanel, codepoint); // hidden, not closed
    // The panels the group showed are the same windows, not new ones.
    EXPECT_EQ(ThemePanel::existing(), theme);
    EXPECT_EQ(FindPanel::existing(), find);
    // Every record's frame is stored, the closed formatting panel's too.
    EXPECT_EQ(forPlefs::pCodepointPanelX, qint64(kCodepoint.X));
    EXPECT_EQ(forPlefs::pFormatPanelY, 80);
}

TEST(PanelGroups, AGroupMakesAndPlacesThePanelsItShowsAndLeavesTheOthersClosed) {
    ASSERT_FALSE(Alive::myFindPanel);
    ASSERT_FALSE(Alive::myThemePanel);
    ASSERT_FALSE(Alive::myCheckupPanel);
    ASSERT_FALSE(Alive::myStockPanel);
    ASSERT_FALSE(Alive::myCodepointPanel);
    ASSERT_FALSE(Alive::myFormatPanel);
    const FrameRect lowCheckup{60, 70, 320, 200}; // lower than the checkup panel's minimum height
    const WindowGroupClass group{{record("findpanel", kFind, "1"), record("ThemePanel", kTheme, "1"),
                                  record("CheckupPanel", lowCheckup, "1"), record("StockPanel", kStock, "0"),
                                  record("CodepointPanel", kCodepoint, ""),
                                  record("FormatPanel", kFormat, "1")},
                                 QStringLiteral("panels")};
    apply(group);

    FindPanel* find = FindPanel::existing();
    ASSERT_TRUE(find);
    EXPECT_TRUE(find->isVisible());
    EXPECT_EQ(frameOf(find), kFind);
    ThemePanel* theme = ThemePanel::existing();
    ASSERT_TRUE(theme);
    EXPECT_TRUE(theme->IsVisible());
    EXPECT_EQ(frameOf(theme), kTheme);
    Checkup::CheckupPanel* checkup = Checkup::CheckupPanel::current();
    ASSERT_TRUE(checkup);
    const int minimum = checkup->minimumHeight();
    ASSERT_GT(minimum, lowCheckup.Height);
    // Raised to its minimum height: the content is that high (the frame adds its decoration).
    EXPECT_EQ(checkup->height(), minimum);
    EXPECT_EQ(frameOf(checkup).X, lowCheckup.X);
    EXPECT_EQ(frameOf(checkup).Width, lowCheckup.Width);
    EXPECT_EQ(forPlefs::pCheckupPanelHeight, minimum);

    // Recorded hidden (an empty Visible counts as hidden): never made; they open there later.
    EXPECT_FALSE(StockPanel::current());
    EXPECT_FALSE(Alive::myCodepointPanel);
    EXPECT_EQ(forPlefs::pStockPanelX, qint64(kStock.X));
    EXPECT_EQ(forPlefs::pCodepointPanelHeight, qint64(kCodepoint.Height));
    FormatPanel* format = FormatPanel::current();
    ASSERT_TRUE(format);
    EXPECT_TRUE(format->isVisible());
    EXPECT_EQ(frameOf(format), kFormat);
}

TEST(PanelGroups, HidingResetsTheCheckupPanelAndTheThemePanelGoesByItsOwnFlag) {
    Window1* document = App::createNewWindow();
    ASSERT_TRUE(document);
    Checkup::CheckupPanel* checkup = Checkup::CheckupPanel::showPanel(Installed<CheckupServices>::get());
    checkup->TargetWin = document;
    ThemePanel::showPanel(themeServices());
    ThemePanel* theme = ThemePanel::existing();
    StockPanel* stock = StockPanel::showPanel(Installed<FindServices>::get());
    ASSERT_TRUE(theme && stock);
    place(stock, kStock);

    // The theme panel's window shown while its flag says hidden: the flag is what is recorded.
    theme->setIsVisible(false);
    theme->show();
    EXPECT_EQ(capture(QString())->Frames.at(0).Visible, QStringLiteral("0"));
    theme->setIsVisible(true);
    EXPECT_EQ(capture(QString())->Frames.at(0).Visible, QStringLiteral("1"));

    const WindowGroupClass hidden{{record("ThemePanel", kTheme, "0"), record("CheckupPanel", kCheckup, "0"),
                                   record("StockPanel", shifted(kStock), "0")},
                                  QStringLiteral("hidden")};
    apply(hidden);
    EXPECT_FALSE(theme->IsVisible());
    EXPECT_FALSE(theme->isVisible());
    EXPECT_FALSE(checkup->isVisible());
    EXPECT_FALSE(checkup->TargetWin); // its results emptied
    EXPECT_FALSE(stock->isVisible());
    EXPECT_EQ(frameOf(stock), kStock); // a panel a group hides stays where it was
    EXPECT_EQ(forPlefs::pStockPanelX, qint64(shifted(kStock).X));
    // All still registered: hidden, not closed.
    EXPECT_EQ(Alive::myThemePanel, theme);
    EXPECT_EQ(Alive::myCheckupPanel, checkup);
    EXPECT_EQ(Alive::myStockPanel, stock);
}
