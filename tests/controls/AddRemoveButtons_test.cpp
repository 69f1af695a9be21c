// The add/remove button pair: press, drag and release rules, the events and their order, the keys
// of a focused half and the Tab order of the halves, the pictures by state and appearance, and a
// missing picture file.
#include "KeysLeftToWindow.h"
#include "PixelSupport.h"
#include "TestSupport.h"
#include "controls/AddRemoveButtonsState.h"
#include "controls/ui/AddRemoveButtons.h"
#include "shared/BundleResources.h"
#include "shared/ResourcesFolder.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Picture = AddRemoveButtonsState::Picture;

// Each test gets a fresh 35 by 18 pair whose Add and Remove events are written, in order, into
// `events`. The pair is shown before its halves are enabled because the first show applies the
// defaults (add on, remove off). Those defaults would overwrite any enabled state set earlier.
struct Held {
    AddRemoveButtons buttons;
    QStringList events;
    Held(bool add, bool remove) {
        buttons.resize(35, 18);
        // The recorders are connected before the show so that no event raised from the first show
        // onward is missed.
        QObject::connect(&buttons, &AddRemoveButtons::Add, [this] { events << "Add"; });
        QObject::connect(&buttons, &AddRemoveButtons::Remove, [this] { events << "Remove"; });
        buttons.show();
        buttons.SetAddEnabled(add);
        buttons.SetRemoveEnabled(remove);
    }
    // Points are in the pair's own coordinates, with the left button and no modifiers. Because
    // `drag` sends a move without a press, a test must call `press` first to drag with the button
    // down.
    void press(QPoint p) { QTest::mousePress(&buttons, Qt::LeftButton, {}, p); }
    void drag(QPoint p) { QTest::mouseMove(&buttons, p); }
    void release(QPoint p) { QTest::mouseRelease(&buttons, Qt::LeftButton, {}, p); }
};

using tovtest::setDark;

} // namespace

TEST(AddRemoveButtons, OpenIsRaisedBeforeTheDefaultsWhichOverwriteTheHolders) {
    AddRemoveButtons buttons;
    // This starts true so that the check below passes only if the handler really ran during `show`
    // and saw the add half disabled.
    bool addSeenInHandler = true;
    QObject::connect(&buttons, &AddRemoveButtons::Open, [&] {
        addSeenInHandler = buttons.AddEnabled();
        buttons.SetAddEnabled(false);
        buttons.SetRemoveEnabled(true);
    });
    buttons.show();
    // The handler saw the add half disabled, so the defaults had not yet been applied when Open
    // was raised. Its own settings (add off, remove on) were then overwritten by add on, remove
    // off.
    EXPECT_FALSE(addSeenInHandler);
    EXPECT_TRUE(buttons.AddEnabled());
    EXPECT_FALSE(buttons.RemoveEnabled());
    // Opening happens once.
    buttons.SetRemoveEnabled(true);
    // A second show must not raise Open again or reapply the defaults, so the remove half set on
    // here stays on.
    buttons.hide();
    buttons.show();
    EXPECT_TRUE(buttons.RemoveEnabled());
}

TEST(AddRemoveButtons, ClicksRaiseTheEventOfTheEnabledHalfUnderTheRelease) {
    // `pressedHalf` is the half drawn pressed between press and release: 1 for add (x 1 to 17), 2
    // for remove (x 18 to 34), and 0 for none. Columns 0 and 35 belong to neither half. The press
    // tests only x, while the release tests both x and y against the 18-pixel height.
    struct Case {
        int pressX, pressY, releaseX, releaseY;
        bool add, remove;
        int pressedHalf;
        const char* events;
    } cases[] = {
        {17, 9, 17, 9, true, true, 1, "Add"},
        {18, 9, 18, 9, true, true, 2, "Remove"},
        {1, 9, 1, 9, true, true, 1, "Add"},
        {34, 9, 34, 9, true, true, 2, "Remove"},
        {0, 9, 0, 9, true, true, 0, ""},
        {35, 9, 35, 9, true, true, 0, ""},
        {5, 9, 5, 9, false, true, 0, ""}, // disabled half: no pressed look, nothing raised
        {25, 9, 25, 9, true, false, 0, ""},
        {5, 9, 25, 9, true, true, 1, "Remove"}, // released over the other enabled half
        {5, 9, 25, 9, true, false, 1, ""},
        {0, 9, 5, 9, true, true, 0, "Add"},  // pressed outside both halves
        {5, 30, 5, 9, true, true, 1, "Add"}, // the press does not test y
        {5, 9, 5, 18, true, true, 1, ""},    // released on the bottom edge
        {5, 9, 5, -3, true, true, 1, ""},
    };
    // Each case builds a new pair, so the enabled states and events of one case never carry into
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.pressX << "," << c.pressY << " -> " << c.releaseX << "," << c.releaseY);
        Held h(c.add, c.remove);
        h.press({c.pressX, c.pressY});
        // The pressed look is checked before the release, because the release always clears it
        // back to 0.
        EXPECT_EQ(h.buttons.state().mButton, c.pressedHalf);
        h.release({c.releaseX, c.releaseY});
        // The event comes from the enabled half under the release, not from the pressed half. So a
        // press at x 5 released at x 25 raises Remove, and a press outside both halves still
        // raises Add when released over the add half.
        EXPECT_EQ(h.events.join(","), QString::fromLatin1(c.events));
        EXPECT_EQ(h.buttons.state().mButton, 0);
    }
}

TEST(AddRemoveButtons, TheKeysOfAFocusedHalfRaiseTheEventsOfTheEnabledHalves) {
    using ButtonKeys::Half;
    // `toWindow` says the focused half leaves the key unhandled, so it reaches the parent window.
    // A key meant for a disabled half is still taken (nothing reaches the window) but raises
    // nothing.
    const struct {
        Half focused;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool add, remove;
        const char* events;
        bool toWindow;
    } cases[] = {
        {Half::Add, Qt::Key_Space, {}, true, true, "Add", false},
        {Half::Add, Qt::Key_Return, {}, true, true, "Add", false}, // in a sheet with a default button too
        {Half::Add, Qt::Key_Enter, Qt::KeypadModifier, true, true, "Add", false},
        {Half::Add, Qt::Key_Plus, {}, true, true, "Add", false},
        {Half::Add, Qt::Key_Minus, {}, true, true, "Remove", false},
        {Half::Add, Qt::Key_Delete, {}, true, true, "Remove", false},
        {Half::Remove, Qt::Key_Space, {}, true, true, "Remove", false},
        {Half::Remove, Qt::Key_Return, {}, true, true, "Remove", false},
        {Half::Remove, Qt::Key_Enter, Qt::KeypadModifier, true, true, "Remove", false},
        {Half::Remove, Qt::Key_Plus, {}, true, true, "Add", false},
        {Half::Remove, Qt::Key_Minus, {}, true, true, "Remove", false},
        {Half::Add, Qt::Key_Minus, {}, true, false, "", false}, // a disabled half does nothing
        {Half::Remove, Qt::Key_Plus, {}, false, true, "", false},
        {Half::Remove, Qt::Key_Space, Qt::ControlModifier, true, true, "", true},
        {Half::Add, Qt::Key_Plus, Qt::ControlModifier, true, true, "", true},
        {Half::Remove, Qt::Key_Escape, {}, true, true, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.focused == Half::Add ? "on + " : "on - ") << "key " << std::hex
                                        << c.key << " add " << c.add << " remove " << c.remove);
        // The pair is a child of a window that records the keys it receives. A key the half does
        // not accept propagates up to the window, and that is how `toWindow` is measured.
        keystest::Window window;
        auto* buttons = new AddRemoveButtons(&window);
        buttons->setGeometry(0, 0, 35, 18);
        QStringList events;
        QObject::connect(buttons, &AddRemoveButtons::Add, [&] { events << "Add"; });
        QObject::connect(buttons, &AddRemoveButtons::Remove, [&] { events << "Remove"; });
        // As with `Held`, the enabled states are set after the first show so the defaults do not
        // overwrite them.
        window.show();
        buttons->SetAddEnabled(c.add);
        buttons->SetRemoveEnabled(c.remove);
        // The key is sent straight to the chosen half widget rather than through focus, so each
        // case tests only that half's key handling.
        AddRemoveHalf* half = c.focused == Half::Add ? buttons->addHalf() : buttons->removeHalf();
        EXPECT_EQ(half->half(), c.focused);
        // The expected list holds the key itself when it was left to the window, and is empty when
        // the half consumed it. Examples are Ctrl+Space, Ctrl+Plus and Escape.
        EXPECT_EQ(keystest::keysLeftAfter(window, half, c.key, c.modifiers),
                  c.toWindow ? QList<int>{c.key} : QList<int>{});
        EXPECT_EQ(events.join(","), QString::fromLatin1(c.events));
    }
}

// Tab reaches each enabled half in turn, as two buttons, where the holder put the pair in the Tab
// order; Shift+Tab goes back the same way.
TEST(AddRemoveButtons, TabReachesEachEnabledHalfWhereThePairStandsInTheTabOrder) {
    const struct {
        bool add, remove;
        // `forward` is the expected chain of object names from `before` to `after`. A disabled
        // half is skipped, so it never appears here.
        const char* forward;
    } cases[] = {
        {true, true, "before,addHalf,removeHalf,after"},
        {true, false, "before,addHalf,after"},
        {false, true, "before,removeHalf,after"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.forward);
        QWidget window;
        // Made in another order than the Tab order the holder sets.
        auto* after = new QPushButton(QStringLiteral("after"), &window);
        after->setObjectName(QStringLiteral("after"));
        auto* buttons = new AddRemoveButtons(&window);
        auto* before = new QPushButton(QStringLiteral("before"), &window);
        before->setObjectName(QStringLiteral("before"));
        // The pair is placed in the Tab order as one widget. The test expects its halves to be
        // visited between `before` and `after`, in spite of the creation order above.
        QWidget::setTabOrder(before, buttons);
        QWidget::setTabOrder(buttons, after);
        before->setGeometry(0, 0, 60, 20);
        buttons->setGeometry(0, 30, 35, 18);
        after->setGeometry(0, 60, 60, 20);
        window.show();
        buttons->SetAddEnabled(c.add);
        buttons->SetRemoveEnabled(c.remove);
        // The window must be active for the Tab key clicks to move focus and for `focusWidget` to
        // return a widget rather than null.
        QApplication::setActiveWindow(&window);
        const auto walk = [&](bool forward) {
            QStringList reached{QApplication::focusWidget()->objectName()};
            // The number of Tab presses is the number of commas. For example,
            // "before,addHalf,removeHalf,after" has 3 commas, giving 3 presses and 4 recorded
            // names.
            for (int i = 0; i < QString::fromLatin1(c.forward).count(u','); ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                                forward ? Qt::NoModifier : Qt::ShiftModifier);
                reached << QApplication::focusWidget()->objectName();
            }
            return reached;
        };
        // The forward walk starts from `before` and ends on `after`. The backward walk then starts
        // there, so reversing its names must give the forward chain again.
        before->setFocus(Qt::TabFocusReason);
        const QStringList forward = walk(true);
        EXPECT_EQ(forward.join(u','), QString::fromLatin1(c.forward));
        QStringList back = walk(false);
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(back.join(u','), QString::fromLatin1(c.forward));
    }
}

TEST(AddRemoveButtons, ThePressedLookFollowsTheDragAndStaysWhileTheHolderHandlesTheEvent) {
    Held h(true, true);
    h.press({5, 9});
    EXPECT_EQ(h.buttons.state().mButton, 1);
    // Unlike the press, a drag does test y. At y 25, below the 18-pixel height, no half is drawn
    // pressed.
    h.drag({5, 25}); // below the control
    EXPECT_EQ(h.buttons.state().mButton, 0);
    // A drag shows the pressed look on whichever half is under the pointer, including a half other
    // than the one first pressed.
    h.drag({25, 9});
    EXPECT_EQ(h.buttons.state().mButton, 2);
    h.drag({0, 9});
    EXPECT_EQ(h.buttons.state().mButton, 0);
    h.drag({5, 9});
    int pressedDuringAdd = -1;
    // This handler is connected after the one in `Held`, so it runs second. It still sees half 1
    // pressed, which shows the pressed look is cleared only after the Add handlers return.
    QObject::connect(&h.buttons, &AddRemoveButtons::Add,
                     [&] { pressedDuringAdd = h.buttons.state().mButton; });
    h.release({5, 9});
    EXPECT_EQ(pressedDuringAdd, 1);
    EXPECT_EQ(h.events, QStringList{"Add"});

    Held below(true, true);
    below.press({5, 9});
    below.drag({5, 25});
    // Releasing outside the pair, even after a press on an enabled half, raises nothing.
    below.release({5, 25});
    EXPECT_TRUE(below.events.isEmpty());
}

TEST(AddRemoveButtons, DisablingAPressedHalfKeepsItsPressedPictureAndRaisesNothing) {
    Held h(true, true);
    h.press({5, 9});
    // Disabling a half mid-press keeps `mButton` at 1, and the pressed picture wins over the
    // disabled one until the release.
    h.buttons.SetAddEnabled(false);
    EXPECT_EQ(h.buttons.state().mButton, 1);
    EXPECT_EQ(h.buttons.state().addPicture(false), Picture::AddPressed);
    h.release({5, 9});
    EXPECT_TRUE(h.events.isEmpty());
    // After the release clears `mButton`, the disabled picture shows.
    EXPECT_EQ(h.buttons.state().addPicture(false), Picture::AddDisabled);
}

TEST(AddRemoveButtons, PicturesByStateAndAppearance) {
    struct Case {
        int button;
        bool add, remove, dark;
        Picture addPic, removePic;
    } cases[] = {
        {0, true, false, false, Picture::Add, Picture::RemoveDisabled},
        {0, false, true, false, Picture::AddDisabled, Picture::Remove},
        {1, true, true, false, Picture::AddPressed, Picture::Remove},
        {2, true, true, false, Picture::Add, Picture::RemovePressed},
        {2, false, false, false, Picture::AddDisabled, Picture::RemovePressed},
        {0, true, false, true, Picture::DMAdd, Picture::DMRemoveDisabled},
        {0, false, true, true, Picture::DMAddDisabled, Picture::DMRemove},
        {1, true, true, true, Picture::DMAddPressed, Picture::DMRemove},
        {2, true, true, true, Picture::DMAdd, Picture::DMRemovePressed},
    };
    for (const Case& c : cases) {
        // The state object is tested without a widget, and its fields are set directly. The cases
        // show that `mButton` picks the pressed picture even for a disabled half, and that `dark`
        // switches to the DM pictures.
        AddRemoveButtonsState s;
        s.mButton = c.button;
        s.mAddEnabled = c.add;
        s.mRemoveEnabled = c.remove;
        EXPECT_EQ(s.addPicture(c.dark), c.addPic);
        EXPECT_EQ(s.removePicture(c.dark), c.removePic);
    }
}

TEST(AddRemoveButtons, TheAppearanceIsAskedAtEveryPaint) {
    Held h(true, true);
    setDark(false);
    // The appearance is changed after the pair was built and shown. Differing grabs therefore show
    // that the appearance is read at each paint and not stored when the pair is made.
    const QImage light = h.buttons.grab().toImage();
    setDark(true);
    const QImage dark = h.buttons.grab().toImage();
    h.press({5, 9});
    const QImage darkPressed = h.buttons.grab().toImage();
    EXPECT_NE(light, dark);
    EXPECT_NE(dark, darkPressed);
    // The plus sign of the add half is drawn at its own size at (0, 0).
    EXPECT_NE(light.pixelColor(9, 9), dark.pixelColor(9, 9));
}

TEST(AddRemoveButtons, MissingPicturesDrawNothingAndTheControlStillWorks) {
    const QString folder = tovtest::freshFolder("NoPictures");
    // The resources folder points at a fresh folder whose only Add.svg is not an image, so no
    // picture can be loaded.
    ASSERT_TRUE(tovtest::writeFile(folder + "/Add.svg", "not a picture"));
    Bundle::setResourcesFolder(folder);
    // The caches are cleared so that pictures loaded by earlier tests are not reused instead of
    // the broken file.
    BundleResources::resetCachesForTesting();
    Held h(true, true);
    const QImage image = h.buttons.grab().toImage();
    // Even with nothing to draw, the grab keeps the pair's full 35 by 18 size, and a click on the
    // add half still raises Add.
    EXPECT_EQ(image.size(), QSize(35, 18));
    h.press({5, 9});
    h.release({5, 9});
    EXPECT_EQ(h.events, QStringList{"Add"});
}
