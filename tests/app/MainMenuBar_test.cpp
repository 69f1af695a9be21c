// The shared menu bar as built from the table, shown by every document window, its enabling
// (items whose subsystem is missing stay disabled), the routing of window commands to the active
// document window, shortcuts from a tool panel, and Close and Select All on whatever is in front.
#include "StandInLinks.h"
#include "TestSupport.h"
#include "app/MenuDefinition.h"
#include "app/ui/App.h"
#include "app/ui/AppInternal.h"
#include "app/ui/MainMenuBar.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/Localization.h"
#include "shared/ui/Alive.h"
#include "shared/ui/WindowOrder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcutEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using MenuDefinition::Entry;

bool enabled(const char* name) {
    return MainMenuBar::action(QLatin1String(name))->isEnabled();
}

// Activation requests still queued from showing new windows come first.
void activate(QWidget* window) {
    window->show();
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(window);
}

// A window's answers about its items, and the commands it was given, as the window sees them.
struct FakeWindowSide : tovtest::StandInLinks {
    QStringList enabledItems;
    QStringList checkedItems;
    QString saveText;
    QList<QPair<Window1*, QString>> commands;

    bool windowMenuState(Window1*, const QString& name, bool* on, bool* checked, QString* text) override {
        *on = enabledItems.contains(name);
        *checked = checkedItems.contains(name);
        if (name == u"FileSave") *text = saveText;
        return true;
    }
    bool windowMenuCommand(Window1* window, const QString& name) override {
        commands.append({window, name});
        return true;
    }
};

void expectBuilt(QMenu* parent, std::span<const Entry> entries) {
    const QList<QAction*> actions = parent->actions();
    EXPECT_FALSE(parent->separatorsCollapsible()) << "every separator shows";
    ASSERT_EQ(actions.size(), qsizetype(entries.size())) << parent->menuAction()->objectName().toStdString();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        const QString name = entry.nameText();
        SCOPED_TRACE(name.toStdString());
        QAction* action = MainMenuBar::action(name);
        ASSERT_EQ(actions.at(qsizetype(i)), action);
        EXPECT_EQ(action->objectName(), name);
        EXPECT_EQ(action->isSeparator(), entry.isSeparator());
        if (entry.isSeparator()) continue;
        EXPECT_EQ(action->text(), MenuDefinition::textOf(entry));
        EXPECT_EQ(action->shortcut(),
                  QKeySequence(QString::fromLatin1(entry.shortcut), QKeySequence::PortableText));
        EXPECT_EQ(action->isVisible(), entry.visible());
        EXPECT_EQ(action->isCheckable(), entry.checkable());
        EXPECT_FALSE(action->isChecked());
        if (entry.isSubmenu()) {
            QMenu* sub = MainMenuBar::menu(name);
            ASSERT_TRUE(sub);
            EXPECT_EQ(action->menu(), sub);
            expectBuilt(sub, entry.children);
        }
    }
}

} // namespace

TEST(MainMenuBar, EveryEntryOfTheTableWithItsTextShortcutAndFlags) {
    const QList<QMenu*> top = MainMenuBar::topMenus();
    const std::span<const Entry> menus = MenuDefinition::menuBar();
    ASSERT_EQ(top.size(), qsizetype(menus.size()));
    for (size_t i = 0; i < menus.size(); ++i) {
        EXPECT_EQ(top.at(qsizetype(i))->title(), MenuDefinition::textOf(menus[i]));
        expectBuilt(top.at(qsizetype(i)), menus[i].children);
    }
    EXPECT_EQ(MainMenuBar::menu(QStringLiteral("Input_2500")), nullptr);
    EXPECT_EQ(MainMenuBar::action(QStringLiteral("AppQuitMenu"))->data().toInt(), 0);
    EXPECT_EQ(MainMenuBar::action(QStringLiteral("NoSuchEntry")), nullptr);
}

namespace {

// The last item a menu shows as it opens, or null.
QAction* lastShown(QMenu* menu) {
    menu->popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    QAction* last = nullptr;
    for (QAction* action : menu->actions())
        if (action->isVisible() && !menu->actionGeometry(action).isEmpty()) last = action;
    menu->hide();
    return last;
}

} // namespace

// A separator shows between items only: no menu ends with one as it opens. The View menu's table
// ends with two; the Window menu's last one stands before the list of windows, shown while a
// window is listed.
TEST(MainMenuBar, NoMenuEndsWithASeparator) {
    for (QMenu* menu : MainMenuBar::topMenus()) {
        SCOPED_TRACE(menu->menuAction()->objectName().toStdString());
        QAction* last = lastShown(menu);
        ASSERT_TRUE(last);
        EXPECT_FALSE(last->isSeparator()) << last->objectName().toStdString();
    }
    EXPECT_EQ(lastShown(MainMenuBar::menu(QStringLiteral("ViewMenu")))->objectName(),
              QStringLiteral("ViewPrioritizeSpeed"));
    EXPECT_TRUE(MainMenuBar::action(QStringLiteral("UntitledSeparator2"))->isVisible());
    Window1* window = App::createNewWindow();
    activate(window);
    EXPECT_FALSE(lastShown(MainMenuBar::menu(QStringLiteral("WindowMenu")))->isSeparator());
    EXPECT_TRUE(MainMenuBar::action(QStringLiteral("WindowSeparator2"))->isVisible());
    window->closeWithoutAsking();
}

TEST(MainMenuBar, EveryDocumentWindowShowsTheSameMenus) {
    Window1* a = App::createNewWindow();
    Window1* b = App::createNewWindow();
    for (QMainWindow* window : {static_cast<QMainWindow*>(a), static_cast<QMainWindow*>(b)}) {
        QList<QMenu*> shown;
        for (QAction* action : window->menuBar()->actions())
            shown.append(action->menu());
        EXPECT_EQ(shown, MainMenuBar::topMenus());
    }
}

TEST(MainMenuBar, WithoutWindowsOnlyTheApplicationsOwnCommandsAreEnabled) {
    App::Event_EnableMenuItems();
    // The panels and the preferences window open without a document window too.
    for (const char* name : {"FileNew", "FileOpen", "AppAbout", "AppQuitMenu", "ToolsTrimClipboardText",
                             "FileCloseDocumentWithoutSaving", "PreferencesMenu", "EditFind",
                             "ViewThemePanel", "ToolsFormatPanel", "ToolsStockPanel", "ToolsCheckupPanel",
                             "ToolsCodePoint"})
        EXPECT_TRUE(enabled(name)) << name;
    // Run Formatting needs the formatting panel open.
    for (const char* name : {"ToolsRunFormattting", "WindowMinimize", "WindowZoom", "WindowBringAlltoFront",
                             "FileClose", "Input_2003"})
        EXPECT_FALSE(enabled(name)) << name;
    // Every command of the document window is disabled without one.
    for (QAction* action : MainMenuBar::commandActions()) {
        const Entry* entry = MenuDefinition::find(action->objectName());
        if (entry->handler == MenuDefinition::Handler::Window) {
            EXPECT_FALSE(action->isEnabled()) << entry->name;
        }
    }

    struct Links : tovtest::StandInLinks {
        bool shown = false;
        void showPreferences() override { shown = true; }
    } links;
    EXPECT_TRUE(App::menuCommand(QStringLiteral("PreferencesMenu")));
    EXPECT_TRUE(links.shown);
}

TEST(MainMenuBar, WindowCommandsGoToTheActiveDocumentWindow) {
    FakeWindowSide side;
    side.enabledItems = {QStringLiteral("FileSaveAs"), QStringLiteral("ViewLineWrap")};
    side.checkedItems = {QStringLiteral("ViewLineWrap")};
    side.saveText = QStringLiteral("Save");
    Window1* first = App::createNewWindow();
    Window1* second = App::createNewWindow();
    activate(first);
    App::Event_EnableMenuItems();

    EXPECT_TRUE(enabled("FileSaveAs"));
    EXPECT_FALSE(enabled("FileSave"));
    EXPECT_EQ(MainMenuBar::action(QStringLiteral("FileSave"))->text(), QStringLiteral("Save"));
    EXPECT_TRUE(MainMenuBar::action(QStringLiteral("ViewLineWrap"))->isChecked());
    for (const char* name : {"WindowMinimize", "WindowZoom", "WindowBringAlltoFront", "FileClose"})
        EXPECT_TRUE(enabled(name)) << name;

    MainMenuBar::action(QStringLiteral("FileSaveAs"))->trigger();
    ASSERT_EQ(side.commands.size(), 1);
    EXPECT_EQ(side.commands.last(), qMakePair(first, QStringLiteral("FileSaveAs")));

    // A shortcut finds its item enabled even when the last validation is stale.
    side.enabledItems.append(QStringLiteral("FileSave"));
    activate(second);
    QTest::keyClick(second, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(side.commands.size(), 2);
    EXPECT_EQ(side.commands.last(), qMakePair(second, QStringLiteral("FileSave")));
}

TEST(MainMenuBar, ShortcutsWorkFromAToolPanel) {
    QWidget panel(nullptr, Qt::Tool);
    WindowOrder::registerWindow(&panel, WindowOrder::Kind::Floating);
    App::addMenuShortcutsTo(&panel);
    activate(&panel);
    ASSERT_TRUE(App::documentWindows().isEmpty());
    QTest::keyClick(&panel, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(App::documentWindows().size(), 1);
    EXPECT_EQ(App::w->windowTitle(), QStringLiteral("Untitled"));

    // A document command from the panel acts on the current document window.
    FakeWindowSide side;
    side.enabledItems = {QStringLiteral("ViewInfo")};
    activate(&panel);
    QTest::keyClick(&panel, Qt::Key_I, Qt::ControlModifier);
    ASSERT_EQ(side.commands.size(), 1);
    EXPECT_EQ(side.commands.first(), qMakePair(App::w.data(), QStringLiteral("ViewInfo")));
}

TEST(MainMenuBar, CloseAndSelectAllActOnWhatIsInFront) {
    QWidget window;
    WindowOrder::registerWindow(&window, WindowOrder::Kind::Document);
    auto* field = new QLineEdit(QStringLiteral("some text"), &window);
    activate(&window);
    field->setFocus();
    field->deselect();
    App::Event_EnableMenuItems();
    EXPECT_TRUE(enabled("EditSelectAll"));
    EXPECT_TRUE(enabled("FileClose"));
    EXPECT_TRUE(enabled("EditPaste"));
    EXPECT_FALSE(enabled("EditCopy")); // nothing selected yet
    EXPECT_TRUE(App::menuCommand(QStringLiteral("EditSelectAll")));
    EXPECT_EQ(field->selectedText(), QStringLiteral("some text"));
    App::Event_EnableMenuItems();
    EXPECT_TRUE(enabled("EditCopy"));
    EXPECT_TRUE(App::menuCommand(QStringLiteral("EditClear")));
    EXPECT_TRUE(field->text().isEmpty());

    EXPECT_TRUE(App::menuCommand(QStringLiteral("FileClose")));
    EXPECT_FALSE(window.isVisible());
}

TEST(MainMenuBar, CodePointsOfTheFirstTwentyCharacters) {
    struct Case {
        QString selection;
        const char* codes;
        qsizetype characters;
    };
    const Case cases[] = {
        {QString(), "", 0},
        {QStringLiteral("aあ"), "0061 3042", 2},
        {QString::fromUtf8("\xF0\x9F\x98\x80x"), "1F600 0078", 3}, // past U+FFFF: five digits
        {QString(25, u'a'),
         "0061 0061 0061 0061 0061 0061 0061 0061 0061 0061 0061 0061 0061 0061 0061 0061 0061 "
         "0061 0061 0061",
         20},
    };
    for (const Case& c : cases) {
        const App::CodePoints points = App::codePointsOf(c.selection);
        EXPECT_EQ(points.codes, QString::fromLatin1(c.codes));
        EXPECT_EQ(points.characters.size(), c.characters);
        EXPECT_TRUE(c.selection.startsWith(points.characters));
    }

    // Without a current document window the panel is shown as it was.
    struct Links : tovtest::StandInLinks {
        int shown = 0;
        void showCodepointPanel(const std::optional<CodepointFill>& fill) override {
            EXPECT_FALSE(fill);
            ++shown;
        }
    } links;
    EXPECT_TRUE(App::menuCommand(QStringLiteral("ToolsCodePoint")));
    EXPECT_EQ(links.shown, 1);
}

TEST(MainMenuBar, WindowCommandsOfTheApplication) {
    Window1* first = App::createNewWindow();
    Window1* second = App::createNewWindow();
    activate(second);
    EXPECT_TRUE(App::menuCommand(QStringLiteral("WindowMinimize")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(second->isMinimized());
    EXPECT_FALSE(first->isMinimized());
    EXPECT_TRUE(App::menuCommand(QStringLiteral("WindowZoom"))); // the frontmost one still showing
    EXPECT_TRUE(first->isMaximized());
    EXPECT_TRUE(App::menuCommand(QStringLiteral("WindowBringAlltoFront")));
    EXPECT_TRUE(App::menuCommand(QStringLiteral("AppAbout")));
}

namespace {

bool isAscii(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Walks every shown item; run-time entries (recent files, themes, document windows) show names
// people chose and are the only ones allowed to stay in ASCII.
void expectJapanese(QMenu* menu, int* checked) {
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        if (QMenu* sub = action->menu()) expectJapanese(sub, checked);
        if (!MenuDefinition::find(action->objectName())) continue;
        EXPECT_FALSE(isAscii(action->text())) << action->objectName().toStdString() << ": "
                                              << action->text().toStdString();
        ++*checked;
    }
}

} // namespace

TEST(MainMenuBar, JapaneseInterfaceShowsNoEnglishItem) {
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    Window1* window = App::createNewWindow();
    activate(window);
    App::Event_EnableMenuItems();
    int checked = 0;
    for (QMenu* menu : MainMenuBar::topMenus()) {
        EXPECT_FALSE(isAscii(menu->title())) << menu->title().toStdString();
        expectJapanese(menu, &checked);
    }
    EXPECT_GT(checked, 60);
    EXPECT_EQ(MainMenuBar::action(QStringLiteral("EditUndo"))->text(), QStringLiteral("取り消す"));
    EXPECT_EQ(MainMenuBar::action(QStringLiteral("EditRedo"))->text(), QStringLiteral("やり直す"));
    EXPECT_EQ(MainMenuBar::action(QStringLiteral("AppQuitMenu"))->text(), QStringLiteral("トヴァレル\uFF18を終了"));
}

namespace {

// The entries whose command is the focused text view's own (undo, the clipboard, select all): the
// view carries them out itself.
bool isTheViewsOwn(const Entry& entry) {
    return entry.handler == MenuDefinition::Handler::StandardEdit ||
           QLatin1String(entry.name) == "EditSelectAll";
}

// Notes which action each shortcut reached and holds the event back, so that no command runs; the
// view's own commands go through.
struct ShortcutCatcher : QObject {
    QStringList reached;
    ShortcutCatcher() {
        for (QAction* action : MainMenuBar::commandActions())
            action->installEventFilter(this);
    }
    ~ShortcutCatcher() override {
        for (QAction* action : MainMenuBar::commandActions())
            action->removeEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Shortcut) return false;
        const bool ambiguous = static_cast<QShortcutEvent*>(event)->isAmbiguous();
        reached.append(ambiguous ? QStringLiteral("(ambiguous)") : watched->objectName());
        return !isTheViewsOwn(*MenuDefinition::find(watched->objectName()));
    }
};

// A tool panel with a find field that has the focus, as the find panel is.
class InputFieldsPanel : public PanelWindow {
public:
    InputFieldsPanel() : PanelWindow(nullptr, Qt::Tool) { field->resize(200, 40); }
    bool findTextAreaFocused() const override { return field->hasFocus(); }
    bool replaceTextAreaFocused() const override { return false; }
    TextAreaFind* field = new TextAreaFind(tovtest::installedAlerts(), this);
};

void typeKey(QWidget* target, const QString& shortcut) {
    const QKeyCombination key = QKeySequence(shortcut, QKeySequence::PortableText)[0];
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
}

} // namespace

// With the focus in a document's text view, or in a find field of a tool panel, every shortcut of
// the menu bar reaches its item and leaves the text alone; the items that are the view's own
// commands do what the view does.
TEST(MainMenuBar, EveryShortcutTypedInTheTextViewReachesItsItem) {
    // With stand-ins for the panels, so that no panel opens and takes the focus from the text view.
    struct Side : FakeWindowSide {
        void showPreferences() override {}
        void showThemePanel() override {}
        void showFindPanel() override {}
        void showFormatPanel() override {}
        void showStockPanel() override {}
        void showCheckupPanel() override {}
        void showCodepointPanel(const std::optional<CodepointFill>&) override {}
    } side;
    for (QAction* action : MainMenuBar::commandActions())
        if (MenuDefinition::find(action->objectName())->handler == MenuDefinition::Handler::Window)
            side.enabledItems.append(action->objectName());
    Window1* doc = App::createNewWindow();
    activate(doc);
    QuimbrelTextView* view = doc->myTextView;
    view->setFocus();
    ASSERT_TRUE(view->hasFocus());
    ShortcutCatcher catcher;

    // Every shortcut typed in a text view, which keeps its text and selection. Items that are off
    // reach nothing; every other item is reached.
    auto typeEveryShortcut = [&](QuimbrelTextView* field, const QStringList& off) {
        int typed = 0, reached = 0;
        for (QAction* action : MainMenuBar::commandActions()) {
            const QString name = action->objectName();
            const Entry& entry = *MenuDefinition::find(name);
            if (!entry.visible() || entry.shortcut[0] == '\0' || isTheViewsOwn(entry)) continue;
            SCOPED_TRACE(name.toStdString() + " " + entry.shortcut);
            field->setString(QStringLiteral("abc"));
            field->setSelectedRange(1, 0);
            catcher.reached.clear();
            typeKey(field, QString::fromLatin1(entry.shortcut));
            ++typed;
            EXPECT_EQ(action->isEnabled(), !off.contains(name));
            if (action->isEnabled()) {
                EXPECT_EQ(catcher.reached, QStringList{name});
                ++reached;
            } else {
                EXPECT_TRUE(catcher.reached.isEmpty());
            }
            EXPECT_EQ(field->copyOfWholeText(), QStringLiteral("abc"));
            EXPECT_EQ(field->selectedRange(), (TextRange{1, 0}));
        }
        EXPECT_EQ(reached, typed - off.size());
        EXPECT_GT(reached, 30);
    };
    // Run Formatting needs the formatting panel open.
    typeEveryShortcut(view, {QStringLiteral("ToolsRunFormattting")});

    // The same in a find field of a tool panel, which has the menu's shortcuts but no menu bar.
    {
        InputFieldsPanel panel;
        WindowOrder::registerWindow(&panel, WindowOrder::Kind::Floating);
        App::addMenuShortcutsTo(&panel);
        Alive::myFindPanel = &panel;
        activate(&panel);
        panel.field->setFocus();
        ASSERT_TRUE(panel.field->hasFocus());
        typeEveryShortcut(panel.field, {QStringLiteral("ToolsRunFormattting")});
        Alive::myFindPanel = nullptr;
    }
    activate(doc);
    view->setFocus();

    // The view's own commands, each by its item's shortcut.
    auto keyOf = [](const char* name) {
        return QString::fromLatin1(MenuDefinition::find(QString::fromLatin1(name))->shortcut);
    };
    QClipboard* clipboard = QGuiApplication::clipboard();
    view->setString(QStringLiteral("abc"));
    view->setSelectedRange(0, 2);
    typeKey(view, keyOf("EditCopy"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("ab"));
    typeKey(view, keyOf("EditCut"));
    EXPECT_EQ(view->copyOfWholeText(), QStringLiteral("c"));
    typeKey(view, keyOf("EditPaste"));
    EXPECT_EQ(view->copyOfWholeText(), QStringLiteral("abc"));
    typeKey(view, keyOf("EditUndo"));
    EXPECT_EQ(view->copyOfWholeText(), QStringLiteral("c"));
    typeKey(view, keyOf("EditRedo"));
    EXPECT_EQ(view->copyOfWholeText(), QStringLiteral("abc"));
    typeKey(view, keyOf("EditSelectAll"));
    EXPECT_EQ(view->selectedRange(), (TextRange{0, 3}));

    // Zoom In's second key, Ctrl+=, as typed without Shift.
    side.commands.clear();
    view->setSelectedRange(1, 0);
    QTest::keyClick(view, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(side.commands, (QList<QPair<Window1*, QString>>{{doc, QStringLiteral("ViewZoomIn")}}));
    EXPECT_EQ(view->copyOfWholeText(), QStringLiteral("abc"));
}
