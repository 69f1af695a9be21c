// The module OpenFile: the opening pipeline from a file to the text handed to a document window.
#pragma once

#include "fileio/OpenFileHost.h"
#include "shared/FileClass.h"

#include <QString>

#include <functional>
#include <memory>

namespace OpenFile {

// The encoding detectors decoding consults, each given a file and answering an EncodingID or -1.
// A member left empty answers -1.
struct Detector {
    std::function<qint64(const QString&)> DetectBOM;     // the byte-order mark's code
    std::function<qint64(const QString&)> DetectEA;      // the text-encoding attribute's code
    std::function<qint64(const QString&)> GuessEncoding; // the mark's code, else the guess scripts'
};

// The detection module's own calls (every answer -1 while it is not part of the program).
Detector defaultDetector();

// The shell and window side of opening; without one, OpenFileStart does nothing.
void setHost(OpenFileHost* host);
OpenFileHost* host();
// Replaces the detectors (tests give fixed answers); the default detectors when never set.
void setDetector(Detector detector);

// The single entry of the pipeline, one file per call. Drops a missing file, a folder or anything
// else that is not a regular file (a named pipe, a device), records the file as the last one used,
// stops when a window already shows it, refuses .rtf, .rtfd, .doc and .docx (any letter case),
// puts a new record on App.fc, then takes the indented-XML road (an ".xml" file while Option is
// held) or the plain-text road. Returns when the file is shown, refused or dropped; every alert on
// the way is answered before it returns.
void OpenFileStart(const QString& file);

// The plain-text road for `file`, whose new record is `fc` (also on App.fc): decides the encoding
// (byte-order mark, attribute, the encoding chosen for opening, the guess), reads the text strictly,
// removes NUL characters and hands the text to the host, or stops with an alert.
void OpenFilePlainText(const QString& file, const std::shared_ptr<FileClass>& fc);

// The text after the last point of a file name ("" when none, or when the name ends in a point),
// in its own letter case.
QString FileExtension(const QString& fileName);

// "This file is not supported." (Japanese on the Japanese interface), one OK button.
void ShowAlertUnsupported();

// The file exists but cannot be read: names the file and asks the user to check the access rights.
void ShowAlertNotReadable(const QString& file);

} // namespace OpenFile
