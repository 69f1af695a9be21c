// Other X programs' requests for the program's PRIMARY selection, clipboard and drag
// (XdndSelection), answered by the program's own transport rather than Qt's.
//
// Qt answers a request on the window's thread, sends a large text in parts with a fixed time limit
// on each part and its own part size, and needs the window's thread to hear that a part was taken:
// long work that holds that thread, or a requestor slower than the limit, left other programs
// waiting for ever. Here the window's thread only makes the text asked for (once per offer, as long
// work when large); an X connection and a thread of the program's own then send it, in parts where
// it is large, to each requestor at its own pace, several at once, and give a requestor up only
// when it has taken nothing for a while, or at once when it has gone (its window's end is watched).
//
// Qt's drag source is worse still: it writes a drag's whole text in one request, which the X
// server refuses above its limit (16 MiB on a usual server), and Qt then ends the program. So the
// requests for the program's own drag are taken from Qt too, those that the drag's target makes
// while the drag passes over it (a Qt text field asks for the text there) and those after its drop.
//
// At the program's end the transport keeps the offers' promise: a clipboard manager is handed the
// copied text by the transport itself, and the transfers in progress finish, or end so that their
// requestors learn that they failed, before the program gives its selections up.
#pragma once

#include "clipboard/XTextForm.h"

#include <QByteArray>

#include <map>

class QMimeData;

namespace LongWork {
class Host;
}

namespace XSelectionOwner {

// What an offer gives for one request. It answers in the forms of text whatever the name a requestor
// asks them by (Utf8 as UTF8_STRING, text/plain and text/plain;charset=utf-8). TEXT, whose encoding
// ICCCM leaves to the owner, is answered as COMPOUND_TEXT, which holds every text, and as STRING
// only where no COMPOUND_TEXT can be had.
struct Texts {
    // Whether it offers text at all: its list of forms (TARGETS) names the text forms.
    bool offered = false;
    // The bytes of each form asked for and had.
    std::map<XTextForm::Form, QByteArray> bytes;
};

// The program's own data on the clipboard or PRIMARY: a QMimeData that is also one of these is
// answered by the transport; Qt answers any other data itself.
class Offer {
public:
    virtual ~Offer() = default;
    // On the window's thread, while no long work runs: the texts asked for, those that cannot be
    // had left empty. For TEXT it is asked for COMPOUND_TEXT, and then for Latin-1 alone only
    // where that could not be had.
    virtual Texts textsFor(XTextForm::Forms forms) = 0;
};

// From now on, where the program runs on X, answers the requests for a selection that holds an
// Offer; elsewhere, or when no connection of its own can be had, Qt answers them.
void start();

// The data of a drag of the program, about to start. Data that is also an Offer: from now on, while
// it lives and until another drag's replaces it, the requests for the drag's selection are
// answered from it as the clipboard's are (in parts when large, the text made once within the
// memory bound), during the drag and after its drop, until the target has taken the text. Its type
// list is Qt's, written from the data's formats() as the drag starts; TIMESTAMP is left to Qt.
// Without the transport, Qt answers. Every drag of the program names its data here as it starts:
// other data (a list's rows) is Qt's to answer, and no longer the last offer's.
void offerDrag(QMimeData* data);

// At the program's end, on the window's thread once its windows are gone. Where the clipboard
// holds an Offer and a clipboard manager runs, the manager is asked to save the clipboard
// (CLIPBOARD_MANAGER, SAVE_TARGETS) and its requests are answered by the transport, in parts when
// large, the text made within the memory bound (a text that cannot be made is refused). That and
// every transfer in progress are waited for as long work shown by `host`, which Cancel and Escape
// end; a requestor that takes nothing for a while is given up as always, and a requestor or a manager
// that goes (ends, or is killed) at once. What has not ended then
// ends so that its requestor learns it failed where the protocol lets it: a request not yet
// answered is refused, a text announced in parts but not yet taken is withdrawn. Then the program
// gives up the selections that hold an Offer, so that nothing of them is answered or handed over
// after this (Qt's own hand-over at its end would send nothing of a large text).
void finish(LongWork::Host& host);

} // namespace XSelectionOwner
