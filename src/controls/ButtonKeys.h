// The keys of the controls that draw themselves (the gear, the + − pair under a list), which get
// none of a push button's key handling from Qt.
#pragma once

#include <Qt>

namespace ButtonKeys {

// Whether the key presses the control as a push button's keys do: Space, Return and Enter. Return
// and Enter press it wherever it has the focus, as they press a push button with the ring (panels,
// sheets and dialogs alike): a default button behind the ring never takes them. Not with a
// modifier other than Shift (which some layouts need for +) and the keypad's.
bool presses(int key, Qt::KeyboardModifiers modifiers);

// The half of the + − pair a key presses, enabled or not, while `focused` has the focus: + the add
// half, − and Delete the remove half, and whatever presses a button the focused half.
enum class Half { None, Add, Remove };
Half pairHalf(int key, Qt::KeyboardModifiers modifiers, Half focused);

} // namespace ButtonKeys
