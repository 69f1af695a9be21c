// The interface's own look, set once at launch: the system font at the size the windows were laid
// out for, menus whose separators each show, also two side by side, and a ring around the focused
// control.
#pragma once

namespace InterfaceStyle {

// The height a menu separator takes, its line drawn across the middle.
inline constexpr int kSeparatorHeight = 9;

// Sets the application's font and style; call once the application object exists. The font stays:
// when anything else (a platform theme) sets another application font, the interface font is set
// again as soon as the event loop runs.
void install();

} // namespace InterfaceStyle
