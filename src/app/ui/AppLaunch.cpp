// Launch and quit of the program: the platform, the single instance, the launch steps in their
// order, the event loop, and the preferences written at quit.
#include "app/MenuDefinition.h"
#include "app/ui/App.h"
#include "app/ui/AppInternal.h"
#include "app/ui/AppLinks.h"
#include "app/ui/AppLongWork.h"
#include "app/ui/MainMenuBar.h"
#include "app/ui/OpenRecentMenu.h"
#include "app/ui/SingleInstance.h"
#include "app/ui/WindowMenu.h"
#include "clipboard/ui/DropGuard.h"
#include "clipboard/ui/LineFieldPaste.h"
#include "clipboard/ui/XSelectionOwner.h"
#include "document/ui/Window1.h"
#include "editor/ui/SelectionOffer.h"
#include "fileio/OpenFile.h"
#include "formatting/ui/FormattingLinks.h"
#include "shared/Alerts.h"
#include "shared/AliveTheme.h"
#include "shared/AppSupport.h"
#include "shared/FileTypes1.h"
#include "shared/Localization.h"
#include "shared/Localized.h"
#include "shared/LocalizedMenu.h"
#include "shared/OpenRecent.h"
#include "shared/ResourcesFolder.h"
#include "shared/forPlefs.h"
#include "shared/ui/AlertDialog.h"
#include "shared/ui/BusyCursorWatchdog.h"
#include "shared/ui/ButtonKeys.h"
#include "shared/ui/InputMethodGate.h"
#include "shared/ui/InterfaceStyle.h"
#include "shared/ui/ToolPanel.h"
#include "shared/ui/WindowEx.h"
#include "shared/ui/WindowOrder.h"
#include "text/forRegExMBSGeneral.h"
#include "themepanel/ui/ThemePanel.h"
#include "themes/Theme.h"
#include "themes/ThemeFile.h"
#include "windowgroups/ui/WindowGroups.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <vector>

namespace App {

bool IsPrefsDeleteMode = false;
int windowMenuDefaultUbound = 0;

namespace {

bool launched = false;
bool quitting = false;
// The detectors given to the launch; none: the program's own.
std::optional<OpenFile::Detector> launchDetector;
// The progress window that watches the guess scripts, made by the first launch for the rest of the
// process; none before it.
PerlProcess::Monitor* guessMonitor = nullptr;
// "Delete and Quit" was answered: the launch ends in a quit.
bool terminationRequested = false;

struct ResetTexts {
    const char* message;
    const char* explanation;
};

// The question asked when Ctrl (with Shift: everything) is held at launch; true: delete and quit.
bool askReset(bool everything) {
    static const ResetTexts kTexts[2][2] = {
        {{"The preference file (.plist) is initialized.",
          "Settings such as formatting sets and customized themes are not deleted. When it is deleted, it "
          "quit."},
         {"初期設定ファイル（.plst）を削除します。",
          "整形セットやテーマなどは削除されません。削除後は一旦終了します。"}},
        {{"All settings of Tovarel will be deleted.",
          "All settings such as formatting sets and customized themes will be lost. Please select carefully. "
          "When those are deleted, it quit."},
         {"トヴァレルの全設定を削除します。", "整形セットやテーマなどのトヴァレルに関する設定がすべて消失しま"
                                              "す。慎重に選択してください。削除後は一旦終了"
                                              "します。"}}};
    const ResetTexts& t = kTexts[everything ? 1 : 0][Localization::isJapanese() ? 1 : 0];
    return Other::ShowAlertModalYesNo(App::alertSink(), LocalizedMenu::kDeleteAndQuit(), Localized::kCancel(),
                                      QString::fromUtf8(t.message), QString::fromUtf8(t.explanation));
}

void deleteSettings(bool everything) {
    if (everything) {
        const QString folder = Other::getMyApplicationSupportFolder();
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) Other::DeleteEntireFolder(folder, false);
    }
    const QString preferences = forPlefs::preferencesFilePath();
    if (QFileInfo::exists(preferences)) QFile::remove(preferences);
}

// Step 1: Ctrl read first; Shift only while Ctrl is down; Ctrl once more when the pair does not hold.
void settingsResetOrRead() {
    const bool control = keyboardModifiers() & Qt::ControlModifier;
    bool everything = false;
    bool asked = false;
    if (control && (keyboardModifiers() & Qt::ShiftModifier)) {
        everything = true;
        asked = true;
    } else if (keyboardModifiers() & Qt::ControlModifier) {
        asked = true;
    }
    if (!asked) {
        forPlefs::UserDefaultsRead();
        return;
    }
    IsPrefsDeleteMode = true;
    if (askReset(everything)) {
        deleteSettings(everything);
        terminationRequested = true;
    } else {
        forPlefs::UserDefaultsRead();
    }
}

void setMenuLocalText() {
    MainMenuBar::action(QStringLiteral("AppAbout"))->setText(MenuDefinition::aboutItemText());
    MainMenuBar::action(QStringLiteral("HelpMenuHelp"))->setText(MenuDefinition::helpItemText());
}

void loadCharClasses() {
    launchServices().getCharClassSetting();
    if (!forPlefs::pCharClassWhitespacesA.isEmpty()) return;
    setBuiltInCharClasses();
    launchServices().saveCharClassFile();
}

void rememberThemes() {
    AliveTheme::DefaultThemeClass = Theme::makeDefaultThemeClass();
    if (!forPlefs::pRecentThemeID.isEmpty()) AliveTheme::RecentThemeClass = Theme::makeNewThemeClassPrefs();
    if (!AliveTheme::RecentThemeClass)
        AliveTheme::RecentThemeClass = Theme::makeNewThemeClassChild(*AliveTheme::DefaultThemeClass);
    themeServices().RefrashViewThemeMenu(
        Theme::ThemeID2ArrayIndex(AliveTheme::RecentThemeClass->ParentThemeID));
}

constexpr int kPerlVersionTimeoutMs = 10000;
int perlVersionTimeout = kPerlVersionTimeoutMs;
QPointer<QProcess> perlVersionReader;

// The Perl version is read in the background: the launch never waits for the interpreter, and an
// interpreter that does not answer in time is ended rather than left running beside the program.
void SetRegExVersion() {
    versionPCRE = forRegExMBSGeneral::PCREVersion();
    auto* perl = new QProcess(qApp);
    perlVersionReader = perl;
    QObject::connect(perl, &QProcess::finished, perl, [perl](int exitCode, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && exitCode == 0)
            versionPerl = QString::fromUtf8(perl->readAllStandardOutput());
        perl->deleteLater();
    });
    auto* limit = new QTimer(perl);
    limit->setSingleShot(true);
    QObject::connect(limit, &QTimer::timeout, perl, [perl] { perl->kill(); });
    QObject::connect(perl, &QProcess::started, limit, [limit] { limit->start(perlVersionTimeout); });
    QObject::connect(perl, &QProcess::errorOccurred, perl, [perl](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) perl->deleteLater();
    });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, perl, [perl] {
        perl->kill();
        perl->waitForFinished(1000);
    });
    perl->start(QStringLiteral("perl"), {QStringLiteral("-e"), QStringLiteral("print $^V")});
}

// Panels that hide while no document window is open may leave the program without windows.
class WindowWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            checkLeftWithoutWindows();
        return false;
    }
};
QPointer<WindowWatcher> windowWatcher;

// Floating panels and stored frames need a window system that lets the program place its windows,
// so X11 (XWayland included) is taken whenever one is there and nothing else was asked for.
void choosePlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

// The number of arguments Qt may read its own options from (-reverse, -style, -platform …): those
// before "--". Everything after it is a file name, whatever it looks like.
int argumentsForQt(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--") == 0) return i;
    return argc;
}

// The files named on the command line: what Qt left of the arguments before "--" (at `separator`,
// or argc when there is none), then every argument after it as it is.
QStringList filesFromArguments(int separator, int argc, char** argv) {
    QStringList files = QCoreApplication::arguments().mid(1);
    for (int i = separator + 1; i < argc; ++i)
        files.append(QFile::decodeName(argv[i]));
    return files;
}

// The launch's alerts are dialogs: they take the place of the alerts on the standard error, and a
// test's stand-in for them stays.
void installDialogAlerts() {
    static WidgetAlertSink dialogs;
    if (&Installed<Other::AlertSink>::get() == &defaults().alerts)
        Installed<Other::AlertSink>::install(&dialogs);
}

// A running program holds the lock but takes no files: said on stderr, and in an alert where a
// window can be seen.
void reportUnanswered() {
    const QString name = Bundle::executableName();
    std::fprintf(stderr, "%s: another %s of this user is running but does not answer; nothing was opened.\n",
                 qPrintable(name), qPrintable(name));
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
    installDialogAlerts();
    if (Localization::isJapanese())
        Other::ShowAlertModalOK(App::alertSink(),
                                QStringLiteral("トヴァレルはすでに起動していますが、応答がありません。"),
                                QStringLiteral("ファイルは開かれていません。しばらくしてからもう一度開くか、"
                                               "起動中のトヴァレルを終了してください。"));
    else
        Other::ShowAlertModalOK(App::alertSink(),
                                QStringLiteral("Tovarel is already running but does not answer."),
                                QStringLiteral("Nothing was opened. Try again in a moment, or quit the "
                                               "running Tovarel."));
}

// Batches of later launches that could not be opened yet, in the order they came.
QList<QStringList> pendingLaunches;
bool openingLaunches = false;
QTimer* launchRetry = nullptr;
// The depth of the program's own event loop once it runs; anything deeper is a question or an
// alert waiting for its answer.
int mainLoopLevel = 0;

// One later launch: its files as one batch. A launch that shows nothing, because it named no file
// or because every file failed, gets an untitled window: the user who started it sees a window.
void openLaunch(const QStringList& files) {
    if (!files.isEmpty() && Event_OpenDocument(files)) return;
    createNewWindow();
}

// A batch opens only from the main event loop: not during the launch, not while another batch or
// an opening is still running (a question or an alert holds a nested event loop), not while the
// windows close for a quit, nor in a run that ends after deleting its settings. A batch that has
// to wait is taken up again a moment later.
bool mayOpenLaunches() {
    return launched && !quitting && !terminationRequested && !openingLaunches &&
           QThread::currentThread()->loopLevel() <= mainLoopLevel;
}

void openPendingLaunches() {
    if (pendingLaunches.isEmpty()) {
        if (launchRetry) launchRetry->stop();
        return;
    }
    if (!mayOpenLaunches()) {
        if (!launchRetry) {
            launchRetry = new QTimer(qApp);
            launchRetry->setInterval(100);
            QObject::connect(launchRetry, &QTimer::timeout, qApp, [] { openPendingLaunches(); });
        }
        if (!launchRetry->isActive()) launchRetry->start();
        return;
    }
    if (launchRetry) launchRetry->stop();
    openingLaunches = true;
    while (!pendingLaunches.isEmpty())
        openLaunch(pendingLaunches.takeFirst());
    openingLaunches = false;
}

// The files of every batch still waiting, which are then no longer waiting.
QStringList takePendingLaunchFiles() {
    QStringList files;
    for (const QStringList& batch : std::as_const(pendingLaunches))
        files += batch;
    pendingLaunches.clear();
    return files;
}

} // namespace

void setPerlVersionTimeoutMs(int ms) {
    perlVersionTimeout = ms;
}

void installShell() {
    installLinks(links());
}

OpenFile::Opening openingWith(EncodingID chosenEncoding) {
    return {Installed<OpenFileHost>::get(),
            launchDetector ? *launchDetector : OpenFile::defaultDetector(guessMonitor), chosenEncoding};
}

void resetForTesting() {
    perlVersionTimeout = kPerlVersionTimeoutMs;
    delete perlVersionReader.data(); // a read still running ends with it
    launched = false;
    quitting = false;
    launchDetector.reset();
    terminationRequested = false;
    pendingLaunches.clear();
    openingLaunches = false;
    if (launchRetry) launchRetry->stop();
    mainLoopLevel = 0;
    IsPrefsDeleteMode = false;
    windowMenuDefaultUbound = 0;
    versionPCRE.clear();
    versionPerl.clear();
    resetWindowsForTesting();
    resetOpenRequestsForTesting();
    ToolPanel::setMenuBarsShown(false);
    OpenRecent::arrOpenRecentFile.clear();
    // The menus go with their entries (Open Recent's and the Window menu's included) and are
    // built again, from the table, by the next one to ask for them.
    MainMenuBar::resetForTesting();
    // The links as the launch installs them: a test may have put stand-ins in their place.
    installShell();
    // A quit asked for and not yet carried out finds no shell to quit.
    Installed<QuitHandler>::install(&defaults().quit);
}

void receiveSecondLaunch(const QStringList& files) {
    pendingLaunches.append(files);
    openPendingLaunches();
}

bool isLaunched() {
    return launched;
}

bool isQuitting() {
    return quitting;
}

void Event_Open() {
    MainMenuBar::build();
    terminationRequested = false;
    settingsResetOrRead();
    setMenuLocalText();
    windowMenuDefaultUbound = int(MainMenuBar::menu(QStringLiteral("WindowMenu"))->actions().size()) - 1;
    forWindow::WindowTabbingOFF();
    loadCharClasses();
    launchServices().ReadStockFile();
    if (launchServices().ReadCheckupXML()) launchServices().SaveCheckupXML();
    Theme::ReadThemeXMLFile(App::alertSink());
    rememberThemes();
    if (terminationRequested) requestQuit();
    if (OpenRecent::arrOpenRecentFile.isEmpty())
        OpenRecent::SetOpenRecentMenu(QString());
    else
        OpenRecent::RefrashOpenRecentMenu();
    launchServices().RefrashGroupMenu();
    SetRegExVersion();
}

void startUp(const QStringList& files, std::optional<OpenFile::Detector> detector) {
    static AppLongWork longWork;
    longWork.install();
    guessMonitor = &longWork.guessMonitor();
    launchDetector = std::move(detector);
    installShell();
    // The program's icon, which every window takes for its title bar, task bar and switcher entry.
    QApplication::setWindowIcon(QIcon(Bundle::resourcePath(QStringLiteral("tovarel.svg"))));
    FileTypes1::all();
    MainMenuBar::build();
    installDialogAlerts();
    // The orderly quit, once the launch is under way.
    installQuit();
    if (!windowWatcher) {
        windowWatcher = new WindowWatcher(qApp);
        qApp->installEventFilter(windowWatcher);
    }
    // Before the first window: an input method's text never goes through an alert to its window.
    InputMethodGate::install();
    // Every line field pastes as the document does: another program's text is read by the
    // program itself, as long work with its Cancel.
    LineFieldPaste::install(App::installedAlerts(), &SelectionOffer::ownOfferText);
    // Another program's drop reaches only the widgets that read it by the program's own reader.
    DropGuard::install(App::installedAlerts());

    Event_Open();
    if (!terminationRequested) {
        if (!files.isEmpty()) Event_OpenDocument(files);
        // A program without a window could not be reached: a launch whose files all failed starts
        // with an untitled window as a bare launch does.
        Event_NewDocument();
    }
    launched = true;
    openPendingLaunches();
}

void quit() {
    if (quitting) return;
    quitting = true;
    const bool withoutAsking = keyboardModifiers() & Qt::AltModifier;
    for (Window1* window : documentWindows()) {
        QPointer<Window1> guard = window;
        if (withoutAsking)
            window->closeWithoutAsking();
        else
            window->close();
        if (guard && guard->isVisible()) {
            quitting = false;
            openPendingLaunches();
            return;
        }
    }
    // The tool panels close for real now, hidden ones too, so that each stores its frame and state.
    for (QWidget* panel : WindowOrder::windowsOfKind(WindowOrder::Kind::Floating)) {
        QPointer<QWidget> guard = panel;
        if (!panel->close() && guard) {
            quitting = false;
            openPendingLaunches();
            return;
        }
    }
    // The preferences window and everything else.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->windowType() == Qt::Popup) continue;
        if (!top->close() && top->isVisible()) {
            quitting = false;
            openPendingLaunches();
            return;
        }
    }
    // Other applications still taking the copied text (a clipboard manager among them) get it
    // whole, or learn that they failed, before the program ends.
    XSelectionOwner::finish(Installed<LongWork::Host>::get());
    QCoreApplication::quit();
}

void Event_Close() {
    if (!IsPrefsDeleteMode) forPlefs::UserDefaultsWrite();
}

int run(int argc, char** argv) {
    installDefaults();
    choosePlatform();
    const int separator = argumentsForQt(argc, argv);
    // Qt removes the options it takes from its own copy; it must live as long as the application.
    int qtArgc = separator;
    std::vector<char*> qtArgv(argv, argv + separator);
    qtArgv.push_back(nullptr);
    QApplication app(qtArgc, qtArgv.data());
    QApplication::setApplicationVersion(QStringLiteral("8.0"));
    // The installed desktop entry (tovarel.desktop), by which docks and task bars find the icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("tovarel"));
    QApplication::setQuitOnLastWindowClosed(false);
    InterfaceStyle::install();
    ButtonKeys::install();
    const QStringList files = filesFromArguments(separator, argc, argv);

    SingleInstance instance;
    switch (instance.start(files, receiveSecondLaunch)) {
    case SingleInstance::Role::Sent:
        return 0;
    case SingleInstance::Role::Unanswered:
        reportUnanswered();
        return 1;
    case SingleInstance::Role::Listening:
    case SingleInstance::Role::Alone:
        break;
    }

    Localization::applyPlatformTranslations();
    // The busy cursor shows over the program's windows whenever the window's thread stays away
    // from its event loop, the launch included; its thread ends before the application does.
    const BusyCursorWatchdog watchdog;
    startUp(files);
    mainLoopLevel = 1;
    const int code = QApplication::exec();
    quitting = true;
    Event_Close();
    // Launches that handed their files over while this program was quitting were told they were
    // taken: a fresh program opens them, once this one no longer answers later launches.
    instance.stopListening();
    if (!pendingLaunches.isEmpty()) {
        const QStringList pending = takePendingLaunchFiles();
        QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                QStringList{QStringLiteral("--")} + pending);
    }
    return code;
}

} // namespace App
