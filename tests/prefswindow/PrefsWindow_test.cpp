// The preferences window in the launched program: opened by the Preferences command and by the
// switch bar's Preferences items, its toolbar clicked as the user clicks it, the animated resize
// that never holds the program, and closing that forgets the page and writes nothing.
#include "PrefsTestSupport.h"
#include "app/ui/MainMenuBar.h"
#include "checkup/Checkup.h"
#include "checkup/ui/CheckupServices.h"
#include "controls/ListRows.h"
#include "controls/ui/ListBoxGeneral.h"
#include "controls/ui/NumberTextField.h"
#include "document/ui/SwitchBarMenu.h"
#include "document/ui/Window1.h"
#include "prefswindow/ui/NewSettingControl.h"
#include "prefswindow/ui/OpenSettingControl.h"
#include "prefswindow/ui/SaveSettingControl.h"
#include "shared/Localization.h"
#include "shared/ui/Alive.h"
#include "shared/ui/WindowOrder.h"
#include "text/Installed.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QToolTip>

using namespace prefstest;

namespace {

// The switch bar's Preferences submenu item with that text, carried out on the current window.
void chooseSwitchBarPrefsItem(const QString& text) {
    // An ASSERT inside a helper returns only from the helper. The calling test goes on, and its
    // own checks then fail.
    ASSERT_TRUE(App::w);
    const QList<SwitchBarMenu::Item> menu = SwitchBarMenu::build(App::w);
    for (const SwitchBarMenu::Item& item : menu) {
        // Only submenu entries captioned Preferences are searched. Their children are matched by
        // their exact text.
        if (!item.submenu || item.text != QStringLiteral("Preferences")) continue;
        for (const SwitchBarMenu::Item& child : item.children)
            if (child.text == text) return SwitchBarMenu::carryOut(App::w, child);
    }
    // Reached only when no child matched, because a match returns through carryOut above.
    FAIL() << "no switch-bar Preferences item " << qPrintable(text);
}

using Pushed = std::array<bool, 3>;

} // namespace

// Enabling the menu items first makes the Preferences command's enabled state current before it is
// checked and used.
TEST_F(PrefsTest, ThePreferencesCommandOpensOneWindowCentredOnTheOpenPage) {
    App::Event_EnableMenuItems();
    EXPECT_TRUE(MainMenuBar::action(QStringLiteral("PreferencesMenu"))->isEnabled());
    PrefsWindow* window = openByMenu();
    ASSERT_TRUE(window);
    EXPECT_EQ(Alive::myPrefsWindow, window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tovarel 8 Preferences"));
    EXPECT_FALSE(window->isModal());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window->PagePanel1->size(), QSize(500, 440));
    // Equal minimum and maximum sizes fix the window's size.
    EXPECT_EQ(window->minimumWidth(), window->maximumWidth()); // the user cannot resize it
    EXPECT_EQ(window->minimumHeight(), window->maximumHeight());
    EXPECT_EQ(window->PagePanel1->currentWidget(), window->OpenSettingControl1);
    EXPECT_EQ(pushed(window), (Pushed{true, false, false}));
    // The preferences window is listed among the Document kind in the window order, not as a
    // panel.
    EXPECT_TRUE(WindowOrder::windowsOfKind(WindowOrder::Kind::Document).contains(window));
    // availableGeometry leaves out the screen's panels and docks. The centre is compared with a
    // tolerance of 4 in Manhattan distance.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame is centred; the window system adds its edges around the content after placing it.
    EXPECT_LE((window->frameGeometry().center() - area.center()).manhattanLength(), 4);
    // The toolbar: three captions, left to right, each with its picture.
    QList<QAction*> items = window->Toolbar1->actions();
    // Stops the test before items.at(0..2) could run past a shorter list.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(0)->text(), QStringLiteral("Open"));
    EXPECT_EQ(items.at(1)->text(), QStringLiteral("Save"));
    EXPECT_EQ(items.at(2)->text(), QStringLiteral("New"));
    for (QAction* item : items)
        EXPECT_FALSE(item->icon().isNull()) << qPrintable(item->objectName());

    // A second command brings the same window forward.
    EXPECT_EQ(openByMenu(), window);
}

TEST_F(PrefsTest, ToolbarClicksSwitchPagesAndResizeWithoutWaitingKeepingTheTopEdge) {
    PrefsWindow* window = openByMenu();
    // Top and width are taken once, before any click, so every step is compared with the first
    // placement.
    const int top = window->geometry().top();
    const int width = window->width();
    const struct {
        QAction* item;
        QWidget* page;
        int height;
        Pushed pushed;
    } steps[] = {
        {window->Toolbar1->ToolItemSave, window->SaveSettingControl1, 280, {false, true, false}},
        {window->Toolbar1->ToolItemNEW, window->NewSettingControl1, 280, {false, false, true}},
        {window->Toolbar1->ToolItemNEW,
         window->NewSettingControl1,
         280,
         {false, false, true}}, // pushed again
        {window->Toolbar1->ToolItemOpen, window->OpenSettingControl1, 440, {true, false, false}},
        {window->Toolbar1->ToolItemSave, window->SaveSettingControl1, 280, {false, true, false}},
    };
    for (const auto& step : steps) {
        // The height is read before the click, so a resize is expected only when the height
        // changes. Open to Save (440 to 280) animates. Save to New (280 to 280) does not. New
        // pushed again does not. New to Open (280 to 440) animates.
        const int before = window->contentHeight();
        clickTool(window, step.item);
        // The page is there at once; the height follows by animation while events run.
        EXPECT_EQ(window->PagePanel1->currentWidget(), step.page);
        EXPECT_TRUE(window->PagePanel1->isVisible());
        EXPECT_EQ(pushed(window), step.pushed);
        EXPECT_EQ(window->isResizing(), before != step.height);
        // settlesAt waits up to kPatientMs for the animation. It then requires both contentHeight
        // and the page panel's height to equal the step's height.
        EXPECT_TRUE(settlesAt(window, step.height)) << step.height;
        EXPECT_EQ(window->geometry().top(), top);
        EXPECT_EQ(window->width(), width);
    }

    // The Preferences command brings it forward on the page it shows.
    EXPECT_EQ(openByMenu(), window);
    // No click since the last step, so bringing the window forward keeps the Save page and its 280
    // height.
    EXPECT_EQ(window->PagePanel1->currentWidget(), window->SaveSettingControl1);
    EXPECT_EQ(window->contentHeight(), 280);
}

// Each switch-bar item reuses the one window, and picks both its page and its page's height.
TEST_F(PrefsTest, TheSwitchBarsItemsOpenTheirPageAtItsHeight) {
    ASSERT_TRUE(App::w);
    chooseSwitchBarPrefsItem(QStringLiteral("Save"));
    PrefsWindow* window = PrefsWindow::current();
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_EQ(window->PagePanel1->currentWidget(), window->SaveSettingControl1);
    EXPECT_EQ(pushed(window), (Pushed{false, true, false}));
    EXPECT_TRUE(settlesAt(window, 280));

    chooseSwitchBarPrefsItem(QStringLiteral("New"));
    EXPECT_EQ(PrefsWindow::current(), window);
    EXPECT_EQ(window->PagePanel1->currentWidget(), window->NewSettingControl1);
    EXPECT_EQ(pushed(window), (Pushed{false, false, true}));
    EXPECT_TRUE(settlesAt(window, 280));

    chooseSwitchBarPrefsItem(QStringLiteral("Open"));
    EXPECT_EQ(window->PagePanel1->currentWidget(), window->OpenSettingControl1);
    EXPECT_EQ(pushed(window), (Pushed{true, false, false}));
    // The Open page is the only one at 440, the height its list is measured against.
    EXPECT_TRUE(settlesAt(window, 440));
    // The Open page's list follows the window's height.
    EXPECT_EQ(window->OpenSettingControl1->ListBox1->geometry().bottom() + 1, 440 - 24);
}

// A page number no toolbar button stands for still applies its height (300 here) but keeps the
// shown page and the pushed button.
TEST_F(PrefsTest, AnotherPageNumberPushesNoButtonAndAHiddenWindowResizesAtOnce) {
    PrefsWindow* window = openByMenu();
    window->ChangePage(7, 300);
    EXPECT_EQ(window->PagePanel1->currentWidget(), window->OpenSettingControl1);
    EXPECT_EQ(pushed(window), (Pushed{true, false, false})); // nothing pushed, nothing released
    EXPECT_TRUE(settlesAt(window, 300));
    // Once hidden, a page change sets the height at once, with no animation to wait for.
    window->hide();
    window->ChangePage(2, 280);
    EXPECT_FALSE(window->isResizing());
    EXPECT_EQ(window->contentHeight(), 280);
}

TEST_F(PrefsTest, ClosingForgetsThePageAndWritesNothing) {
    PrefsWindow* window = openByMenu();
    clickTool(window, window->Toolbar1->ToolItemNEW);
    // Changing a value in memory means a write on closing would make the file differ from what it
    // held before.
    forPlefs::pMarginLR = 30; // as a page would store it
    const QString settings = forPlefs::preferencesFilePath();
    // Both whether the file existed and its bytes are recorded, so the test catches a file created
    // by closing as well as a changed one.
    const bool existed = QFile::exists(settings);
    const QByteArray before = tovtest::readFile(settings);

    // The QPointer turns null once the window is deleted. After the deferred deletes run, that
    // proves closing destroyed it.
    QPointer<PrefsWindow> closed = window;
    window->close(); // its close box
    // Runs pending deleteLater calls now rather than at the next event loop turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(Alive::myPrefsWindow);
    EXPECT_EQ(QFile::exists(settings), existed);
    EXPECT_EQ(tovtest::readFile(settings), before);

    // New was the page at closing, yet the new window opens on Open at 440, so no page is
    // remembered between windows.
    PrefsWindow* again = openByMenu();
    EXPECT_EQ(again->PagePanel1->currentWidget(), again->OpenSettingControl1);
    EXPECT_EQ(pushed(again), (Pushed{true, false, false}));
    EXPECT_EQ(again->contentHeight(), 440);
    // Escape closes it as its close box does.
    QPointer<PrefsWindow> escaped = again;
    QTest::keyClick(again, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(escaped);
    EXPECT_FALSE(Alive::myPrefsWindow);
}

// The refresh reaches the open window only through the installed CheckupServices. An empty
// Checkup::ALL must leave the Open page's list with no rows.
TEST_F(PrefsTest, TheWindowAnswersTheCheckupPanelsRefreshThroughItsInterface) {
    PrefsWindow* window = openByMenu();
    Checkup::ALL.clear();
    Installed<CheckupServices>::get().refreshPrefsItemsPage();
    EXPECT_EQ(window->OpenSettingControl1->ListBox1->rows()->count(), 0);
}

// A plain test, not the fixture: it writes the settings file before launching, so the launch reads
// these values.
TEST(PrefsLaunch, MalformedStoredValuesOpenThePagesOnTheirDefaultsAndStayUnwritten) {
    tovtest::RecordingAlertSink alerts;
    {
        // The inner scope ends the QSettings object, whose destructor writes its changes, before
        // startUp reads the file.
        QSettings store(forPlefs::preferencesFilePath(), QSettings::IniFormat);
        store.setValue(QStringLiteral("Prefs Ver"), 6);
        store.setValue(QStringLiteral("MarginLR"), QStringLiteral("abc"));
        store.setValue(QStringLiteral("MarginTB"), 7);
        store.setValue(QStringLiteral("OpenEncodingID"), QStringLiteral("x"));
        store.setValue(QStringLiteral("SaveLineBreaksID"), 9);
        store.setValue(QStringLiteral("SaveEncodingID"), 6);
        store.setValue(QStringLiteral("LineWrapText"), QStringLiteral("maybe"));
    }
    App::startUp({});
    PrefsWindow* window = openByMenu();
    // The unreadable "abc" shows as 4, not the 0 that leadingNumber gives for it. The readable 7
    // is kept as stored.
    EXPECT_EQ(window->NewSettingControl1->TextFieldMarginLR->text(), QStringLiteral("4"));
    EXPECT_EQ(window->NewSettingControl1->TextFieldMarginTB->text(), QStringLiteral("7"));
    EXPECT_TRUE(window->NewSettingControl1->CheckBoxLineWrapText->isChecked());
    EXPECT_EQ(window->OpenSettingControl1->PopupOpen->currentIndex(), 0);
    EXPECT_EQ(window->SaveSettingControl1->PopupMenu1->currentIndex(), 0);
    // The stored save code 6 is one the table has a row for, so its row shows. The unreadable
    // line-break value 9 shows the first row instead.
    EXPECT_EQ(window->SaveSettingControl1->PopupSave->currentText(), QStringLiteral("CP932"));
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A new QSettings reads the file as closing left it.
    QSettings store(forPlefs::preferencesFilePath(), QSettings::IniFormat);
    EXPECT_EQ(store.value(QStringLiteral("MarginLR")).toString(),
              QStringLiteral("abc")); // closing wrote nothing
}

TEST_F(PrefsTest, TheToolbarButtonsShowNoHelpTag) {
    PrefsWindow* window = openByMenu();
    for (QAction* item : window->Toolbar1->actions()) {
        QWidget* button = window->Toolbar1->buttonWidget(item);
        // A ToolTip help event is sent straight to the button, with local and global positions, as
        // hovering would send it.
        QHelpEvent help(QEvent::ToolTip, button->rect().center(),
                        button->mapToGlobal(button->rect().center()));
        QCoreApplication::sendEvent(button, &help);
        EXPECT_FALSE(QToolTip::isVisible()) << qPrintable(item->objectName());
        // Hides any tip so a tip left by one button cannot fail the check for the next.
        QToolTip::hideText();
    }
}

TEST_F(PrefsTest, TheWindowKeepsTheProgramRunningWithoutDocumentWindowsUntilItCloses) {
    PrefsWindow* window = openByMenu();
    ASSERT_TRUE(App::w);
    // Closing the current document window leaves no document window. The wait confirms that before
    // quitting is checked.
    App::w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(tovtest::waitUntil([] { return App::documentWindows().isEmpty(); }, tovtest::kPatientMs));
    // Lets any quit posted by the last document window's closing run before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(App::isQuitting());
    EXPECT_EQ(PrefsWindow::current(), window);

    window->close();
    // With the preferences window as the last window, closing it starts the quit.
    EXPECT_TRUE(tovtest::waitUntil([] { return App::isQuitting(); }, tovtest::kPatientMs));
}

// Every page's check boxes stand inside the window, so that the focus ring drawn on their edges
// shows whole, and keep the width their box and caption need.
TEST_F(PrefsTest, CheckBoxesStayInsideTheWindowWithTheirCaptions) {
    // The check is repeated for both interface languages, since their captions take different
    // widths.
    for (const char* language : {"en", "ja"}) {
        SCOPED_TRACE(language);
        Localization::setInterfaceLanguage(QString::fromLatin1(language));
        PrefsWindow* window = openByMenu();
        ASSERT_TRUE(window);
        const QList<QCheckBox*> boxes = window->PagePanel1->findChildren<QCheckBox*>();
        // findChildren also finds boxes on the pages not shown, so at least 8 boxes are expected
        // from all pages together.
        EXPECT_GE(boxes.size(), 8);
        for (QCheckBox* box : boxes) {
            // The box's rectangle is mapped into the window's coordinates, so it can be compared
            // with the window's width.
            const QRect place(box->mapTo(window, QPoint(0, 0)), box->size());
            EXPECT_LE(place.right(), window->width() - 1) << box->objectName().toStdString();
            // A box may be narrower than its size hint only when it already reaches the window's
            // right edge.
            EXPECT_TRUE(box->width() >= box->sizeHint().width() || place.right() == window->width() - 1)
                << box->objectName().toStdString() << " is cut";
        }
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Puts English back so later tests see the captions they expect.
    Localization::setInterfaceLanguage(QStringLiteral("en"));
}
