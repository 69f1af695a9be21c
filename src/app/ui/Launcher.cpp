// Launch and quit of the program: platform choice, the placeholder window, the event loop.
#include "app/ui/Launcher.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

namespace Launcher {

// Floating panels and stored frames need a window system that lets the program place its windows,
// so X11 (XWayland included) is preferred whenever one is there and nothing else was asked for.
static void choosePlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

int run(int argc, char** argv) {
    choosePlatform();
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Untitled"));
    auto* label = new QLabel(QStringLiteral("Tovarel"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(655, 400);
    window.show();
    return app.exec();
}

} // namespace Launcher
