// Encoding detection: byte-order marks, the text-encoding attribute and the Perl guess scripts.
#include "fileio/TextGuess.h"

#include "shared/EncodingTables.h"
#include "shared/ExtendedAttributes.h"
#include "shared/ResourcesFolder.h"
#include "text/PerlProcess.h"

#include <QFile>
#include <QFileInfo>

#include <optional>
#include <vector>

namespace TextGuess {

namespace {

int timeoutMs = 20000;

struct Mark {
    QByteArrayView bytes;
    EncodingID id;
};

// The UTF-32LE mark comes before the UTF-16LE mark, whose two bytes begin it.
const Mark marks[] = {
    {QByteArrayView("\xEF\xBB\xBF", 3), EncodingID::UTF8},
    {QByteArrayView("\xFF\xFE\x00\x00", 4), EncodingID::UTF32LE},
    {QByteArrayView("\x00\x00\xFE\xFF", 4), EncodingID::UTF32BE},
    {QByteArrayView("\xFF\xFE", 2), EncodingID::UTF16LE},
    {QByteArrayView("\xFE\xFF", 2), EncodingID::UTF16BE},
};

const QString kScripts[] = {QStringLiteral("Guess0.pl"), QStringLiteral("Guess1.pl"),
                            QStringLiteral("Guess2.pl")};

struct ScriptOutput {
    QString text;
    GuessStop stop = GuessStop::None;
};

// The run of one script of Resources/Perl on the file: perl gets the script and the file as two
// arguments, so no character of the path is ever interpreted. Nothing when the script is missing.
std::optional<PerlProcess::Request> scriptRequest(const QString& scriptName, const QString& file,
                                                  PerlProcess::Monitor* monitor) {
    const QString script = Bundle::resourcePath(QStringLiteral("Perl/") + scriptName);
    if (script.isEmpty() || !QFileInfo(script).isFile()) return std::nullopt;
    PerlProcess::Request request;
    request.arguments = {script, file};
    request.timeoutMs = timeoutMs;
    request.monitor = monitor;
    request.subject = file;
    return request;
}

ScriptOutput outputOf(const PerlProcess::Result& result) {
    if (!result.started) return {QString(), GuessStop::PerlMissing};
    if (result.cancelled) return {QString(), GuessStop::Cancelled};
    if (!result.succeeded()) return {};
    return {QString::fromUtf8(result.output)};
}

ScriptOutput runScript(const QString& scriptName, const QString& file) {
    const std::optional<PerlProcess::Request> request = scriptRequest(scriptName, file, nullptr);
    if (!request) return {};
    return outputOf(PerlProcess::run(*request));
}

} // namespace

EncodingID DetectBOM(const QString& file) {
    QFile in(file);
    if (file.isEmpty() || !in.open(QIODevice::ReadOnly)) return EncodingID::NotDetermined;
    return DetectBOMInBytes(in.read(4));
}

EncodingID DetectBOMInBytes(QByteArrayView head) {
    for (const Mark& mark : marks)
        if (head.startsWith(mark.bytes)) return mark.id;
    return EncodingID::NotDetermined;
}

EncodingID DetectEA(const QString& file) {
    if (file.isEmpty()) return EncodingID::NotDetermined;
    const std::optional<QByteArray> value =
        XAttr::get(file, QByteArrayLiteral("user.com.apple.TextEncoding"));
    if (!value || value->isEmpty()) return EncodingID::NotDetermined;
    // The value is "name;number": one without the ";" is not such a value, and the guess decides.
    const qsizetype semicolon = value->indexOf(';');
    if (semicolon < 0) return EncodingID::NotDetermined;
    return EncodingSetting::EncodingNameToEncodingID(QString::fromUtf8(value->left(semicolon)));
}

EncodingID GuessEncoding(const QString& file) {
    return Guess(file).code;
}

GuessResult Guess(const QString& file, PerlProcess::Monitor* monitor) {
    const EncodingID bom = DetectBOM(file);
    if (bom != EncodingID::NotDetermined) return bom;
    // The scripts answer in turn (the first that names an encoding decides), but each takes
    // mostly perl's own start and reading its sample: they run side by side, and those after the
    // one that answers are ended.
    std::vector<PerlProcess::Request> requests;
    for (const QString& script : kScripts)
        if (std::optional<PerlProcess::Request> request = scriptRequest(script, file, monitor))
            requests.push_back(std::move(*request));
    const std::vector<PerlProcess::Result> results =
        PerlProcess::runTogether(requests, [](const PerlProcess::Result& result) {
            const ScriptOutput output = outputOf(result);
            return output.stop != GuessStop::None || !output.text.isEmpty();
        });
    for (const PerlProcess::Result& result : results) {
        const ScriptOutput output = outputOf(result);
        if (output.stop != GuessStop::None) return {EncodingID::NotDetermined, output.stop};
        if (!output.text.isEmpty()) return EncodingSetting::EncodingNameToEncodingID(output.text);
    }
    return EncodingID::NotDetermined;
}

QString GuessUnicode(const QString& file) {
    return runScript(kScripts[0], file).text;
}

QString GuessJP1(const QString& file) {
    return runScript(kScripts[1], file).text;
}

QString GuessJP2(const QString& file) {
    return runScript(kScripts[2], file).text;
}

int scriptTimeoutMs() {
    return timeoutMs;
}

void setScriptTimeoutMs(int ms) {
    timeoutMs = ms;
}

} // namespace TextGuess
