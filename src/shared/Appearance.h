// Whether the desktop shows the dark appearance, asked at every paint (controls keep no state).
#pragma once

namespace Appearance {

// True when the application palette's window colour is dark (lightness below 128).
bool isDark();

} // namespace Appearance
