// Another program's text on the clipboard or as PRIMARY, for a paste: read as the UTF-8 bytes it
// offers and decoded by the program's own decoder within the memory bound, so that Qt converts no
// text on the window's thread. On X, text offered as UTF8_STRING only (xclip's, most programs')
// is read on a connection of the program's own: Qt's clipboard would hand it over only as a
// string it converted itself.
#pragma once

#include <QByteArray>
#include <QClipboard>
#include <QString>

#include <functional>
#include <optional>

class QMimeData;

namespace LongWork {
class Host;
}

namespace ForeignSelectionText {

// What asking the owner of a selection for its UTF8_STRING (or, refused that, its Latin-1 STRING)
// gave: its bytes, a refusal of both (or no X server to ask), or nothing in time.
struct Answer {
    enum class Kind { Bytes, NotOffered, DidNotArrive };
    Kind kind = Kind::NotOffered;
    QByteArray bytes;
    bool latin1 = false; // the bytes are STRING's, Latin-1
};

// The text another program offers as `mode` (`data`, Qt's view of its offer): UTF-8 bytes offered
// by name, else the UTF8_STRING bytes read from the X server, else its Latin-1 STRING bytes, else
// the text Qt reads (an offer in neither form, or no X server). A large text is read and decoded as
// long work shown by `host`, beside the window's thread. Throws std::bad_alloc (TooLarge) when the
// text passes the memory bound of the caller's scope; nullopt when it did not arrive (or arrived
// empty). The busy cursor shows meanwhile.
std::optional<QString> read(const QMimeData& data, QClipboard::Mode mode, LongWork::Host& host);

// How many bytes the program has decoded itself from another program's offers so far.
qint64 bytesDecoded();

// Tests without an X server answer for it: `answer` is asked instead of the X server (an empty
// one asks the server again). The bytes it gives stand for what the server handed over after the reader had
// checked their size.
void setX11AnswerForTesting(std::function<Answer(QClipboard::Mode)> answer);

} // namespace ForeignSelectionText
