// Whether a drag comes from another program: its data is then Qt's stand-in for the data another
// program holds, which reads that program's forms through Qt on the window's thread when asked for
// anything more than their names.
#pragma once

class QDropEvent;

namespace ForeignDrop {

// True for a drag that no window of this process started: no source widget, and data that Qt
// reads from the window system (a drag within the program carries the very data it started with,
// and so does a drop a caller makes itself).
bool isFromAnotherProgram(const QDropEvent& event);

} // namespace ForeignDrop
