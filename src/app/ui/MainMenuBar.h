// The one menu bar: its menus and named actions, built once from the menu table and shared by
// every document window's QMenuBar and every tool panel.
#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace MainMenuBar {

// Builds the six menus with every entry of the table, once; later calls do nothing.
void build();

// Deletes the menus and their actions; the next call of build (or of any function below) builds
// them again. For test programs that launch many times in one process.
void resetForTesting();

// The action of an entry by its name (submenus included: a submenu's entry is its menu's
// action); null for a name the table does not hold.
QAction* action(const QString& name);
// The menu of a top-level menu or a submenu entry by its name; null for any other name.
QMenu* menu(const QString& name);
// The six menus File, Edit, View, Tools, Window and Help.
QList<QMenu*> topMenus();
// Every entry of the table that carries out a command, hidden ones included.
QList<QAction*> commandActions();

// Makes the menu bar's shortcuts work while `window` (a tool panel or another window without a
// menu bar) is active: the fixed entries' and those of the menus rebuilt while the program runs
// (View > Themes, Window Group), now and whenever they are rebuilt.
void shareShortcutsWith(QWidget* window);

// A menu bar showing the six shared menus.
QMenuBar* makeMenuBar(QWidget* parent);

} // namespace MainMenuBar
