// The progress window on a real X desktop (Xvfb and openbox) while work holds the program without
// polling: a set run chosen from the switch bar shows its window while it computes, then writes its
// result into the document, the stretch that lets nothing of the program run. Meanwhile the window
// must be painted again, with its label and its Cancel (disabled now), as the X server has it on the
// screen.
//
// The program's windows run in a copy of this test program on the X platform (a step). The host's
// pump hook, called at every moment the work lets the window system in, watches through a
// connection of its own: it waits for the window manager to map the window, then, once the window
// has painted its disabled Cancel while the work writes, for the X server to show what it painted.
#include "DesktopSession.h"
#include "LongWorkTestSupport.h"
#include "TestSupport.h"
#include "XProgram.h"
#include "XStep.h"

#include "app/ui/App.h"
#include "document/ui/SwitchBar.h"
#include "document/ui/Window1.h"
#include "editor/TextModel.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/forPlefs.h"
#include "shared/ui/LongWorkHost.h"
#include "text/LongWork.h"
#include "text/PcreRegex.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>

namespace {

const char* const kStepVariable = "TOVAREL_PROGRESS_PAINT_STEP";

// The X server's side of a window, through a connection of the test's own.
class XView {
public:
    XView() : connection_(xcb_connect(nullptr, nullptr)) {}
    ~XView() { xcb_disconnect(connection_); }
    XView(const XView&) = delete;
    XView& operator=(const XView&) = delete;

    bool viewable(xcb_window_t window) const {
        xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr);
        const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return shown;
    }

    // The window's pixels as the screen shows them, null when they cannot be read.
    QImage pixels(xcb_window_t window, QSize size) const {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            connection_,
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(size.width()),
                          uint16_t(size.height()), std::numeric_limits<uint32_t>::max()),
            nullptr);
        QImage image;
        if (reply && reply->depth >= 24 &&
            xcb_get_image_data_length(reply) >= size.width() * size.height() * 4)
            image = QImage(xcb_get_image_data(reply), size.width(), size.height(), size.width() * 4,
                           QImage::Format_RGB32)
                        .copy();
        std::free(reply);
        return image;
    }

private:
    xcb_connection_t* connection_;
};

// Waits for what the X server and the window manager do alone: the program does not run meanwhile.
bool waitOnServer(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QThread::msleep(5);
    }
    return true;
}

// Whether the part `area` of the window (its own coordinates) is on the screen as the window
// paints it.
bool sameArea(const QImage& screen, const QImage& painted, QRect area) {
    area &= screen.rect() & painted.rect();
    if (area.isEmpty()) return false;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((screen.pixel(x, y) & 0xFFFFFF) != (painted.pixel(x, y) & 0xFFFFFF)) return false;
    return true;
}

// What the hook saw of the progress window while the work wrote.
struct Watch {
    bool mapped = false;
    bool painted = false;
    QString label;
    bool hasCancel = false;
    int laterMoments = 0; // moments the work let the window system in while it wrote
};

// Whether the program has painted a button disabled: the paint it reports, not one of the test's
// own renderings (grab), which paint the widget too.
class DisabledPaint : public QObject {
public:
    explicit DisabledPaint(QWidget* button) : button_(button) { button->installEventFilter(this); }
    bool seen() const { return seen_; }
    QImage grab(QWidget* window) {
        grabbing_ = true;
        const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        grabbing_ = false;
        return image;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == button_ && event->type() == QEvent::Paint && !grabbing_ && !button_->isEnabled())
            seen_ = true;
        return false;
    }

private:
    QWidget* button_;
    bool grabbing_ = false;
    bool seen_ = false;
};

} // namespace

TEST(ProgressPaintOnX, TheWindowIsPaintedWhileTheWorkWritesTheDocument) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const xstep::DesktopRun run =
        xstep::runOnDesktop(QStringLiteral("ProgressPaintOnXStep.Run"), kStepVariable, QStringLiteral("set"));
    if (!run.missing.isEmpty()) GTEST_SKIP() << run.missing.toStdString() << " is not installed";
    EXPECT_TRUE(run.step.passed) << run.step.output.toStdString();
}

// The step, in a copy of this program on the X platform.
TEST(ProgressPaintOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable))
        GTEST_SKIP() << "run by ProgressPaintOnX on its virtual display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString folder = tovtest::freshFolder(QStringLiteral("progress-paint"));
    const QString file = folder + QStringLiteral("/doc.txt");
    const QByteArray bytes = xstep::linesOfWords(8 << 20);
    ASSERT_TRUE(tovtest::writeFile(file, bytes));
    PcreBudget::setAllowance(tovtest::kPatientSearch);
    xstep::launch();
    // After the launch, which installs the application's links, and before the document's window
    // is made, which keeps the links it finds.
    tovtest::BlanksSetLinks links;
    xstep::openInNewWindow(file);
    forPlefs::pDocumentRunSelectOnly = false;
    QPointer<Window1> document;
    ASSERT_TRUE(xstep::spinUntil([&] {
        for (Window1* window : App::documentWindows())
            if (window->windowTitle() == QStringLiteral("doc.txt") && window->isVisible()) document = window;
        return document && document->myTextView->model()->length() == bytes.size();
    }));
    ASSERT_TRUE(xstep::activate(document));

    auto* host = dynamic_cast<LongWorkHost*>(&Installed<LongWork::Host>::get());
    ASSERT_TRUE(host);
    // The window is due at the first moment the work lets the window system in, and every such
    // moment reaches the hook; writing the result shows no window of its own.
    LongWork::setShowAfterMs(0);
    LongWork::setShowAtOnceFrom(std::numeric_limits<qsizetype>::max());
    LongWork::setPumpIntervalMs(0);
    XView x;
    Watch watch;
    std::unique_ptr<DisabledPaint> disabledPaint;
    host->setPumpHook([&] {
        LongWork::Scope* scope = LongWork::current();
        QWidget* window = LongWorkHost::progressWindow();
        if (!scope || !window || watch.painted) return;
        const auto id = xcb_window_t(window->winId());
        if (!watch.mapped) {
            // The window manager maps it without the program's help; the work goes on after.
            watch.mapped = waitOnServer([&] { return x.viewable(id); }, desk::kTimeoutMs);
            watch.label = LongWorkHost::nameShown(window);
            watch.hasCancel = LongWorkHost::cancelButton(window) != nullptr;
            if (QPushButton* cancel = LongWorkHost::cancelButton(window))
                disabledPaint = std::make_unique<DisabledPaint>(cancel);
            return;
        }
        if (scope->cancellable()) return;
        // The work writes: its Cancel is disabled now, which the screen shows only once the
        // window has been painted again. Nothing here may let the program run (a sync would run
        // its timers). Once the program has painted the disabled Cancel, between this moment and
        // the one before, its pixels are on their way to the X server, which draws them however
        // long a busy machine keeps it from it; until then a later moment looks again.
        ++watch.laterMoments;
        const auto* label = window->findChild<QLabel*>();
        QPushButton* cancel = LongWorkHost::cancelButton(window);
        if (!label || !cancel || cancel->isEnabled() || !disabledPaint || !disabledPaint->seen()) return;
        const QImage painted = disabledPaint->grab(window);
        watch.painted = waitOnServer(
            [&] {
                const QImage screen = x.pixels(id, window->size());
                return !screen.isNull() && sameArea(screen, painted, label->geometry()) &&
                       sameArea(screen, painted, cancel->geometry());
            },
            desk::kTimeoutMs);
    });

    ASSERT_TRUE(xstep::clickAt(document->SwitchContainer1, QPoint(8, 8)));
    const QString expected = QString::fromUtf8(bytes).replace(u' ', u'_');
    const bool ran = xstep::spinUntil(
        [&] { return !LongWork::current() && document->myTextView->model()->text() == expected; });
    host->setPumpHook({});
    LongWork::setShowAfterMs(1000);
    LongWork::setShowAtOnceFrom(qsizetype(8) << 20);
    LongWork::setPumpIntervalMs(50);
    EXPECT_TRUE(ran) << "the set did not give its result";
    EXPECT_TRUE(watch.mapped) << "no progress window was mapped";
    EXPECT_EQ(watch.label, QStringLiteral("Running “Blanks”…"));
    EXPECT_TRUE(watch.hasCancel);
    EXPECT_TRUE(watch.painted) << "the progress window was not painted while the work wrote ("
                               << watch.laterMoments << " moments while it wrote)";
}
