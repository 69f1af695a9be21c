// The one table of the menu bar: six menus and their entries in order, submenus nested.
#include "app/MenuDefinition.h"

#include "shared/Localization.h"
#include "shared/Localized.h"
#include "shared/LocalizedInputMenu.h"
#include "shared/LocalizedMenu.h"
#include "shared/ResourcesFolder.h"

namespace MenuDefinition {
namespace {

using enum EntryClass;
using enum Handler;
namespace LM = LocalizedMenu;
namespace LI = LocalizedInputMenu;
namespace L = Localized;

// Short aliases keep each row's flags column narrow; they combine as bits, as in Prevent Editing's
// Off | Tick.
constexpr unsigned Off = AutoEnabledOff;
constexpr unsigned Tick = Checkable;

// Rows: name, class, localized text, fixed text, shortcut, flags, handler.

constexpr Entry kFileMenu[] = {
    {"FileNew", MenuItem, &LM::kNew, "", "Ctrl+N", 0, Application},
    {"FileOpen", MenuItem, &LM::kOpenMenu, "", "Ctrl+O", 0, Application},
    // Filled at run time from the recent-files list.
    {"FileOpenRecent", MenuItem, &L::kOpenRecent, "", "", Submenu, None},
    {"FileMenuSeparator1", MenuItem, nullptr, "-"},
    {"FileClose", CocoaMenuItemClose, &LM::kFileClose, "", "Ctrl+W", Off, Self},
    {"FileCloseDocumentWithoutSaving", MenuItem, &L::kCloseDocumentWithoutSaving, "", "Ctrl+Alt+W", 0,
     Application},
    {"FileSave", MenuItem, &LM::kSaveMenu, "", "Ctrl+S", Off, Window},
    {"FileSaveAs", MenuItem, &LM::kSaveAsMenu, "", "Ctrl+Shift+S", 0, Window},
    {"UntitledSeparator4", MenuItem, nullptr, "-"},
    {"AppAbout", ApplicationMenuItem, nullptr, "About", "", 0, Application, Role::About},
    {"ApplicationMenSeparator1", ApplicationMenuItem, nullptr, "-"},
    {"PreferencesMenu", ApplicationMenuItem, &L::kMenu_Preferences, "", "Ctrl+,", 0, Application,
     Role::Preferences},
    {"UntitledSeparator", ApplicationMenuItem, nullptr, "-"},
    {"AppQuitMenu", QuitMenuItem, nullptr, "Quit", "Ctrl+Q", 0, Application, Role::Quit, 0},
};

// Rows that stop early take Entry's default members: a separator row gives only name, class, no
// constant and "-", so its shortcut is empty, its flags 0 and its handler None. The "&" in "&Undo"
// marks a mnemonic and is not shown.
constexpr Entry kEditMenu[] = {
    {"EditUndo", MenuItem, nullptr, "&Undo", "Ctrl+Z", 0, StandardEdit},
    {"EditRedo", MenuItem, nullptr, "Redo", "Ctrl+Shift+Z", 0, StandardEdit},
    {"EditSeparateUndo", MenuItem, &LM::kSeparate, "", "Ctrl+Alt+Z", 0, Window},
    {"EditSeparator1", MenuItem, nullptr, "-"},
    {"EditCut", MenuItem, &LM::kCut, "", "Ctrl+X", 0, StandardEdit},
    {"EditCopy", MenuItem, &LM::kCopy, "", "Ctrl+C", 0, StandardEdit},
    {"EditPaste", MenuItem, &LM::kPaste, "", "Ctrl+V", 0, StandardEdit},
    {"EditClear", MenuItem, &L::kDelete, "", "", 0, StandardEdit},
    {"EditDeleteSpecial", MenuItem, &LM::kDeleteSpecial, "", "Ctrl+Alt+Backspace", 0, Window},
    {"EditSelectAll", CocoaMenuItemSelectAll, &LM::kSelectAll, "", "Ctrl+A", 0, Self},
    {"UntitledSeparator3", MenuItem, nullptr, "-"},
    {"EditFind", MenuItem, &LM::kFindMenu, "", "Ctrl+F", Tick, Application},
    {"EditFindBar", MenuItem, &LM::kFindBarMenu, "", "Ctrl+Shift+F", 0, Window},
    {"UntitledSeparator5", MenuItem, nullptr, "-"},
    {"EditPreventEditing", MenuItem, &L::kPreventEditing, "", "Ctrl+L", Off | Tick, Window},
};

// The theme entries are appended after these two at run time.
constexpr Entry kViewTheme[] = {
    {"ViewThemePanel", MenuItem, &L::kMenu_Setting, "", "Ctrl+T", Tick, Application},
    {"UntitledSeparator0", MenuItem, nullptr, "-"},
};

// A submenu row spells out Role::None and index -1 only to reach the children member that follows
// them in Entry. The span refers to kViewTheme, so that table must be defined above this one; the
// same holds for every child table below.
constexpr Entry kViewMenu[] = {
    {"ViewTheme", MenuItem, &L::kThemes, "", "", Submenu, None, Role::None, -1, kViewTheme},
    {"UntitledSeparator1", MenuItem, nullptr, "-"},
    {"ViewZoomIn", MenuItem, &LM::kBigger, "", "Ctrl++", 0, Window},
    {"ViewZoomOut", MenuItem, &LM::kSmaller, "", "Ctrl+-", 0, Window},
    {"ViewInvisibles", MenuItem, &L::kInvisibles, "", "Ctrl+Alt+I", Tick, Window},
    {"ViewTabStops", MenuItem, &L::kTabStops, "", "Ctrl+Alt+T", Tick, Window},
    {"UntitledSeparator2", MenuItem, nullptr, "-"},
    {"ViewLineWrap", MenuItem, &L::kLineWrapText, "", "Ctrl+Alt+L", Tick, Window},
    {"ViewPrioritizeSpeed", MenuItem, &L::kPrioritizeSpeed, "", "Ctrl+Alt+Y", Tick, Window},
    {"UntitledSeparator13", MenuItem, nullptr, "-"},
    {"UntitledSeparator6", MenuItem, nullptr, "-"},
};

// These items take their character from the text the menu shows, through InputMenu::characterOf,
// so each constant's text must begin with "U+" and hex digits up to its first blank. All start
// disabled (Off) and are run by their own class (Self).
constexpr Entry kToolsInput[] = {
    {"Input_00A0", InputMenuItem, &LI::k00A0, "", "", Off, Self},
    {"Input_2002", InputMenuItem, &LI::k2002, "", "Ctrl+Shift+N", Off, Self},
    {"Input_2003", InputMenuItem, &LI::k2003, "", "Ctrl+Shift+M", Off, Self},
    {"Input_2004", InputMenuItem, &LI::k2004, "", "", Off, Self},
    {"Input_2005", InputMenuItem, &LI::k2005, "", "", Off, Self},
    {"Input_2006", InputMenuItem, &LI::k2006, "", "", Off, Self},
    {"Input_2007", InputMenuItem, &LI::k2007, "", "", Off, Self},
    {"Input_2008", InputMenuItem, &LI::k2008, "", "", Off, Self},
    {"Input_2009", InputMenuItem, &LI::k2009, "", "", Off, Self},
    {"Input_200A", InputMenuItem, &LI::k200A, "", "", Off, Self},
    {"Input_200B", InputMenuItem, &LI::k200B, "", "", Off, Self},
    {"UntitledSeparator91", MenuItem, nullptr, "-"},
    {"Input_00AD", InputMenuItem, &LI::k00AD, "", "", Off, Self},
    {"Input_2011", InputMenuItem, &LI::k2011, "", "", Off, Self},
    {"Input_2013", InputMenuItem, &LI::k2013, "", "Ctrl+Alt+N", Off, Self},
    {"Input_2014", InputMenuItem, &LI::k2014, "", "Ctrl+Alt+M", Off, Self},
    {"Input_2015", InputMenuItem, &LI::k2015, "", "Ctrl+Shift+Alt+M", Off, Self},
    {"Input_2500", InputMenuItem, &LI::k2500, "", "", Off, Self},
};

// Defined before kToolsMenu, whose Sort row holds a span over it.
constexpr Entry kToolSortSelectedRows[] = {
    {"ToolSortAscending", MenuItem, &L::kMenuSortAscending, "", "", Off, Window},
    {"ToolSortDescending", MenuItem, &L::kMenuSortDescending, "", "", Off, Window},
};

// Compose CCC Selection is Hidden: it keeps its name and its Window handler, so its command can
// still be reached, but it never shows.
constexpr Entry kToolsMenu[] = {
    {"ToolsFormatPanel", MenuItem, &L::kFormatPanel, "", "Ctrl+0", Tick, Application},
    {"ToolsRunFormattting", MenuItem, &L::kRunFormatting, "", "Ctrl+R", Off, Application},
    {"UntitledSeparator15", MenuItem, nullptr, "-"},
    {"ToolsStockPanel", MenuItem, &L::kStockPanel, "", "Ctrl+Shift+0", Tick, Application},
    {"ToolsCheckupPanel", MenuItem, &L::kCheckupPanel, "", "Ctrl+K", Tick, Application},
    {"ToolsCodePoint", MenuItem, &L::kCodepointPanel, "", "Ctrl+U", Tick, Application},
    {"UntitledSeparator8", MenuItem, nullptr, "-"},
    {"ToolsInput", MenuItem, &L::kInput, "", "", Submenu, None, Role::None, -1, kToolsInput},
    {"UntitledSeparator11", MenuItem, nullptr, "-"},
    {"ToolsRemoveLineBreaks", MenuItem, &L::kRemoveLineBreaks, "", "Ctrl+Shift+-", Off, Window},
    {"ToolsReplaceAllLineBreaks", MenuItem, &L::kReplaceAllLineBreaksWithLF, "", "Ctrl+Shift+Alt+L", Off,
     Window},
    {"UntitledSeparator9", MenuItem, nullptr, "-"},
    {"ToolSortSelectedRows", MenuItem, &L::kSorttheSelectedRow, "", "", Submenu, None, Role::None, -1,
     kToolSortSelectedRows},
    {"ToolsReverseSelectedRows", MenuItem, &L::kReverseSelectedRows, "", "", Off, Window},
    {"ToolsComposeCCCSelection", MenuItem, &L::kComposeCCCSelection, "", "", Hidden, Window},
    {"UntitledSeparator10", MenuItem, nullptr, "-"},
    {"ToolsTrimClipboardText", MenuItem, &L::kTrimClipboardText, "", "Ctrl+D", 0, Application},
    {"UntitledSeparator7", MenuItem, nullptr, "-"},
    {"ToolsFloating", MenuItem, &L::kFloating, "", "Ctrl+Shift+U", Tick, Window},
    {"ToolsSelectCopy", MenuItem, &L::kSelectCopy, "", "Ctrl+Shift+C", Tick, Window},
    {"UntitledSeparator12", MenuItem, nullptr, "-"},
    {"ViewInfo", MenuItem, &L::kInfo, "", "Ctrl+I", 0, Window},
};

// A separator and the saved groups are appended after this entry at run time.
constexpr Entry kWindowGroup[] = {
    {"WindowRegister", MenuItem, &LM::kMenuRegister, "", "Ctrl+Alt+R", 0, Window},
};

// Nine fixed entries; one entry per document window follows them at run time.
constexpr Entry kWindowMenu[] = {
    {"WindowGroup", MenuItem, &LM::kGroup, "", "", Submenu, None, Role::None, -1, kWindowGroup},
    {"UntitledSeparator14", MenuItem, nullptr, "-"},
    {"WindowMinimize", MenuItem, &LM::kMinimize, "", "Ctrl+M", Off, Application},
    {"WindowZoom", MenuItem, &LM::kZoom, "", "", Off, Application},
    {"WindowSeparator1", MenuItem, nullptr, "-"},
    {"WindowAdjustPosition", MenuItem, &L::kAdjustPosition, "", "", 0, Window},
    {"UntitledSeparator16", MenuItem, nullptr, "-"},
    {"WindowBringAlltoFront", MenuItem, &LM::kBringAllToFront, "", "", Off, Application},
    {"WindowSeparator2", MenuItem, nullptr, "-"},
};

// The Help entry's literal "Help" is used only in English; in Japanese, textOf takes helpItemText
// through japaneseFixedText.
constexpr Entry kHelpMenu[] = {
    {"HelpMenuHelp", MenuItem, nullptr, "Help", "", Hidden, Application},
    {"HelpChangeLog", MenuItem, &LM::kChange_Log, "", "", 0, Application},
};

// The six titles are the only rows with a mnemonic letter, the letter of the English title, which
// textOf marks through withMnemonic.
constexpr Entry kMenuBar[] = {
    {"FileMenu", MenuItem, &LM::kFile, "", "", Submenu, None, Role::None, -1, kFileMenu, 'F'},
    {"EditMenu", MenuItem, &LM::kEdit, "", "", Submenu, None, Role::None, -1, kEditMenu, 'E'},
    {"ViewMenu", MenuItem, &LM::kView, "", "", Submenu, None, Role::None, -1, kViewMenu, 'V'},
    {"ToolsMenu", MenuItem, &LM::kTools, "", "", Submenu, None, Role::None, -1, kToolsMenu, 'T'},
    {"WindowMenu", MenuItem, &LM::kWindow, "", "", Submenu, None, Role::None, -1, kWindowMenu, 'W'},
    {"HelpMenu", MenuItem, &LM::kHelp, "", "", Submenu, None, Role::None, -1, kHelpMenu, 'H'},
};

// Depth-first in table order: an entry is compared before its children and the first match is
// returned, so only unique names give a predictable result. The comparison is exact and
// case-sensitive; an empty child span ends that branch at once.
const Entry* findIn(std::span<const Entry> entries, QStringView name) {
    for (const Entry& e : entries) {
        if (name.compare(QLatin1String(e.name)) == 0) return &e;
        if (const Entry* found = findIn(e.children, name)) return found;
    }
    return nullptr;
}

// Maps one written modifier word to its QKeySequence word, ignoring letter case; qtWord is written
// only on a match, and the caller reads it only then.
bool isModifierWord(QStringView word, QString* qtWord) {
    struct Word {
        const char* mac;
        const char* qt;
    };
    // Cmd becomes Ctrl and Option or Opt becomes Alt, the same reading as Entry::shortcut. "Ctrl"
    // and "Alt" are not in the table, so a text that already uses them is not read as modifiers.
    static constexpr Word kWords[] = {
        {"Cmd", "Ctrl"},
        {"Shift", "Shift"},
        {"Option", "Alt"},
        {"Opt", "Alt"},
    };
    for (const Word& w : kWords) {
        if (word.compare(QLatin1String(w.mac), Qt::CaseInsensitive) == 0) {
            *qtWord = QLatin1String(w.qt);
            return true;
        }
    }
    return false;
}

// Shared by the Quit and About texts so that both name the product alike.
QString japaneseProductName() {
    return QStringLiteral("トヴァレル８");
}

// The Japanese texts of the entries whose English text is fixed, as the platform's own menus
// give them in Japanese; empty for an entry that has none.
QString japaneseFixedText(const Entry& entry) {
    // Matched by the entry's name, so renaming one of these rows in the tables drops its Japanese
    // text.
    const QLatin1String name(entry.name);
    if (name == QLatin1String("EditUndo")) return QStringLiteral("取り消す");
    if (name == QLatin1String("EditRedo")) return QStringLiteral("やり直す");
    if (name == QLatin1String("AppQuitMenu")) return japaneseProductName() + QStringLiteral("を終了");
    // About and Help take the launch-time functions, which give the Japanese text or build it from
    // the executable's name.
    if (name == QLatin1String("AppAbout")) return aboutItemText();
    if (name == QLatin1String("HelpMenuHelp")) return helpItemText();
    return {};
}

// The title with its mnemonic marked: the letter's first place in the title, or, where the title
// does not hold it (a Japanese one), the letter in parentheses after it.
QString withMnemonic(const QString& title, char letter) {
    // Every entry except the six titles carries '\0' and passes through unchanged.
    if (letter == '\0') return title;
    const QChar mnemonic = QLatin1Char(letter);
    if (!Localization::isJapanese()) {
        // The first match in any letter case is marked: 'E' in "Edit" gives "&Edit", and 'F' would
        // also mark a lowercase "f".
        const qsizetype at = title.indexOf(mnemonic, 0, Qt::CaseInsensitive);
        if (at >= 0) return title.left(at) + u'&' + title.mid(at);
    }
    // Reached always in Japanese and in English when the title lacks the letter: a Japanese title
    // with 'F' gives the title followed by "(&F)".
    return title + QStringLiteral("(&") + mnemonic + u')';
}

} // namespace

bool Entry::isSeparator() const {
    // A separator needs both no localized constant and a literal of exactly "-"; a row with a
    // constant is never one, whatever its text.
    return text == nullptr && literal[0] == '-' && literal[1] == '\0';
}

std::span<const Entry> menuBar() {
    // The span views the static table, so it stays valid for the whole run.
    return kMenuBar;
}

const Entry* find(QStringView name) {
    return findIn(kMenuBar, name);
}

QString textOf(const Entry& entry) {
    QString text;
    if (entry.text) {
        // An empty language string is passed, and whatever the constant returns is kept, even when
        // empty.
        text = entry.text(QString());
    } else if (Localization::isJapanese() && !entry.isSeparator()) {
        // Separators are skipped here so that they keep "-" in Japanese too.
        text = japaneseFixedText(entry);
    }
    // The literal is the fallback only for rows without a constant: a Japanese lookup that finds
    // nothing falls back to the English literal, while an empty constant text stays empty.
    if (text.isEmpty() && !entry.text) text = QString::fromUtf8(entry.literal);
    // Every entry goes through withMnemonic; only the titles are changed there.
    return withMnemonic(text, entry.mnemonic);
}

QString aboutItemText() {
    if (Localization::isJapanese()) return japaneseProductName() + QStringLiteral("について");
    return QStringLiteral("About ") + Bundle::executableName();
}

QString helpItemText() {
    // The word "Help" comes from the same constant as the Help menu's title, so in Japanese it
    // follows the interface language.
    return Bundle::executableName() + u' ' + LocalizedMenu::kHelp();
}

QString alternateShortcut(QStringView name) {
    // Compared exactly; every other name, unknown ones included, gets an empty second key.
    if (name == u"ViewZoomIn") return QStringLiteral("Ctrl+=");
    return {};
}

// Traced for "Cmd+Option+backspace": "Cmd" ends at 3 and gives Ctrl, pos 4; "Option" ends at 10
// and gives Alt, pos 11; no '+' follows, so the key "backspace" gives "Ctrl+Alt+Backspace".
QString keySequenceText(QStringView shortcut) {
    QStringList parts;
    qsizetype pos = 0;
    // Modifier words, each followed by "+"; whatever follows the last one is the key (which may
    // itself be "+" or "-").
    for (;;) {
        const qsizetype plus = shortcut.indexOf(u'+', pos);
        // Stops when no '+' is left (-1) and when a '+' stands right at pos, which is then the key
        // itself: "Cmd++" takes "Cmd", finds '+' at 4, equal to pos, and keeps "+" as the key.
        if (plus <= pos) break;
        QString word;
        // A word that is not a modifier ends the scan, and it and all that follows become the key
        // as written: "Ctrl+S" comes back unchanged.
        if (!isModifierWord(shortcut.sliced(pos, plus - pos), &word)) break;
        parts.append(word);
        pos = plus + 1;
    }
    QStringView key = shortcut.sliced(pos);
    // Empty input, or a text ending in its last modifier's '+' such as "Cmd+", holds no key and
    // gives an empty result.
    if (key.isEmpty()) return {};
    if (key.compare(QLatin1String("backspace"), Qt::CaseInsensitive) == 0)
        parts.append(QStringLiteral("Backspace"));
    else
        parts.append(key.size() == 1 ? key.toString().toUpper() : key.toString());
    return parts.join(u'+');
}

} // namespace MenuDefinition
