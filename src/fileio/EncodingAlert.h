// The module EncodingAlert: the alerts about text encodings shown while opening and saving.
#pragma once

#include "shared/EncodingID.h"

#include <QObject>
#include <QString>

namespace Other {
class AlertSink;
}

// Each alert is shown through the `sink` it is given.
namespace EncodingAlert {

// Asks whether a file guessed as Shift JIS is CP932 or MacJapanese (Japanese texts on every
// interface). "CP932" (Return), "MacJapanese" (Escape), or empty when the third button declined.
QString ShowAlertEncodingSJIS(Other::AlertSink& sink, const QString& file);

// The file's encoding is unknown or has no reader.
void ShowAlertNotSupported(Other::AlertSink& sink, const QString& file);

// The text read from the file in `encodingID` is not valid Unicode.
void ShowAlertNonUTF8(Other::AlertSink& sink, const QString& file, EncodingID encodingID);

// Saving in `encodingName` would garble the text: a sheet on `window`, application-modal without one.
void showAlertMozibake(Other::AlertSink& sink, const QString& encodingName, QObject* window = nullptr);

} // namespace EncodingAlert
