// What opening a file needs of the application shell and the document windows, and the sink that
// shows its alerts, which the application answers (see app/ui/AppLinks.h) and gives each opening.
#pragma once

#include "shared/FileClass.h"

#include <QString>

#include <memory>

namespace LongWork {
class Host;
}
namespace Other {
class AlertSink;
}

// One opened file, ready to be shown in a document window.
struct OpenedText {
    QString text; // the decoded text (NULs removed), or the re-indented XML; may be empty
    QString file; // absolute path of the file, as it was asked for
    // The record of the file, the one the opening returns; the window keeps it.
    // On the plain-text road isPleinText is true; useEncodingID, HasBOM, HasEA, isGuessedEncoding and
    // useUserSpecifiedEncoding tell how the encoding was found; Extention is the name's extension.
    std::shared_ptr<FileClass> fc;
    // True on the indented-XML road: no proxy icon, no encoding label (fc->isPleinText is false).
    bool indentedXml = false;
    // The window title: the file's name, or the name followed by ".txt" on the indented-XML road.
    QString title;
};

class OpenFileHost {
public:
    virtual ~OpenFileHost() = default;

    // When a document window already shows `file` (FileIdentity::sameFile), brings it to the front
    // and answers true.
    virtual bool IsOpendThisFile(const QString& file) = 0;

    // Whether Option (Alt) is held at this moment.
    virtual bool isOptionKeyDown() = 0;

    // Shows the text in a document window (the current one when it is
    // untouched, empty, editable and has no file, else a new one), prepares it by the open
    // preferences unless the extension is "xml", hands the record over and updates the title,
    // proxy icon, Window menu, encoding label, Open Recent and the checkup warning. A file that has
    // gone by then changes nothing. The text is handed over (moved), so that preparing a large
    // document can work in its buffer instead of copying it.
    virtual void OpenFileEnd(OpenedText opened) = 0;

    // The host that shows the opening's long work (and the guess scripts' within it).
    virtual LongWork::Host& longWorkHost() = 0;
    // The sink that shows the opening's alerts (a file refused, unreadable, too large, of an
    // unknown encoding, the Shift JIS question).
    virtual Other::AlertSink& alertSink() = 0;
};
