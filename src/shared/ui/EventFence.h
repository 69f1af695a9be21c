// Reads everything the window system holds for the program up to now, typed keys and clicks too.
#pragma once

#include <QEventLoop>

namespace EventFence {

// Lets Qt read and deliver, with `flags`, every event that the window system had queued for the
// program when this was called. On X11 a message the program sends itself through the X server
// comes behind every event the server had for it: events are delivered until that message has
// come through, and then what came with it. However long a busy server takes to send it, nothing is
// given up: only a broken connection ends the wait early. A check of a test may give a limit in
// `timeoutMs`; a negative one waits for the message. Without X11 the events already queued are
// delivered.
void readThrough(QEventLoop::ProcessEventsFlags flags, int timeoutMs = -1);

} // namespace EventFence
