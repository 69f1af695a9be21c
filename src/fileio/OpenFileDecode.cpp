// The plain-text road: which encoding a file is in, reading it strictly, and cleaning the text.
#include "fileio/EncodingAlert.h"
#include "fileio/OpenFile.h"
#include "fileio/TextFileRead.h"
#include "fileio/TextGuess.h"
#include "shared/EncodingTables.h"
#include "text/LoneSurrogates.h"
#include "text/LongWork.h"

#include <QFile>
#include <QFileInfo>

namespace OpenFile {
namespace {

EncodingID ask(const std::function<EncodingID(const QString&)>& detect, const QString& file) {
    return detect ? detect(file) : EncodingID::NotDetermined;
}

using EncodingSetting::EncodingForm;
using Reader = TextFileRead::ReadResult (*)(const QString&);

// The reader of a code; null for a code without one.
Reader readerFor(EncodingID code) {
    const std::optional<EncodingForm> form = EncodingSetting::readForm(code);
    if (!form) return nullptr;
    switch (*form) {
    case EncodingForm::UTF8:
    case EncodingForm::ASCII:
        return TextFileRead::ReadUTF8;
    case EncodingForm::UTF16:
    case EncodingForm::UTF16LE:
        return TextFileRead::ReadUTF16LE;
    case EncodingForm::UTF16BE:
        return TextFileRead::ReadUTF16BE;
    case EncodingForm::CP932:
        return TextFileRead::ReadCP932;
    case EncodingForm::MacJapanese:
        return TextFileRead::ReadMacJapanese;
    }
    return nullptr;
}

} // namespace

Detector defaultDetector(PerlProcess::Monitor* monitor) {
    return Detector{[](const QString& f) { return TextGuess::DetectBOM(f); },
                    [](const QString& f) { return TextGuess::DetectEA(f); },
                    [monitor](const QString& f) { return TextGuess::Guess(f, monitor); }};
}

void OpenFilePlainText(const QString& file, const std::shared_ptr<FileClass>& fc, const Opening& opening) {
    if (!fc) return;
    fc->isPleinText = true;
    if (file.isEmpty() || !QFileInfo::exists(file)) return;
    Other::AlertSink& sink = opening.host.alertSink();

    OpenedText opened;
    opened.file = file;
    opened.fc = fc;
    opened.title = QFileInfo(file).fileName();

    {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            ShowAlertNotReadable(sink, file);
            return;
        }
        if (in.size() > TextFileRead::largestOpenableSize()) {
            ShowAlertTooLarge(sink, file, in.size());
            return;
        }
        // A size of 0 is not trusted: files such as those of /proc tell 0 and hold text. Only a
        // file with nothing to read is empty, and is shown at once, without any detection.
        char first = 0;
        if (in.size() == 0 && in.read(&first, 1) <= 0) {
            if (in.error() != QFileDevice::NoError) {
                ShowAlertNotReadable(sink, file);
                return;
            }
            // It goes to a window too: a cancel taken from here on would be accepted and ignored.
            LongWork::beginWriting();
            opening.host.OpenFileEnd(std::move(opened));
            return;
        }
    }

    const Detector& detector = opening.detector;
    fc->useEncodingID = ask(detector.DetectBOM, file);
    if (fc->useEncodingID >= EncodingID::Auto) fc->HasBOM = true;
    const EncodingID attribute = ask(detector.DetectEA, file);
    if (attribute >= EncodingID::Auto) {
        fc->HasEA = true;
        // A byte-order mark wins over the attribute.
        if (!fc->HasBOM) fc->useEncodingID = attribute;
    }
    if (fc->HasBOM || fc->HasEA)
        fc->isGuessedEncoding = false;
    else
        fc->useEncodingID = EncodingID::NotDetermined;

    if (!fc->HasBOM && !fc->HasEA) {
        if (opening.chosenEncoding != EncodingID::Auto) {
            fc->useUserSpecifiedEncoding = true;
            fc->useEncodingID = opening.chosenEncoding;
        } else {
            const TextGuess::GuessResult guess =
                detector.GuessEncoding ? detector.GuessEncoding(file) : TextGuess::GuessResult();
            if (guess.stop == TextGuess::GuessStop::Cancelled) return; // the user ended it
            if (guess.stop == TextGuess::GuessStop::PerlMissing) {
                ShowAlertNoPerl(sink, file);
                return;
            }
            EncodingID guessed = guess.code;
            if (guessed > EncodingID::ShiftJIS) guessed = EncodingID::NotDetermined;
            fc->useEncodingID = guessed;
            if (guessed == EncodingID::NotDetermined) {
                EncodingAlert::ShowAlertNotSupported(sink, file);
                return;
            }
        }
    }

    if (fc->useEncodingID == EncodingID::ShiftJIS) {
        const QString answer = EncodingAlert::ShowAlertEncodingSJIS(sink, file);
        if (answer.isEmpty()) return;
        fc->useEncodingID = answer.compare(QLatin1String("CP932"), Qt::CaseInsensitive) == 0
                                ? EncodingID::CP932
                                : EncodingID::MacJapanese;
    }
    const Reader reader = readerFor(fc->useEncodingID);
    if (!reader) {
        EncodingAlert::ShowAlertNotSupported(sink, file);
        return;
    }

    TextFileRead::ReadResult read = reader(file);
    if (read.status == TextFileRead::ReadStatus::Unreadable) {
        // The file went or became unreadable after it was measured: never open it as empty.
        ShowAlertNotReadable(sink, file);
        return;
    }
    if (read.status == TextFileRead::ReadStatus::TooLarge) {
        // Its lines take more than its size told, it grew, or it tells no size.
        ShowAlertTooLarge(sink, file, read.size, read.memoryNeeded);
        return;
    }
    // One pass over the text tells both whether it is well formed and whether it has NULs to drop.
    const Utf16::Scan scan = read.ok() ? Utf16::scan(read.text) : Utf16::Scan();
    if (read.status == TextFileRead::ReadStatus::NotValid || scan.firstLoneSurrogate >= 0) {
        EncodingAlert::ShowAlertNonUTF8(sink, file, fc->useEncodingID);
        return;
    }
    if (scan.hasNul) read.text.remove(QChar(u'\0'));
    opened.text = std::move(read.text);
    // From here the text goes to a window: no longer cancelled, the last chance was just now.
    LongWork::beginWriting(opened.text.size());
    opening.host.OpenFileEnd(std::move(opened));
}

} // namespace OpenFile
