// Which modal window (an alert, a question, a sheet) blocks a window's keys and clicks.
#pragma once

class QWidget;

// The modal window open on top when it blocks `window`, or null, as Qt decides what to hold back:
// an application-modal one blocks every window but itself and its own windows, a window-modal one
// the windows of its parent's line. Asked of the widgets themselves, it answers also before the
// window system has told the blocked windows, and for a window that does not exist yet.
QWidget* modalThatBlocks(const QWidget* window);
