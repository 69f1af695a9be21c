#include "controls/ui/AltHeldItems.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace AltHeldItems {

namespace {

// Watches the key events of every menu of one tree: the open menu (or submenu) gets them.
class AltWatcher : public QObject {
public:
    AltWatcher(QMenu* root, const QList<QAction*>& items) : QObject(root) {
        for (QAction* item : items)
            items_.append(item);
    }

    void show(bool held) {
        for (const QPointer<QAction>& item : std::as_const(items_))
            if (item) item->setVisible(held);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Alt) {
                show(type == QEvent::KeyPress);
                // The menu itself does nothing more with Alt: some styles close menus on it.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QPointer<QAction>> items_;
};

void watchTree(QMenu* menu, AltWatcher* watcher) {
    menu->installEventFilter(watcher);
    for (QAction* action : menu->actions())
        if (QMenu* sub = action->menu()) watchTree(sub, watcher);
}

} // namespace

void install(QMenu* menu, const QList<QAction*>& items, const std::function<bool()>& altHeldNow) {
    auto* watcher = new AltWatcher(menu, items);
    watcher->show(altHeldNow && altHeldNow());
    watchTree(menu, watcher);
}

} // namespace AltHeldItems
