// The switch bar's pop-up menu as a model, built anew from the files and settings at each opening,
// turned into a QMenu for one showing, and the carrying out of the chosen item.
#pragma once

#include "shared/ThemeClass.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;
class Window1;

namespace SwitchBarMenu {

// The numeric tags of the items that act by number.
enum Tag : int {
    FormatPanel = 0,
    StockPanel = 1,
    CheckupPanel = 2,
    CodepointPanel = 3,
    ThemeSetting = 4,
    Find = 5,
    FindBar = 6,
    LineWrap = 8,
    PrioritizeSpeed = 9,
    PrefsOpen = 10,
    PrefsSave = 11,
    PrefsNew = 12,
    OnlyInSelection = 13,
    Register = 14,
};

// What an item stands for.
enum class TagKind { None, Number, FormattingSet, Theme, WindowGroup };

struct Item {
    bool separator = false;
    bool submenu = false;
    QString text;
    TagKind tagKind = TagKind::None;
    int number = -1;       // Number: the tag
    qsizetype index = -1;  // FormattingSet, WindowGroup: the position in the list read for this menu
    Theme::ThemePtr theme; // Theme: the saved theme
    bool checked = false;
    QKeySequence shortcut;
    QList<Item> children;

    static Item separatorItem() {
        Item item;
        item.separator = true;
        return item;
    }
};

// Builds the menu for `window`: re-reads the formatting sets and the window groups, reads the
// theme list, the preference and the text view's states. Items whose subsystem is not part of
// the program yet are left out.
QList<Item> build(Window1* window);

// A QMenu of the model; each action carries the path to its item.
QMenu* toMenu(const QList<Item>& items, QWidget* parent);
// The item an action of toMenu stands for; null for an action of another menu.
const Item* itemOf(const QList<Item>& items, const QAction* action);

// Carries out the chosen item on `window`.
void carryOut(Window1* window, const Item& item);

// Applies a window group in the order every caller shares (this menu, the Window Group submenu,
// the group sheet): `window` to the front, both passes of `setGroup`, then, once the other
// windows have settled, `window` (or, without one, the current document window) to the front
// again.
void applyGroupInOrder(Window1* window, const std::function<void(bool firstPass)>& setGroup);

} // namespace SwitchBarMenu
