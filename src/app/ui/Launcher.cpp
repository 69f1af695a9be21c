// Launch and quit of the program: platform choice, preferences, the placeholder window, the loop.
#include "app/ui/Launcher.h"

#include "shared/Alerts.h"
#include "shared/Localized.h"
#include "shared/forPlefs.h"
#include "shared/ui/AlertDialog.h"
#include "shared/ui/WindowEx.h"
#include "shared/ui/WindowOrder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>

namespace Launcher {
namespace {

// Stands in for the document window: keeps the document window's stored frame.
class PlaceholderWindow : public QMainWindow {
public:
    PlaceholderWindow() {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(Localized::kUntitled());
        setMinimumSize(300, 150);
        auto* label = new QLabel(QStringLiteral("Tovarel"), this);
        label->setAlignment(Qt::AlignCenter);
        setCentralWidget(label);
        WindowOrder::registerWindow(this, WindowOrder::Kind::Document);
        using namespace forPlefs;
        WindowEx::applyStoredFrame(this, {int(pWinY), int(pWinX), int(pWinWidth), int(pWinHeight)});
        WindowEx::AdjustWindow(this);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        const WindowPlacement::StoredFrame f = WindowEx::storedFrameOf(this);
        forPlefs::pWinY = f.y;
        forPlefs::pWinX = f.x;
        forPlefs::pWinWidth = f.width;
        forPlefs::pWinHeight = f.height;
        QMainWindow::closeEvent(event);
    }
};

// Floating panels and stored frames need a window system that lets the program place its windows,
// so X11 (XWayland included) is preferred whenever one is there and nothing else was asked for.
void choosePlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace

QWidget* startUp() {
    installWidgetAlertSink();
    forPlefs::UserDefaultsRead();
    // Quit closes every window first (each stores its frame), then leaves the event loop.
    Other::setQuitHandler([] {
        QApplication::closeAllWindows();
        QApplication::quit();
    });
    auto* window = new PlaceholderWindow;
    window->show();
    return window;
}

void shutDown() { forPlefs::UserDefaultsWrite(); }

int run(int argc, char** argv) {
    choosePlatform();
    QApplication app(argc, argv);
    startUp();
    const int code = app.exec();
    shutDown();
    return code;
}

} // namespace Launcher
