// The settings and advance buttons: one event per press with its position, Ctrl choosing
// CommandkeyAction, the keys while it has the focus, the picture by appearance, and a missing
// picture.
#include "KeysLeftToWindow.h"
#include "LowerLinksStandIn.h"
#include "PixelSupport.h"
#include "TestSupport.h"
#include "controls/ui/AdvanceButton.h"
#include "controls/ui/SettingButton.h"
#include "shared/BundleResources.h"
#include "shared/ResourcesFolder.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPalette>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Pairs a trace label with a factory, so each test body runs once per button class; the factory
// hands back an unparented widget that the caller must own or reparent.
struct Kind {
    const char* name;
    std::function<SettingButton*()> make;
};

// Index 0 is the plain settings button and index 1 the advance button, an order the picture test
// relies on when it compares the two; the advance button is upcast so both are driven through
// SettingButton's signals.
const Kind kKinds[] = {
    {"SettingButton", [] { return new SettingButton; }},
    {"AdvanceButton", [] { return static_cast<SettingButton*>(new AdvanceButton); }},
};

using tovtest::setDark;

} // namespace

TEST(SettingButton, APressRaisesOneEventWithItsPositionCtrlChoosingCommandkeyAction) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<SettingButton> button(kind.make());
        button->resize(18, 18);
        button->show();
        QStringList events;
        QObject::connect(button.get(), &SettingButton::Action,
                         [&](int x, int y) { events << QStringLiteral("Action %1 %2").arg(x).arg(y); });
        QObject::connect(button.get(), &SettingButton::CommandkeyAction, [&](int x, int y) {
            events << QStringLiteral("CommandkeyAction %1 %2").arg(x).arg(y);
        });
        // Positions are widget coordinates, and each press is followed by its release; the
        // expected list of exactly three entries shows that a release raises nothing of its own.
        QTest::mousePress(button.get(), Qt::LeftButton, {}, {3, 7});
        QTest::mouseRelease(button.get(), Qt::LeftButton, {}, {3, 7});
        QTest::mousePress(button.get(), Qt::LeftButton, Qt::ControlModifier, {12, 5});
        QTest::mouseRelease(button.get(), Qt::LeftButton, Qt::ControlModifier, {12, 5});
        // Shift is not Ctrl, so this press must come back as a plain Action.
        QTest::mousePress(button.get(), Qt::LeftButton, Qt::ShiftModifier, {1, 1});
        QTest::mouseRelease(button.get(), Qt::LeftButton, Qt::ShiftModifier, {1, 1});
        EXPECT_EQ(events, (QStringList{"Action 3 7", "CommandkeyAction 12 5", "Action 1 1"}));
    }
}

TEST(SettingButton, TabReachesTheButtonAndItsKeysRaiseAction) {
    // Each case says whether the focused button takes the key; when it does not, the key must
    // travel on to the window unchanged.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool action;
    } cases[] = {
        {Qt::Key_Return, {}, true}, // in a sheet with a default button too
        {Qt::Key_Enter, Qt::KeypadModifier, true},
        {Qt::Key_Space, {}, true},
        {Qt::Key_Space, Qt::ControlModifier, false},
        {Qt::Key_Escape, {}, false},
    };
    for (const Kind& kind : kKinds)
        for (const auto& c : cases) {
            // Key codes are traced in hex so a failing case names its key.
            SCOPED_TRACE(testing::Message() << kind.name << " key " << std::hex << c.key);
            keystest::Window window;
            // Parented to the window, which deletes it, so no unique_ptr is needed here.
            SettingButton* button = kind.make();
            button->setParent(&window);
            button->setGeometry(0, 0, 18, 18);
            window.show();
            QStringList events;
            QObject::connect(button, &SettingButton::Action,
                             [&](int x, int y) { events << QStringLiteral("Action %1 %2").arg(x).arg(y); });
            EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
            // keysLeftAfter yields the keys that reached the window; an empty list means the
            // button consumed the key.
            EXPECT_EQ(keystest::keysLeftAfter(window, button, c.key, c.modifiers),
                      c.action ? QList<int>{} : QList<int>{c.key});
            // A key press has no pointer position, and the expected "9 9" is half of the 18-point
            // side on each axis, the button's centre.
            EXPECT_EQ(events, c.action ? QStringList{"Action 9 9"} : QStringList{});
        }
}

TEST(SettingButton, ThePictureFollowsTheAppearanceAtEveryPaint) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<SettingButton> button(kind.make());
        button->resize(18, 18);
        // The appearance is switched between two grabs of the same button, so the picture must be
        // chosen when painting, not when the button is made.
        setDark(false);
        const QImage light = button->grab().toImage();
        setDark(true);
        const QImage dark = button->grab().toImage();
        EXPECT_NE(light, dark);
    }
    // Back to light before comparing the two kinds, so only the button class differs between the
    // grabs.
    setDark(false);
    std::unique_ptr<SettingButton> setting(kKinds[0].make()), advance(kKinds[1].make());
    setting->resize(18, 18);
    advance->resize(18, 18);
    EXPECT_NE(setting->grab().toImage(), advance->grab().toImage());
}

TEST(SettingButton, AMissingPictureDrawsNothingAndThePressStillWorks) {
    // Points the bundle at a fresh folder called NoPictures, and clears the caches so pictures
    // loaded by earlier tests are not reused.
    Bundle::setResourcesFolder(tovtest::freshFolder("NoPictures"));
    BundleResources::resetCachesForTesting();
    for (const Kind& kind : kKinds) {
        std::unique_ptr<SettingButton> button(kind.make());
        button->resize(18, 18);
        // Even without a picture the grab keeps the full 18 by 18 size.
        EXPECT_EQ(button->grab().size(), QSize(18, 18));
        int actions = 0;
        // The slot takes neither coordinate, which Qt allows, since only the count matters.
        QObject::connect(button.get(), &SettingButton::Action, [&] { ++actions; });
        // A press alone, with no release, must already raise the Action.
        QTest::mousePress(button.get(), Qt::LeftButton, {}, {3, 3});
        EXPECT_EQ(actions, 1);
    }
}

// The gear menu hangs from the button's bottom-left corner, one point left and up, wherever the
// button sits inside its window; a dismissed menu chooses nothing.
TEST(SettingButton, TheMenuPopsUpAtTheButtonsBottomLeftCorner) {
    QWidget window;
    window.resize(300, 200);
    auto* pane = new QWidget(&window);
    pane->setGeometry(0, 30, 300, 100);
    auto* button = new SettingButton(pane);
    button->setGeometry(12, 14, 18, 18);
    window.move(100, 120);
    window.show();
    const QPoint content = window.mapToGlobal(QPoint(0, 0));
    // Worked: the pane at y 30 and the button at (12, 14) with height 18 put the bottom-left
    // corner at (12, 62) in the window's content; one point left and up gives (11, 61), then
    // mapped to the screen.
    const QPoint expected = content + QPoint(12 - 1, 30 + 14 + 18 - 1);
    EXPECT_EQ(button->menuPosition(), expected);

    QMenu menu;
    menu.addAction(QStringLiteral("Save"));
    QPoint shownAt;
    // The zero-delay timer fires only once popUpMenu is running the menu, so it records where the
    // menu appeared and then closes it without a choice.
    QTimer::singleShot(0, &menu, [&] {
        shownAt = menu.pos();
        menu.close();
    });
    EXPECT_EQ(button->popUpMenu(&menu), nullptr);
    EXPECT_EQ(shownAt, expected);

    // What the runner chooses comes back.
    tovtest::LowerLinksStandIn links;
    QAction* second = menu.addAction(QStringLiteral("New"));
    links.menu = [&](QMenu* m, const QPoint& at) {
        EXPECT_EQ(at, expected);
        return m->actions().value(1);
    };
    EXPECT_EQ(button->popUpMenu(&menu), second);
    links.menu = {};
}
