// The menu bar table against the menus as they must stand: every entry in order with its name,
// class, text, shortcut, flags and handler; lookup by name; launch texts; shortcut conversion.
#include "TestSupport.h"
#include "app/MenuDefinition.h"
#include "shared/Localization.h"
#include "shared/Localized.h"
#include "shared/LocalizedInputMenu.h"
#include "shared/LocalizedMenu.h"
#include "shared/ResourcesFolder.h"

#include <QKeySequence>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace MenuDefinition;
using enum EntryClass;
using enum Handler;
// Short aliases for the flag constants so each row below fits on a line or two. A row's flags are
// compared to the entry's whole value, so a row must name every flag its entry carries, combined
// with |, as in Off | Tick.
constexpr unsigned Off = AutoEnabledOff;
constexpr unsigned Tick = Checkable;
constexpr unsigned Sub = Submenu;

// One expected entry of the bar. EveryEntryInOrderAsBuilt compares kRows[i] with the i-th entry of
// the flattened bar, so the rows must keep building order: each menu, then its entries, with a
// submenu's entries right after the submenu.
struct Row {
    // Compared with the parent name that flatten records, which is the empty QString for the six
    // top menus.
    const char* parent; // the menu or submenu holding the entry; "" for the six menus
    const char* name;
    EntryClass cls;
    // Compared with the entry's text by pointer, so a row must name the very same function, not
    // one that merely returns equal text.
    TextFn text;         // the localized constant, or none for a fixed text
    // Compared with textOf(entry) as UTF-8 bytes while the interface is English; for a separator
    // it is S.
    const char* english; // the text shown in English
    const char* shortcut;
    unsigned flags;
    Handler handler;
};

// Marks a separator row. An entry must report isSeparator() exactly when its row's English text is
// this, and textOf must return it for separators.
const char* const S = "-";

// The whole bar in building order: each menu, then its entries, a submenu's entries right after it.
const Row kRows[] = {
    {"", "FileMenu", MenuItem, &LocalizedMenu::kFile, "&File", "", Sub, None},
    {"FileMenu", "FileNew", MenuItem, &LocalizedMenu::kNew, "New", "Ctrl+N", 0, Application},
    {"FileMenu", "FileOpen", MenuItem, &LocalizedMenu::kOpenMenu, "Open\u2026", "Ctrl+O", 0, Application},
    {"FileMenu", "FileOpenRecent", MenuItem, &Localized::kOpenRecent, "Open Recent", "", Sub, None},
    {"FileMenu", "FileMenuSeparator1", MenuItem, nullptr, S, "", 0, None},
    {"FileMenu", "FileClose", CocoaMenuItemClose, &LocalizedMenu::kFileClose, "Close", "Ctrl+W", Off, Self},
    {"FileMenu", "FileCloseDocumentWithoutSaving", MenuItem, &Localized::kCloseDocumentWithoutSaving,
     "Close Document without Saving", "Ctrl+Alt+W", 0, Application},
    {"FileMenu", "FileSave", MenuItem, &LocalizedMenu::kSaveMenu, "Save\u2026", "Ctrl+S", Off, Window},
    {"FileMenu", "FileSaveAs", MenuItem, &LocalizedMenu::kSaveAsMenu, "Save As\u2026", "Ctrl+Shift+S", 0,
     Window},
    {"FileMenu", "UntitledSeparator4", MenuItem, nullptr, S, "", 0, None},
    {"FileMenu", "AppAbout", ApplicationMenuItem, nullptr, "About", "", 0, Application},
    {"FileMenu", "ApplicationMenSeparator1", ApplicationMenuItem, nullptr, S, "", 0, None},
    {"FileMenu", "PreferencesMenu", ApplicationMenuItem, &Localized::kMenu_Preferences, "Preferences...",
     "Ctrl+,", 0, Application},
    {"FileMenu", "UntitledSeparator", ApplicationMenuItem, nullptr, S, "", 0, None},
    {"FileMenu", "AppQuitMenu", QuitMenuItem, nullptr, "Quit", "Ctrl+Q", 0, Application},

    {"", "EditMenu", MenuItem, &LocalizedMenu::kEdit, "&Edit", "", Sub, None},
    {"EditMenu", "EditUndo", MenuItem, nullptr, "&Undo", "Ctrl+Z", 0, StandardEdit},
    {"EditMenu", "EditRedo", MenuItem, nullptr, "Redo", "Ctrl+Shift+Z", 0, StandardEdit},
    {"EditMenu", "EditSeparateUndo", MenuItem, &LocalizedMenu::kSeparate, "Separate", "Ctrl+Alt+Z", 0,
     Window},
    {"EditMenu", "EditSeparator1", MenuItem, nullptr, S, "", 0, None},
    {"EditMenu", "EditCut", MenuItem, &LocalizedMenu::kCut, "Cut", "Ctrl+X", 0, StandardEdit},
    {"EditMenu", "EditCopy", MenuItem, &LocalizedMenu::kCopy, "Copy", "Ctrl+C", 0, StandardEdit},
    {"EditMenu", "EditPaste", MenuItem, &LocalizedMenu::kPaste, "Paste", "Ctrl+V", 0, StandardEdit},
    {"EditMenu", "EditClear", MenuItem, &Localized::kDelete, "Delete", "", 0, StandardEdit},
    {"EditMenu", "EditDeleteSpecial", MenuItem, &LocalizedMenu::kDeleteSpecial, "Delete Special",
     "Ctrl+Alt+Backspace", 0, Window},
    {"EditMenu", "EditSelectAll", CocoaMenuItemSelectAll, &LocalizedMenu::kSelectAll, "Select All", "Ctrl+A",
     0, Self},
    {"EditMenu", "UntitledSeparator3", MenuItem, nullptr, S, "", 0, None},
    {"EditMenu", "EditFind", MenuItem, &LocalizedMenu::kFindMenu, "Find...", "Ctrl+F", Tick, Application},
    {"EditMenu", "EditFindBar", MenuItem, &LocalizedMenu::kFindBarMenu, "Find Bar", "Ctrl+Shift+F", 0,
     Window},
    {"EditMenu", "UntitledSeparator5", MenuItem, nullptr, S, "", 0, None},
    {"EditMenu", "EditPreventEditing", MenuItem, &Localized::kPreventEditing, "Prevent Editing", "Ctrl+L",
     Off | Tick, Window},

    {"", "ViewMenu", MenuItem, &LocalizedMenu::kView, "&View", "", Sub, None},
    {"ViewMenu", "ViewTheme", MenuItem, &Localized::kThemes, "Themes", "", Sub, None},
    {"ViewTheme", "ViewThemePanel", MenuItem, &Localized::kMenu_Setting, "Setting...", "Ctrl+T", Tick,
     Application},
    {"ViewTheme", "UntitledSeparator0", MenuItem, nullptr, S, "", 0, None},
    {"ViewMenu", "UntitledSeparator1", MenuItem, nullptr, S, "", 0, None},
    {"ViewMenu", "ViewZoomIn", MenuItem, &LocalizedMenu::kBigger, "Bigger", "Ctrl++", 0, Window},
    {"ViewMenu", "ViewZoomOut", MenuItem, &LocalizedMenu::kSmaller, "Smaller", "Ctrl+-", 0, Window},
    {"ViewMenu", "ViewInvisibles", MenuItem, &Localized::kInvisibles, "Invisibles", "Ctrl+Alt+I", Tick,
     Window},
    {"ViewMenu", "ViewTabStops", MenuItem, &Localized::kTabStops, "Tab Stops", "Ctrl+Alt+T", Tick, Window},
    {"ViewMenu", "UntitledSeparator2", MenuItem, nullptr, S, "", 0, None},
    {"ViewMenu", "ViewLineWrap", MenuItem, &Localized::kLineWrapText, "Line Wrap Text", "Ctrl+Alt+L", Tick,
     Window},
    {"ViewMenu", "ViewPrioritizeSpeed", MenuItem, &Localized::kPrioritizeSpeed, "Prioritize Speed",
     "Ctrl+Alt+Y", Tick, Window},
    {"ViewMenu", "UntitledSeparator13", MenuItem, nullptr, S, "", 0, None},
    {"ViewMenu", "UntitledSeparator6", MenuItem, nullptr, S, "", 0, None},

    {"", "ToolsMenu", MenuItem, &LocalizedMenu::kTools, "&Tools", "", Sub, None},
    {"ToolsMenu", "ToolsFormatPanel", MenuItem, &Localized::kFormatPanel, "Formatting Panel", "Ctrl+0", Tick,
     Application},
    {"ToolsMenu", "ToolsRunFormattting", MenuItem, &Localized::kRunFormatting, "Run Formatting", "Ctrl+R",
     Off, Application},
    {"ToolsMenu", "UntitledSeparator15", MenuItem, nullptr, S, "", 0, None},
    {"ToolsMenu", "ToolsStockPanel", MenuItem, &Localized::kStockPanel, "Stock Panel", "Ctrl+Shift+0", Tick,
     Application},
    {"ToolsMenu", "ToolsCheckupPanel", MenuItem, &Localized::kCheckupPanel, "Checkup Panel", "Ctrl+K", Tick,
     Application},
    {"ToolsMenu", "ToolsCodePoint", MenuItem, &Localized::kCodepointPanel, "Codepoint Panel", "Ctrl+U", Tick,
     Application},
    {"ToolsMenu", "UntitledSeparator8", MenuItem, nullptr, S, "", 0, None},
    {"ToolsMenu", "ToolsInput", MenuItem, &Localized::kInput, "Input", "", Sub, None},
    {"ToolsInput", "Input_00A0", InputMenuItem, &LocalizedInputMenu::k00A0, "U+00A0  No-Break Space", "", Off,
     Self},
    {"ToolsInput", "Input_2002", InputMenuItem, &LocalizedInputMenu::k2002, "U+2002  EN Space",
     "Ctrl+Shift+N", Off, Self},
    {"ToolsInput", "Input_2003", InputMenuItem, &LocalizedInputMenu::k2003, "U+2003  EM Space",
     "Ctrl+Shift+M", Off, Self},
    {"ToolsInput", "Input_2004", InputMenuItem, &LocalizedInputMenu::k2004, "U+2004  Three-Per-EM Space", "",
     Off, Self},
    {"ToolsInput", "Input_2005", InputMenuItem, &LocalizedInputMenu::k2005, "U+2005  Four-Per-EM Space", "",
     Off, Self},
    {"ToolsInput", "Input_2006", InputMenuItem, &LocalizedInputMenu::k2006, "U+2006  Six-Per-EM Space", "",
     Off, Self},
    {"ToolsInput", "Input_2007", InputMenuItem, &LocalizedInputMenu::k2007, "U+2007  Figure Space", "", Off,
     Self},
    {"ToolsInput", "Input_2008", InputMenuItem, &LocalizedInputMenu::k2008, "U+2008  Punctuation Space", "",
     Off, Self},
    {"ToolsInput", "Input_2009", InputMenuItem, &LocalizedInputMenu::k2009, "U+2009  Thin Space", "", Off,
     Self},
    {"ToolsInput", "Input_200A", InputMenuItem, &LocalizedInputMenu::k200A, "U+200A  Hair Space", "", Off,
     Self},
    {"ToolsInput", "Input_200B", InputMenuItem, &LocalizedInputMenu::k200B, "U+200B  Zero Width Space", "",
     Off, Self},
    {"ToolsInput", "UntitledSeparator91", MenuItem, nullptr, S, "", 0, None},
    {"ToolsInput", "Input_00AD", InputMenuItem, &LocalizedInputMenu::k00AD, "U+00AD  Soft Hyphen", "", Off,
     Self},
    {"ToolsInput", "Input_2011", InputMenuItem, &LocalizedInputMenu::k2011, "U+2011  Non-Breaking Hyphen", "",
     Off, Self},
    {"ToolsInput", "Input_2013", InputMenuItem, &LocalizedInputMenu::k2013, "U+2013  EN Dash", "Ctrl+Alt+N",
     Off, Self},
    {"ToolsInput", "Input_2014", InputMenuItem, &LocalizedInputMenu::k2014, "U+2014  EM Dash", "Ctrl+Alt+M",
     Off, Self},
    {"ToolsInput", "Input_2015", InputMenuItem, &LocalizedInputMenu::k2015, "U+2015  Horizontal Bar",
     "Ctrl+Shift+Alt+M", Off, Self},
    {"ToolsInput", "Input_2500", InputMenuItem, &LocalizedInputMenu::k2500,
     "U+2500  Box Drawings Light Horizontal", "", Off, Self},
    {"ToolsMenu", "UntitledSeparator11", MenuItem, nullptr, S, "", 0, None},
    {"ToolsMenu", "ToolsRemoveLineBreaks", MenuItem, &Localized::kRemoveLineBreaks,
     "Remove Line Breaks in Selection", "Ctrl+Shift+-", Off, Window},
    {"ToolsMenu", "ToolsReplaceAllLineBreaks", MenuItem, &Localized::kReplaceAllLineBreaksWithLF,
     "Replace All Line Breaks with LF", "Ctrl+Shift+Alt+L", Off, Window},
    {"ToolsMenu", "UntitledSeparator9", MenuItem, nullptr, S, "", 0, None},
    {"ToolsMenu", "ToolSortSelectedRows", MenuItem, &Localized::kSorttheSelectedRow, "Sort the Selected Rowx",
     "", Sub, None},
    {"ToolSortSelectedRows", "ToolSortAscending", MenuItem, &Localized::kMenuSortAscending,
     "\u25B3  Ascending", "", Off, Window},
    {"ToolSortSelectedRows", "ToolSortDescending", MenuItem, &Localized::kMenuSortDescending,
     "\u25BD  Descending", "", Off, Window},
    {"ToolsMenu", "ToolsReverseSelectedRows", MenuItem, &Localized::kReverseSelectedRows,
     "Reverse the Selected Rows", "", Off, Window},
    {"ToolsMenu", "ToolsComposeCCCSelection", MenuItem, &Localized::kComposeCCCSelection,
     "Composite in Selection", "", Hidden, Window},
    {"ToolsMenu", "UntitledSeparator10", MenuItem, nullptr, S, "", 0, None},
    {"ToolsMenu", "ToolsTrimClipboardText", MenuItem, &Localized::kTrimClipboardText, "Trim Clipboard Text",
     "Ctrl+D", 0, Application},
    {"ToolsMenu", "UntitledSeparator7", MenuItem, nullptr, S, "", 0, None},
    {"ToolsMenu", "ToolsFloating", MenuItem, &Localized::kFloating, "Floating", "Ctrl+Shift+U", Tick, Window},
    {"ToolsMenu", "ToolsSelectCopy", MenuItem, &Localized::kSelectCopy, "Select Copy", "Ctrl+Shift+C", Tick,
     Window},
    {"ToolsMenu", "UntitledSeparator12", MenuItem, nullptr, S, "", 0, None},
    {"ToolsMenu", "ViewInfo", MenuItem, &Localized::kInfo, "Info", "Ctrl+I", 0, Window},

    {"", "WindowMenu", MenuItem, &LocalizedMenu::kWindow, "&Window", "", Sub, None},
    {"WindowMenu", "WindowGroup", MenuItem, &LocalizedMenu::kGroup, "Window Group", "", Sub, None},
    {"WindowGroup", "WindowRegister", MenuItem, &LocalizedMenu::kMenuRegister, "Register...", "Ctrl+Alt+R", 0,
     Window},
    {"WindowMenu", "UntitledSeparator14", MenuItem, nullptr, S, "", 0, None},
    {"WindowMenu", "WindowMinimize", MenuItem, &LocalizedMenu::kMinimize, "Minimize", "Ctrl+M", Off,
     Application},
    {"WindowMenu", "WindowZoom", MenuItem, &LocalizedMenu::kZoom, "Zoom", "", Off, Application},
    {"WindowMenu", "WindowSeparator1", MenuItem, nullptr, S, "", 0, None},
    {"WindowMenu", "WindowAdjustPosition", MenuItem, &Localized::kAdjustPosition, "Adjust Position", "", 0,
     Window},
    {"WindowMenu", "UntitledSeparator16", MenuItem, nullptr, S, "", 0, None},
    {"WindowMenu", "WindowBringAlltoFront", MenuItem, &LocalizedMenu::kBringAllToFront, "Bring All to Front",
     "", Off, Application},
    {"WindowMenu", "WindowSeparator2", MenuItem, nullptr, S, "", 0, None},

    {"", "HelpMenu", MenuItem, &LocalizedMenu::kHelp, "&Help", "", Sub, None},
    {"HelpMenu", "HelpMenuHelp", MenuItem, nullptr, "Help", "", Hidden, Application},
    {"HelpMenu", "HelpChangeLog", MenuItem, &LocalizedMenu::kChange_Log, "Change Log", "", 0, Application},
};

// An entry of the bar paired with the name of the menu holding it. An empty parent marks a top
// menu, which is how CountsAndFixedSizes tells the six menus from the other entries.
struct Placed {
    const Entry* entry;
    QString parent;
};

// The bar flattened in building order.
void flatten(std::span<const Entry> entries, const QString& parent, QList<Placed>* out) {
    // Depth first, each entry before its children, which gives the building order of kRows. The
    // stored pointers point at the table's own entries, so LookupByNameFindsEveryEntryOnce can
    // compare them with what find returns. An entry with no children ends the recursion.
    for (const Entry& e : entries) {
        out->append({&e, parent});
        // The child entries are placed under this entry's name, which is what a row's parent
        // column holds.
        flatten(e.children, e.nameText(), out);
    }
}

// Starts from the top menus with an empty parent, so they can be told from everything nested under
// them.
QList<Placed> flatBar() {
    QList<Placed> out;
    flatten(menuBar(), QString(), &out);
    return out;
}

} // namespace

TEST(MenuDefinition, EveryEntryInOrderAsBuilt) {
    // The English column is only right for the English interface, so the language is set before
    // any text is compared.
    Localization::setInterfaceLanguage(QStringLiteral("en"));
    const QList<Placed> bar = flatBar();
    // Checked first, so that kRows[i] below stays within the array and a missing or extra entry
    // fails here, not as a shifted mismatch further on.
    ASSERT_EQ(bar.size(), qsizetype(std::size(kRows)));
    for (qsizetype i = 0; i < bar.size(); ++i) {
        const Row& r = kRows[i];
        const Entry& e = *bar[i].entry;
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(e.name, r.name);
        EXPECT_EQ(bar[i].parent, QLatin1String(r.parent));
        EXPECT_EQ(e.cls, r.cls);
        EXPECT_EQ(e.text, r.text);
        EXPECT_EQ(textOf(e).toUtf8(), QByteArray(r.english));
        EXPECT_STREQ(e.shortcut, r.shortcut);
        EXPECT_EQ(e.flags, r.flags);
        EXPECT_EQ(e.handler, r.handler);
        EXPECT_EQ(e.isSeparator(), QByteArray(r.english) == S);
        // Only AppQuitMenu carries index 0. Every other entry carries -1.
        EXPECT_EQ(e.index, QByteArray(r.name) == "AppQuitMenu" ? 0 : -1);
        // Three entries take a role (About, Preferences and Quit, chosen by name). Every other
        // entry must report Role::None.
        const Role role = QByteArray(r.name) == "AppAbout"          ? Role::About
                          : QByteArray(r.name) == "PreferencesMenu" ? Role::Preferences
                          : QByteArray(r.name) == "AppQuitMenu"     ? Role::Quit
                                                                    : Role::None;
        EXPECT_EQ(e.role, role);
    }
}

// Fixed totals of the bar. Adding, removing or reclassing an entry changes at least one of them,
// so the table and this test move together.
TEST(MenuDefinition, CountsAndFixedSizes) {
    int menus = 0, separators = 0, others = 0, submenus = 0, appHandlers = 0, windowHandlers = 0;
    for (const Placed& p : flatBar()) {
        const Entry& e = *p.entry;
        // Each entry falls into exactly one of three counts: a top menu (empty parent), a
        // separator, or any other entry, submenus included.
        if (p.parent.isEmpty())
            ++menus;
        else if (e.isSeparator())
            ++separators;
        else
            ++others;
        // Top menus also carry the submenu flag, so only nested submenus are counted:
        // FileOpenRecent, ViewTheme, ToolsInput, ToolSortSelectedRows and WindowGroup, five in
        // all.
        if (!p.parent.isEmpty() && e.isSubmenu()) ++submenus;
        // Handlers are counted over every entry. Top menus and separators carry None, so they add
        // to neither count.
        appHandlers += e.handler == Application;
        windowHandlers += e.handler == Window;
    }
    EXPECT_EQ(menus, 6);
    EXPECT_EQ(others, 72);
    EXPECT_EQ(submenus, 5);
    EXPECT_EQ(separators, 24);
    EXPECT_EQ(appHandlers, 19);
    EXPECT_EQ(windowHandlers, 23);

    // Its nine children are WindowGroup, three separators, Minimize, Zoom, Adjust Position, Bring
    // All to Front and the closing WindowSeparator2, at indices 0 to 8.
    EXPECT_EQ(find(u"WindowMenu")->children.size(), 9u); // its last fixed index is 8
    EXPECT_EQ(find(u"ViewTheme")->children.size(), 2u);
    EXPECT_EQ(find(u"WindowGroup")->children.size(), 1u);
    EXPECT_TRUE(find(u"FileOpenRecent")->isSubmenu());
    // A submenu whose items are not in the table: it is flagged as a submenu but holds no entries.
    EXPECT_TRUE(find(u"FileOpenRecent")->children.empty());
    // The View menu's table ends with two separators in a row. These two checks pin that order
    // down.
    const auto view = find(u"ViewMenu")->children;
    EXPECT_STREQ(view[view.size() - 2].name, "UntitledSeparator13");
    EXPECT_STREQ(view[view.size() - 1].name, "UntitledSeparator6");
}

// Each name may occur only once in the whole bar. find must return the table's own entry for each
// one, however deep it is nested.
TEST(MenuDefinition, LookupByNameFindsEveryEntryOnce) {
    QSet<QString> names;
    for (const Placed& p : flatBar()) {
        EXPECT_FALSE(names.contains(p.entry->nameText())) << p.entry->name;
        names.insert(p.entry->nameText());
        EXPECT_EQ(find(p.entry->nameText()), p.entry) << p.entry->name;
    }
    // Input_2500 sits two levels down (Tools, then Input), so find has to search submenus, not
    // only the top menus.
    EXPECT_EQ(find(u"Input_2500"), &find(u"ToolsInput")->children.back());
    EXPECT_EQ(find(u"WindowRegister"), &find(u"WindowGroup")->children.front());
    EXPECT_EQ(find(u"NoSuchEntry"), nullptr);
    // Lookup compares names exactly. A name differing only in case finds nothing.
    EXPECT_EQ(find(u"fileNew"), nullptr); // names are exact
    // Entries flagged Hidden report visible() as false even though they are in the table.
    EXPECT_FALSE(find(u"ToolsComposeCCCSelection")->visible());
    EXPECT_FALSE(find(u"HelpMenuHelp")->visible());
}

// Every shortcut in the table must parse as a single key combination with Ctrl and a known key.
// Duplicates are caught after parsing, so the same keys written in a different order would still
// collide in the set.
TEST(MenuDefinition, ShortcutsAreDistinctKeySequences) {
    QSet<QKeySequence> seen;
    for (const Placed& p : flatBar()) {
        // An empty string means the entry has no shortcut; it is checked through its first
        // character.
        if (!*p.entry->shortcut) continue;
        const QKeySequence seq = QKeySequence::fromString(QString::fromLatin1(p.entry->shortcut));
        // More than one combination would mean a chord, which none of the shortcuts is.
        ASSERT_EQ(seq.count(), 1) << p.entry->name;
        EXPECT_NE(seq[0].key(), Qt::Key_unknown) << p.entry->name;
        EXPECT_TRUE(seq[0].keyboardModifiers() & Qt::ControlModifier) << p.entry->name;
        EXPECT_FALSE(seen.contains(seq)) << p.entry->name;
        seen.insert(seq);
    }
    // In "Ctrl++" the final plus is the key itself, not a separator. Zoom In's shortcut depends on
    // that reading.
    EXPECT_EQ(QKeySequence::fromString(QStringLiteral("Ctrl++"))[0].key(), Qt::Key_Plus);
    EXPECT_EQ(QKeySequence::fromString(QStringLiteral("Ctrl+Alt+Backspace"))[0].key(), Qt::Key_Backspace);
}

// keySequenceText turns a Cmd and Option style text into Qt's portable form. Modifiers are matched
// in any case and keep their order, a one-letter key is upper-cased, and a trailing plus after a
// plus is the key. A modifier with no key, as in "Cmd+", gives an empty text, and an empty text
// stays empty.
TEST(MenuDefinition, ShortcutTextConversion) {
    const struct {
        const char* given;
        const char* expected;
    } cases[] = {
        {"Cmd+N", "Ctrl+N"},
        {"Cmd+Shift+S", "Ctrl+Shift+S"},
        {"Cmd+Option+backspace", "Ctrl+Alt+Backspace"},
        {"Cmd+Shift+Option+L", "Ctrl+Shift+Alt+L"},
        {"Cmd++", "Ctrl++"},
        {"Cmd+-", "Ctrl+-"},
        {"Cmd+Shift+-", "Ctrl+Shift+-"},
        {"Cmd+,", "Ctrl+,"},
        {"Cmd+0", "Ctrl+0"},
        {"shift+opt+cmd+3", "Shift+Alt+Ctrl+3"},
        {"cmd+9", "Ctrl+9"},
        {"cmd+t", "Ctrl+T"},
        {"+", "+"},
        {"Cmd+", ""},
        {"", ""},
    };
    // Each case is reported with its input, so a failing conversion shows which text it came from.
    for (const auto& c : cases)
        EXPECT_EQ(keySequenceText(QString::fromLatin1(c.given)), QLatin1String(c.expected)) << c.given;
}

// The About and Help texts shown at launch are built from the executable name and the interface
// language. Setting the two in either order must give the same result.
TEST(MenuDefinition, LaunchTexts) {
    Bundle::setExecutableName(QStringLiteral("Tovarel"));
    Localization::setInterfaceLanguage(QStringLiteral("en"));
    EXPECT_EQ(aboutItemText(), QStringLiteral("About Tovarel"));
    EXPECT_EQ(helpItemText(), QStringLiteral("Tovarel Help"));
    // The entry itself keeps its plain table text. Only aboutItemText adds the name.
    EXPECT_EQ(textOf(*find(u"AppAbout")), QStringLiteral("About")); // as built

    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    Bundle::setExecutableName(QStringLiteral("Other Name"));
    // In Japanese the About text keeps its fixed Japanese name even after the executable was
    // renamed, while the Help text below follows the new name.
    EXPECT_EQ(aboutItemText(), QStringLiteral("トヴァレル\uFF18について"));
    EXPECT_EQ(helpItemText(), QStringLiteral("Other Name ヘルプ"));
}

// Every entry with a text function must give non-empty Japanese that differs from what the same
// function returns for "en". Entries without a function are left to the next test.
TEST(MenuDefinition, JapaneseTextsForEveryLocalizedEntry) {
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    for (const Placed& p : flatBar()) {
        const Entry& e = *p.entry;
        if (!e.text) continue;
        const QString text = textOf(e);
        EXPECT_FALSE(text.isEmpty()) << e.name;
        // The text function takes a language code, so the English text can be read while the
        // interface is Japanese.
        EXPECT_NE(text, e.text(QStringLiteral("en"))) << e.name;
    }
    // A top menu's Japanese title carries its mnemonic in parentheses after the title.
    EXPECT_EQ(textOf(*find(u"FileMenu")), QStringLiteral("ファイル(&F)"));
}

// Nothing the Japanese interface shows is left in English: the fixed English texts have the
// Japanese the platform's own menus would give them, and English is untouched.
TEST(MenuDefinition, EveryEntryIsJapaneseInTheJapaneseInterface) {
    // Entries whose Japanese must match exactly, each with the English text it has to return to
    // once the interface is English again.
    const struct {
        const char16_t* name;
        const char* english;
        QString japanese;
    } fixed[] = {
        {u"EditUndo", "&Undo", QStringLiteral("取り消す")},
        {u"EditRedo", "Redo", QStringLiteral("やり直す")},
        {u"AppQuitMenu", "Quit", QStringLiteral("トヴァレル\uFF18を終了")},
        {u"AppAbout", "About", QStringLiteral("トヴァレル\uFF18について")},
        {u"HelpMenuHelp", "Help", QStringLiteral("Tovarel ヘルプ")},
        {u"EditCut", "Cut", QStringLiteral("カット")},
        {u"EditSelectAll", "Select All", QStringLiteral("すべてを選択")},
        {u"WindowMinimize", "Minimize", QStringLiteral("最小化")},
    };
    // The Japanese Help entry embeds the executable name, so it is fixed here before its expected
    // text is compared.
    Bundle::setExecutableName(QStringLiteral("Tovarel"));
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    for (const Placed& p : flatBar()) {
        const Entry& e = *p.entry;
        if (e.isSeparator()) continue;
        const QString text = textOf(e);
        // A text made only of ASCII characters would be English left untranslated. Separators are
        // skipped because their text is the same in every language.
        const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
        EXPECT_FALSE(ascii) << e.name << ": " << text.toStdString();
    }
    for (const auto& f : fixed)
        EXPECT_EQ(textOf(*find(f.name)), f.japanese) << QString::fromUtf16(f.name).toStdString();

    // Switching back must give the English texts again, so showing Japanese must leave the table's
    // English unchanged.
    Localization::setInterfaceLanguage(QStringLiteral("en"));
    for (const auto& f : fixed)
        EXPECT_EQ(textOf(*find(f.name)), QString::fromUtf8(f.english)) << f.english;
}

// Each menu title carries its mnemonic, so that Alt and the letter open the menu: the letter of
// the English title, marked in it and written in parentheses after the Japanese one, as Japanese
// desktop programs show them; what shows is otherwise the title itself, and no two menus share
// a letter.
TEST(MenuDefinition, MenuTitlesCarryMnemonics) {
    // Each menu's expected English and Japanese titles with the letter of its mnemonic, listed in
    // bar order.
    const struct {
        const char16_t* name;
        const char* english;
        QString japanese;
        char letter;
    } titles[] = {
        {u"FileMenu", "&File", QStringLiteral("ファイル(&F)"), 'F'},
        {u"EditMenu", "&Edit", QStringLiteral("編集(&E)"), 'E'},
        {u"ViewMenu", "&View", QStringLiteral("表示(&V)"), 'V'},
        {u"ToolsMenu", "&Tools", QStringLiteral("ツール(&T)"), 'T'},
        {u"WindowMenu", "&Window", QStringLiteral("ウインドウ(&W)"), 'W'},
        {u"HelpMenu", "&Help", QStringLiteral("ヘルプ(&H)"), 'H'},
    };
    // Ties the titles to the bar position by position, and keeps menuBar()[i] within range below.
    ASSERT_EQ(menuBar().size(), std::size(titles));
    for (const QString& lang : {QStringLiteral("en"), QStringLiteral("ja")}) {
        // The same checks run once per language, and the set of mnemonic keys starts empty for
        // each.
        Localization::setInterfaceLanguage(lang);
        QSet<QString> keys;
        for (size_t i = 0; i < std::size(titles); ++i) {
            const auto& title = titles[i];
            SCOPED_TRACE(QString::fromUtf16(title.name).toStdString() + ' ' + lang.toStdString());
            const Entry& entry = menuBar()[i];
            ASSERT_EQ(QString::fromLatin1(entry.name), QString::fromUtf16(title.name));
            const QString text = textOf(entry);
            EXPECT_EQ(text, lang == u"ja" ? title.japanese : QString::fromUtf8(title.english));
            // Shown without the mark, the title is the localized one.
            QString shown = text;
            // Takes out the parenthesised mark first, then any lone ampersand: "&File" becomes
            // "File" and the Japanese title loses its "(&F)". What is left must equal what the
            // text function returns when given an empty language.
            shown.remove(QStringLiteral("(&") + QLatin1Char(title.letter) + u')').remove(u'&');
            EXPECT_EQ(shown, entry.text(QString()));
            // QKeySequence::mnemonic reads the letter after the ampersand and gives Alt with that
            // letter. Collecting the results in a set makes a letter shared by two menus shrink
            // its size.
            const QKeySequence key = QKeySequence::mnemonic(text);
            EXPECT_EQ(key, QKeySequence(QStringLiteral("Alt+") + QLatin1Char(title.letter)));
            keys.insert(key.toString());
        }
        EXPECT_EQ(keys.size(), qsizetype(std::size(titles))) << "two menus share a letter";
    }
    // Only the titles carry one.
    for (const Placed& p : flatBar()) {
        // Only the six top menus may carry a mnemonic. Every nested entry must hold the zero
        // character.
        if (!p.parent.isEmpty()) {
            EXPECT_EQ(p.entry->mnemonic, '\0') << p.entry->name;
        }
    }
}
