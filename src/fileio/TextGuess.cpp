// Encoding detection: byte-order marks, the text-encoding attribute and the Perl guess scripts.
#include "fileio/TextGuess.h"

#include "fileio/EncodingTables.h"
#include "shared/ExtendedAttributes.h"
#include "shared/PerlProcess.h"
#include "shared/ResourcesFolder.h"

#include <QFile>
#include <QFileInfo>

namespace TextGuess {

namespace {

int timeoutMs = 20000;

struct Mark {
    QByteArrayView bytes;
    qint64 id;
};

// The UTF-32LE mark comes before the UTF-16LE mark, whose two bytes begin it.
const Mark marks[] = {
    {QByteArrayView("\xEF\xBB\xBF", 3), EncodingID::UTF8},
    {QByteArrayView("\xFF\xFE\x00\x00", 4), EncodingID::UTF32LE},
    {QByteArrayView("\x00\x00\xFE\xFF", 4), EncodingID::UTF32BE},
    {QByteArrayView("\xFF\xFE", 2), EncodingID::UTF16LE},
    {QByteArrayView("\xFE\xFF", 2), EncodingID::UTF16BE},
};

// Runs one script of Resources/Perl on the file: perl gets the script and the file as two
// arguments, so no character of the path is ever interpreted.
QString runScript(const QString& scriptName, const QString& file) {
    const QString script = Bundle::resourcePath(QStringLiteral("Perl/") + scriptName);
    if (script.isEmpty() || !QFileInfo(script).isFile()) return {};
    PerlProcess::Request request;
    request.arguments = {script, file};
    request.timeoutMs = timeoutMs;
    const PerlProcess::Result result = PerlProcess::run(request);
    if (!result.succeeded()) return {};
    return QString::fromUtf8(result.output);
}

} // namespace

qint64 DetectBOM(const QString& file) {
    QFile in(file);
    if (file.isEmpty() || !in.open(QIODevice::ReadOnly)) return EncodingID::NotDetermined;
    const QByteArray head = in.read(4);
    for (const Mark& mark : marks)
        if (head.startsWith(mark.bytes)) return mark.id;
    return EncodingID::NotDetermined;
}

qint64 DetectEA(const QString& file) {
    if (file.isEmpty()) return EncodingID::NotDetermined;
    const std::optional<QByteArray> value =
        XAttr::get(file, QByteArrayLiteral("user.com.apple.TextEncoding"));
    if (!value || value->isEmpty()) return EncodingID::NotDetermined;
    const qsizetype semicolon = value->indexOf(';');
    const QByteArray name = semicolon < 0 ? *value : value->left(semicolon);
    return EncodingSetting::EncodingNameToEncodingID(QString::fromUtf8(name));
}

qint64 GuessEncoding(const QString& file) {
    const qint64 bom = DetectBOM(file);
    if (bom != EncodingID::NotDetermined) return bom;
    QString name = GuessUnicode(file);
    if (name.isEmpty()) name = GuessJP1(file);
    if (name.isEmpty()) name = GuessJP2(file);
    if (name.isEmpty()) return EncodingID::NotDetermined;
    return EncodingSetting::EncodingNameToEncodingID(name);
}

QString GuessUnicode(const QString& file) {
    return runScript(QStringLiteral("Guess0.pl"), file);
}

QString GuessJP1(const QString& file) {
    return runScript(QStringLiteral("Guess1.pl"), file);
}

QString GuessJP2(const QString& file) {
    return runScript(QStringLiteral("Guess2.pl"), file);
}

int scriptTimeoutMs() {
    return timeoutMs;
}

void setScriptTimeoutMs(int ms) {
    timeoutMs = ms;
}

} // namespace TextGuess
