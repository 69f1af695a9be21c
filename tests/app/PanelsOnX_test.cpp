// The save sheet and the open panel confirmed every way a user confirms them, with real keys and
// clicks on a virtual X server managed by openbox: Return in the name field, Return while the
// name completion list shows, the default button, a double-click on a file and keypad Enter, each
// twenty times in one program, while the save succeeds and while it fails with its alert (a
// file-size limit that root meets too). The sheet or panel closes, the save or opening runs, no
// crash follows; a saved window takes its new name; an opened window saves with Ctrl+S and its
// File menu offers Save, Save As and Close. A file guessed as Shift JIS, opened with Return while
// the completion list shows, asks whether it is CP932 or MacJapanese, and the question answers.
//
// The built program itself, whose save fails under a file-size limit: its alert shows its text on
// the screen, not a blank window.
//
// A sheet open on one tool panel leaves the others usable: with the formatting panel's naming sheet
// open, a click in the find panel's find field and the keys typed there reach it.
//
// The program's windows run in a copy of this test program on the X platform (a step); this
// process starts the desktop and the step.
#include "DesktopSession.h"
#include "TestSupport.h"
#include "XProgram.h"
#include "XStep.h"

#include "app/ui/App.h"
#include "app/ui/MainMenuBar.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/Shell.h"
#include "document/ui/Window1.h"
#include "editor/TextModel.h"
#include "editor/ui/QuimbrelTextView.h"
#include "fileio/OpenFile.h"
#include "fileio/TextGuess.h"
#include "fileio/ui/OpenPanel.h"
#include "fileio/ui/SavePanel.h"
#include "find/ui/FindPanel.h"
#include "formatpanel/ui/FormatPanel.h"
#include "formatpanel/ui/FormatPanelServices.h"
#include "formatting/Formatting.h"
#include "formatting/FormattingServices.h"
#include "shared/AtomicWrite.h"
#include "shared/EncodingTables.h"
#include "text/Installed.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

const char* const kStepVariable = "TOVAREL_PANELS_STEP";
constexpr int kRounds = 20;
// Saves fail under this file-size limit: the documents of those cases are larger.
constexpr rlim_t kSizeLimit = 64 * 1024;

enum class Panel { Save, Open };
enum class Route { Return, ReturnWithList, Button, DoubleClick, KeypadEnter };

struct Case {
    const char* name;
    Panel panel;
    Route route;
    bool saveFails;
    bool shiftJis = false; // the opened files are guessed as Shift JIS
};

const Case kCases[] = {
    {"SaveReturn", Panel::Save, Route::Return, false},
    {"SaveReturnWithList", Panel::Save, Route::ReturnWithList, false},
    {"SaveButton", Panel::Save, Route::Button, false},
    {"SaveDoubleClick", Panel::Save, Route::DoubleClick, false},
    {"SaveKeypadEnter", Panel::Save, Route::KeypadEnter, false},
    {"SaveFailsReturn", Panel::Save, Route::Return, true},
    {"SaveFailsReturnWithList", Panel::Save, Route::ReturnWithList, true},
    {"SaveFailsButton", Panel::Save, Route::Button, true},
    {"SaveFailsDoubleClick", Panel::Save, Route::DoubleClick, true},
    {"SaveFailsKeypadEnter", Panel::Save, Route::KeypadEnter, true},
    {"OpenReturn", Panel::Open, Route::Return, false},
    {"OpenReturnWithList", Panel::Open, Route::ReturnWithList, false},
    {"OpenButton", Panel::Open, Route::Button, false},
    {"OpenDoubleClick", Panel::Open, Route::DoubleClick, false},
    {"OpenKeypadEnter", Panel::Open, Route::KeypadEnter, false},
    {"OpenSaveFailsReturn", Panel::Open, Route::Return, true},
    {"OpenSaveFailsReturnWithList", Panel::Open, Route::ReturnWithList, true},
    {"OpenSaveFailsButton", Panel::Open, Route::Button, true},
    {"OpenSaveFailsDoubleClick", Panel::Open, Route::DoubleClick, true},
    {"OpenSaveFailsKeypadEnter", Panel::Open, Route::KeypadEnter, true},
    {"OpenShiftJisReturnWithList", Panel::Open, Route::ReturnWithList, false, true},
    {"OpenShiftJisSaveFailsReturnWithList", Panel::Open, Route::ReturnWithList, true, true},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

const Case* caseNamed(const QString& name) {
    for (const Case& c : kCases)
        if (name == QLatin1String(c.name)) return &c;
    return nullptr;
}

// ASCII lines, larger than the size limit when the save is to fail.
QByteArray textOf(int round, bool large) {
    QByteArray text = "round " + QByteArray::number(round) + "\n";
    while (large && text.size() <= qsizetype(kSizeLimit) * 3 / 2)
        text += "a line of a text larger than the file-size limit\n";
    return text;
}

// "日本語" in CP932 and the round: a file the Shift JIS question is asked about.
QByteArray shiftJisTextOf(int round, bool large) {
    QByteArray text = QByteArray::fromHex("93fa967b8cea") + QByteArray::number(round) + "\n";
    while (large && text.size() <= qsizetype(kSizeLimit) * 3 / 2)
        text += QByteArray::fromHex("93fa967b8cea") + "\n";
    return text;
}

using xstep::windowTitled;

bool menuEnabled(const char* name) {
    App::Event_EnableMenuItems();
    const QAction* action = MainMenuBar::action(QLatin1String(name));
    return action && action->isEnabled();
}

// The menu item is enabled once the window that the work brought to the front is the current one
// again, which follows the work's end by a moment.
bool menuEnabledSoon(const char* name) {
    return xstep::spinUntil([name] { return menuEnabled(name); });
}

QLineEdit* nameFieldOf(QWidget* panel) {
    return panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

bool listShows(QLineEdit* nameField) {
    const QCompleter* completer = nameField->completer();
    return completer && completer->popup() && completer->popup()->isVisible();
}

// The visible panel of the kind, once it is the active window with the focus in its name field.
template <class PanelClass>
PanelClass* activePanel() {
    PanelClass* found = nullptr;
    xstep::spinUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* panel = qobject_cast<PanelClass*>(top); panel && panel->isVisible())
                found = panel;
        return found && QApplication::activeWindow() == found && nameFieldOf(found) &&
               nameFieldOf(found)->hasFocus();
    });
    return found && QApplication::activeWindow() == found ? found : nullptr;
}

// The mouse presses and double-clicks that widgets took, for the message of a double-click that
// confirmed nothing.
class ClicksSeen : public QObject {
public:
    ClicksSeen() { qApp->installEventFilter(this); }
    ~ClicksSeen() override { qApp->removeEventFilter(this); }
    std::string seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool press = event->type() == QEvent::MouseButtonPress;
        if ((press || event->type() == QEvent::MouseButtonDblClick) && watched->isWidgetType()) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->globalPosition().toPoint();
            seen += QStringLiteral("%1 on %2 %3 at %4,%5 (time %6); ")
                        .arg(press ? QStringLiteral("press") : QStringLiteral("double-click"),
                             QLatin1String(watched->metaObject()->className()), watched->objectName())
                        .arg(at.x())
                        .arg(at.y())
                        .arg(mouse->timestamp())
                        .toStdString();
        }
        return false;
    }
};

// Types the name into the panel's name field, the completion list showing or closed as the route
// needs it, and confirms the panel by the route. A double-click chooses the file in the list.
std::string clicksAimedAt;

void confirm(QFileDialog* panel, const QString& name, Route route) {
    QLineEdit* nameField = nameFieldOf(panel);
    ASSERT_TRUE(nameField);
    ASSERT_TRUE(xstep::spinUntil([&] { return xstep::listsWholeFolder(panel); }))
        << "the panel does not list the files of its folder";
    if (route == Route::DoubleClick) {
        // The list or the detail view, whichever the panel shows.
        QAbstractItemView* list = panel->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        if (!list || !list->isVisible()) list = panel->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
        ASSERT_TRUE(list && list->isVisible());
        QPersistentModelIndex row;
        ASSERT_TRUE(xstep::spinUntil([&] {
            const QAbstractItemModel* model = list->model();
            for (int r = 0; model && r < model->rowCount(list->rootIndex()); ++r)
                if (model->index(r, 0, list->rootIndex()).data().toString() == name)
                    row = model->index(r, 0, list->rootIndex());
            return row.isValid();
        })) << "the list does not show " << name.toStdString();
        list->scrollTo(row);
        const auto inView = [&] {
            return row.isValid() && list->viewport()->rect().contains(list->visualRect(row));
        };
        ASSERT_TRUE(xstep::spinUntil(inView)) << "the list does not scroll to " << name.toStdString();
        const QPoint at = list->visualRect(row).center();
        clicksAimedAt = QStringLiteral("the row %1 of %2 at %3,%4")
                            .arg(row.row())
                            .arg(name)
                            .arg(list->viewport()->mapToGlobal(at).x())
                            .arg(list->viewport()->mapToGlobal(at).y())
                            .toStdString();
        ASSERT_TRUE(xstep::doubleClickAt(list->viewport(), at));
        return;
    }
    ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(xstep::type(name));
    ASSERT_TRUE(xstep::spinUntil([&] { return nameField->text() == name; }))
        << "typed: " << nameField->text().toStdString();
    if (route == Route::ReturnWithList) {
        ASSERT_TRUE(xstep::spinUntil([&] { return listShows(nameField); })) << "no completion list";
    } else if (listShows(nameField)) {
        // A click in the name field closes the list, as the user closes it.
        ASSERT_TRUE(xstep::clickAt(nameField, QPoint(nameField->width() - 8, nameField->height() / 2)));
        ASSERT_TRUE(xstep::spinUntil([&] { return !listShows(nameField); }))
            << "the completion list stays open";
    }
    switch (route) {
    case Route::Return:
    case Route::ReturnWithList:
        ASSERT_TRUE(xstep::key(QStringLiteral("Return")));
        break;
    case Route::KeypadEnter:
        ASSERT_TRUE(xstep::key(QStringLiteral("KP_Enter")));
        break;
    case Route::Button: {
        auto* buttons = panel->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_TRUE(buttons);
        QAbstractButton* accept = buttons->button(QDialogButtonBox::Save);
        if (!accept) accept = buttons->button(QDialogButtonBox::Open);
        ASSERT_TRUE(accept);
        ASSERT_TRUE(xstep::click(accept));
        break;
    }
    case Route::DoubleClick:
        break;
    }
}

// The program's alerts as the step saw them.
xstep::AlertsSeen* alertsSeen = nullptr;

// The alert of a failed save, answered from outside with Return once it shows: it went, and it
// showed more than a blank window.
void expectSaveAlertAnswered(int shownBefore, const QWidget* besides) {
    ASSERT_TRUE(xstep::spinUntil([&] {
        return alertsSeen->shown > shownBefore && alertsSeen->answered() && !xstep::modalShowing(besides);
    }))
        << "the alert of the failed save did not show, or stays";
    EXPECT_EQ(alertsSeen->shown, shownBefore + 1);
    EXPECT_EQ(alertsSeen->blank(), 0) << "an alert showed as a blank window";
}

// One Save As by the route: the sheet closes, the file is written and the window renamed, or the
// failure's alert shows and goes; the sheet is deleted and the window lives on.
void saveOnce(Window1* document, const Case& c, int round, const QString& folder, const QByteArray& text) {
    const QString name = QStringLiteral("%1-%2.txt").arg(QLatin1String(c.name)).arg(round);
    const QString path = folder + u'/' + name;
    // A file whose name the typed one begins, for the completion list; the file to double-click.
    if (c.route == Route::ReturnWithList) {
        ASSERT_TRUE(tovtest::writeFile(path + QStringLiteral(".orig"), "o"));
    }
    if (c.route == Route::DoubleClick) {
        ASSERT_TRUE(tovtest::writeFile(path, "old\n"));
    }
    ASSERT_TRUE(xstep::activate(document));
    const QString before = document->windowTitle();
    ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+shift+s")));
    QPointer<SavePanel::MyNSSavePanel> panel = activePanel<SavePanel::MyNSSavePanel>();
    ASSERT_TRUE(panel) << "the save sheet did not show";
    ASSERT_EQ(panel->directory().absolutePath(), folder);
    const int shownBefore = alertsSeen->shown;
    if (c.saveFails) alertsSeen->answerNextWith(QStringLiteral("Return"));
    const ClicksSeen clicks;
    confirm(panel, name, c.route);
    if (::testing::Test::HasFatalFailure()) return;
    if (c.route == Route::DoubleClick) {
        // The file is there: the sheet asks whether to replace it, and Yes does.
        ASSERT_TRUE(xstep::actWhenShown(
            [&]() -> QWidget* {
                auto* question = qobject_cast<QMessageBox*>(xstep::modalShowing(panel));
                return question && QApplication::activeWindow() == question ? question : nullptr;
            },
            [](QWidget* question) {
                QAbstractButton* yes = static_cast<QMessageBox*>(question)->button(QMessageBox::Yes);
                return yes && xstep::click(yes);
            }))
            << "no question about replacing the file; aimed at " << clicksAimedAt << "; seen: " << clicks.seen
            << " the name field holds "
            << (panel ? nameFieldOf(panel)->text().toStdString() : "(the panel went)");
    }
    if (c.saveFails) {
        expectSaveAlertAnswered(shownBefore, panel);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(xstep::spinUntil([&] { return panel.isNull(); })) << "the sheet stays";
        EXPECT_EQ(document->windowTitle(), before);
    } else {
        ASSERT_TRUE(xstep::spinUntil([&] { return panel.isNull() && document->windowTitle() == name; }))
            << "the window is titled " << document->windowTitle().toStdString();
        EXPECT_TRUE(tovtest::readFile(path) == text) << "the saved file is not the text";
        EXPECT_FALSE(document->myTextView->model()->isModified());
    }
    // Save stays off while the text is as saved.
    for (const char* item : {"FileSaveAs", "FileClose"})
        EXPECT_TRUE(menuEnabledSoon(item)) << item;
}

// One opening by the route: the panel closes, the file shows in a window of its own, whose File
// menu offers Save, Save As and Close and which saves with Ctrl+S (or shows the failure's alert).
QString openedFile(const Case& c, int round, const QString& folder) {
    return folder + QStringLiteral("/%1-%2.txt").arg(QLatin1String(c.name)).arg(round);
}

QByteArray openedBytes(const Case& c, int round) {
    return c.shiftJis ? shiftJisTextOf(round, c.saveFails) : textOf(round, c.saveFails);
}

void openOnce(const Case& c, int round, const QString& folder) {
    const QString path = openedFile(c, round, folder);
    const QString name = QFileInfo(path).fileName();
    const QByteArray bytes = openedBytes(c, round);
    ASSERT_TRUE(xstep::activate(App::documentWindows().first()));
    ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+o")));
    QPointer<OpenPanel::myNSOpenPanel> panel = activePanel<OpenPanel::myNSOpenPanel>();
    ASSERT_TRUE(panel) << "the open panel did not show";
    if (panel->directory().absolutePath() != folder) panel->setDirectory(folder);
    // The Shift JIS question comes inside the opening: Return answers CP932.
    const int shownBefore = alertsSeen->shown;
    if (c.shiftJis) alertsSeen->answerNextWith(QStringLiteral("Return"));
    confirm(panel, name, c.route);
    if (::testing::Test::HasFatalFailure()) return;
    if (c.shiftJis) {
        ASSERT_TRUE(xstep::spinUntil([&] {
            return alertsSeen->shown > shownBefore && alertsSeen->answered() && !xstep::modalShowing();
        })) << "the Shift JIS question did not show, or took no keys";
        ASSERT_EQ(alertsSeen->shown, shownBefore + 1);
        EXPECT_TRUE(alertsSeen->texts.contains(QStringLiteral(
            "エンコーディングを Shift JIS と推測しました。CP932 と MacJapanese のいずれかを選択してください。")))
            << "another alert showed";
        EXPECT_EQ(alertsSeen->blank(), 0) << "the question showed as a blank window";
    }
    Window1* opened = nullptr;
    ASSERT_TRUE(xstep::spinUntil([&] { return panel.isNull() && (opened = windowTitled(name)); }))
        << "the file did not open";
    const QString shown = c.shiftJis ? QStringLiteral("日本語") + QString::number(round)
                                     : QStringLiteral("round ") + QString::number(round);
    EXPECT_TRUE(opened->myTextView->model()->text().startsWith(shown));
    for (const char* item : {"FileSaveAs", "FileClose"})
        EXPECT_TRUE(menuEnabledSoon(item)) << item;

    ASSERT_TRUE(xstep::activate(opened));
    ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+Home")));
    ASSERT_TRUE(xstep::type(QStringLiteral("z")));
    ASSERT_TRUE(xstep::spinUntil([&] { return opened->myTextView->model()->text().startsWith(u'z'); }));
    for (const char* item : {"FileSave", "FileSaveAs", "FileClose"})
        EXPECT_TRUE(menuEnabledSoon(item)) << item << " of the changed text";
    const int alertsBefore = alertsSeen->shown;
    if (c.saveFails) alertsSeen->answerNextWith(QStringLiteral("Return"));
    ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+s")));
    if (c.saveFails) {
        expectSaveAlertAnswered(alertsBefore, nullptr);
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_TRUE(opened->myTextView->model()->isModified());
        EXPECT_TRUE(tovtest::readFile(path) == bytes) << "the file changed";
    } else {
        ASSERT_TRUE(xstep::spinUntil([&] { return !opened->myTextView->model()->isModified(); }))
            << "Ctrl+S did not save";
        EXPECT_TRUE(tovtest::readFile(path).startsWith('z'));
    }
    QPointer<Window1> closing = opened;
    opened->closeWithoutAsking();
    ASSERT_TRUE(xstep::spinUntil([&] { return closing.isNull() || !closing->isVisible(); }));
}

} // namespace

class PanelsOnX : public ::testing::TestWithParam<Case> {};

TEST_P(PanelsOnX, ConfirmedTwentyTimes) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const xstep::DesktopRun run = xstep::runOnDesktop(QStringLiteral("PanelsOnXStep.Run"), kStepVariable,
                                                      QLatin1String(GetParam().name));
    if (!run.missing.isEmpty()) GTEST_SKIP() << run.missing.toStdString() << " is not installed";
    EXPECT_TRUE(run.step.passed) << run.step.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Routes, PanelsOnX, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(PanelsOnXProgram, TheAlertOfAFailedSaveShowsOnTheScreen) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const QString xvfb = desk::findTools({"Xvfb"})[0];
    const desk::Tools tools = desk::findTools({"openbox", "xprop", "xdotool"});
    if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    if (!tools.missing.isEmpty()) GTEST_SKIP() << tools.missing.toStdString() << " is not installed";
    desk::VirtualDisplay x;
    ASSERT_TRUE(x.start(xvfb));
    const QString home = tovtest::freshFolder(QStringLiteral("user"));
    const QProcessEnvironment environment = desk::userEnvironment(home, x.display);
    desk::Started windowManager;
    ASSERT_TRUE(desk::startOpenbox(windowManager, tools[0], tools[1], environment));
    const QString file = home + QStringLiteral("/big.txt");
    ASSERT_TRUE(tovtest::writeFile(file, textOf(0, true)));
    auto xdo = [&](const QStringList& arguments) { return desk::runToEnd(tools[2], arguments, environment); };

    desk::Started tovarel;
    tovarel.process.setProcessEnvironment(environment);
    tovarel.process.setChildProcessModifier([] {
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = kSizeLimit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    tovarel.process.start(desk::builtProgram(), {file});
    ASSERT_TRUE(tovarel.process.waitForStarted(desk::kTimeoutMs));
    const QString window = desk::waitForWindow(tools[2], QStringLiteral("^big\\.txt$"), environment);
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(desk::activateWindow(tools[2], window, environment));
    ASSERT_TRUE(xdo({QStringLiteral("type"), QStringLiteral("x")}));
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
    // The alert: the program's visible dialog window.
    QString alert;
    ASSERT_TRUE(tovtest::waitUntil(
        [&] {
            const std::optional<QByteArray> ids =
                xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                     QString::number(tovarel.process.processId()), QStringLiteral("--name"), QStringLiteral(".*")});
            for (const QByteArray& id : ids ? ids->trimmed().split('\n') : QList<QByteArray>()) {
                const std::optional<QByteArray> type = desk::runToEnd(
                    tools[1], {QStringLiteral("-id"), QString::fromLatin1(id), QStringLiteral("_NET_WM_WINDOW_TYPE")},
                    environment);
                if (type && type->contains("_NET_WM_WINDOW_TYPE_DIALOG")) alert = QString::fromLatin1(id);
            }
            return !alert.isEmpty();
        },
        desk::kTimeoutMs))
        << "no alert showed";
    ASSERT_TRUE(xdo({QStringLiteral("windowmap"), QStringLiteral("--sync"), alert}));
    EXPECT_TRUE(xstep::windowShowsSomething(alert, x.display)) << "the alert shows as a blank window";
    ASSERT_TRUE(desk::activateWindow(tools[2], alert, environment));
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Return")}));
    EXPECT_EQ(tovarel.process.state(), QProcess::Running);
    EXPECT_TRUE(tovtest::readFile(file) == textOf(0, true));
}

TEST(PanelsOnXSheet, ASheetOnOnePanelLeavesTheOthersUsable) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const xstep::DesktopRun run =
        xstep::runOnDesktop(QStringLiteral("PanelsOnXStep.Run"), kStepVariable, QStringLiteral("SheetAndOtherPanel"));
    if (!run.missing.isEmpty()) GTEST_SKIP() << run.missing.toStdString() << " is not installed";
    EXPECT_TRUE(run.step.passed) << run.step.output.toStdString();
}

namespace {

void sheetAndOtherPanel() {
    App::startUp({});
    ASSERT_TRUE(xstep::spinUntil([] { return !App::documentWindows().isEmpty(); }));
    Installed<PanelServices>::get().showFindPanel();
    QPointer<FindPanel> find = FindPanel::existing();
    ASSERT_TRUE(find);
    FormatPanel* format =
        FormatPanel::showPanel(Installed<FormatPanelServices>::get(), Installed<FormattingServices>::get());
    ASSERT_TRUE(format);
    ASSERT_TRUE(xstep::spinUntil([&] { return find->isVisible() && format->isVisible(); }));
    ASSERT_TRUE(xstep::activate(format));
    const QWidgetList tops = QApplication::topLevelWidgets();
    const QSet<QWidget*> before(tops.begin(), tops.end());
    // As the gear's Save As… opens it: from the event loop.
    QTimer::singleShot(0, format,
                       [format] { Installed<FormatPanelServices>::get().showNameSheet(format, 0, [] {}); });
    QWidget* sheet = nullptr;
    ASSERT_TRUE(xstep::spinUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (!before.contains(top) && top->isVisible() && top->isModal()) sheet = top;
        return sheet && QApplication::activeWindow() == sheet;
    })) << "the naming sheet did not show";

    find->findTextArea->setString(QString());
    ASSERT_TRUE(xstep::clickAt(find->findTextArea, QPoint(20, find->findTextArea->height() / 2)));
    EXPECT_TRUE(xstep::spinUntil([&] { return QApplication::activeWindow() == find; }))
        << "the find panel did not become active";
    ASSERT_TRUE(xstep::type(QStringLiteral("abc")));
    EXPECT_TRUE(xstep::spinUntil([&] { return find->findTextArea->string() == QStringLiteral("abc"); }))
        << "the find field has: " << find->findTextArea->string().toStdString();
    EXPECT_TRUE(sheet->isVisible()) << "the sheet stays open on its own panel";
}

} // namespace

// The step, in a copy of this program on the X platform.
TEST(PanelsOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "run by PanelsOnX on its virtual display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    if (qEnvironmentVariable(kStepVariable) == QStringLiteral("SheetAndOtherPanel")) {
        sheetAndOtherPanel();
        return;
    }
    const Case* c = caseNamed(qEnvironmentVariable(kStepVariable));
    ASSERT_TRUE(c);
    failWritesOverFileSizeLimit();
    xstep::AlertsSeen alerts;
    alertsSeen = &alerts;
    // The guess gives a fixed answer: the question is asked of every file or of none.
    const EncodingID guess = c->shiftJis ? EncodingID::ShiftJIS : EncodingID::UTF8;
    const OpenFile::Detector detector{
        [](const QString&) { return EncodingID::NotDetermined; },
        [](const QString&) { return EncodingID::NotDetermined; },
        [guess](const QString& file) {
            return TextGuess::GuessResult(file.endsWith(QStringLiteral("/start.txt")) ? EncodingID::UTF8
                                                                                      : guess);
        }};
    const QString folder = tovtest::freshFolder(QStringLiteral("panels"));
    const QByteArray text = textOf(0, c->saveFails);
    ASSERT_TRUE(tovtest::writeFile(folder + QStringLiteral("/start.txt"), text));
    // The files to open are written before the size limit holds.
    for (int round = 0; round < kRounds && c->panel == Panel::Open; ++round)
        ASSERT_TRUE(tovtest::writeFile(openedFile(*c, round, folder), openedBytes(*c, round)));
    App::startUp({folder + QStringLiteral("/start.txt")}, detector);
    Window1* document = nullptr;
    ASSERT_TRUE(xstep::spinUntil([&] { return (document = windowTitled(QStringLiteral("start.txt"))); }));
    if (c->saveFails) {
        struct rlimit limit {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        limit.rlim_cur = kSizeLimit;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        if (c->panel == Panel::Save)
            saveOnce(document, *c, round, folder, text);
        else
            openOnce(*c, round, folder);
        if (HasFatalFailure()) return;
    }
}
