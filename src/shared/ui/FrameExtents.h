// The decoration the window manager will give a window, asked before the window is shown.
#pragma once

#include <QMargins>
#include <QRect>

#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace FrameExtents {

// What the frame of `window` will add around its content (the borders, the title bar), as the
// window manager answers an EWMH frame-extents request for the window not shown yet; nothing off
// X11, when the window manager does not take such requests, or when it gives no answer within a
// hundred milliseconds. Creates the window's native window.
std::optional<QMargins> request(QWidget* window);

// The outer frame of `window` as the X server has it now, once the window manager has put the
// window into its frame (the window's place and size on the screen and the frame extents the
// window manager set); nothing before that, or off X11. Qt's own idea of a window's place may lag
// behind or pass through places the window manager gave only on the way.
std::optional<QRect> frameOnScreen(const QWidget* window);

// Calls `changed` after each report of the window system that may change what Qt knows of the
// frame of `window`: the window manager set its frame extents, or reparented, mapped or configured
// it. A window manager may frame a window without moving its content, so that Qt sends the widget
// no event at all. The call comes once Qt has handled the report, and never after `owner` is gone
// (the watch ends with it). Nothing off X11.
void watch(QWidget* window, QObject* owner, std::function<void()> changed);

} // namespace FrameExtents
