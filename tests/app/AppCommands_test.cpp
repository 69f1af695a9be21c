// The application's enabling rules and commands: panel ticks, Run Formatting, the Input items and
// their insertion into the document, the window commands without a current document window, the
// hidden Help item, Change Log, and Select All and Close on whatever control or window is in front.
#include "StandInLinks.h"
#include "TestSupport.h"
#include "WindowServices.h"
#include "app/MenuDefinition.h"
#include "app/ui/App.h"
#include "app/ui/MainMenuBar.h"
#include "document/ui/ChangeLogWindow.h"
#include "document/ui/ThemeApply.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/ui/Alive.h"
#include "shared/ui/WindowOrder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

bool enabled(const char* name) {
    return MainMenuBar::action(QLatin1String(name))->isEnabled();
}

bool checked(const char* name) {
    return MainMenuBar::action(QLatin1String(name))->isChecked();
}

void activate(QWidget* window) {
    window->show();
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
}

const char* const kInputItems[] = {"Input_00A0", "Input_00AD", "Input_2002", "Input_2003", "Input_2004",
                                   "Input_2005", "Input_2006", "Input_2007", "Input_2008", "Input_2009",
                                   "Input_200A", "Input_200B", "Input_2011", "Input_2013", "Input_2014",
                                   "Input_2015", "Input_2500"};

int enabledInputItems() {
    int count = 0;
    for (const char* name : kInputItems)
        count += enabled(name) ? 1 : 0;
    return count;
}

} // namespace

TEST(AppCommands, PanelTicksFollowVisibilityAndTheThemePanelItsOwnFlag) {
    PanelWindow stock, checkup, codepoint, format, find, theme;
    Alive::myStockPanel = &stock;
    Alive::myCheckupPanel = &checkup;
    Alive::myCodepointPanel = &codepoint;
    Alive::myFormatPanel = &format;
    Alive::myFindPanel = &find;
    Alive::myThemePanel = &theme;
    struct Links : tovtest::StandInLinks {
        bool themeFlag = false;
        int runs = 0;
        bool themePanelIsVisible() override { return themeFlag; }
        void RunFormattingSet() override { ++runs; }
    } links;
    bool& themeFlag = links.themeFlag;
    const int& runs = links.runs;

    // Open but hidden (closed with the close box) is not ticked; the theme panel's window shows
    // while its own flag is off.
    for (PanelWindow* panel : {&stock, &checkup, &format, &find}) {
        panel->show();
        panel->hide();
    }
    codepoint.show();
    theme.show();
    App::Event_EnableMenuItems();
    for (const char* name : {"ToolsStockPanel", "ToolsCheckupPanel", "ToolsFormatPanel", "EditFind", "ViewThemePanel"})
        EXPECT_FALSE(checked(name)) << name;
    EXPECT_TRUE(checked("ToolsCodePoint"));
    EXPECT_FALSE(enabled("ToolsRunFormattting"));
    EXPECT_TRUE(App::menuCommand(QStringLiteral("ToolsRunFormattting")));
    EXPECT_EQ(runs, 0);

    for (PanelWindow* panel : {&stock, &checkup, &format, &find})
        panel->show();
    codepoint.hide();
    theme.hide();
    themeFlag = true;
    App::Event_EnableMenuItems();
    for (const char* name : {"ToolsStockPanel", "ToolsCheckupPanel", "ToolsFormatPanel", "EditFind", "ViewThemePanel"})
        EXPECT_TRUE(checked(name)) << name;
    EXPECT_FALSE(checked("ToolsCodePoint"));
    EXPECT_TRUE(enabled("ToolsRunFormattting"));
    EXPECT_TRUE(App::menuCommand(QStringLiteral("ToolsRunFormattting")));
    EXPECT_EQ(runs, 1);
}

TEST(AppCommands, InputItemsGoIntoTheActiveDocument) {
    Window1* window = App::createNewWindow();
    activate(window);
    ASSERT_EQ(App::w, window);
    QuimbrelTextView* view = window->myTextView;
    view->setFocus();
    view->setString(QStringLiteral("abcd"));
    view->setSelectedRange(1, 2);
    App::Event_EnableMenuItems();
    EXPECT_EQ(enabledInputItems(), 17);

    // The selection is replaced by the one character and the caret stands after it.
    EXPECT_TRUE(App::menuCommand(QStringLiteral("Input_2014")));
    EXPECT_EQ(view->copyOfWholeText(), QStringLiteral("a\u2014d"));
    EXPECT_EQ(view->selectedRange(), (TextRange{2, 0}));
    EXPECT_TRUE(App::menuCommand(QStringLiteral("Input_200B")));
    EXPECT_EQ(view->copyOfWholeText(), QStringLiteral("a\u2014\u200Bd"));
    EXPECT_EQ(view->selectedRange(), (TextRange{3, 0}));

    // Typing right after is undone on its own, then each insertion.
    QTest::keyClicks(view, QStringLiteral("xy"));
    EXPECT_EQ(view->copyOfWholeText(), QStringLiteral("a\u2014\u200Bxyd"));
    view->editing().undo();
    EXPECT_EQ(view->copyOfWholeText(), QStringLiteral("a\u2014\u200Bd"));
    view->editing().undo();
    EXPECT_EQ(view->copyOfWholeText(), QStringLiteral("a\u2014d"));
    view->editing().undo();
    EXPECT_EQ(view->copyOfWholeText(), QStringLiteral("abcd"));

    // Another tool panel in front, no find field focused: the items are off and insert nothing,
    // although a document window is current.
    PanelWindow checkup;
    Alive::myCheckupPanel = &checkup;
    activate(&checkup);
    ASSERT_EQ(App::w, window);
    App::Event_EnableMenuItems();
    EXPECT_EQ(enabledInputItems(), 0);
    EXPECT_TRUE(App::menuCommand(QStringLiteral("Input_2003")));
    EXPECT_EQ(view->copyOfWholeText(), QStringLiteral("abcd"));
}

TEST(AppCommands, WindowCommandsActOnTheWindowThatReceivesThem) {
    // Made without the shell's window delegate, so activating one does not make it current.
    Window1 first(tovtest::installedWindowServices());
    Window1 second(tovtest::installedWindowServices());
    ASSERT_EQ(App::w, &second);
    first.myTextView->sc->FontSize = 12.0;
    second.myTextView->sc->FontSize = 20.0;
    activate(&first);
    ASSERT_EQ(App::w, &second);

    // Bigger applies the theme to the receiving window itself, which need not be the current one.
    EXPECT_TRUE(App::menuCommand(QStringLiteral("ViewZoomIn")));
    EXPECT_EQ(App::w, &second);
    EXPECT_DOUBLE_EQ(first.myTextView->appearance().myFont.pixelSize(), 13.0);
    EXPECT_DOUBLE_EQ(second.myTextView->sc->FontSize, 20.0);
}

TEST(AppCommands, WindowCommandsNeedACurrentDocumentWindow) {
    // A document-kind window that is not a document (the change log): no current document window.
    QWidget changeLog;
    WindowOrder::registerWindow(&changeLog, WindowOrder::Kind::Document);
    activate(&changeLog);
    ASSERT_EQ(App::w, nullptr);
    App::Event_EnableMenuItems();
    for (const char* name : {"WindowMinimize", "WindowZoom", "WindowBringAlltoFront"})
        EXPECT_FALSE(enabled(name)) << name;
    // A command that arrives anyway does nothing.
    for (const char* name : {"WindowMinimize", "WindowZoom", "WindowBringAlltoFront"})
        EXPECT_TRUE(App::menuCommand(QLatin1String(name))) << name;
    QCoreApplication::processEvents();
    EXPECT_FALSE(changeLog.isMinimized());
    EXPECT_FALSE(changeLog.isMaximized());

    // With a document window current, they act on the frontmost document-kind window.
    Window1* window = App::createNewWindow();
    activate(window);
    activate(&changeLog);
    App::Event_EnableMenuItems();
    EXPECT_TRUE(enabled("WindowZoom"));
    EXPECT_TRUE(App::menuCommand(QStringLiteral("WindowZoom")));
    EXPECT_TRUE(changeLog.isMaximized());
    EXPECT_FALSE(window->isMaximized());
}

TEST(AppCommands, HiddenHelpItemOpensTheProgramsPage) {
    tovtest::UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    EXPECT_FALSE(MainMenuBar::action(QStringLiteral("HelpMenuHelp"))->isVisible());
    EXPECT_TRUE(App::menuCommand(QStringLiteral("HelpMenuHelp")));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened.first().scheme(), QStringLiteral("https"));
    EXPECT_FALSE(recorder.opened.first().host().isEmpty());
}

TEST(AppCommands, ChangeLogIsAvailableAtAllTimes) {
    App::Event_EnableMenuItems();
    EXPECT_TRUE(enabled("HelpChangeLog"));
    ASSERT_EQ(ChangeLogWindow::instance(), nullptr);
    EXPECT_TRUE(App::menuCommand(QStringLiteral("HelpChangeLog")));
    ChangeLogWindow* log = ChangeLogWindow::instance();
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->isVisible());

    // File > Close's shortcut closes it while it is in front.
    activate(log);
    QTest::keyClick(log, Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ChangeLogWindow::instance(), nullptr);
}

TEST(AppCommands, SelectAllOnWhateverControlHasTheFocus) {
    QWidget window;
    WindowOrder::registerWindow(&window, WindowOrder::Kind::Document);
    auto* layout = new QVBoxLayout(&window);
    auto* view = new QuimbrelTextView(tovtest::installedAlerts());
    auto* plain = new QPlainTextEdit(QStringLiteral("plain text"));
    auto* list = new QListWidget;
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->addItems({QStringLiteral("one"), QStringLiteral("two")});
    auto* combo = new QComboBox;
    combo->setEditable(true);
    combo->setEditText(QStringLiteral("combo text"));
    auto* button = new QPushButton(QStringLiteral("button"));
    for (QWidget* w : std::initializer_list<QWidget*>{view, plain, list, combo, button})
        layout->addWidget(w);
    view->setString(QStringLiteral("view text"));
    activate(&window);

    const struct {
        const char* what;
        QWidget* focus;
        bool takes;
        std::function<bool()> allSelected;
    } cases[] = {
        {"text view", view, true, [&] { return view->selectedRange() == TextRange{0, 9}; }},
        {"plain text field", plain, true, [&] { return plain->textCursor().selectedText() == u"plain text"; }},
        {"list with a selectAll slot", list, true, [&] { return list->selectedItems().size() == 2; }},
        {"editable combo box", combo, true, [&] { return combo->lineEdit()->selectedText() == u"combo text"; }},
        {"button", button, false, [] { return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.focus->setFocus();
        ASSERT_TRUE(c.focus->hasFocus());
        App::Event_EnableMenuItems();
        EXPECT_EQ(enabled("EditSelectAll"), c.takes);
        EXPECT_EQ(App::menuCommand(QStringLiteral("EditSelectAll")), c.takes);
        EXPECT_TRUE(c.allSelected());
    }

    // Nothing active: neither Select All nor Close has a receiver.
    window.hide();
    QApplication::setActiveWindow(nullptr);
    QCoreApplication::processEvents();
    App::Event_EnableMenuItems();
    EXPECT_FALSE(enabled("EditSelectAll"));
    EXPECT_FALSE(enabled("FileClose"));
    EXPECT_FALSE(App::menuCommand(QStringLiteral("EditSelectAll")));
    EXPECT_FALSE(App::menuCommand(QStringLiteral("FileClose")));
}

// The about box leaves the window manager room for its whole title beside the title bar's
// buttons: as wide as a usual about panel at least, however short its text.
TEST(AppCommands, AboutBoxHasRoomForItsTitle) {
    ASSERT_TRUE(App::menuCommand(QStringLiteral("AppAbout")));
    QMessageBox* box = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QMessageBox*>(top); found && found->isVisible()) box = found;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), MenuDefinition::aboutItemText());
    QFont bold = box->font();
    bold.setBold(true);
    EXPECT_GE(box->width(), 280);
    EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(box->windowTitle()) + 150);
    box->close();
}
