// Window groups with real windows on a virtual X server without a window manager, where a frame
// the program sets is the frame it reads back: a layout captured in the sheet, the window moved,
// the group applied by a double-click and captured again gives the same group; after a restart
// the saved group, chosen in the Window Group submenu, puts the window back where it was.
//
// The steps run in copies of this test program on the X platform (this process is offscreen),
// each started by the parent test with the step's name in its environment.
#include "DesktopSession.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "app/ui/MainMenuBar.h"
#include "controls/ListRows.h"
#include "controls/ui/AddRemoveButtons.h"
#include "document/ui/Window1.h"
#include "find/ui/FindPanel.h"
#include "find/ui/FindServices.h"
#include "find/ui/StockPanel.h"
#include "shared/ui/WindowEx.h"
#include "text/Installed.h"
#include "windowgroups/ui/RegisterFrameSheet.h"
#include "windowgroups/ui/WindowGroups.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace RegisterFrame;

namespace {

constexpr int kTimeoutMs = desk::kTimeoutMs; // a safety net only: every step waits for its own event
const char* const kStepVariable = "TOVAREL_WINDOW_GROUP_STEP";
const char* const kFileVariable = "TOVAREL_WINDOW_GROUP_FILE";

const WindowPlacement::StoredFrame kCaptured{300, 120, 640, 420}; // y, x, width, height
const WindowPlacement::StoredFrame kMoved{100, 400, 520, 360};
const WindowPlacement::StoredFrame kFindCaptured{600, 650, 600, 260};
const WindowPlacement::StoredFrame kFindMoved{50, 20, 620, 270};

// Whether the window's stored frame becomes `frame` (a placement may take a few turns of the event
// loop to arrive).
::testing::AssertionResult frameBecomes(QWidget* window, const WindowPlacement::StoredFrame& frame) {
    if (tovtest::waitUntil([&] { return WindowEx::storedFrameOf(window) == frame; }, kTimeoutMs))
        return ::testing::AssertionSuccess();
    const WindowPlacement::StoredFrame now = WindowEx::storedFrameOf(window);
    return ::testing::AssertionFailure() << "the frame is x " << now.x << " y " << now.y << " width "
                                         << now.width << " height " << now.height;
}

Window1* shownDocumentWindow() {
    Window1* window = App::w ? App::w.data() : App::createNewWindow();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window, kTimeoutMs));
    return window;
}

// Runs one step in a copy of this program on the X display: whether it passed, and its output.
desk::StepRun runStep(const QString& step, const QString& display, const QString& file) {
    QProcessEnvironment extra;
    extra.insert(QString::fromLatin1(kFileVariable), file);
    return desk::runStep(QStringLiteral("RegisterFrameOnXStep.Run"), kStepVariable, step, display, extra);
}

} // namespace

TEST(RegisterFrameOnX, ACapturedGroupPutsTheWindowBackAlsoAfterARestart) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const QString xvfb = desk::findTools({"Xvfb"})[0];
    if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    desk::VirtualDisplay x;
    ASSERT_TRUE(x.start(xvfb));
    QTemporaryDir kept;
    ASSERT_TRUE(kept.isValid());
    const QString file = kept.filePath(QStringLiteral("RegisterFrame.xml"));

    const desk::StepRun capture = runStep(QStringLiteral("capture"), x.display, file);
    ASSERT_TRUE(capture.passed) << capture.output.toStdString();
    ASSERT_TRUE(QFile::exists(file));
    const desk::StepRun restart = runStep(QStringLiteral("restart"), x.display, file);
    EXPECT_TRUE(restart.passed) << restart.output.toStdString();
}

// One step, in a copy of this program on the X platform.
TEST(RegisterFrameOnXStep, Run) {
    const QString step = qEnvironmentVariable(kStepVariable);
    if (step.isEmpty()) GTEST_SKIP() << "run by RegisterFrameOnX on its virtual display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString kept = qEnvironmentVariable(kFileVariable);

    if (step == QLatin1String("restart")) {
        // The groups saved before, read by a new launch.
        ASSERT_TRUE(QFile::copy(kept, getFile()));
        App::Event_Open();
        Window1* window = shownDocumentWindow();
        WindowEx::applyStoredFrame(window, kMoved);
        ASSERT_TRUE(frameBecomes(window, kMoved));
        const QList<QAction*> items = MainMenuBar::menu(QStringLiteral("WindowGroup"))->actions();
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items.at(2)->text(), QStringLiteral("Mine"));
        items.at(2)->trigger();
        EXPECT_TRUE(frameBecomes(window, kCaptured));
        // The find panel, closed at this launch, is made and put where it was; the stock window,
        // recorded hidden, stays closed.
        FindPanel* find = FindPanel::existing();
        ASSERT_TRUE(find);
        EXPECT_TRUE(find->isVisible());
        EXPECT_TRUE(frameBecomes(find, kFindCaptured));
        EXPECT_FALSE(StockPanel::current());
        return;
    }

    ASSERT_EQ(step, QStringLiteral("capture"));
    App::Event_Open();
    Window1* window = shownDocumentWindow();
    WindowEx::applyStoredFrame(window, kCaptured);
    ASSERT_TRUE(frameBecomes(window, kCaptured));
    // The find panel shown, the stock window open but hidden.
    FindPanel* find = FindPanel::instance(Installed<FindServices>::get());
    find->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(find, kTimeoutMs));
    WindowEx::applyStoredFrame(find, kFindCaptured);
    ASSERT_TRUE(frameBecomes(find, kFindCaptured));
    StockPanel* stock = StockPanel::showPanel(Installed<FindServices>::get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stock, kTimeoutMs));
    stock->hide();
    window->show(); // the document window in front again, for the sheet

    window->ShowRegisterFrameSheet();
    RegisterFrameSheet* sheet = RegisterFrameSheet::current();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet, kTimeoutMs));
    sheet->TextField1->setText(QStringLiteral("Mine"));
    QTest::mouseClick(sheet->CanvasListAddRemove, Qt::LeftButton, {}, QPoint(8, 9)); // the add half
    ASSERT_EQ(sheet->ListBox1->rows()->count(), 1);
    const WindowGroupClass captured = *sheet->groupOfRow(0);
    ASSERT_EQ(captured.Frames.size(), 7);
    const FrameClass& document = captured.Frames.last();
    EXPECT_EQ(WindowPlacement::StoredFrame(
                  {int(document.Y), int(document.X), int(document.Width), int(document.Height)}),
              kCaptured);
    const FrameClass& findRecord = captured.Frames.at(4);
    EXPECT_EQ(findRecord.Kind, QStringLiteral("FindPanel"));
    EXPECT_EQ(WindowPlacement::StoredFrame(
                  {int(findRecord.Y), int(findRecord.X), int(findRecord.Width), int(findRecord.Height)}),
              kFindCaptured);
    EXPECT_EQ(findRecord.Visible, QStringLiteral("1"));
    EXPECT_EQ(captured.Frames.at(2).Visible, QStringLiteral("0")); // the stock window, hidden

    // Moved away, put back by a double-click, and captured again: the same group.
    WindowEx::applyStoredFrame(window, kMoved);
    ASSERT_TRUE(frameBecomes(window, kMoved));
    WindowEx::applyStoredFrame(find, kFindMoved);
    ASSERT_TRUE(frameBecomes(find, kFindMoved));
    find->hide();
    stock->show();
    QWidget* viewport = sheet->ListBox1->viewport();
    const QPoint onRow = sheet->ListBox1->visualRect(sheet->ListBox1->rows()->index(0, 0)).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, onRow);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, onRow);
    ASSERT_TRUE(frameBecomes(window, kCaptured));
    ASSERT_TRUE(frameBecomes(find, kFindCaptured));
    EXPECT_TRUE(find->isVisible());
    EXPECT_FALSE(stock->isVisible());
    QTest::mouseClick(sheet->UpdateButton, Qt::LeftButton);
    EXPECT_EQ(*sheet->groupOfRow(0), captured);

    QTest::mouseClick(sheet->PushButton1, Qt::LeftButton); // Close: saved
    ASSERT_FALSE(RegisterFrameSheet::current());
    QFile::remove(kept);
    ASSERT_TRUE(QFile::copy(getFile(), kept));
}
