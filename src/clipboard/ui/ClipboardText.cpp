// The clipboard's or PRIMARY's text for a paste inside the program, read one way for every paste.
#include "clipboard/ui/ClipboardText.h"

#include "clipboard/PastedText.h"
#include "clipboard/ui/XSelectionReader.h"
#include "clipboard/ui/XlibCompoundText.h"
#include "fileio/Codecs.h"
#include "shared/Alerts.h"
#include "shared/MemoryAlert.h"
#include "shared/PasteLocalized.h"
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
constexpr QLatin1String kPlainUtf8(XTextForm::kPlainUtf8, sizeof(XTextForm::kPlainUtf8) - 1);

std::atomic<qint64> g_decoded{0};

std::function<Answer(QClipboard::Mode)>& answerForTesting() {
    static std::function<Answer(QClipboard::Mode)> answer;
    return answer;
}

// The text of bytes, decoded by the program's one decoder of another program's text once the
// memory bound has taken their size; COMPOUND_TEXT's characters as Xlib reads them (it comes only
// from X). A C string's end, which Qt drops too, is no part of the text.
QString decode(QByteArray bytes, XTextForm::Form form) {
    if (bytes.endsWith('\0')) bytes.chop(1);
    MemoryBound::checkUnits(bytes.size()); // at most a unit a byte
    MemoryBound::ensureAvailable(bytes.size() * qint64(sizeof(char16_t)));
    QString text;
    const PastedText::CompoundTextReader xlib = XSelectionReader::onX() ? XlibCompoundText::reader() : nullptr;
    LongWork::besidePainting([&] { text = PastedText::decode(bytes, form, xlib); });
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
        if (!bytes.isEmpty()) result.text = decode(bytes, XTextForm::Form::Utf8);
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

// What the program's own reader on X gave, as an answer.
Answer answerOf(XSelectionReader::Read read) {
    switch (read.kind) {
    case XSelectionReader::Read::Kind::Bytes:
        return {Answer::Kind::Bytes, std::move(read.bytes), read.form};
    case XSelectionReader::Read::Kind::NoText:
        return {};
    case XSelectionReader::Read::Kind::Unusable:
        return {Answer::Kind::NoUsableText, {}, {}};
    case XSelectionReader::Read::Kind::NothingCame:
        return {Answer::Kind::NothingCame, {}, {}};
    case XSelectionReader::Read::Kind::Broken:
        return {Answer::Kind::DidNotArrive, {}, {}};
    }
    return {};
}

// Another program's text as `ask` answers it (on X the program's own reader, or the tests'
// answer), inside the work "Pasting…" (or a drop's) from its first moment. An owner that offers no
// text leaves the text to `notOffered` when given (Qt's reading, for the tests' answers), else
// nothing.
Result fromAnotherProgram(LongWork::Host& host, Route route, const std::function<Answer()>& ask,
                          const std::function<Result()>& notOffered = {}) {
    Result result;
    try {
        const LongWork::Scope work(
            host, route == Route::Drop ? PasteLocalized::kWorkDropping() : PasteLocalized::kWorkPasting(),
            true);
        Answer answer = ask();
        switch (answer.kind) {
        case Answer::Kind::Bytes:
            result.text = decode(std::move(answer.bytes), answer.form);
            // A Cancel taken while the text was decoded (its window kept painting) ends the paste,
            // and so may one still waiting to be taken: a poll, which may pump, rather than a look
            // at the flag alone. The pump lets nothing of the program run (long work lets only
            // painting and its own windows see events), and nothing is half done here: the text is
            // whole and not yet put in.
            LongWork::poll();
            // An owner that sent nothing at all has stopped short of its text.
            result.kind = result.text.isEmpty() ? Result::Kind::DidNotArrive : Result::Kind::Text;
            break;
        case Answer::Kind::NotOffered:
            if (notOffered) return notOffered();
            break;
        case Answer::Kind::NoUsableText:
            result.kind = Result::Kind::NoUsableText;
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

// Another program's text read by `read` and put in by `insert`, inside the memory bound, with the
// alerts of a paste or of a drop (that no text was offered, when `sayNoText`).
bool pasteWith(Route route, const std::function<Result()>& read, Other::AlertSink& sink, QObject* alertParent,
               const std::function<bool(const QString&)>& insert, bool sayNoText) {
    const QPointer<QObject> parent(alertParent);
    const bool drop = route == Route::Drop;
    Result::Kind kind = Result::Kind::None;
    bool inserted = false;
    Other::runWithinMemory(sink, drop ? PasteLocalized::kDrop() : PasteLocalized::kPaste(), alertParent, [&] {
        Result result = read();
        kind = result.kind;
        if (kind == Result::Kind::Text) inserted = insert(result.text);
    });
    if (kind == Result::Kind::NothingCame)
        Other::ShowAlertModalOK(
            sink, drop ? PasteLocalized::kAlertDropNothingCame() : PasteLocalized::kAlertPasteNothingCame(),
            drop ? PasteLocalized::kAlertDropNothingCameInfo() : PasteLocalized::kAlertPasteNothingCameInfo(),
            parent.data());
    else if (kind == Result::Kind::DidNotArrive)
        Other::ShowAlertModalOK(
            sink, drop ? PasteLocalized::kAlertDropDidNotArrive() : PasteLocalized::kAlertPasteDidNotArrive(),
            drop ? PasteLocalized::kAlertDropDidNotArriveInfo()
                 : PasteLocalized::kAlertPasteDidNotArriveInfo(),
            parent.data());
    else if (kind == Result::Kind::NoUsableText && sayNoText)
        Other::ShowAlertModalOK(sink, PasteLocalized::kAlertPasteNoText(),
                                PasteLocalized::kAlertPasteNoTextInfo(), parent.data());
    return inserted;
}

} // namespace

Result read(QClipboard::Mode mode, LongWork::Host& host, const OwnOfferReader& ownOffer) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return {};
    const bool own = mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
    const auto& forTesting = answerForTesting();
    // Another program's offer on X is never asked through Qt, not even which forms it has: Qt would
    // wait for its answer on the window's thread, and hold whatever it sends.
    if (XSelectionReader::onX() && !own && !forTesting)
        return fromAnotherProgram(host, Route::Paste,
                                  [mode] { return answerOf(XSelectionReader::read(mode)); });
    const QMimeData* data = clipboard->mimeData(mode);
    if (!data) return {};
    if (ownOffer) {
        if (std::optional<QString> text = ownOffer(*data)) {
            if (text->isEmpty()) return {};
            return {Result::Kind::Text, *std::move(text)};
        }
    }
    if (forTesting)
        return fromAnotherProgram(
            host, Route::Paste, [&] { return forTesting(mode); },
            [clipboard, mode]() -> Result {
                if (const QMimeData* offered = clipboard->mimeData(mode)) return fromQt(*offered, true);
                return {};
            });
    return fromQt(*data, !own);
}

bool paste(QClipboard::Mode mode, LongWork::Host& host, const OwnOfferReader& ownOffer,
           Other::AlertSink& sink, QObject* alertParent, const std::function<bool(const QString&)>& insert) {
    // A middle click on a selection that holds no text (an image's) is no request to be answered.
    return pasteWith(
        Route::Paste, [&] { return read(mode, host, ownOffer); }, sink, alertParent, insert,
        mode == QClipboard::Clipboard);
}

bool dropFromAnotherProgram(const QMimeData& data, LongWork::Host& host, Other::AlertSink& sink,
                            QObject* alertParent, const std::function<bool(const QString&)>& insert) {
    return pasteWith(
        Route::Drop,
        [&] {
            // On X the drag's text is the selection its source owns while the drop lasts. An
            // empty text is a drop of nothing, not one that stopped short.
            if (XSelectionReader::onX())
                return fromAnotherProgram(host, Route::Drop, [&] {
                    Answer answer = answerOf(XSelectionReader::readDrop(data.formats()));
                    if (answer.kind == Answer::Kind::Bytes && answer.bytes.isEmpty()) return Answer{};
                    return answer;
                });
            return fromQt(data, true);
        },
        sink, alertParent, insert, false);
}

bool dropOffersText(const QMimeData& data) {
    if (XSelectionReader::onX()) return XSelectionReader::dropOffersText(data.formats());
    return data.hasText() || data.hasFormat(kPlainUtf8);
}

qint64 bytesDecoded() {
    return g_decoded.load();
}

void setX11AnswerForTesting(std::function<Answer(QClipboard::Mode)> answer) {
    answerForTesting() = std::move(answer);
}

} // namespace ClipboardText
