// The thin scroller with a dark knob that the find and plain text areas can wear.
#pragma once

class QAbstractScrollArea;

namespace CoolScrollbar {

// The vertical scroll bar becomes small with a dark knob, in either appearance.
void apply(QAbstractScrollArea* area);

} // namespace CoolScrollbar
