// A paste or a drop into a line field (QLineEdit: a name, a pattern, a number), read as the
// document's paste reads it (ClipboardText): Qt's own paste would wait for another program on the
// window's thread, without a sign or a way out, and hold whatever it sends, and Qt's own drop
// would cut a text at the field's length without a word. A line field holds one line: a pasted or
// dropped text's line breaks become spaces.
#pragma once

#include "clipboard/ui/ClipboardText.h"

#include <QClipboard>

class QEvent;
class QLineEdit;

namespace Other {
class AlertSink;
}

namespace LineFieldPaste {

// Pastes the text of `mode` over the field's selection, as QLineEdit's paste does (the field's
// validator holds). Another program's text is read as long work shown by the window system's
// host; a text that would not fit in memory shows the memory alert naming the paste, one that the
// field cannot hold whole (its length limit, 32,767 units unless set) is not pasted and an alert
// says why, and one that did not come says so, through `sink`, as sheets of the field's window.
// False when nothing was pasted.
bool paste(QLineEdit* field, QClipboard::Mode mode, Other::AlertSink& sink,
           const ClipboardText::OwnOfferReader& ownOffer);

// A drag over the field and its drop (DragEnter, DragMove, Drop, as the application's drop guard
// hands them on). Another program's is taken as every drop target takes it (ForeignDrop::handle),
// its text read by the program's own reader; a drag of the program's own, from anywhere but the
// field itself (the document, another field), is a copy. The text goes in where it was dropped,
// as one line; one that the field cannot hold whole does not go in at all, the drop is refused
// (so a drag from the document keeps its text there too) and an alert says why, through `sink`,
// once the drag's source was told. True when the event was taken here; false for any other event
// and for a drag within the field itself, which Qt's own handling moves.
bool dragEvent(QLineEdit* field, QEvent& event, Other::AlertSink& sink);

// Installs, once, the application-wide filter by which Ctrl+V (every key of the platform's Paste),
// the middle click and the context menu's Paste of every editable line field paste through
// paste(), showing their alerts through `sink`, which lives as long as the application.
void install(Other::AlertSink& sink, const ClipboardText::OwnOfferReader& ownOffer);

} // namespace LineFieldPaste
