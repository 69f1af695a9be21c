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

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <memory>
#include <optional>
#include <utility>

namespace ClipboardTextTrim {

namespace {

// From this many units, trimming is long work: the busy cursor shows, and the progress window when
// it takes a while.
constexpr qsizetype kLargeText = qsizetype(1) << 20;

} // namespace

void trim(Other::AlertSink& sink, const std::function<LongWork::Host&()>& longWorkHost,
          TextServices& failures, QObject* alertParent) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    LongWork::Host& host = longWorkHost();
    const QPointer<QObject> parent(alertParent);
    ClipboardText::Result::Kind kind = ClipboardText::Result::Kind::None;
    std::unique_ptr<SelectionOffer> trimmed;
    Other::runWithinMemory(sink, Localized::kTrimClipboardText(), alertParent, [&] {
        // Read as a paste reads it: the program's own offer from its document, another program's
        // text as its bytes, decoded by the program.
        ClipboardText::Result read =
            ClipboardText::read(QClipboard::Clipboard, host, &SelectionOffer::ownOfferText);
        kind = read.kind;
        if (read.kind != ClipboardText::Result::Kind::Text) return;
        QString text = std::move(read.text);
        std::optional<LongWork::Scope> work;
        if (text.size() >= kLargeText)
            work.emplace(host, LongWorkLocalized::kWorkEditing(), false, text.size());
        QString result = Other::TrimmedText(text, failures);
        text = QString(); // (the text read goes before the offer holds the result)
        trimmed = std::make_unique<SelectionOffer>(std::move(result), longWorkHost);
    });
    // Another program's text that did not come (or not whole) is said, as a paste says it; the
    // clipboard stays as it was.
    if (kind == ClipboardText::Result::Kind::NothingCame)
        Other::ShowAlertModalOK(sink, PasteLocalized::kAlertTrimNothingCame(),
                                PasteLocalized::kAlertTrimNothingCameInfo(), parent.data());
    else if (kind == ClipboardText::Result::Kind::DidNotArrive)
        Other::ShowAlertModalOK(sink, PasteLocalized::kAlertTrimDidNotArrive(),
                                PasteLocalized::kAlertTrimDidNotArriveInfo(), parent.data());
    // The clipboard takes the offer in place of the one read (which it deletes).
    if (trimmed) clipboard->setMimeData(trimmed.release(), QClipboard::Clipboard);
}

} // namespace ClipboardTextTrim
