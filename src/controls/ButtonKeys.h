// The keys of the controls that draw themselves (the gear, the + − pair under a list), which get
// none of a push button's key handling from Qt.
#pragma once

#include <Qt>

namespace ButtonKeys {

// Whether Return and Enter press the control. They do wherever it has the focus, as they press a
// push button with the ring (panels, sheets and dialogs alike): a default button behind the ring
// never takes them. LeftToWindow leaves them to the window instead.
enum class Return { Presses, LeftToWindow };

// Whether the key presses the control as a push button's Space does: Space, and Return and Enter
// where `returnKey` says so. Not with a modifier other than Shift (which some layouts need for +)
// and the keypad's.
bool presses(int key, Qt::KeyboardModifiers modifiers, Return returnKey);

// The half of the + − pair a key presses, enabled or not: + and whatever presses a button the add
// half, − and Delete the remove half.
enum class Half { None, Add, Remove };
Half pairHalf(int key, Qt::KeyboardModifiers modifiers, Return returnKey);

} // namespace ButtonKeys
