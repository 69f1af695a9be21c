// Test entry point: a private temporary HOME with XDG folders, the offscreen platform and a
// QApplication, then GoogleTest, with the process-wide state put back after every test.
#include "TestSupport.h"

#include "app/ui/App.h"
#include "app/ui/AppLinks.h"
#include "app/ui/WindowMenu.h"
#include "checkup/Checkup.h"
#include "document/ui/Window1.h"
#include "editor/InvisibleMapping.h"
#include "fileio/OpenFile.h"
#include "formatting/Formatting.h"
#include "formatting/FormattingRun.h"
#include "shared/AliveTheme.h"
#include "shared/BundleResources.h"
#include "shared/EncodingTables.h"
#include "shared/Localization.h"
#include "shared/ResourcesFolder.h"
#include "shared/forPlefs.h"
#include "shared/ui/ButtonKeys.h"
#include "shared/ui/InterfaceStyle.h"
#include "shared/ui/ToolPanel.h"
#include "text/PcreRegex.h"
#include "themes/Theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {
struct TempHome {
    QString path;
    TempHome() {
        char tmpl[] = "/tmp/tovarel-test-XXXXXX";
        const char* made = mkdtemp(tmpl);
        path = QString::fromLocal8Bit(made ? made : "/tmp");
        makeFolders(path);
        qputenv("HOME", QFile::encodeName(path));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path + QStringLiteral("/.local/share")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path + QStringLiteral("/.config")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(path + QStringLiteral("/.cache")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path + QStringLiteral("/run")));
    }
    static void makeFolders(const QString& path) {
        for (const char* sub : {"/.local/share", "/.config", "/.cache", "/run"})
            QDir().mkpath(path + QLatin1String(sub));
        ::chmod(QFile::encodeName(path + QStringLiteral("/run")).constData(), 0700);
    }
    ~TempHome() {
        if (path.startsWith(QLatin1String("/tmp/tovarel-test-")))
            tovtest::removeTree(QFile::encodeName(path));
    }
};

// ctest runs every test in a process of its own; a test program run whole runs them one after
// the other in one process. So that each test starts alike either way, what a test may change for
// the whole process is put back after it: the document windows left open, the interface language,
// the resources and executable name, the preferences, the themes and invisibles mapping held in
// memory, the links to other subsystems, the opening's detectors and encodings, the shell as before
// a launch (the application's object in every interface and the links as the launch installs them,
// in place of stand-ins that may capture a finished test's locals; its menus, window counter, Open
// Recent and waiting batches start afresh), modifier keys a test left down, the working directory
// (a test that moved into a folder of its HOME would leave the next one in a folder that is gone),
// and the files under the temporary HOME.
class FreshStateForEachTest : public ::testing::EmptyTestEventListener {
public:
    explicit FreshStateForEachTest(const QString& home) : home_(home), workingDir_(QDir::currentPath()) {}
    void OnTestEnd(const ::testing::TestInfo&) override {
        // Document windows the shell made and no one closed: gone without the close steps, which
        // would ask questions or quit.
        QList<QPointer<Window1>> documents;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* document = qobject_cast<Window1*>(window)) documents.append(document);
        for (const QPointer<Window1>& document : documents) {
            WindowMenu::remove(document);
            delete document.data();
        }
        // Every other window left showing (a panel, the change log, a dialog) closes; one that
        // stays would count as a window the next test's launch finds open.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && !window->close()) window->hide();
        // A tool panel's close box only hides it, so it would stay registered for the next test:
        // gone, as after the program's quit.
        QList<QPointer<ToolPanel>> panels;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* panel = qobject_cast<ToolPanel*>(window)) panels.append(panel);
        for (const QPointer<ToolPanel>& panel : panels)
            delete panel.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Localization::setInterfaceLanguage(QString());
        Localization::resetForTesting();
        Bundle::setResourcesFolder(QStringLiteral(TOVAREL_TEST_RESOURCES));
        Bundle::setExecutableName(QStringLiteral("Tovarel"));
        BundleResources::resetCachesForTesting();
        forPlefs::resetToDefaults();
        Theme::ALL.clear();
        Formatting::ALL.clear();
        Checkup::ALL.clear();
        Formatting::setPerlRowTimeoutMs(30000);
        PcreBudget::setAllowance(PcreAllowance{}); // the default search budget again
        AliveTheme::DefaultThemeClass.reset();
        AliveTheme::RecentThemeClass.reset();
        AliveTheme::LastWindowThemeClass.reset();
        Invisible::mappingDic.reset();
        Invisible::useInvisibleChar.clear();
        App::resetForTesting();
        releaseModifierKeys();
        QDir::setCurrent(workingDir_);
        if (!home_.startsWith(QLatin1String("/tmp/tovarel-test-"))) return; // never another folder
        tovtest::removeContents(QFile::encodeName(home_));
        TempHome::makeFolders(home_);
    }

private:
    // A key event sent with Ctrl (or Shift, Alt) leaves the application believing the key is still
    // held, and a later launch would then ask the settings question: the key goes up again.
    static void releaseModifierKeys() {
        if (QGuiApplication::keyboardModifiers() == Qt::NoModifier) return;
        QWidget receiver;
        QTest::keyRelease(&receiver, Qt::Key_Control, Qt::NoModifier);
    }

    QString home_;
    QString workingDir_;
};

} // namespace

int main(int argc, char** argv) {
    TempHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's own font and style, as it sets them at launch.
    InterfaceStyle::install();
    // Space with Ctrl, Alt or Meta kept from buttons, as the launch does.
    ButtonKeys::install();
    // Alerts on the standard error, long work unshown and a quit that ends the event loop, as the
    // program has them before its launch; then the application's object in every interface and the
    // links the subsystems fill, as the launch installs them.
    App::installDefaults();
    App::installShell();
    Bundle::setResourcesFolder(QStringLiteral(TOVAREL_TEST_RESOURCES));
    Bundle::setExecutableName(QStringLiteral("Tovarel"));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStateForEachTest(home.path));
    return RUN_ALL_TESTS();
}
