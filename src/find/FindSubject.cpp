// One prepared subject per text model, dropped on the model's next change or when the memory bound
// needs its room.
#include "find/FindSubject.h"

#include "editor/TextModel.h"
#include "text/HugePages.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"

#include <QHash>

#include <algorithm>
#include <mutex>
#include <optional>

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
    MemoryBound::CacheId cache = 0;
};

// The subjects, and the mutex that guards them: the memory bound may let a subject go on the
// thread that it refuses on.
std::mutex& cacheMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Never destroyed, so that a model that outlives the program's statics can still leave it.
QHash<const TextModel*, Entry>& cache() {
    static auto* entries = new QHash<const TextModel*, Entry>;
    return *entries;
}

// Takes the model's entry out of the cache, if it has one (and it holds `subject`, when given).
std::optional<Entry> takeOut(const TextModel* model, const PcreSubject* subject = nullptr) {
    const std::lock_guard lock(cacheMutex());
    auto it = cache().find(model);
    if (it == cache().end() || (subject && it->subject.get() != subject)) return std::nullopt;
    Entry entry = std::move(*it);
    cache().erase(it);
    return entry;
}

// The subject goes, with what is tied to it; the memory bound releases it no more.
void drop(Entry entry) {
    QObject::disconnect(entry.changed);
    QObject::disconnect(entry.destroyed);
    if (entry.cache != 0) MemoryBound::removeCache(entry.cache);
}

void forget(const TextModel* model) {
    if (std::optional<Entry> entry = takeOut(model)) drop(std::move(*entry));
}

// What a subject holds beside the model's own storage: its copy of an edited text, and the copy
// with U+FFFD for lone surrogates that a text with one needs.
qint64 bytesKept(const PcreSubject& subject, bool sharesText) {
    const qint64 bytes = qint64(subject.size()) * qint64(sizeof(char16_t));
    const bool validCopy = subject.units() != reinterpret_cast<const char16_t*>(subject.text().constData());
    return (sharesText ? 0 : bytes) + (validCopy ? bytes : 0);
}

} // namespace

std::shared_ptr<const PcreSubject> of(const TextModel& model) {
    const TextModel* key = &model;
    {
        const std::lock_guard lock(cacheMutex());
        auto it = cache().find(key);
        if (it != cache().end()) return it->subject;
    }
    Entry entry;
    // Checking the text only reads it: every window may paint meanwhile, the document's included.
    entry.subject = std::make_shared<const PcreSubject>(textToSearch(model), LongWork::whileWaiting);
    entry.changed = QObject::connect(&model, &TextModel::contentsChanged, [key] { forget(key); });
    entry.destroyed = QObject::connect(&model, &QObject::destroyed, [key] { forget(key); });
    const std::shared_ptr<const PcreSubject> subject = entry.subject;
    {
        const std::lock_guard lock(cacheMutex());
        cache().insert(key, std::move(entry));
    }
    // A copy is kept for the next search only: it gives way when a command needs the room.
    if (const qint64 kept = bytesKept(*subject, model.sharesText()); kept > 0) {
        const MemoryBound::CacheId id = MemoryBound::addCache(kept, [key, held = subject.get()] {
            if (std::optional<Entry> released = takeOut(key, held)) drop(std::move(*released));
        });
        std::unique_lock lock(cacheMutex());
        if (auto it = cache().find(key); it != cache().end() && it->subject == subject) {
            it->cache = id;
        } else {
            lock.unlock(); // let go meanwhile
            MemoryBound::removeCache(id);
        }
    }
    return subject;
}

void release(const TextModel& model) {
    forget(&model);
}

} // namespace FindSubject
