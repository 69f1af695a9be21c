#include "themepanel/ui/ThemeMenu.h"

#include "document/ui/Shell.h"
#include "shared/Localized.h"
#include "shared/LocalizedMenu.h"
#include "themes/Theme.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace ThemeMenu {

namespace {

// The panel's command and the separator under it.
constexpr qsizetype kFixedItems = 2;

QMenu* submenu(ShellServices& shell) {
    return shell.menu(QStringLiteral("ViewTheme"));
}

bool isSeparator(const Theme::ThemePtr& theme) {
    return !theme || theme->Name == QLatin1String("-");
}

} // namespace

void DeleteAllViewThemeMenu(ShellServices& shell) {
    QMenu* menu = submenu(shell);
    if (!menu) return;
    const QList<QAction*> items = menu->actions();
    for (qsizetype i = items.size() - 1; i >= kFixedItems; --i) {
        menu->removeAction(items.at(i));
        // Later: the item being chosen rebuilds the menu from its own action.
        if (items.at(i)->parent() == menu) items.at(i)->deleteLater();
    }
}

void RefrashViewThemeMenu(ShellServices& shell, qint64 index,
                          const std::function<void(const Theme::ThemePtr& theme)>& choose) {
    DeleteAllViewThemeMenu(shell);
    QMenu* menu = submenu(shell);
    if (!menu) return;
    if (Theme::ALL.isEmpty()) {
        menu->addAction(Localized::kNoTheme())->setEnabled(false);
        return;
    }
    int digit = 0;
    for (qsizetype i = 0; i < Theme::ALL.size(); ++i) {
        const Theme::ThemePtr theme = Theme::ALL.at(i);
        if (isSeparator(theme)) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(LocalizedMenu::plainMenuText(theme->Name));
        action->setCheckable(true);
        action->setChecked(i == index);
        if (digit < 9) action->setShortcut(QKeySequence(QStringLiteral("Shift+Alt+Ctrl+%1").arg(++digit)));
        // The very saved theme, so a choice applies what the list holds at that moment.
        QObject::connect(action, &QAction::triggered, action, [theme, choose] { choose(theme); });
    }
}

} // namespace ThemeMenu
