// The switch bar's pop-up menu: the model, its QMenu, and what each choice does.
#include "document/ui/SwitchBarMenu.h"

#include "document/ui/DocumentServices.h"
#include "document/ui/DocumentWindowLocalized.h"
#include "document/ui/Shell.h"
#include "document/ui/ThemeApply.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/Localized.h"
#include "shared/LocalizedMenu.h"
#include "shared/forPlefs.h"
#include "themes/Theme.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace SwitchBarMenu {
namespace {

// The key equivalent the menu bar's item shows now.
QKeySequence shortcutOf(ShellServices& shell, const char* name) {
    // Looks the menu bar's action up by name and borrows its current shortcut, so the pop-up shows
    // the same keys; an unknown name gives an empty sequence and the item shows no keys.
    const QAction* action = shell.menuAction(QString::fromLatin1(name));
    return action ? action->shortcut() : QKeySequence();
}

// An item that acts by its Tag; carryOutNumber switches on `number` when it is chosen.
Item numbered(int tag, const QString& text, const QKeySequence& shortcut = {}, bool checked = false) {
    Item item;
    item.text = text;
    item.tagKind = TagKind::Number;
    item.number = tag;
    item.shortcut = shortcut;
    item.checked = checked;
    return item;
}

// A submenu has TagKind::None and is never returned by itemOf, so choosing it can do nothing.
Item submenu(const QString& text) {
    Item item;
    item.submenu = true;
    item.text = text;
    return item;
}

// Separators only between items: none first, last or twice in a row.
QList<Item> tidy(const QList<Item>& items) {
    QList<Item> out;
    for (const Item& item : items) {
        // A separator is dropped when nothing precedes it or the last kept item is already one:
        // [sep, A, sep, sep, B, sep] keeps A, sep, B and then the trailing sep, which the loop
        // below removes.
        if (item.separator && (out.isEmpty() || out.last().separator)) continue;
        out.append(item);
    }
    while (!out.isEmpty() && out.last().separator)
        out.removeLast();
    return out;
}

// Every text of this menu is shown as it is: the names of sets, groups and themes are the user's,
// and the fixed texts carry no mnemonic marks either.
void addTo(QMenu* menu, const QList<Item>& items, QList<int> path) {
    // Each action's data is the list of indices from the top level down to its item, so the third
    // child of the second top item carries {1, 2}; itemOf walks the same list back.
    for (int i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        // `path` comes by value, so each level and each sibling extends its own copy.
        QList<int> here = path;
        here.append(i);
        if (item.separator) {
            menu->addSeparator();
        } else if (item.submenu) {
            QMenu* sub = menu->addMenu(LocalizedMenu::plainMenuText(item.text));
            addTo(sub, item.children, here);
        } else {
            QAction* action = menu->addAction(LocalizedMenu::plainMenuText(item.text));
            action->setShortcut(item.shortcut);
            // Only a ticked item is made checkable; an unticked one is a plain action with no
            // check state.
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
            action->setData(QVariant::fromValue(here));
        }
    }
}

void runFormattingSet(Window1* window, qsizetype index, const QString& name) {
    DocumentServices& document = window->services().document;
    // The lambdas keep a reference to the window's document services and the set's index, so they
    // must not outlive `window`.
    const Window1::SetEdits edits = [&document, index](const QString& past, qsizetype offset) {
        return document.runUserSetEdits(index, past, offset);
    };
    Window1::runFormattingSet(
        window, name, forPlefs::pDocumentRunSelectOnly, edits,
        [&document, index](const QString& text) { return document.runUserSet(index, text); });
}

void applyWindowGroup(Window1* window, qsizetype index) {
    DocumentServices& document = window->services().document;
    // The group is applied through document.setGroup once with firstPass true and once with false,
    // in the shared order of applyGroupInOrder.
    applyGroupInOrder(window, [&document, index](bool firstPass) { document.setGroup(index, firstPass); });
}

void carryOutNumber(Window1* window, int tag) {
    QuimbrelTextView* view = window->myTextView;
    const Window1::Services& services = window->services();
    // Tags not listed here, and any number that is not a Tag, do nothing.
    switch (tag) {
    case FormatPanel:
        return services.panels.showFormatPanel();
    case StockPanel:
        return services.panels.showStockPanel();
    case CheckupPanel:
        return services.panels.showCheckupPanel();
    case CodepointPanel:
        return services.shell.ShowCodepointPanel();
    case ThemeSetting:
        return services.panels.showThemePanel();
    case Find:
        return services.panels.showFindPanel();
    case FindBar:
        return window->showFindBar();
    case LineWrap:
        return view->setLineWrap(!view->lineWrap());
    case PrioritizeSpeed:
        return view->setAllowsNonContiguousLayout(!view->allowsNonContiguousLayout());
    case PrefsOpen:
        return services.panels.ShowPrefsPage(0, 440);
    case PrefsSave:
        return services.panels.ShowPrefsPage(1, 280);
    case PrefsNew:
        return services.panels.ShowPrefsPage(2, 280);
    case OnlyInSelection:
        // Flips the shared preference; the next build ticks the item from it, and runFormattingSet
        // passes it on.
        forPlefs::pDocumentRunSelectOnly = !forPlefs::pDocumentRunSelectOnly;
        return;
    case Register:
        return window->ShowRegisterFrameSheet();
    default:
        return;
    }
}

} // namespace

QList<Item> build(Window1* window) {
    QuimbrelTextView* view = window->myTextView;
    ShellServices& shell = window->services().shell;
    DocumentServices& document = window->services().document;
    QList<Item> menu;

    // Read anew at each opening; a set's index counts the "-" entries too, so for ["A", "-", "B"]
    // set B carries index 2, its position in this list.
    const QStringList sets = document.ReadFormattingSetNames();
    if (!sets.isEmpty()) {
        Item userSet = submenu(Localized::kUserSet());
        userSet.children.append(numbered(OnlyInSelection, DocumentWindowLocalized::kOnlyInSelection(), {},
                                         forPlefs::pDocumentRunSelectOnly));
        userSet.children.append(Item::separatorItem());
        for (qsizetype i = 0; i < sets.size(); ++i) {
            if (sets[i] == QLatin1String("-")) {
                userSet.children.append(Item::separatorItem());
                continue;
            }
            Item set;
            set.text = sets[i];
            set.tagKind = TagKind::FormattingSet;
            set.index = i;
            userSet.children.append(set);
        }
        menu.append(userSet);
    }
    menu.append(numbered(FormatPanel, Localized::kFormatPanel(), shortcutOf(shell, "ToolsFormatPanel")));
    menu.append(Item::separatorItem());

    Item groups = submenu(LocalizedMenu::kGroup());
    groups.children.append(
        numbered(Register, LocalizedMenu::kMenuRegister(), shortcutOf(shell, "WindowRegister")));
    const QStringList names = document.ReadWindowGroupNames();
    // The separator appears only when at least one group follows Register.
    if (!names.isEmpty()) groups.children.append(Item::separatorItem());
    for (qsizetype i = 0; i < names.size(); ++i) {
        Item group;
        group.text = names[i];
        group.tagKind = TagKind::WindowGroup;
        group.index = i;
        // The first nine groups get Ctrl+1 to Ctrl+9: index 0 gives Ctrl+1, index 8 gives Ctrl+9,
        // later ones none.
        if (i < 9) group.shortcut = QKeySequence(QStringLiteral("Ctrl+%1").arg(i + 1));
        groups.children.append(group);
    }
    menu.append(groups);
    menu.append(Item::separatorItem());

    Item themes = submenu(Localized::kThemes());
    themes.children.append(
        numbered(ThemeSetting, Localized::kMenu_Setting(), shortcutOf(shell, "ViewThemePanel")));
    themes.children.append(Item::separatorItem());
    // The position in Theme::ALL of the view's parent theme; -1 when the view has no theme, so no
    // entry is ticked.
    const qint64 ticked = view->sc ? Theme::ThemeID2ArrayIndex(view->sc->ParentThemeID) : -1;
    int digit = 0;
    for (qsizetype i = 0; i < Theme::ALL.size(); ++i) {
        const Theme::ThemePtr& theme = Theme::ALL[i];
        // A null entry or one named "-" becomes a separator and uses up no digit.
        if (!theme || theme->Name == QLatin1String("-")) {
            themes.children.append(Item::separatorItem());
            continue;
        }
        Item entry;
        entry.text = theme->Name;
        entry.tagKind = TagKind::Theme;
        entry.theme = theme;
        entry.checked = i == ticked;
        // `digit` counts only real themes, so for ALL = [T0, "-", T2] T0 gets Shift+Alt+Ctrl+1 and
        // T2 gets Shift+Alt+Ctrl+2; themes after the ninth get no keys.
        if (digit < 9) entry.shortcut = QKeySequence(QStringLiteral("Shift+Alt+Ctrl+%1").arg(++digit));
        themes.children.append(entry);
    }
    menu.append(themes);

    menu.append(Item::separatorItem());
    menu.append(numbered(StockPanel, Localized::kStockPanel(), shortcutOf(shell, "ToolsStockPanel")));
    menu.append(numbered(CheckupPanel, Localized::kCheckupPanel(), shortcutOf(shell, "ToolsCheckupPanel")));
    menu.append(numbered(CodepointPanel, Localized::kCodepointPanel(), shortcutOf(shell, "ToolsCodePoint")));
    menu.append(Item::separatorItem());

    menu.append(numbered(Find, LocalizedMenu::kFindMenu(), shortcutOf(shell, "EditFind")));
    menu.append(numbered(FindBar, LocalizedMenu::kFindBarMenu(), shortcutOf(shell, "EditFindBar")));
    menu.append(Item::separatorItem());

    menu.append(
        numbered(LineWrap, Localized::kLineWrapText(), shortcutOf(shell, "ViewLineWrap"), view->lineWrap()));
    menu.append(numbered(PrioritizeSpeed, Localized::kPrioritizeSpeed(),
                         shortcutOf(shell, "ViewPrioritizeSpeed"), view->allowsNonContiguousLayout()));
    menu.append(Item::separatorItem());

    Item prefs = submenu(Localized::kPreferences());
    prefs.children.append(numbered(PrefsOpen, Localized::kOpen()));
    prefs.children.append(numbered(PrefsSave, LocalizedMenu::kSave()));
    prefs.children.append(numbered(PrefsNew, LocalizedMenu::kNew()));
    menu.append(prefs);
    // tidy acts on the top level only; the children keep their separators as built.
    return tidy(menu);
}

QMenu* toMenu(const QList<Item>& items, QWidget* parent) {
    // The menu is owned by `parent`; ShowPopupMenu calls deleteLater on it once the choice is
    // carried out.
    auto* menu = new QMenu(parent);
    addTo(menu, items, {});
    return menu;
}

const Item* itemOf(const QList<Item>& items, const QAction* action) {
    if (!action) return nullptr;
    // An action made by another menu carries no path, so the loop does not run and the result is
    // null.
    const QList<int> path = action->data().value<QList<int>>();
    const QList<Item>* level = &items;
    const Item* item = nullptr;
    for (const int i : path) {
        // An index outside its level, as when the model changed since the menu was made, gives
        // null rather than a wrong item.
        if (i < 0 || i >= level->size()) return nullptr;
        item = &(*level)[i];
        level = &item->children;
    }
    // Only a leaf that can act is returned; separators and submenus give null.
    return item && !item->separator && !item->submenu ? item : nullptr;
}

void carryOut(Window1* window, const Item& item) {
    switch (item.tagKind) {
    case TagKind::Theme:
        // The window, the theme panel and View > Themes all follow the choice; SetTheme gives the
        // view a new working copy, so the saved theme itself is not changed.
        Theme::SetTheme(window, window->services().themes, item.theme, true, true, true);
        return;
    case TagKind::FormattingSet:
        return runFormattingSet(window, item.index, item.text);
    case TagKind::WindowGroup:
        return applyWindowGroup(window, item.index);
    case TagKind::Number:
        return carryOutNumber(window, item.number);
    case TagKind::None:
        return;
    }
}

void applyGroupInOrder(Window1* window, const std::function<void(bool firstPass)>& setGroup) {
    auto bringToFront = [](Window1* w) {
        // A minimized window is restored first so that raising and activating it has an effect.
        if (w->isMinimized()) w->showNormal();
        w->show();
        w->raise();
        w->activateWindow();
    };
    if (window) bringToFront(window);
    // The first pass always runs before the second, and both run before the delayed bring-to-front
    // below.
    setGroup(true);
    setGroup(false);
    // The windows settle before this one comes to the front again.
    const QPointer<Window1> front = window ? window : Shell::w.data();
    if (!front) return;
    // `front` is the timer's context, so the call is dropped if the window is destroyed within the
    // 130 ms, and the check inside guards the pointer again.
    QTimer::singleShot(130, front, [front, bringToFront] {
        if (front) bringToFront(front);
    });
}

} // namespace SwitchBarMenu
