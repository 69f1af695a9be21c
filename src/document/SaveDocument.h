// Saving a document's text to its file: the save choices, the close question, and the write itself.
#pragma once

#include "document/PieceEncoder.h"
#include "shared/EncodingTables.h"
#include "shared/FileClass.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

namespace Other {
class AlertSink;
}

namespace SaveDocument {

// The name of the text-encoding extended attribute on Linux.
inline constexpr char kTextEncodingAttribute[] = "user.com.apple.TextEncoding";

// The choices one save is made with: EncodingID (0 keeps the file's own), LineBreakID, and whether
// the text-encoding attribute is written (else removed).
using SaveChoices = EncodingSetting::SaveChoices;

// saveFileSetting: loads the save preferences into `choices`; the preferred encoding CP932 brings
// CRLF and MacJapanese brings CR when their preferences are on.
void saveFileSetting(SaveChoices& choices);

// Where a save goes.
struct SaveRoute {
    bool showSavePanel = false; // true: the save panel, starting in `file`'s folder when there is one
    QString file;               // the document's file, also when nothing is at its path; else empty
};

// The document's file: the record's file (the path it was opened or saved at, kept through a
// rename on disk), else empty.
QString documentFile(const FileClass* fc);

// saveFileStart: saves in place when the window shows its file (`representedFile`, the proxy icon)
// and a file is at the record's path; otherwise the save panel.
SaveRoute saveFileStart(const FileClass* fc, const QString& representedFile);

// File > Save, and Save in the close question: saveFileSetting into `choices`, then saveFileStart.
// The window breaks undo coalescing first (File > Save).
SaveRoute FileSave(SaveChoices& choices, const FileClass* fc, const QString& representedFile);

// The close question's answers, with the numbers SaveAlert returns.
enum class SaveAlertAnswer { Save = 0, Cancel = 1, DontSave = 2 };

// SaveAlert's question only: the caution alert "Save" (Return), "Cancel" (Escape) and "Don’t Save",
// application-modal, naming the window's title and standing on `window`, shown through `sink`. No
// answer (no alert shown) counts as Cancel. On Save the window goes on with FileSave, keeping the
// window open.
SaveAlertAnswer askSaveChanges(Other::AlertSink& sink, const QString& windowTitle, QObject* window = nullptr);

// Whether writing `file` would replace bytes the document never saw: `file` is the record's file
// (its path, or the file the record took wherever it is now), something is there, and it is not in
// the state the record took at the opening or the last save (another file, another size or another
// modification time). Nothing at the path is no change: the save writes it anew.
bool changedOnDisk(const FileClass* fc, const QString& file);

// The question before such a write: "The file “name” has been changed by another program since it
// was opened. Do you want to overwrite it?", Overwrite and Cancel, a sheet of `window` shown
// through `sink`. Cancel is the default button: Return and Escape both answer it. True only for
// Overwrite.
bool askOverwriteChanged(Other::AlertSink& sink, const QString& file, QObject* window = nullptr);

// True when `file` may be written now: it holds nothing the document did not see, or the user
// chose Overwrite in the question (asked through `sink`).
bool mayWriteOver(Other::AlertSink& sink, const FileClass* fc, const QString& file,
                  QObject* window = nullptr);

// "keep" (0) resolved against the document's record: the record's 1 to 4 (3 with a byte-order mark
// becomes 2), else 1. Any other code is returned as it is.
EncodingID resolveEncodingID(EncodingID encodingID, const FileClass* fc);

// The text with every line break (CR LF, CR, LF) made LF (0), CR LF (1) or CR (2); any other code
// keeps the text's own line breaks.
QString convertLineBreaks(const QString& text, LineBreakID lineBreaksID);

// The bytes of the text in an encoding 1 to 7, or none when the encoding cannot hold it (the loss
// check: the bytes decode back to the text byte for byte). A leading U+FEFF stays in UTF-8 and is
// dropped before every other encoding, which writes its own mark where it has one.
std::optional<QByteArray> encodeText(const QString& text, EncodingID encodingID);

// encodeText of the text with its line breaks converted (convertLineBreaks), for the bytes a save
// writes; the same result, found without a converted copy of the whole text.
std::optional<QByteArray> encodeWithLineBreaks(const QString& text, LineBreakID lineBreaksID,
                                               EncodingID encodingID);
// The attribute value of an encoding 1 to 7 ("utf-8;134217984" …); empty for other codes.
QByteArray attributeValue(EncodingID encodingID);

// The encoding label after a save: "File Saved: ", then "EA | ", "BOM | ", and the encoding's name.
QString savedLabel(const FileClass& fc);

enum class SaveStatus {
    Saved,       // the file was written; apply the result to the window
    InTrash,     // refused: the file lies in the Trash (the alert was shown)
    Garbled,     // refused: the encoding cannot hold the text (the loss alert was shown)
    WriteFailed, // the write failed, the old file is untouched (the error alert was shown)
};

struct SaveResult {
    SaveStatus status = SaveStatus::WriteFailed;
    // The encoding after resolving "keep" (the choice itself for an empty text).
    EncodingID encodingID = EncodingID::Auto;
    QString garbledEncoding; // Garbled: the encoding's name shown in the alert
    int error = 0;           // WriteFailed: the errno value
    // Saved: the window's new record (File, useEncodingID, LinebreaksID, HasEA, HasBOM,
    // isGuessedEncoding false, isPleinText true), its encoding label (empty for an empty text) and,
    // for a save that renames the window, its title.
    FileClass fc;
    QString label;
    QString title;
};

// saveFile: writes `text` to `file` with `choices`, resolving "keep" against `fc` (the window's
// record, or none). Refusals and failures show their alert through `sink` (the Trash alert
// application-modal, the loss and error alerts as sheets of `window`) and change nothing on disk.
// The resolved encoding is returned, never stored in the choices. After Saved the window takes fc
// and label, marks itself unchanged, breaks undo coalescing and, when renaming, takes the title,
// proxy icon and Open Recent.
SaveResult saveFile(Other::AlertSink& sink, const QString& text, const QString& file, const FileClass* fc,
                    const SaveChoices& choices, QObject* window = nullptr);
// The same save of a text read piece by piece (a document's storage), encoded without a whole copy.
SaveResult saveFile(Other::AlertSink& sink, const TextPieces& text, const QString& file, const FileClass* fc,
                    const SaveChoices& choices, QObject* window = nullptr);

} // namespace SaveDocument
