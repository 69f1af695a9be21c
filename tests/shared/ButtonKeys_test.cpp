// Space presses a button only without Ctrl, Alt or Meta: every kind of button, the program's own
// included, with each modifier, through the filter that the test main installs as the launch does.
// A key kept from a button goes on to its window, and a Ctrl+Space shortcut still works.
#include "TestSupport.h"
#include "controls/ui/SmallCheckBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr int kTimeoutMs = tovtest::kPatientMs; // only a fault waits this long

// A window that records the keys that reach it.
class Window : public QWidget {
public:
    QList<QKeyCombination> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->keyCombination()); }
};

struct ButtonKind {
    const char* name;
    std::function<QAbstractButton*(QWidget*)> make;
};

const ButtonKind kButtons[] = {
    {"push button", [](QWidget* parent) { return new QPushButton(QStringLiteral("Save"), parent); }},
    {"check box", [](QWidget* parent) { return new QCheckBox(QStringLiteral("Box"), parent); }},
    {"radio button", [](QWidget* parent) { return new QRadioButton(QStringLiteral("Radio"), parent); }},
    {"tool button",
     [](QWidget* parent) {
         auto* button = new QToolButton(parent);
         button->setText(QStringLiteral("Tool"));
         button->setFocusPolicy(Qt::StrongFocus);
         return button;
     }},
    {"the program's small check box",
     [](QWidget* parent) { return new SmallCheckBox(QStringLiteral("Small"), parent); }},
};

struct Held {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    bool presses;
};

const Held kHeld[] = {
    {"Space", Qt::NoModifier, true},
    {"Shift+Space", Qt::ShiftModifier, true},
    {"Ctrl+Space", Qt::ControlModifier, false},
    {"Alt+Space", Qt::AltModifier, false},
    {"Meta+Space", Qt::MetaModifier, false},
    {"Ctrl+Shift+Space", Qt::ControlModifier | Qt::ShiftModifier, false},
    {"Ctrl+Alt+Space", Qt::ControlModifier | Qt::AltModifier, false},
};

// Space pressed and released on the focused button, as the window system delivers it.
void pressSpace(QWidget* focused, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, modifiers, QStringLiteral(" "));
    QApplication::sendEvent(focused, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, modifiers, QStringLiteral(" "));
    QApplication::sendEvent(focused, &release);
}

bool focusedIn(Window& window, QWidget* button) {
    window.show();
    window.activateWindow();
    button->setFocus();
    return tovtest::waitUntil(
        [&] { return QApplication::activeWindow() == &window && QApplication::focusWidget() == button; },
        kTimeoutMs);
}

} // namespace

TEST(ButtonKeys, SpacePressesAButtonOnlyWithoutCtrlAltOrMeta) {
    for (const ButtonKind& kind : kButtons) {
        for (const Held& held : kHeld) {
            SCOPED_TRACE(std::string(kind.name) + ", " + held.name);
            Window window;
            QAbstractButton* button = kind.make(&window);
            int clicks = 0;
            QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
            ASSERT_TRUE(focusedIn(window, button));
            pressSpace(button, held.modifiers);
            EXPECT_EQ(clicks, held.presses ? 1 : 0);
            EXPECT_FALSE(button->isDown());
            // A key the button does not take goes on to its window, as an ignored key does.
            const QKeyCombination key(held.modifiers, Qt::Key_Space);
            EXPECT_EQ(window.keys.contains(key), !held.presses);
        }
    }
}

TEST(ButtonKeys, ASpaceThatPressedTheButtonEndsItsClickWhateverIsHeldThen) {
    Window window;
    auto* button = new QPushButton(QStringLiteral("Save"), &window);
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    ASSERT_TRUE(focusedIn(window, button));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(button, &press);
    EXPECT_TRUE(button->isDown());
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "));
    QApplication::sendEvent(button, &release);
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(clicks, 1);
}

TEST(ButtonKeys, CtrlSpaceStillWorksAsAShortcutWithAButtonFocused) {
    Window window;
    auto* button = new QPushButton(QStringLiteral("Save"), &window);
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    auto* action = new QAction(&window);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space));
    window.addAction(action);
    int triggered = 0;
    QObject::connect(action, &QAction::triggered, [&triggered] { ++triggered; });
    ASSERT_TRUE(focusedIn(window, button));
    QTest::keyClick(button, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(clicks, 0);
}
