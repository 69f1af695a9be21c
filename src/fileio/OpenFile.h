// The module OpenFile: the opening pipeline from a file to the text handed to a document window.
#pragma once

#include "fileio/OpenFileHost.h"
#include "fileio/TextGuess.h"
#include "shared/EncodingTables.h"
#include "shared/FileClass.h"

#include <QString>

#include <functional>
#include <memory>

namespace OpenFile {

// The encoding detectors decoding consults, each given a file and answering an encoding or
// NotDetermined. A member left empty answers NotDetermined. Tests give fixed answers.
struct Detector {
    std::function<EncodingID(const QString&)> DetectBOM; // the byte-order mark's code
    std::function<EncodingID(const QString&)> DetectEA;  // the text-encoding attribute's code
    // The mark's code, else the guess scripts', and whether the guess stopped for want of perl or
    // at the user's request.
    std::function<TextGuess::GuessResult(const QString&)> GuessEncoding;
};

// The detection module's own calls. The guess scripts are watched by `monitor` (the program's
// progress window with Cancel); without one they run blocking, with no Cancel.
Detector defaultDetector(PerlProcess::Monitor* monitor = nullptr);

// What one opening is given: the shell that shows the text, the detectors, and the encoding the
// user chose for opening (EncodingID::Auto detects it; another code is forced on a file that has
// neither a byte-order mark nor the encoding attribute).
struct Opening {
    OpenFileHost& host;
    Detector detector;
    EncodingID chosenEncoding = EncodingID::Auto;
};

// The single entry of the pipeline, one file per call. Refuses with the not-readable alert a path
// that may stand for a file name that is not valid UTF-8 (such a name reads as U+FFFD and would
// reach a look-alike file); drops a missing file, a folder or anything else that is not a regular
// file (a named pipe, a device), records the file as the last one used, stops when a window already
// shows it, refuses .rtf, .rtfd, .doc and .docx (any letter case), refuses a file larger than
// TextFileRead::largestOpenableSize() with the too-large alert, makes a new record, then takes the
// indented-XML road (an ".xml" file while Option is held) or the plain-text road. Running out of
// memory on the way ends the opening with the too-large alert, never the program. Every alert goes
// through the host's sink (OpenFileHost::alertSink). Returns when the file is shown, refused or
// dropped, every alert on the way answered: the new record (the one the host is given with the
// text), or null when the opening stopped before making one.
std::shared_ptr<FileClass> OpenFileStart(const QString& file, const Opening& opening);

// The plain-text road for `file`, whose new record is `fc`: decides the encoding (byte-order mark,
// attribute, the encoding chosen for opening, the guess), reads the text strictly, removes NUL
// characters and hands the text to the host, or stops with an alert.
void OpenFilePlainText(const QString& file, const std::shared_ptr<FileClass>& fc, const Opening& opening);

// The text after the last point of a file name ("" when none, or when the name ends in a point),
// in its own letter case.
QString FileExtension(const QString& fileName);

// The opening's alerts, each shown through `sink`.
// "This file is not supported." (Japanese on the Japanese interface), one OK button.
void ShowAlertUnsupported(Other::AlertSink& sink);

// The file exists but cannot be read: names the file and asks the user to check the access rights.
void ShowAlertNotReadable(Other::AlertSink& sink, const QString& file);

// The file is too large to open in the memory available: names the file, its size, the memory the
// opening would need (`needed`; -1 for what its size alone takes) and the memory available.
void ShowAlertTooLarge(Other::AlertSink& sink, const QString& file, qint64 size, qint64 needed = -1);

// The encoding could not be guessed because perl cannot be run.
void ShowAlertNoPerl(Other::AlertSink& sink, const QString& file);

// Whether `path` may stand for a file whose name is not valid UTF-8: one of its parts holds U+FFFD
// and the folder above that part holds a name that does not survive decoding and encoding
// (QFile::encodeName(QFile::decodeName(n)) != n) and decodes to that part. Such a name reads as the
// same text as its valid look-alike, so the path cannot tell them apart.
bool mayNameAnUndecodableFile(const QString& path);

} // namespace OpenFile
