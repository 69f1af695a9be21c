// The real program on the offscreen platform for the benchmarks that drive a document window:
// default preferences in a private home, the build tree's resources, a file opened as a user opens
// it, and the window brought to rest (painted, no events waiting).
#pragma once

#include "BenchAlerts.h"
#include "BenchRuns.h"
#include "BenchSupport.h"

#include "app/ui/App.h"
#include "app/ui/AppLinks.h"
#include "checkup/Checkup.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/ResourcesFolder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

// A private home with the XDG folders in it, so that the program starts with its default
// preferences; call before the application object is made.
inline void useFreshHome(const QTemporaryDir& home) {
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(name, folder.toLocal8Bit());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The launch of the program with the build tree's resources; false when the guess scripts are
// missing.
inline bool startProgram() {
    Bundle::setResourcesFolder(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Resources")));
    if (!QFile::exists(Bundle::resourcePath(QStringLiteral("Perl/Guess0.pl")))) {
        std::printf("no guess scripts in %s\n", qPrintable(Bundle::resourcesFolder()));
        return false;
    }
    App::startUp({});
    return true;
}

// Until no event is waiting: painting and the timers that fire at once included.
inline void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Opens the file as File > Open does and returns its window at rest, or null. At rest includes the
// rows of every line measured, whose threads would otherwise add their processor time to what is
// timed next.
inline Window1* openDocument(const QString& file) {
    App::Event_OpenDocument({file});
    Window1* window = App::w.data();
    if (!window || window->documentFile() != file) return nullptr;
    window->show();
    window->activateWindow();
    QElapsedTimer clock;
    clock.start();
    while (window->myTextView->isMeasuringRows() && clock.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    settle();
    return window;
}

// A menu command as the menu gives it: the items' states brought up to date as the menu opens,
// then the item chosen; false when the menu has no such item or it is disabled.
inline bool triggerMenu(const char* name) {
    App::Event_EnableMenuItems();
    QAction* action = App::menuAction(QString::fromLatin1(name));
    if (!action || !action->isEnabled()) return false;
    action->trigger();
    return true;
}

// The resident size in MiB now, and the peak since resetPeak().
inline double residentMiB() {
    return statusKiB("VmRSS:") / 1024.0;
}
inline double peakMiB() {
    return statusKiB("VmHWM:") / 1024.0;
}

// What every window benchmark does first, made at the start of main: a fresh home, the
// application, an alert sink that counts, the launched program, and the size in MiB and the number
// of runs from the arguments ([MiB] [runs]).
class WindowBenchStart {
public:
    WindowBenchStart(int& argc, char** argv, int defaultRuns)
        : homeReady_((useFreshHome(home_), true)), app_(argc, argv),
          mib(argc > 1 ? std::atoll(argv[1]) : 100),
          runs(argc > 2 ? std::max(3, std::atoi(argv[2])) : defaultRuns) {
        Installed<Other::AlertSink>::install(&alerts);
        started = startProgram();
        // The checkup's alert after opening belongs to the checkup, not to what is measured.
        Checkup::ALL.clear();
        printLoad("at start");
    }
    ~WindowBenchStart() { Installed<Other::AlertSink>::install(&App::defaults().alerts); }

private:
    QTemporaryDir home_;
    bool homeReady_;
    QApplication app_;

public:
    const qsizetype mib;
    const int runs;
    CountingSink alerts;
    bool started = false;
};

} // namespace bench
