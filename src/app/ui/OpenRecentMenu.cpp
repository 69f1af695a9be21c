// Rebuilding File > Open Recent from the list and carrying out its entries.
#include "app/ui/OpenRecentMenu.h"

#include "app/OpenRecentList.h"
#include "app/ui/App.h"
#include "app/ui/MainMenuBar.h"
#include "shared/FileUtilities.h"
#include "shared/Localized.h"
#include "shared/LocalizedMenu.h"
#include "shared/ui/forIcon.h"

#include <QAction>
#include <QMenu>

namespace OpenRecent {
namespace {

QMenu* submenu() {
    return MainMenuBar::menu(QStringLiteral("FileOpenRecent"));
}

// The file entries newest first, a separator and "Clear Menu"; with no entry, a plain
// "Clear Menu" item that does nothing.
void build() {
    QMenu* menu = submenu();
    const QList<RecentEntry> entries = menuEntries();
    if (entries.isEmpty()) {
        QAction* plain = menu->addAction(Localized::kClearMenu());
        plain->setEnabled(false);
        return;
    }
    for (const RecentEntry& entry : entries) {
        QAction* item = menu->addAction(LocalizedMenu::plainMenuText(entry.title));
        item->setIcon(forIcon::GetIcon(entry.path, 16));
        item->setData(entry.path);
        const QString path = entry.path;
        QObject::connect(item, &QAction::triggered, item, [path] { OpenRecentMenuItem_Action(path); });
    }
    menu->addSeparator();
    QAction* clear = menu->addAction(Localized::kClearMenu());
    QObject::connect(clear, &QAction::triggered, clear, [] { SetOpenRecentMenu(QString()); });
}

} // namespace

void DeleteAllOpenRecentMenu() {
    QMenu* menu = submenu();
    const QList<QAction*> items = menu->actions();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        menu->removeAction(items.at(i));
        // Later: the entry being chosen may be the one that rebuilds the menu.
        if (items.at(i)->parent() == menu) items.at(i)->deleteLater();
    }
}

void SetOpenRecentMenu(const QString& file) {
    DeleteAllOpenRecentMenu();
    if (file.isEmpty()) {
        clearList();
        build();
        return;
    }
    addFile(file);
    build();
}

void RefrashOpenRecentMenu() {
    pruneList();
    DeleteAllOpenRecentMenu();
    build();
}

void OpenRecentMenuItem_Action(const QString& file) {
    switch (chooseEntry(file, App::keyboardModifiers() & Qt::ControlModifier)) {
    case Choice::Nothing:
    case Choice::InTrash:
        return;
    case Choice::Reveal:
        Other::ShowInFinder(file);
        return;
    case Choice::Open:
        App::FileOpenBegin(file);
        return;
    }
}

} // namespace OpenRecent
