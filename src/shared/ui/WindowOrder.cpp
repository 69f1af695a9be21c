// Keeping the front-to-back order of the registered windows from their show and activation events.
#include "shared/ui/WindowOrder.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace WindowOrder {
namespace {

// Each registered window with its kind. The QPointer becomes null when the widget is destroyed,
// which is how prune finds entries to drop without a destroyed-signal connection.
struct Entry {
    QPointer<QWidget> window;
    Kind kind;
};

// Front first. Entries whose window was destroyed are dropped whenever the list is read.
std::vector<Entry>& order() {
    static std::vector<Entry> entries;
    return entries;
}

// Runs before every read and every change of the order, so the lists handed out never hold a null
// window.
void prune() {
    auto& entries = order();
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return e.window.isNull(); }),
        entries.end());
}

std::vector<Entry>::iterator find(QWidget* window) {
    auto& entries = order();
    return std::find_if(entries.begin(), entries.end(),
                        [window](const Entry& e) { return e.window == window; });
}

class Watcher : public QObject {
public:
    // Both Show and WindowActivate count as coming to the front. Returning false lets the event go
    // on to the window unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) {
            if (auto* window = qobject_cast<QWidget*>(watched); window && window->isWindow())
                bringToFront(window);
        }
        return false;
    }
};

// One shared filter for all windows, so unregisterWindow removes the same object that
// registerWindow installed.
Watcher* watcher() {
    static Watcher instance;
    return &instance;
}

} // namespace

void registerWindow(QWidget* window, Kind kind) {
    if (!window) return;
    prune();
    auto& entries = order();
    // Registering a window again only changes its kind. Its place in the order stays, and the
    // filter is not installed a second time.
    if (auto it = find(window); it != entries.end()) {
        it->kind = kind;
        return;
    }
    // A new window starts at the front, before any show or activation.
    entries.insert(entries.begin(), Entry{window, kind});
    window->installEventFilter(watcher());
}

void unregisterWindow(QWidget* window) {
    if (!window) return;
    auto& entries = order();
    if (auto it = find(window); it != entries.end()) {
        entries.erase(it);
        window->removeEventFilter(watcher());
    }
}

void bringToFront(QWidget* window) {
    prune();
    auto& entries = order();
    auto it = find(window);
    if (it == entries.end()) return;
    // Moves only the found entry to the front, and the rest keep their relative order. For
    // example, with [A, B, C], bringing C gives [C, A, B]. A window that was never registered is
    // ignored.
    std::rotate(entries.begin(), it, it + 1);
}

QList<QWidget*> frontToBack() {
    prune();
    QList<QWidget*> windows;
    for (const Entry& e : order())
        windows.append(e.window.data());
    return windows;
}

QList<QWidget*> windowsOfKind(Kind kind) {
    prune();
    QList<QWidget*> windows;
    for (const Entry& e : order())
        if (e.kind == kind) windows.append(e.window.data());
    return windows;
}

QList<QWidget*> visibleWindows(Kind kind) {
    QList<QWidget*> windows = windowsOfKind(kind);
    // windowsOfKind has already pruned, so every pointer here is live when isVisible is called.
    windows.removeIf([](const QWidget* window) { return !window->isVisible(); });
    return windows;
}

} // namespace WindowOrder
