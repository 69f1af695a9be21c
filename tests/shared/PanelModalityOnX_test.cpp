// A sheet is modal to its own window only: with a sheet open on one tool panel, another panel and
// a document window still take real clicks and keys, while the panel under the sheet takes none.
// Real windows on a virtual X server managed by openbox, driven with xdotool; the panels are
// transient for the root window there, as they are in the program.
//
// The step runs in a copy of this test program on the X platform (this process is offscreen).
#include "DesktopSession.h"
#include "TestSupport.h"
#include "XStep.h"
#include "shared/ui/SheetWindow.h"
#include "shared/ui/ToolPanel.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

const char* const kStepVariable = "TOVAREL_PANEL_MODALITY_STEP";
constexpr int kTimeoutMs = desk::kTimeoutMs; // a safety net only: every wait ends at its own event

struct Frame {
    qint64 y = 0, x = 0, width = 0, height = 0;
    ToolPanel::FrameSetting setting() { return {&y, &x, &width, &height}; }
};

// A panel with a text field and a button, as the find and formatting panels have.
class Panel : public ToolPanel {
public:
    explicit Panel(Frame& frame) : ToolPanel(frame.setting()) {
        field = new QLineEdit(this);
        button = new QPushButton(QStringLiteral("Press"), this);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this] { ++presses; });
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(field);
        layout->addWidget(button);
    }
    QLineEdit* field;
    QPushButton* button;
    int presses = 0;
};

class Sheet : public SheetWindow {
public:
    explicit Sheet(QWidget* parent) : SheetWindow(parent) { resize(220, 90); }
};

bool xdo(const QStringList& arguments) {
    return desk::runToEnd(QStandardPaths::findExecutable(QStringLiteral("xdotool")), arguments).has_value();
}

// A real click in the middle of a widget, through the X server.
bool clickOn(const QWidget* widget) {
    const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
    return xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                QString::number(widget->window()->winId()), QString::number(at.x()),
                QString::number(at.y())}) &&
           xdo({QStringLiteral("click"), QStringLiteral("1")});
}

bool type(const QString& text) {
    return xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

} // namespace

TEST(PanelModalityOnX, ASheetBlocksItsOwnPanelOnly) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const xstep::DesktopRun run =
        xstep::runOnDesktop(QStringLiteral("PanelModalityOnXStep.Run"), kStepVariable, QStringLiteral("modality"));
    if (!run.missing.isEmpty()) GTEST_SKIP() << run.missing.toStdString() << " is not installed";
    EXPECT_TRUE(run.step.passed) << run.step.output.toStdString();
}

// The step, in a copy of this program on the X platform.
TEST(PanelModalityOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable))
        GTEST_SKIP() << "run by PanelModalityOnX on its virtual display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));

    // A document-like window and three panels, side by side.
    QWidget document;
    auto* documentField = new QLineEdit(&document);
    (new QVBoxLayout(&document))->addWidget(documentField);
    document.setGeometry(40, 560, 400, 120);
    document.show();
    Frame frames[3];
    Panel first(frames[0]), second(frames[1]), third(frames[2]);
    int left = 40;
    for (Panel* panel : {&first, &second, &third}) {
        panel->setGeometry(left, 80, 300, 120);
        left += 360;
        panel->show();
    }
    for (QWidget* window : {static_cast<QWidget*>(&document), static_cast<QWidget*>(&first),
                            static_cast<QWidget*>(&second), static_cast<QWidget*>(&third)})
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kTimeoutMs));
    // Each panel is transient for the root window, as the window manager needs to float it.
    for (Panel* panel : {&first, &second, &third}) {
        ASSERT_NE(panel->windowHandle()->transientParent(), nullptr);
        EXPECT_EQ(panel->windowHandle()->transientParent()->winId(),
                  first.windowHandle()->transientParent()->winId());
    }

    // A sheet on the first panel, out of the way of the others.
    auto* sheet = new Sheet(&first);
    sheet->move(40, 300);
    sheet->openSheet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet, kTimeoutMs));
    ASSERT_EQ(QGuiApplication::modalWindow(), sheet->windowHandle());

    // Keys typed into the panel under the sheet reach nothing; the X server delivers input in
    // order, so once the later keys have reached the other windows the earlier ones were refused.
    ASSERT_TRUE(clickOn(first.field));
    ASSERT_TRUE(type(QStringLiteral("no")));
    struct Target {
        const char* what;
        QLineEdit* field;
        QPushButton* button;
        Panel* panel;
    };
    for (const Target& t : {Target{"second panel", second.field, second.button, &second},
                            Target{"third panel", third.field, third.button, &third},
                            Target{"document window", documentField, nullptr, nullptr}}) {
        SCOPED_TRACE(t.what);
        ASSERT_TRUE(clickOn(t.field));
        // The keys go where the window manager has put the focus: typed once the click took it.
        ASSERT_TRUE(tovtest::waitUntil([&] { return t.field->hasFocus(); }, kTimeoutMs));
        ASSERT_TRUE(type(QStringLiteral("abc")));
        EXPECT_TRUE(tovtest::waitUntil([&] { return t.field->text() == QStringLiteral("abc"); }, kTimeoutMs))
            << t.field->text().toStdString();
        if (t.button) {
            ASSERT_TRUE(clickOn(t.button));
            EXPECT_TRUE(tovtest::waitUntil([&] { return t.panel->presses == 1; }, kTimeoutMs));
        }
    }
    EXPECT_TRUE(first.field->text().isEmpty());
    EXPECT_EQ(first.presses, 0);
    EXPECT_TRUE(sheet->isVisible());

    // Closed, the sheet leaves its own panel usable again.
    sheet->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(clickOn(first.field));
    ASSERT_TRUE(tovtest::waitUntil([&] { return first.field->hasFocus(); }, kTimeoutMs));
    ASSERT_TRUE(type(QStringLiteral("yes")));
    EXPECT_TRUE(tovtest::waitUntil([&] { return first.field->text() == QStringLiteral("yes"); }, kTimeoutMs));
}
