// The text of the clipboard or of PRIMARY for a paste inside the program: the one way the
// document's paste, its middle click, a text field's paste and Trim Clipboard Text read it.
//
// The program's own offer is read from what it offers (a document's text, read by the reader each
// call is handed, OwnOfferReader), never through the X server. Another program's text is read on X
// by the program's own reader (XSelectionReader) as the bytes its owner sends, and decoded by the
// program's own decoder within the memory bound: Qt converts no text on the window's thread.
// Reading it is long work from its first moment ("Pasting…": the busy cursor, then the progress
// window with its Cancel), with a limit on each answer and on the whole.
#pragma once

#include "clipboard/XTextForm.h"

#include <QByteArray>
#include <QClipboard>
#include <QString>

#include <functional>
#include <optional>

class QMimeData;
class QObject;

namespace LongWork {
class Host;
}
namespace Other {
class AlertSink;
}

namespace ClipboardText {

// What reading gave.
struct Result {
    enum class Kind {
        Text,         // `text` (not empty)
        None,         // no text offered (or the program's own, empty): nothing to say
        NoUsableText, // another program owns it and offers no text read here (an image alone)
        NothingCame,  // the owner did not answer in time
        DidNotArrive, // the text stopped coming, came empty, changed its type or outran the time
        Cancelled,    // the user cancelled the reading
    };
    Kind kind = Kind::None;
    QString text;
};

// What takes a text in: its work and its alerts are named after it.
enum class Route { Paste, Drop };

// How the program's own offers (the editor's) give their text: nullopt for an offer that is none
// of them. Throws TooLarge past the bound as read() does. Whoever reads hands it in: the offers
// belong to a layer above this one.
using OwnOfferReader = std::function<std::optional<QString>(const QMimeData&)>;

// Reads the text of `mode`, as long work shown by `host` while another program's text is read; the
// program's own offer is read by `ownOffer`. Throws std::bad_alloc (TooLarge) when the text passes
// the memory bound of the caller's scope; another program's text is then read to its end and
// dropped first.
Result read(QClipboard::Mode mode, LongWork::Host& host, const OwnOfferReader& ownOffer);

// A drop from another program (a drag that started in no window of this program) inside the
// memory bound, as a paste: its text is read as long work by the program's own reader (on X the
// drag's selection, in the forms `data` lists), never through Qt, and put in by `insert`; a text
// that would not fit or did not come is said as for a paste, in words of a drop (the memory alert
// names Drop); an empty one is a drop of nothing, and says nothing. A drag within the program carries its own
// data and is no concern of this. False when nothing was put in.
bool dropFromAnotherProgram(const QMimeData& data, LongWork::Host& host, Other::AlertSink& sink,
                            QObject* alertParent, const std::function<bool(const QString&)>& insert);

// Whether a drag from another program that carries `data` offers text that
// dropFromAnotherProgram() reads, from the forms it lists alone: nothing is asked of its owner.
bool dropOffersText(const QMimeData& data);

// A paste of `mode` inside the memory bound: `insert` puts the text in (inside the bound too, so
// it may check what writing it takes) and says whether it did. A text that would not fit shows the
// memory alert naming the paste; one that did not come says so, and so does a clipboard (not
// PRIMARY) whose owner offers no text (through `sink`, a sheet of `alertParent` when given); a
// cancelled one says nothing. False when nothing was put in.
bool paste(QClipboard::Mode mode, LongWork::Host& host, const OwnOfferReader& ownOffer,
           Other::AlertSink& sink, QObject* alertParent, const std::function<bool(const QString&)>& insert);

// How many bytes the program has decoded itself from another program's offers so far.
qint64 bytesDecoded();

// Tests without an X server answer for it: `answer` is asked instead of the X server (an empty
// one asks the server again). Its bytes stand for what the reader took within the bound.
struct Answer {
    enum class Kind { Bytes, NotOffered, NoUsableText, NothingCame, DidNotArrive };
    Kind kind = Kind::NotOffered;
    QByteArray bytes;
    XTextForm::Form form = XTextForm::Form::Utf8;
};
void setX11AnswerForTesting(std::function<Answer(QClipboard::Mode)> answer);

} // namespace ClipboardText
