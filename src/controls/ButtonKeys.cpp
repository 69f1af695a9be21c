// The keys of the self-drawn buttons.
#include "controls/ButtonKeys.h"

namespace ButtonKeys {

namespace {

// Keypad and Shift are masked out before the test: Shift with Space is plain, Control with Shift
// is not.
bool plain(Qt::KeyboardModifiers modifiers) {
    return (modifiers & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier;
}

} // namespace

bool presses(int key, Qt::KeyboardModifiers modifiers) {
    if (!plain(modifiers)) return false;
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// + and − are tested before the pressing keys, so they pick their half whichever half has the
// focus; Space with `focused` None gives None.
Half pairHalf(int key, Qt::KeyboardModifiers modifiers, Half focused) {
    if (!plain(modifiers)) return Half::None;
    if (key == Qt::Key_Plus) return Half::Add;
    if (key == Qt::Key_Minus || key == Qt::Key_Delete) return Half::Remove;
    return presses(key, modifiers) ? focused : Half::None;
}

} // namespace ButtonKeys
