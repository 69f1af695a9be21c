// The input method in the name field of the program's file dialogs (the save sheet, the open
// panel, the export and import dialogs of formatting sets, themes and checkup items) while the
// field's completion list shows, on a virtual X server managed by openbox with real keys from
// xdotool: the dialog keeps the focus (an input method keeps one state per window, so a list
// holding the focus would type Latin letters where the field types Japanese), the input method
// places its caret in the field, the list still moves and closes on real keys, and a name composed
// while the list shows is the name saved.
//
// The program's windows run in a copy of this test program on the X platform (a step).
#include "DesktopSession.h"
#include "NameFieldTestSupport.h"
#include "TestSupport.h"
#include "XProgram.h"
#include "XStep.h"

#include "app/ui/AppLinks.h"
#include "checkup/ui/CheckupExchangeDialogs.h"
#include "fileio/ui/OpenPanel.h"
#include "fileio/ui/SavePanel.h"
#include "formatsheets/ui/SetExchangeDialogs.h"
#include "shared/ui/Alive.h"
#include "themepanel/ui/ThemeManageSheet.h"
#include "themepanel/ui/ThemePanel.h"
#include "themepanel/ui/ThemeSheets.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namefield::listOf;
using namefield::listShows;

const char* const kStepVariable = "TOVAREL_NAME_FIELD_INPUT_STEP";

struct Panel {
    const char* name;
    void (*open)(QWidget* document); // may run the dialog's own event loop until it closes
    bool (*isPanel)(const QWidget*);
    const char* suffix; // of the file saved under the composed name; null: nothing is saved
};

// A plain file dialog that lists the files of that pattern.
bool listsFilesOf(const QWidget* w, const char* pattern) {
    const auto* dialog = qobject_cast<const QFileDialog*>(w);
    return dialog && dialog->nameFilters().join(u' ').contains(QLatin1String(pattern));
}

// The theme-managing sheet over the theme panel, its first theme selected.
ThemeManageSheet* themeManageSheet() {
    ThemePanel::showPanel(themeServices());
    ThemeSheets::showThemeManageSheet(*ThemePanel::existing(), themeServices());
    auto* sheet = qobject_cast<ThemeManageSheet*>(Alive::myThemeManageSheet.data());
    if (sheet) sheet->ListboxTheme->setSelectedRow(0);
    return sheet;
}

const Panel kPanels[] = {
    {"SavePanel", [](QWidget*) { ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+shift+s"))); },
     [](const QWidget* w) { return qobject_cast<const SavePanel::MyNSSavePanel*>(w) != nullptr; }, ".txt"},
    {"OpenPanel", [](QWidget*) { ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+o"))); },
     [](const QWidget* w) { return qobject_cast<const OpenPanel::myNSOpenPanel*>(w) != nullptr; }, nullptr},
    {"SetExport",
     [](QWidget* document) {
         auto set = std::make_shared<Formatting::SetClass>();
         set->setname = QStringLiteral("set");
         SetExchangeDialogs::exportSet(document, set, Installed<FormatPanelServices>::get());
     },
     [](const QWidget* w) { return listsFilesOf(w, "*.set"); }, ".set"},
    {"SetImport",
     [](QWidget* document) {
         SetExchangeDialogs::importSet(document, {}, Installed<FormatPanelServices>::get(), {});
     },
     [](const QWidget* w) { return listsFilesOf(w, "*.set"); }, nullptr},
    {"ThemeExport",
     [](QWidget*) {
         ThemeManageSheet* sheet = themeManageSheet();
         ASSERT_TRUE(sheet);
         sheet->ExportTheme();
         sheet->reject();
     },
     [](const QWidget* w) { return listsFilesOf(w, "*.theme"); }, ".theme"},
    {"ThemeImport",
     [](QWidget*) {
         ThemeManageSheet* sheet = themeManageSheet();
         ASSERT_TRUE(sheet);
         sheet->ImxportTheme();
         sheet->reject();
     },
     [](const QWidget* w) { return listsFilesOf(w, "*.theme"); }, nullptr},
    {"CheckupExport",
     [](QWidget* document) {
         Checkup::CheckupClassExport(tovtest::installedAlerts(), {{}, {}, QStringLiteral("item"), {}},
                                     document);
     },
     [](const QWidget* w) { return listsFilesOf(w, "*.duzezi"); }, ".duzezi"},
    {"CheckupImport",
     [](QWidget* document) { (void)Checkup::CheckupClassImport(tovtest::installedAlerts(), document); },
     [](const QWidget* w) { return listsFilesOf(w, "*.duzezi"); }, nullptr},
};

void PrintTo(const Panel& panel, std::ostream* out) {
    *out << panel.name;
}

QLineEdit* nameFieldOf(const QWidget* panel) {
    return panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// The visible panel of the kind once it is the active window with the focus in its name field.
QFileDialog* activePanel(const Panel& kind) {
    QFileDialog* found = nullptr;
    xstep::spinUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (kind.isPanel(top) && top->isVisible()) found = static_cast<QFileDialog*>(top);
        return found && QApplication::activeWindow() == found && nameFieldOf(found) &&
               nameFieldOf(found)->hasFocus();
    });
    return found && QApplication::activeWindow() == found ? found : nullptr;
}

// Whether the panel lists the two folders whose names the field's completion list offers: the
// panel reads its folder on a thread of its own, and the list shows with the typed keys only once
// it has.
bool listsBothFolders(const QFileDialog* panel) {
    const auto* list = panel->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!list || !list->model()) return false;
    QStringList names;
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
        names.append(list->model()->index(row, 0, list->rootIndex()).data().toString());
    return names.contains(QStringLiteral("sub1")) && names.contains(QStringLiteral("sub2"));
}

std::string focusWindowName() {
    const QWindow* window = QGuiApplication::focusWindow();
    return window ? window->objectName().toStdString() : "no window";
}

// Whether a key press of that key reached the program since it was made.
class KeySeen : public QObject {
public:
    explicit KeySeen(int key) : key_(key) { qApp->installEventFilter(this); }
    ~KeySeen() override { qApp->removeEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        seen = seen || (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key_);
        return false;
    }

private:
    int key_;
};

// Typed into the field, the start of the two folders' names brings the list. The X server tells of
// the list's grab of the keyboard as it shows, before a key pressed after that: once Shift, pressed
// then, has come, the program has seen where the focus went. The panel kept it all along, and the
// input method's caret lies in the field.
void bringTheList(QFileDialog* panel, QLineEdit* field) {
    bool listHadFocus = false;
    const QObject watching; // the watch ends with it, however this returns
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &watching, [&](QWindow* window) {
        listHadFocus = listHadFocus || (window && window == listOf(field)->windowHandle());
    });
    ASSERT_TRUE(xstep::key(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(xstep::type(QStringLiteral("sub")));
    ASSERT_TRUE(xstep::spinUntil([&] { return field->text() == QStringLiteral("sub") && listShows(field); }))
        << "no completion list; the field holds " << field->text().toStdString();
    const KeySeen shift(Qt::Key_Shift);
    ASSERT_TRUE(xstep::key(QStringLiteral("shift")));
    ASSERT_TRUE(xstep::spinUntil([&] { return shift.seen; })) << "Shift did not come";
    ASSERT_TRUE(listShows(field));
    EXPECT_FALSE(listHadFocus) << "the list took the focus";
    EXPECT_EQ(QGuiApplication::focusWindow(), panel->windowHandle())
        << "the focus is in " << focusWindowName();
    const std::optional<QPoint> caret = namefield::inputMethodCaretOnScreen();
    ASSERT_TRUE(caret);
    EXPECT_TRUE(namefield::onField(field, *caret))
        << "the input method's caret is at " << caret->x() << ", " << caret->y();
}

// Runs `then` once, from the event loop, after a window that `is` takes first shows.
class WhenShown : public QObject {
public:
    WhenShown(bool (*is)(const QWidget*), std::function<void()> then) : is_(is), then_(std::move(then)) {
        qApp->installEventFilter(this);
    }
    ~WhenShown() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (!started_ && event->type() == QEvent::Show && widget && widget->isWindow() && is_(widget)) {
            started_ = true;
            QTimer::singleShot(0, this, then_);
        }
        return false;
    }

private:
    bool (*is_)(const QWidget*);
    std::function<void()> then_;
    bool started_ = false;
};

// In the dialog once it shows: the list moves and closes on real keys, and a name is composed
// while it shows, then saved or the dialog cancelled.
void composeInTheDialog(const Panel& kind, const QString& folder) {
    QPointer<QFileDialog> panel = activePanel(kind);
    ASSERT_TRUE(panel) << "the dialog did not show";
    panel->setDirectory(folder);
    ASSERT_TRUE(xstep::spinUntil([&] { return listsBothFolders(panel); }))
        << "the dialog does not list the folders of its folder";
    QLineEdit* field = nameFieldOf(panel);

    // The list moves and closes on real keys; the dialog stays.
    bringTheList(panel, field);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(xstep::key(QStringLiteral("Down")));
    EXPECT_TRUE(xstep::spinUntil([&] { return listOf(field)->currentIndex().isValid(); }))
        << "Down did not move into the list";
    ASSERT_TRUE(xstep::key(QStringLiteral("Escape")));
    EXPECT_TRUE(xstep::spinUntil([&] { return !listShows(field); })) << "Escape did not close the list";
    EXPECT_TRUE(panel && panel->isVisible()) << "Escape closed the dialog";
    ASSERT_TRUE(panel);

    // A composition sent where the input method sends it goes into the field, as shown again.
    bringTheList(panel, field);
    if (::testing::Test::HasFatalFailure()) return;
    QInputMethodQueryEvent asked(Qt::ImEnabled);
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &asked);
    EXPECT_TRUE(asked.value(Qt::ImEnabled).toBool());
    QInputMethodEvent preedit(QStringLiteral("かいぎめも"), {});
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("会議メモ"));
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &commit);
    EXPECT_EQ(field->text(), QStringLiteral("sub会議メモ"));
    ASSERT_TRUE(xstep::key(QLatin1String(kind.suffix ? "Return" : "Escape")));
    EXPECT_TRUE(xstep::spinUntil([&] { return panel.isNull() || !panel->isVisible(); }))
        << "the dialog did not close";
}

void composeWhileTheListShows(const Panel& kind, const QString& folder) {
    for (const char* sub : {"/sub1", "/sub2"})
        ASSERT_TRUE(QDir().mkpath(folder + QLatin1String(sub)));
    const QString file = folder + QStringLiteral("/doc.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "the text\n"));
    xstep::launchOn(file);
    QPointer<Window1> document = xstep::shownAndActive(QStringLiteral("doc.txt"));
    ASSERT_TRUE(document);

    // A dialog that runs its own event loop returns to its opener only once it has closed: what
    // is done in it starts as it shows, from inside whichever loop runs then.
    bool ended = false;
    const WhenShown shown(kind.isPanel, [&] {
        composeInTheDialog(kind, folder);
        // A dialog that a failure left open would hold its opener's loop.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (kind.isPanel(top) && top->isVisible()) static_cast<QDialog*>(top)->reject();
        ended = true;
    });
    kind.open(document);
    ASSERT_TRUE(xstep::spinUntil([&] { return ended; })) << "the dialog's part did not end";
    // After a failure above, the name in the field may not be the one composed.
    if (kind.suffix && !::testing::Test::HasFailure()) {
        const QString saved = folder + QStringLiteral("/sub会議メモ");
        EXPECT_TRUE(xstep::spinUntil([&] {
            return QFileInfo::exists(saved + QLatin1String(kind.suffix)) || QFileInfo::exists(saved);
        })) << "the folder holds "
            << QDir(folder).entryList(QDir::Files).join(u' ').toStdString();
    }
    if (document) document->closeWithoutAsking();
}

} // namespace

class NameFieldInputOnX : public ::testing::TestWithParam<Panel> {};

TEST_P(NameFieldInputOnX, ComposedWhileTheListShows) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const xstep::DesktopRun run = xstep::runOnDesktop(QStringLiteral("NameFieldInputOnXStep.Run"),
                                                      kStepVariable, QLatin1String(GetParam().name));
    if (!run.missing.isEmpty()) GTEST_SKIP() << run.missing.toStdString() << " is not installed";
    EXPECT_TRUE(run.step.passed) << run.step.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Panels, NameFieldInputOnX, ::testing::ValuesIn(kPanels),
                         [](const ::testing::TestParamInfo<Panel>& info) {
                             return std::string(info.param.name);
                         });

// The step, in a copy of this program on the X platform.
TEST(NameFieldInputOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable))
        GTEST_SKIP() << "run by NameFieldInputOnX on its virtual display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString name = qEnvironmentVariable(kStepVariable);
    for (const Panel& panel : kPanels)
        if (name == QLatin1String(panel.name))
            return composeWhileTheListShows(panel, tovtest::freshFolder(QStringLiteral("name-field")));
    FAIL() << "no step " << name.toStdString();
}
