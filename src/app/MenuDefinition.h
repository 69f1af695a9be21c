// The menu bar as data: every menu and entry with its name, text, shortcut and flags, in order.
// The widget layer walks this tree to build each window's menu bar and its named actions.
#pragma once

#include <QString>
#include <QStringView>

#include <span>

namespace MenuDefinition {

// What kind of entry it is; decides what carries out its command.
enum class EntryClass {
    MenuItem,               // the handler bound to its name
    ApplicationMenuItem,    // as MenuItem; About, Preferences and their separators
    QuitMenuItem,           // the quit command
    CocoaMenuItemClose,     // closes whatever window is in front
    CocoaMenuItemSelectAll, // selects all in whatever control has the focus
    InputMenuItem,          // inserts the character its text names
};

// Who handles the command of an entry.
enum class Handler {
    None,         // separators, menus and submenus
    Application,  // App.<name>_Action
    Window,       // the document window in front: Window1.<name>_Action
    Self,         // the entry's own class (Close, Select All, the Input items)
    StandardEdit, // the focused control's own undo, redo, cut, copy, paste or delete
};

// Where a platform with an application menu puts the entry.
enum class Role { None, About, Preferences, Quit };

enum Flag : unsigned {
    AutoEnabledOff = 1u << 0, // stays disabled unless an enabling event enables it
    Hidden = 1u << 1,         // exists and has a handler, but never shows
    Checkable = 1u << 2,      // can show a tick (none is ticked when the bar is built)
    Submenu = 1u << 3,        // has a submenu, possibly empty when built
};

using TextFn = QString (*)(const QString& lang);

struct Entry {
    const char* name; // unique in the whole bar
    EntryClass cls = EntryClass::MenuItem;
    TextFn text = nullptr;     // the localized constant, or none
    const char* literal = "";  // the fixed text (UTF-8) when there is no constant; "-" = separator
    const char* shortcut = ""; // QKeySequence text (Ctrl = Command, Alt = Option); "" = none
    unsigned flags = 0;
    Handler handler = Handler::None;
    Role role = Role::None;
    int index = -1; // set only on the Quit entry, whose handler receives it
    std::span<const Entry> children = {};
    char mnemonic = '\0'; // a menu title's letter for Alt, as its English title reads; none elsewhere

    bool isSeparator() const;
    bool isSubmenu() const { return flags & Submenu; }
    bool autoEnabled() const { return !(flags & AutoEnabledOff); }
    bool visible() const { return !(flags & Hidden); }
    bool checkable() const { return flags & Checkable; }
    QString nameText() const { return QString::fromLatin1(name); }
};

// The six menus File, Edit, View, Tools, Window and Help, each with its entries.
std::span<const Entry> menuBar();

// The entry of that name anywhere in the bar, submenus included; nullptr when there is none.
const Entry* find(QStringView name);

// The entry's text in the interface language, read afresh (the built text: "About" and "Save…"
// are replaced by aboutItemText() and LocalizedMenu::fileSaveText() where the document window says so).
// An "&" marks a mnemonic and is not shown ("&Undo" shows "Undo"). A menu title carries its
// mnemonic: "&File" in English, "ファイル(&F)" in Japanese, as Japanese desktop programs write
// it (the letter of the English title, in parentheses after the title). In the Japanese interface the
// entries with a fixed English text (Undo, Redo, Quit, About, Help) have the Japanese texts the
// platform's own menus would give them: "取り消す", "やり直す", "トヴァレル８を終了".
QString textOf(const Entry& entry);

// The text of the About entry at launch: "About " and the executable's name, or a fixed Japanese
// text in the Japanese interface.
QString aboutItemText();
// The text of the hidden Help entry at launch: the executable's name, a blank and "Help".
QString helpItemText();

// The second key of an entry, in QKeySequence form; empty for an entry that has none. The "+" of
// Zoom In's "Ctrl++" needs Shift on most keyboards, so Ctrl+= zooms in as well, the pair the Linux
// desktops use. It is matched only exactly as typed (see MainMenuBar).
QString alternateShortcut(QStringView name);

// A shortcut written as modifier words and a key joined by "+" ("Cmd+Shift+S", "Cmd++",
// "Cmd+Option+backspace", "shift+opt+cmd+3") in QKeySequence form ("Ctrl+Shift+S", "Ctrl++",
// "Ctrl+Alt+Backspace", "Shift+Alt+Ctrl+3"). Modifier words in any letter case. Empty when the
// text holds no key.
QString keySequenceText(QStringView shortcut);

} // namespace MenuDefinition
