// Another program's selection (the clipboard or PRIMARY) read on an X connection of the program's
// own, to the display Qt uses: its list of forms first, then its text in the form it lists that the
// program reads best, as the bytes it sends, in one piece or in parts. Neither Qt's event handling
// nor its conversion of the text takes part, so that an owner that answers slowly, never, or
// without end can be waited for as long work, with its Cancel, and its text held only within the
// memory bound.
#pragma once

#include <QByteArray>
#include <QClipboard>

namespace XSelectionReader {

// What reading gave.
struct Read {
    enum class Kind {
        Bytes,       // the text's bytes: UTF-8, or Latin-1 (STRING) with `latin1`
        NoText,      // no owner, or one that offers no text
        ForQt,       // an owner that offers text only in a form Qt converts (COMPOUND_TEXT, TEXT)
        NothingCame, // no answer, or none before the time limit
        Broken,      // the text stopped coming, came past the time limit, or changed its type
    };
    Kind kind = Kind::NoText;
    QByteArray bytes;
    bool latin1 = false;
};

// Reads the selection `mode` from the X server Qt is connected to. Asks the owner's list of forms
// (TARGETS), then its text as UTF8_STRING when listed, else as `text/plain;charset=utf-8`, else as
// STRING; each part of a text sent in parts is read as the type it is labelled with.
//
// Runs on the main thread inside long work that can be cancelled: it polls that work while it
// waits (LongWork::Cancelled once the user cancelled it). Each answer and each part may take
// kAnswerMs, the whole list of forms too, and the whole reading kWholeMs. What it holds is checked against
// the memory bound of the caller's scope: past it, the rest of the transfer is read to its end and dropped,
// so that its sender finishes, and then TooLarge is thrown. NoText without an X server.
Read read(QClipboard::Mode mode);

// How long the owner may take to answer and to send each part (the time Qt's own clipboard
// waits), and how long the whole reading may take.
inline constexpr int kAnswerMs = 5000;
inline constexpr int kWholeMs = 120000;

// Tests shorten the limits; 0 puts the program's back.
void setTimeLimitsForTesting(int answerMs, int wholeMs);

} // namespace XSelectionReader
