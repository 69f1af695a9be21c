// Another program's selection (the clipboard, PRIMARY or a drop's) read on an X connection of the program's
// own, to the display Qt uses: its list of forms first, then its text in the form it lists that the
// program reads best, as the bytes it sends, in one piece or in parts. Neither Qt's event handling
// nor its conversion of the text takes part, so that an owner that answers slowly, never, or
// without end can be waited for as long work, with its Cancel, and its text held only within the
// memory bound.
#pragma once

#include "clipboard/XTextForm.h"

#include <QByteArray>
#include <QClipboard>
#include <QStringList>

namespace XSelectionReader {

// What reading gave.
struct Read {
    enum class Kind {
        Bytes,       // the text's bytes, in `form`
        NoText,      // no owner
        Unusable,    // an owner that lists no text in a form read here (an image alone), or
                     // refuses each it lists
        NothingCame, // no answer, or none before the time limit
        Broken,      // the text stopped coming, came past the time limit, or changed its type
    };
    Kind kind = Kind::NoText;
    QByteArray bytes;
    // What the bytes are, by the type the owner labelled them with.
    XTextForm::Form form = XTextForm::Form::Utf8;
};

// Whether the program runs on X, where this reader reads; elsewhere it reads nothing.
bool onX();

// Reads the selection `mode` from the X server Qt is connected to. Asks the owner's list of forms
// (TARGETS), then its text in the first of these forms it lists: UTF8_STRING,
// `text/plain;charset=utf-8`, COMPOUND_TEXT, STRING, TEXT, `text/plain` (an owner that gives no
// list is asked for STRING). A form the owner refuses after listing it is followed by the next.
// Each part of a text sent in parts is read as the type it is labelled with.
//
// Runs on the main thread inside long work that can be cancelled: it polls that work while it
// waits (LongWork::Cancelled once the user cancelled it). Each answer and each part may take
// kAnswerMs, the whole list of forms too, and the whole reading kWholeMs. What it holds is checked against
// the memory bound of the caller's scope: past it, the rest of the transfer is read to its end and dropped,
// so that its sender finishes, and then TooLarge is thrown. NoText without an X server.
Read read(QClipboard::Mode mode);

// Reads the text of a drop from another program that is under way (its selection XdndSelection,
// owned by the drag's source) as read() does, while its drop event is handled. It asks at the time
// of the XdndDrop (as XDND says, and as a Qt program's drag requires: it answers no other time)
// for the forms the drag listed as it entered (its XdndTypeList), in the order read() asks them.
// The drag's list stands for the owner's list of forms: a source need not answer TARGETS. The drag
// messages (XdndEnter, XdndDrop) that reach the program's windows on Qt's connection are watched
// from the application's start, before Qt handles them. A drop whose messages were not seen
// (there is no X connection of Qt's to watch) is asked at the present time, with a warning, for
// the forms `offered` as Qt names them ("text/plain" for UTF8_STRING, STRING, TEXT and text/plain).
// A drag's source whose window goes meanwhile (its program ended) ends the wait at once, as one
// that did not answer in time.
Read readDrop(const QStringList& offered);

// While one lives (on the main thread, around the taking of a drop: its reading, decoding and
// putting in, which let the event loop run), another program's drop is being taken. Qt keeps one
// record of the drag under way and tells the source of the drop it names how the drop went when
// the drop's handler returns: a drag that came meanwhile would take that record's place, and the
// first source would never be told. So every drag message that reaches the program's windows
// meanwhile is answered here and kept from Qt: a drag's position is refused (XdndStatus without
// accept) and a drop is told it failed (XdndFinished without accept), also after the taking for a
// drag that began during it, until it leaves or drops.
class TakingADrop {
public:
    TakingADrop();
    ~TakingADrop();
    TakingADrop(const TakingADrop&) = delete;
    TakingADrop& operator=(const TakingADrop&) = delete;
};

// Whether a drag that lists `offered` (as Qt names them) offers text in a form readDrop() reads.
bool dropOffersText(const QStringList& offered);

// How long the owner may take to answer and to send each part (the time Qt's own clipboard
// waits), and how long the whole reading may take.
inline constexpr int kAnswerMs = 5000;
inline constexpr int kWholeMs = 120000;

// Tests shorten the limits; 0 puts the program's back.
void setTimeLimitsForTesting(int answerMs, int wholeMs);

} // namespace XSelectionReader
