// Building the shared menus and actions from the menu table, and keeping their enabling fresh:
// before a menu opens, when the active window changes and before a shortcut is matched.
#include "app/ui/MainMenuBar.h"

#include "app/MenuDefinition.h"
#include "app/ui/App.h"
#include "app/ui/ResponderItems.h"
#include "shared/ui/LongWorkHost.h"
#include "text/LongWork.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QWindow>

namespace MainMenuBar {
namespace {

using MenuDefinition::Entry;

// Built once and kept for the whole run, like the menu bar they make up.
struct Bar {
    QObject* owner = nullptr;
    QHash<QString, QAction*> actions;
    QHash<QString, QMenu*> menus;
    QList<QMenu*> top;
    QList<QAction*> commands;
    QHash<QString, QKeyCombination> alternates; // entry name: its second key
    QList<QPointer<QWidget>> sharing;           // windows given the shortcuts
};

Bar& bar() {
    static Bar b;
    return b;
}

// An entry's second key (MenuDefinition::alternateShortcut) runs its action when typed exactly so.
// It is not a second shortcut of the action: Qt matches a shortcut also from the unshifted form of
// the key typed, and Ctrl+Shift+- on a Japanese keyboard (where Shift+- is "=") would then reach
// both Zoom In and Remove Line Breaks, so that neither ran. True when the key was taken.
bool triggerAlternate(const QKeyEvent* key) {
    if (!(key->modifiers() & Qt::ControlModifier)) return false;
    const QKeyCombination typed(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    for (auto it = bar().alternates.cbegin(); it != bar().alternates.cend(); ++it) {
        if (it.value() != typed) continue;
        App::Event_EnableMenuItems();
        QAction* action = bar().actions.value(it.key());
        if (!action || !action->isEnabled()) return false;
        action->trigger();
        return true;
    }
    return false;
}

// A shortcut is matched against the actions' enabled state as it stands, so the state is brought
// up to date first: a disabled action would swallow nothing and an enabled one would fire
// although its command no longer applies (each command re-checks as well).
class ShortcutRefresher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) App::Event_EnableMenuItems();
        } else if (event->type() == QEvent::KeyPress) {
            // Taken where it arrives first (the window, or the focus widget), so it runs once.
            return triggerAlternate(static_cast<QKeyEvent*>(event));
        }
        return false;
    }
};

// An item a rebuilt menu gains or loses is given to, or taken from, every window that shares the
// menu bar's shortcuts, so its shortcut works there as in a document window.
class RebuiltItems : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ActionAdded && event->type() != QEvent::ActionRemoved) return false;
        QAction* item = static_cast<QActionEvent*>(event)->action();
        if (!item || item->isSeparator() || item->menu() || bar().commands.contains(item)) return false;
        for (const QPointer<QWidget>& window : std::as_const(bar().sharing)) {
            if (!window) continue;
            if (event->type() == QEvent::ActionAdded)
                window->addAction(item);
            else
                window->removeAction(item);
        }
        return false;
    }
};

// The items of the menus rebuilt while the program runs: every item that is no fixed entry.
QList<QAction*> rebuiltItems() {
    QList<QAction*> items;
    for (QMenu* menu : std::as_const(bar().menus))
        for (QAction* item : menu->actions())
            if (!item->isSeparator() && !item->menu() && !bar().commands.contains(item)) items.append(item);
    return items;
}

// A separator shows between items only. The table ends the View menu with two, before the items
// macOS adds there itself; here nothing follows them, and the Window menu's last one stands before
// the list of windows, which may be empty. Each such separator is hidden while no item shown
// follows it in its menu, looked at as the menu opens.
void hideTrailingSeparators(QMenu* menu) {
    bool itemBelow = false;
    const QList<QAction*> items = menu->actions();
    for (auto item = items.crbegin(); item != items.crend(); ++item) {
        if ((*item)->isSeparator())
            (*item)->setVisible(itemBelow);
        else
            itemBelow = itemBelow || (*item)->isVisible();
    }
}

QAction* makeCommand(const Entry& entry, QObject* owner) {
    auto* action = new QAction(MenuDefinition::textOf(entry), owner);
    const QString name = entry.nameText();
    action->setObjectName(name);
    if (entry.shortcut[0] != '\0')
        action->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut), QKeySequence::PortableText));
    action->setCheckable(entry.checkable());
    action->setVisible(entry.visible());
    action->setEnabled(entry.autoEnabled());
    if (entry.index >= 0) action->setData(entry.index);
    QObject::connect(action, &QAction::triggered, action, [name] {
        App::menuCommand(name);
        App::Event_EnableMenuItems();
    });
    return action;
}

void addEntries(QMenu* parent, std::span<const Entry> entries) {
    Bar& b = bar();
    for (const Entry& entry : entries) {
        const QString name = entry.nameText();
        if (entry.isSubmenu()) {
            auto* sub = new QMenu(MenuDefinition::textOf(entry));
            sub->setSeparatorsCollapsible(false);
            sub->menuAction()->setObjectName(name);
            sub->menuAction()->setVisible(entry.visible());
            b.menus.insert(name, sub);
            b.actions.insert(name, sub->menuAction());
            parent->addMenu(sub);
            addEntries(sub, entry.children);
            QObject::connect(sub, &QMenu::aboutToShow, b.owner, [sub] { hideTrailingSeparators(sub); });
        } else if (entry.isSeparator()) {
            QAction* separator = parent->addSeparator();
            separator->setObjectName(name);
            b.actions.insert(name, separator);
        } else {
            QAction* action = makeCommand(entry, b.owner);
            parent->addAction(action);
            b.actions.insert(name, action);
            b.commands.append(action);
            const QString alternate = MenuDefinition::alternateShortcut(name);
            if (!alternate.isEmpty())
                b.alternates.insert(name, QKeySequence(alternate, QKeySequence::PortableText)[0]);
        }
    }
}

} // namespace

void build() {
    Bar& b = bar();
    if (b.owner) return;
    b.owner = new QObject(qApp);
    for (const Entry& top : MenuDefinition::menuBar()) {
        auto* menu = new QMenu(MenuDefinition::textOf(top));
        // Every separator of the table between two items shows, also where two follow each other.
        menu->setSeparatorsCollapsible(false);
        menu->menuAction()->setObjectName(top.nameText());
        b.menus.insert(top.nameText(), menu);
        b.actions.insert(top.nameText(), menu->menuAction());
        b.top.append(menu);
        addEntries(menu, top.children);
        // The items the enabling shows or hides decide which separators end the menu.
        QObject::connect(menu, &QMenu::aboutToShow, b.owner, [menu] {
            App::Event_EnableMenuItems();
            hideTrailingSeparators(menu);
        });
    }
    ResponderItems::followFocus(b.owner);
    auto* rebuilt = new RebuiltItems(b.owner);
    for (QMenu* menu : std::as_const(b.menus))
        menu->installEventFilter(rebuilt);
    qApp->installEventFilter(new ShortcutRefresher(b.owner));
    // A quit or a close typed during long work is carried out once the work has ended.
    if (QAction* quit = b.actions.value(QStringLiteral("AppQuitMenu")))
        LongWorkHost::carryOver(quit, [] { App::Event_EnableMenuItems(); });
    if (QAction* close = b.actions.value(QStringLiteral("FileClose"))) LongWorkHost::carryOverAsClose(close);
    // Another window clicked during long work changes the menus once the work has ended.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, b.owner,
                     [owner = b.owner] { LongWork::whenIdle(owner, [] { App::Event_EnableMenuItems(); }); });
}

void resetForTesting() {
    Bar& b = bar();
    // Submenus have no parent menu: each is deleted on its own, top menus included.
    qDeleteAll(b.menus);
    delete b.owner;
    b = Bar{};
}

QAction* action(const QString& name) {
    build();
    return bar().actions.value(name);
}

QMenu* menu(const QString& name) {
    build();
    return bar().menus.value(name);
}

QList<QMenu*> topMenus() {
    build();
    return bar().top;
}

QList<QAction*> commandActions() {
    build();
    return bar().commands;
}

void shareShortcutsWith(QWidget* window) {
    build();
    Bar& b = bar();
    b.sharing.removeAll(nullptr);
    if (!window || b.sharing.contains(window)) return;
    b.sharing.append(window);
    for (QAction* action : std::as_const(b.commands))
        if (!action->shortcut().isEmpty()) window->addAction(action);
    window->addActions(rebuiltItems());
}

QMenuBar* makeMenuBar(QWidget* parent) {
    auto* menuBar = new QMenuBar(parent);
    menuBar->setNativeMenuBar(false);
    for (QMenu* menu : topMenus())
        menuBar->addMenu(menu);
    // F10 opens the first menu, as on GNOME and KDE; the arrows go on from there.
    auto* openFirst = new QShortcut(QKeySequence(Qt::Key_F10), parent ? parent : menuBar);
    openFirst->setContext(Qt::WindowShortcut);
    QObject::connect(openFirst, &QShortcut::activated, menuBar, [menuBar] {
        if (menuBar->isVisible() && !menuBar->actions().isEmpty())
            menuBar->setActiveAction(menuBar->actions().constFirst());
    });
    return menuBar;
}

} // namespace MainMenuBar
