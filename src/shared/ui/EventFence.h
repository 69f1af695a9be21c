// Reads everything the window system holds for the program up to now, typed keys and clicks too.
#pragma once

#include <QEventLoop>

namespace EventFence {

// Lets Qt read and deliver, with `flags`, every event that the window system had queued for the
// program when this was called. On X11 a message the program sends itself through the X server
// comes behind every event the server had for it: events are delivered until that message has
// come through (for at most `timeoutMs`, which only a broken connection reaches), and then what
// came with it. Without X11 the events already queued are delivered.
void readThrough(QEventLoop::ProcessEventsFlags flags, int timeoutMs);

} // namespace EventFence
