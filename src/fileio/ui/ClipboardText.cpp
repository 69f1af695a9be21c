// The clipboard's or PRIMARY's text for a paste inside the program, read one way for every paste.
#include "fileio/ui/ClipboardText.h"

#include "fileio/Codecs.h"
#include "shared/Alerts.h"
#include "shared/MemoryAlert.h"
#include "shared/PasteLocalized.h"
#include "shared/ui/XSelectionReader.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <atomic>
#include <utility>

namespace ClipboardText {

namespace {

// What another program offers as UTF-8 bytes by name, which Qt hands over as they are (Wayland).
constexpr QLatin1String kPlainUtf8("text/plain;charset=utf-8");

std::atomic<qint64> g_decoded{0};

std::function<std::optional<QString>(const QMimeData&)>& ownOfferReader() {
    static std::function<std::optional<QString>(const QMimeData&)> reader;
    return reader;
}

std::function<Answer(QClipboard::Mode)>& answerForTesting() {
    static std::function<Answer(QClipboard::Mode)> answer;
    return answer;
}

// The text of bytes, decoded by the program's own decoder once the memory bound has taken their
// size: UTF-8 (bytes that are not well formed are read as Qt reads them, a replacement character
// for each fault), or Latin-1 (STRING), a unit a byte. A C string's end, which Qt drops too, is no
// part of the text.
QString decode(QByteArray bytes, bool latin1) {
    if (bytes.endsWith('\0')) bytes.chop(1);
    MemoryBound::checkUnits(bytes.size()); // at most a unit a byte
    MemoryBound::ensureAvailable(bytes.size() * qint64(sizeof(char16_t)));
    QString text;
    LongWork::besidePainting([&] {
        if (latin1)
            text = QString::fromLatin1(bytes);
        else if (std::optional<QString> decoded = Codecs::decodeUTF8(bytes))
            text = *std::move(decoded);
        else
            text = QString::fromUtf8(bytes);
    });
    g_decoded += bytes.size();
    return text;
}

// The text Qt reads from `data`: the program's own plain offers (a panel's text), and another
// program's on a platform other than X (`foreign`), which has stopped short of its text when it
// gives none of the text it offers.
Result fromQt(const QMimeData& data, bool foreign) {
    Result result;
    const bool offered = data.hasFormat(kPlainUtf8) || data.hasText();
    if (data.hasFormat(kPlainUtf8)) {
        const QByteArray bytes = data.data(kPlainUtf8);
        if (!bytes.isEmpty()) result.text = decode(bytes, false);
    }
    if (result.text.isEmpty() && data.hasText()) {
        result.text = data.text();
        MemoryBound::checkUnits(result.text.size());
    }
    if (!result.text.isEmpty())
        result.kind = Result::Kind::Text;
    else if (foreign && offered)
        result.kind = Result::Kind::DidNotArrive;
    return result;
}

// Another program's text read on X (or the tests' answer), inside the work "Pasting…" from its
// first moment.
Result fromAnotherProgram(QClipboard::Mode mode, LongWork::Host& host) {
    Result result;
    try {
        const LongWork::Scope work(host, PasteLocalized::kWorkPasting(), true);
        Answer answer;
        if (const auto& forTesting = answerForTesting()) {
            answer = forTesting(mode);
        } else {
            XSelectionReader::Read read = XSelectionReader::read(mode);
            switch (read.kind) {
            case XSelectionReader::Read::Kind::Bytes:
                answer = {Answer::Kind::Bytes, std::move(read.bytes), read.latin1};
                break;
            case XSelectionReader::Read::Kind::NoText:
                return result;
            case XSelectionReader::Read::Kind::ForQt:
                // Offered only as COMPOUND_TEXT or TEXT: Qt reads and converts the text.
                if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode))
                    return fromQt(*data, true);
                return result;
            case XSelectionReader::Read::Kind::NothingCame:
                answer.kind = Answer::Kind::NothingCame;
                break;
            case XSelectionReader::Read::Kind::Broken:
                answer.kind = Answer::Kind::DidNotArrive;
                break;
            }
        }
        switch (answer.kind) {
        case Answer::Kind::Bytes:
            result.text = decode(std::move(answer.bytes), answer.latin1);
            // An owner that sent nothing at all has stopped short of its text.
            result.kind = result.text.isEmpty() ? Result::Kind::DidNotArrive : Result::Kind::Text;
            break;
        case Answer::Kind::NotOffered:
            if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode))
                return fromQt(*data, true);
            break;
        case Answer::Kind::NothingCame:
            result.kind = Result::Kind::NothingCame;
            break;
        case Answer::Kind::DidNotArrive:
            result.kind = Result::Kind::DidNotArrive;
            break;
        }
    } catch (const LongWork::Cancelled&) {
        result = Result{Result::Kind::Cancelled, QString()};
    }
    return result;
}

} // namespace

Result read(QClipboard::Mode mode, LongWork::Host& host) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return {};
    const bool own = mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
    const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
    // Another program's offer on X is never asked through Qt, not even which forms it has: Qt would
    // wait for its answer on the window's thread, and hold whatever it sends.
    if (onX && !own && !answerForTesting()) return fromAnotherProgram(mode, host);
    const QMimeData* data = clipboard->mimeData(mode);
    if (!data) return {};
    if (const auto& reader = ownOfferReader()) {
        if (std::optional<QString> text = reader(*data)) {
            if (text->isEmpty()) return {};
            return {Result::Kind::Text, *std::move(text)};
        }
    }
    if (answerForTesting()) return fromAnotherProgram(mode, host);
    return fromQt(*data, !own);
}

bool paste(QClipboard::Mode mode, LongWork::Host& host, Other::AlertSink& sink, QObject* alertParent,
           const std::function<bool(const QString&)>& insert) {
    const QPointer<QObject> parent(alertParent);
    Result::Kind kind = Result::Kind::None;
    bool inserted = false;
    Other::runWithinMemory(sink, PasteLocalized::kPaste(), alertParent, [&] {
        Result result = read(mode, host);
        kind = result.kind;
        if (kind == Result::Kind::Text) inserted = insert(result.text);
    });
    if (kind == Result::Kind::NothingCame)
        Other::ShowAlertModalOK(sink, PasteLocalized::kAlertPasteNothingCame(),
                                PasteLocalized::kAlertPasteNothingCameInfo(), parent.data());
    else if (kind == Result::Kind::DidNotArrive)
        Other::ShowAlertModalOK(sink, PasteLocalized::kAlertPasteDidNotArrive(),
                                PasteLocalized::kAlertPasteDidNotArriveInfo(), parent.data());
    return inserted;
}

void setOwnOfferReader(std::function<std::optional<QString>(const QMimeData&)> reader) {
    ownOfferReader() = std::move(reader);
}

qint64 bytesDecoded() {
    return g_decoded.load();
}

void setX11AnswerForTesting(std::function<Answer(QClipboard::Mode)> answer) {
    answerForTesting() = std::move(answer);
}

} // namespace ClipboardText
