// The module TextGuess: the detectors that decide a file's EncodingID before its text is read.
#pragma once

#include "shared/EncodingID.h"

#include <QByteArrayView>
#include <QString>

namespace PerlProcess {
class Monitor;
}

namespace TextGuess {

// Why a guess stopped before a script could name an encoding.
enum class GuessStop {
    None,        // the scripts ran: the code is theirs
    PerlMissing, // perl could not be run at all
    Cancelled,   // the user ended a script through the monitor
};

struct GuessResult {
    EncodingID code = EncodingID::NotDetermined;
    GuessStop stop = GuessStop::None;

    GuessResult(EncodingID c = EncodingID::NotDetermined, GuessStop s = GuessStop::None) : code(c), stop(s) {}
};

// The code of the file's byte-order mark: 1 (EF BB BF), 17 (FF FE 00 00), 18 (00 00 FE FF),
// 3 (FF FE), 4 (FE FF), tested in that order; NotDetermined for no mark. Bytes past the end of a short file
// match nothing (a file of just FF FE gives 3); a file that cannot be read gives NotDetermined.
EncodingID DetectBOM(const QString& file);
// The same test on the file's first bytes (any number; only the first four count).
EncodingID DetectBOMInBytes(QByteArrayView head);

// The code named by the file's "com.apple.TextEncoding" attribute (user.com.apple.TextEncoding):
// the value's text before its first ";", by EncodingSetting::EncodingNameToEncodingID. NotDetermined when
// there is no attribute, the file system keeps none, the value has no ";" (a bare "utf-8" included)
// or it names nothing known.
EncodingID DetectEA(const QString& file);

// The byte-order mark's code when the file has one (no script runs); else the code named by the
// first guess script that prints anything (Guess0, Guess1, Guess2 in turn); else NotDetermined, as
// for a printed text that is not an encoding name ("CAN‘T BE GUESSED", a name with a line break).
// The scripts run blocking.
EncodingID GuessEncoding(const QString& file);
// The same guess, telling also when it stopped because perl is missing or the user cancelled
// (the code is then NotDetermined and no further script runs). `monitor` watches every run of a
// script (the program shows a progress window with Cancel), which then runs while the event loop
// goes on; without one the runs block.
GuessResult Guess(const QString& file, PerlProcess::Monitor* monitor = nullptr);

// The output of Resources/Perl/Guess0.pl, Guess1.pl, Guess2.pl run on the file, as UTF-8 text and
// untrimmed; empty when the script is missing, perl cannot be run, the script exits with a status
// other than 0, or it runs past the time-out (then it is killed).
QString GuessUnicode(const QString& file);
QString GuessJP1(const QString& file);
QString GuessJP2(const QString& file);

// The longest each guess script may run, in milliseconds (20 000 unless changed).
int scriptTimeoutMs();
void setScriptTimeoutMs(int ms);

} // namespace TextGuess
