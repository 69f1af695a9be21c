// The keys of the self-drawn buttons.
#include "controls/ButtonKeys.h"

namespace ButtonKeys {

namespace {

bool plain(Qt::KeyboardModifiers modifiers) {
    return (modifiers & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier;
}

} // namespace

bool presses(int key, Qt::KeyboardModifiers modifiers, Return returnKey) {
    if (!plain(modifiers)) return false;
    if (key == Qt::Key_Space) return true;
    return (key == Qt::Key_Return || key == Qt::Key_Enter) && returnKey == Return::Presses;
}

Half pairHalf(int key, Qt::KeyboardModifiers modifiers, Return returnKey) {
    if (!plain(modifiers)) return Half::None;
    if (key == Qt::Key_Plus || presses(key, modifiers, returnKey)) return Half::Add;
    if (key == Qt::Key_Minus || key == Qt::Key_Delete) return Half::Remove;
    return Half::None;
}

} // namespace ButtonKeys
