// The decoration the window manager will give a window, asked before the window is shown.
#pragma once

#include <QMargins>

#include <optional>

class QWidget;

namespace FrameExtents {

// What the frame of `window` will add around its content (the borders, the title bar), as the
// window manager answers an EWMH frame-extents request for the window not shown yet; nothing off
// X11, when the window manager does not take such requests, or when it gives no answer within a
// hundred milliseconds. Creates the window's native window.
std::optional<QMargins> request(QWidget* window);

} // namespace FrameExtents
