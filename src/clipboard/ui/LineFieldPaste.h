// A paste into a line field (QLineEdit: a name, a pattern, a number), read as the document's paste
// reads it (ClipboardText): Qt's own paste would wait for another program on the window's thread,
// without a sign or a way out, and hold whatever it sends. A line field holds one line: a pasted
// text's line breaks become spaces.
#pragma once

#include "clipboard/ui/ClipboardText.h"

#include <QClipboard>

class QDropEvent;
class QLineEdit;

namespace Other {
class AlertSink;
}

namespace LineFieldPaste {

// Pastes the text of `mode` over the field's selection, as QLineEdit's paste does (the field's
// length limit and validator hold). Another program's text is read as long work shown by the
// window system's host; a text that would not fit shows the memory alert naming the paste, one
// that did not come says so, through `sink`, as sheets of the field's window. False when nothing
// was pasted.
bool paste(QLineEdit* field, QClipboard::Mode mode, Other::AlertSink& sink,
           const ClipboardText::OwnOfferReader& ownOffer);

// A drop on the field from another program (as the application's drop guard hands it on): its
// text is read by the program's own reader as a paste's is (ForeignDrop::takeText), and goes in
// where it was dropped, as one line. False when nothing was put in (and for a drag that started in
// this program, which Qt's own drop handles).
bool drop(QLineEdit* field, QDropEvent* event, Other::AlertSink& sink);

// Installs, once, the application-wide filter by which Ctrl+V (every key of the platform's Paste),
// the middle click and the context menu's Paste of every editable line field paste through
// paste(), showing their alerts through `sink`, which lives as long as the application.
void install(Other::AlertSink& sink, const ClipboardText::OwnOfferReader& ownOffer);

} // namespace LineFieldPaste
