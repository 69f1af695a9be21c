// Keeping windows usable on the screens: finding a window's screen, pulling it into the screen's
// available area, placing it at the top-left, applying and reading stored frames; and the two
// questions about the open document-kind windows.
#pragma once

#include "shared/WindowPlacement.h"

class QScreen;
class QWidget;

namespace WindowEx {

// Bounds are a window's outer frame, title bar included, in global coordinates. The window system
// decorates a window only after it is shown: until then the decoration of the last decorated window
// stands in for its frame, and once the real frame is known the placements asked for meanwhile run
// again in their order (a frame set stays the outer frame, a rule keeps the content size where the
// window fits), so a window may be placed before or right after its first show.

// The screen holding the largest part of the window; the primary screen when it lies on none;
// null only when there are no screens.
QScreen* GetWindowScreen(QWidget* window);

// Raises a resizable window to its minimum size, then pulls its frame into the available area of
// its screen, moving it first and shrinking it only where it is larger than the area.
void AdjustWindow(QWidget* window);

// Shrinks a window taller than its screen's available area onto it, as AdjustWindow does; a window
// that is not taller stays where it was put (a sheet on its window).
void FitTallWindow(QWidget* window);

// Moves a tool panel, as little as it takes inside its screen's available area, to where it covers
// neither another visible panel nor a visible document-kind window's title and menu bars; it stays
// where it is when the area has no such place.
void StandClear(QWidget* panel);

// Sets the outer frame: position and size together.
void SetWindowBounds(QWidget* window, int left, int top, int width, int height);

// Puts the window `margin` inside the top-left corner of its screen's available area.
void SetCornerTopLeft(QWidget* window, int margin);

// Gives the window a stored frame (bottom-left origin against the primary screen, y upward) as
// its outer frame: a frame that meets no screen is moved onto the primary screen, and the window
// never becomes smaller than its minimum size.
void applyStoredFrame(QWidget* window, const WindowPlacement::StoredFrame& frame);

// The outer frame the window was placed at until the window system shows it there (till then it
// may not show yet, stand undecorated, or pass through other places while the window manager
// frames it), else its outer frame as the window system has it: what a window placed next to it
// goes by.
QRect placedFrame(QWidget* window);

// The height of the window's title bar (the top of its frame): as the window manager framed the
// window, or told it would; 0 when neither is known.
int titleBarHeight(const QWidget* window);

// The window's outer frame as a stored frame.
WindowPlacement::StoredFrame storedFrameOf(QWidget* window);

} // namespace WindowEx

namespace forWindow {

// The number of visible document-kind windows (see WindowOrder).
int documentWindowCount();

// The frontmost visible document-kind window, passing over panels and sheets in front of it;
// null when there is none.
QWidget* frontmostDocumentWindow();

// Turns automatic window tabbing off at launch.
void WindowTabbingOFF();

} // namespace forWindow
