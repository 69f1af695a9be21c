// The PRIMARY selection's offer: the selected text, made when asked within the memory available.
#include "editor/ui/PrimarySelectionOffer.h"

#include "editor/TextModel.h"
#include "editor/ui/TextViewController.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"

#include <QStringList>

#include <new>
#include <utility>

namespace {

constexpr QLatin1String kPlainText("text/plain");

// What answering takes per unit: the text itself, and the UTF-8 that Qt makes of it for another
// program (up to three bytes a unit) while the text is still held.
constexpr qint64 kBytesPerUnit = qint64(sizeof(char16_t)) + 3;

} // namespace

PrimarySelectionOffer::PrimarySelectionOffer(std::weak_ptr<const TextViewController> selection)
    : selection_(std::move(selection)) {
    if (const std::shared_ptr<const TextViewController> controller = selection_.lock())
        connect(&controller->model(), &TextModel::contentsChanged, this, &PrimarySelectionOffer::follow);
}

void PrimarySelectionOffer::remember(TextRange range) {
    remembered_ = range;
}

TextRange PrimarySelectionOffer::offered() const {
    const std::shared_ptr<const TextViewController> controller = selection_.lock();
    if (!controller) return {};
    const TextRange selected = controller->selectedRange();
    return selected.length > 0 ? selected : remembered_;
}

void PrimarySelectionOffer::follow(qsizetype position, qsizetype removed, qsizetype added) {
    if (remembered_.length == 0) return;
    if (position + removed <= remembered_.start)
        remembered_.start += added - removed;
    else if (position < remembered_.end())
        remembered_ = {};
}

QStringList PrimarySelectionOffer::formats() const {
    return offered().length > 0 ? QStringList{kPlainText} : QStringList{};
}

bool PrimarySelectionOffer::hasFormat(const QString& mimeType) const {
    return mimeType == kPlainText && offered().length > 0;
}

QVariant PrimarySelectionOffer::retrieveData(const QString& mimeType, QMetaType) const {
    if (mimeType != kPlainText) return {};
    const std::shared_ptr<const TextViewController> controller = selection_.lock();
    const TextRange range = offered();
    if (!controller || range.length == 0) return {};
    // Long work may be rewriting the text right now (the window system asks from inside the work's
    // pumps): whoever asks then gets nothing rather than half a text.
    if (LongWork::busy()) return {};
    try {
        const MemoryBound::Scope bound;
        MemoryBound::ensureAvailable(range.length * kBytesPerUnit);
        QString text = controller->model().text(range.start, range.length);
        unitsMade_ += text.size();
        return QVariant(std::move(text));
    } catch (const std::bad_alloc&) {
        // Whoever asked gets nothing; the program and its documents go on.
        return {};
    }
}
