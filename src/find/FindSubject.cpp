// One prepared subject per text model, dropped on the model's next change.
#include "find/FindSubject.h"

#include "editor/TextModel.h"
#include "text/HugePages.h"
#include "text/LongWork.h"

#include <QHash>

#include <algorithm>

namespace FindSubject {
namespace {

// The model's text for the search. A copy of an edited text is made a stretch at a time with
// chances for every window to paint between them, the document's included: reading it changes
// nothing, and on a large text the copy alone takes longer than the user waits for a paint. Under
// long work that is cancelled meanwhile, the copy ends at the next stretch with LongWork::Cancelled.
// It is written into huge pages, where a fault for each small page cost more than the copying.
QString textToSearch(const TextModel& model) {
    if (model.sharesText()) return model.text();
    constexpr qsizetype kStretch = qsizetype(256) << 10; // half a megabyte
    QString text = Memory::withHugePages(model.length());
    qsizetype sinceLook = 0;
    model.forEachPiece([&](QStringView piece) {
        while (!piece.isEmpty()) {
            const qsizetype n = std::min(piece.size(), kStretch - sinceLook);
            text.append(piece.first(n));
            piece = piece.sliced(n);
            sinceLook += n;
            if (sinceLook == kStretch) {
                sinceLook = 0;
                LongWork::pollStretch();
            }
        }
        return true;
    });
    return text;
}

struct Entry {
    std::shared_ptr<const PcreSubject> subject;
    QMetaObject::Connection changed;
    QMetaObject::Connection destroyed;
};

// Never destroyed, so that a model that outlives the program's statics can still leave it.
QHash<const TextModel*, Entry>& cache() {
    static auto* entries = new QHash<const TextModel*, Entry>;
    return *entries;
}

void forget(const TextModel* model) {
    auto it = cache().find(model);
    if (it == cache().end()) return;
    QObject::disconnect(it->changed);
    QObject::disconnect(it->destroyed);
    cache().erase(it);
}

} // namespace

std::shared_ptr<const PcreSubject> of(const TextModel& model) {
    const TextModel* key = &model;
    auto it = cache().find(key);
    if (it != cache().end()) return it->subject;
    Entry entry;
    // Checking the text only reads it: every window may paint meanwhile, the document's included.
    entry.subject = std::make_shared<const PcreSubject>(textToSearch(model), LongWork::whileWaiting);
    entry.changed = QObject::connect(&model, &TextModel::contentsChanged, [key] { forget(key); });
    entry.destroyed = QObject::connect(&model, &QObject::destroyed, [key] { forget(key); });
    return cache().insert(key, entry)->subject;
}

void release(const TextModel& model) {
    forget(&model);
}

} // namespace FindSubject
