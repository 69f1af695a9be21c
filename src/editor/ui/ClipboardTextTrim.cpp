// Trim Clipboard Text: read, trimmed and offered as paste and copy read and offer.
#include "editor/ui/ClipboardTextTrim.h"

#include "editor/ui/PrimarySelectionOffer.h"
#include "fileio/ui/ClipboardText.h"
#include "shared/ClipboardTrim.h"
#include "shared/Localized.h"
#include "shared/LongWorkLocalized.h"
#include "shared/MemoryAlert.h"
#include "text/LongWork.h"

#include <QClipboard>
#include <QGuiApplication>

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
    std::unique_ptr<PrimarySelectionOffer> trimmed;
    Other::runWithinMemory(sink, Localized::kTrimClipboardText(), alertParent, [&] {
        // Read as a paste reads it: the program's own offer from its document, another program's
        // text as its bytes, decoded by the program.
        ClipboardText::Result read = ClipboardText::read(QClipboard::Clipboard, host);
        if (read.kind != ClipboardText::Result::Kind::Text) return;
        QString text = std::move(read.text);
        std::optional<LongWork::Scope> work;
        if (text.size() >= kLargeText)
            work.emplace(host, LongWorkLocalized::kWorkEditing(), false, text.size());
        QString result = Other::TrimmedText(text, failures);
        text = QString(); // (the text read goes before the offer holds the result)
        trimmed = std::make_unique<PrimarySelectionOffer>(std::move(result), longWorkHost);
    });
    // The clipboard takes the offer in place of the one read (which it deletes).
    if (trimmed) clipboard->setMimeData(trimmed.release(), QClipboard::Clipboard);
}

} // namespace ClipboardTextTrim
