// Trim Clipboard Text: read, trimmed and offered as paste and copy read and offer.
#include "editor/ui/ClipboardTextTrim.h"

#include "clipboard/ui/ClipboardText.h"
#include "editor/ui/SelectionOffer.h"
#include "shared/Alerts.h"
#include "shared/ClipboardTrim.h"
#include "shared/Localized.h"
#include "shared/LongWorkLocalized.h"
#include "shared/MemoryAlert.h"
#include "shared/PasteLocalized.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace ClipboardTextTrim {

namespace {

// From this many units, trimming is long work: the busy cursor shows, and the progress window when
// it takes a while.
constexpr qsizetype kLargeText = qsizetype(1) << 20;

// The program's own offer trimmed where its text lies: it is read once to find the ends of what
// stays, and only that is copied. Polls between its stretches.
QString trimmedOwnText(const SelectionOffer& own) {
    qsizetype at = 0;
    qsizetype first = -1; // the first unit that stays
    qsizetype last = -1;  // the last one
    own.readOffered([&](QStringView stretch) {
        for (qsizetype i = 0; first < 0 && i < stretch.size(); ++i)
            if (!Other::isTrimmed(stretch[i])) first = at + i;
        for (qsizetype i = stretch.size() - 1; i >= 0; --i) {
            if (Other::isTrimmed(stretch[i])) continue;
            last = at + i;
            break;
        }
        at += stretch.size();
        LongWork::poll();
    });
    if (first < 0) return QString();
    const qsizetype length = last + 1 - first;
    MemoryBound::checkUnits(length);
    MemoryBound::ensureAvailable(length * qint64(sizeof(char16_t)));
    QString text;
    text.reserve(length);
    at = 0;
    own.readOffered([&](QStringView stretch) {
        const qsizetype begin = std::clamp<qsizetype>(first - at, 0, stretch.size());
        const qsizetype end = std::clamp<qsizetype>(last + 1 - at, 0, stretch.size());
        if (begin < end) text.append(stretch.sliced(begin, end - begin));
        at += stretch.size();
        LongWork::poll();
    });
    return text;
}

} // namespace

void trim(Other::AlertSink& sink, const std::function<LongWork::Host&()>& longWorkHost,
          TextServices& failures, QObject* alertParent) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    LongWork::Host& host = longWorkHost();
    const QPointer<QObject> parent(alertParent);
    ClipboardText::Result::Kind kind = ClipboardText::Result::Kind::None;
    std::unique_ptr<SelectionOffer> trimmed;
    // The clipboard takes the offer in place of the one read (which it deletes). It is the command's
    // change: memory that runs out after it (in those the clipboard tells) never trims again.
    const auto offer = [&] {
        MemoryBound::noteChange();
        clipboard->setMimeData(trimmed.release(), QClipboard::Clipboard);
    };
    Other::runWithinMemory(sink, Localized::kTrimClipboardText(), alertParent, [&] {
        // Read as a paste reads it: another program's text as its bytes, decoded by the program. The
        // program's own offer is not copied to be read: it is trimmed below, where its text lies.
        const SelectionOffer* own = nullptr;
        ClipboardText::Result read = ClipboardText::read(
            QClipboard::Clipboard, host, [&own](const QMimeData& data) -> std::optional<QString> {
                own = qobject_cast<const SelectionOffer*>(&data);
                return own ? std::optional<QString>(QString()) : std::nullopt;
            });
        if (own) {
            if (own->unitsOffered() == 0) return;
            // Nothing changes until the clipboard takes the result: until then it can be cancelled.
            QString result;
            const auto work = [&] { result = trimmedOwnText(*own); };
            if (own->unitsOffered() < kLargeText)
                work();
            else if (!LongWork::run(host, LongWorkLocalized::kWorkEditing(), true, work))
                return;
            trimmed = std::make_unique<SelectionOffer>(std::move(result), longWorkHost);
            offer();
            return;
        }
        kind = read.kind;
        if (read.kind != ClipboardText::Result::Kind::Text) return;
        QString text = std::move(read.text);
        std::optional<LongWork::Scope> work;
        if (text.size() >= kLargeText)
            work.emplace(host, LongWorkLocalized::kWorkEditing(), false, text.size());
        QString result = Other::TrimmedText(text, failures);
        text = QString(); // (the text read goes before the offer holds the result)
        trimmed = std::make_unique<SelectionOffer>(std::move(result), longWorkHost);
        work.reset();
        offer();
    });
    // Another program's text that did not come (or not whole), or a clipboard without text, is
    // said, as a paste says it; the clipboard stays as it was.
    if (kind == ClipboardText::Result::Kind::NothingCame)
        Other::ShowAlertModalOK(sink, PasteLocalized::kAlertTrimNothingCame(),
                                PasteLocalized::kAlertTrimNothingCameInfo(), parent.data());
    else if (kind == ClipboardText::Result::Kind::DidNotArrive)
        Other::ShowAlertModalOK(sink, PasteLocalized::kAlertTrimDidNotArrive(),
                                PasteLocalized::kAlertTrimDidNotArriveInfo(), parent.data());
    else if (kind == ClipboardText::Result::Kind::NoUsableText)
        Other::ShowAlertModalOK(sink, PasteLocalized::kAlertTrimNoText(),
                                PasteLocalized::kAlertTrimNoTextInfo(), parent.data());
}

} // namespace ClipboardTextTrim
