// Replace All as the user sees it: the built program on a private X desktop (Xvfb and openbox), a
// 100 MiB Japanese/English document, the find panel filled by typing, and a click on Replace All
// through the XTest extension; the time runs from the click until the document window's pixels on
// the X screen change, polled about every millisecond, beside `perl -CSD -pe` doing the same
// replacement (runs alternate, medians compared, load average printed).
//
// The program gets the text in the form its opening gives it (line feeds, composition), so that it
// opens the file without changing it and perl replaces in the same text. Each run opens a copy of
// that file with a fresh home (default preferences), answers the opening's alert with Escape as a
// user would, waits until the program is idle, opens the find panel with Ctrl+F, clicks into the
// find field and types the pattern, clicks into the replace field and types the template, ticks
// Use RegEx and points at Replace All: each control found by its accessible name through the
// program's accessibility tree (AT-SPI), its place on the screen taken from there and its focus or
// tick checked. The click is counted from the button's press. Three moments are printed per run:
// the first change of the window's pixels, the last change before the program is idle again (the
// text as it stays), and that idle moment. The goal is judged on the first change (the changed text
// is on the screen from then: the window shows nothing else that changes), on the wall clock and in
// processor time, the program's from /proc/<pid>/stat (its ended threads included) beside perl's as
// its parent's figures for waited-for children give it. Ctrl+S then saves the document, and the
// saved file must equal perl's output byte for byte, every run.
//
//   replace_pixels_bench [MiB] [runs] [--size WIDTHxHEIGHT] [--click-document] [--wm-pause MS]
//                        [--shots FOLDER] [--log FILE] [--verbose]
//   (100 MiB and 3 runs unless given; --size sets the document window's size, --click-document
//   puts the caret in the document before the press, so that the document window is the active
//   one when the panel is clicked, --wm-pause pauses the window manager from 60 ms after the click
//   for MS milliseconds, as a busy desktop answers late, --shots keeps
//   screenshots of the screen before and after each press, --log appends the program's output to
//   FILE, --verbose prints the click's time on the monotonic clock, when the pixels changed and
//   when other windows of the program came and went)
//
// It needs Xvfb, openbox, dbus-daemon, xdotool and perl, and is built only with Xlib and XTest
// (Debian's libx11-dev and libxtst-dev); without them it says so and skips itself. Without the
// accessibility bus (Debian's at-spi2-core) its runs fail. A run whose saved document differs from
// perl's output meets no goal.
#include "BenchCorpus.h"
#include "BenchRuns.h"
#include "BenchSupport.h"
#include "EditBenchRuns.h"
#include "LaunchDesktop.h"
#include "LaunchProbe.h"

#include "app/ui/AppLinks.h"
#include "document/OpenedTextForm.h"
#include "find/FindPanelLocalized.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#ifdef TOVAREL_BENCH_X11
// Xlib's headers define words Qt uses as names (None, Bool, KeyPress): they come after Qt's.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#endif

namespace {

const QString kPattern = QStringLiteral("([\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]) +([A-Za-z])");
const QString kTemplate = QStringLiteral("\\1\\2");
const QString kPerlCode = QStringLiteral("s/([\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]) +([A-Za-z])/$1$2/g");

constexpr double kQuietMs = 300; // idle: this long with at most kIdleShare of one core used
constexpr double kIdleShare = 0.05;
constexpr qint64 kTimeoutMs = 300000;

struct Options {
    qsizetype mib = 100;
    int runs = 3;
    QString shots;
    QString log;                // where the program's output goes (appended); nowhere when empty
    QString size;               // the document window's size, "WIDTHxHEIGHT"; as it opens when empty
    int wmPauseMs = 0;          // the window manager paused this long during the press
    bool clickDocument = false; // the document window active before the press, its caret at the top
    bool verbose = false;
};

#ifdef TOVAREL_BENCH_X11

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The X side: windows of a process, their pixels, and the pointer driven through XTest.
class Screen {
public:
    explicit Screen(const QString& display) {
        display_ = XOpenDisplay(display.toLocal8Bit().constData());
        // Windows come and go while they are looked at (an alert closing, a tooltip): a request
        // about one that is gone fails and the probe goes on.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~Screen() {
        if (display_) XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }

    // The viewable top-level client windows of pid (those with its _NET_WM_PID) and their titles.
    std::vector<std::pair<Window, QString>> windowsOf(pid_t pid) {
        std::vector<std::pair<Window, QString>> found;
        collect(DefaultRootWindow(display_), pid, found);
        return found;
    }

    // The window's inside in root coordinates; empty when it is gone.
    Rect rectOf(Window window) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display_, window, &a)) return {};
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        return {x, y, a.width, a.height};
    }

    // The pixels of a part of the window as the screen shows them now; empty when they cannot be
    // read.
    QByteArray pixels(Window window, const Rect& part) {
        XImage* image = XGetImage(display_, window, part.x, part.y, unsigned(part.width),
                                  unsigned(part.height), AllPlanes, ZPixmap);
        if (!image) return {};
        QByteArray bytes(image->data, qsizetype(image->bytes_per_line) * image->height);
        XDestroyImage(image);
        return bytes;
    }

    void pointTo(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, 0);
        XSync(display_, False);
    }

    // The left button pressed and released where the pointer is; returns once the server has both.
    void click() {
        XTestFakeButtonEvent(display_, 1, True, 0);
        XTestFakeButtonEvent(display_, 1, False, 0);
        XSync(display_, False);
    }

private:
    void collect(Window window, pid_t pid, std::vector<std::pair<Window, QString>>& found) {
        if (ownedBy(window, pid)) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display_, window, &a) && a.map_state == IsViewable)
                found.emplace_back(window, title(window));
            return;
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return;
        for (unsigned int i = 0; i < count; ++i)
            collect(children[i], pid, found);
        if (children) XFree(children);
    }

    bool ownedBy(Window window, pid_t pid) {
        const Atom atom = XInternAtom(display_, "_NET_WM_PID", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, rest = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window, atom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                               &rest, &data) != Success)
            return false;
        const bool mine =
            data && items == 1 && format == 32 && pid_t(*reinterpret_cast<unsigned long*>(data)) == pid;
        if (data) XFree(data);
        return mine;
    }

    QString title(Window window) {
        const Atom atom = XInternAtom(display_, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, rest = 0;
        unsigned char* data = nullptr;
        QString text;
        if (XGetWindowProperty(display_, window, atom, 0, 1024, False, utf8, &type, &format, &items, &rest,
                               &data) == Success &&
            data)
            text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(items));
        if (data) XFree(data);
        return text;
    }

    Display* display_ = nullptr;
};

// The program's controls as its accessibility tree (AT-SPI, on the desktop's session bus) gives them:
// each found by its accessible name, with its place on the screen and its state. The program is
// started with its accessibility bridge on.
class Accessibility {
public:
    struct Control {
        QString service, path;
        bool found() const { return !service.isEmpty(); }
    };

    explicit Accessibility(const QString& sessionBus) : name_(QStringLiteral("a11y-%1").arg(++count())) {
        QDBusConnection session =
            QDBusConnection::connectToBus(sessionBus, name_ + QStringLiteral("-session"));
        // Asking for the address starts the accessibility bus (D-Bus activation of at-spi-bus-launcher).
        const QDBusMessage reply = session.call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        QDBusConnection::disconnectFromBus(name_ + QStringLiteral("-session"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
        bus_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(reply.arguments().constFirst().toString(), name_));
        if (!bus_->isConnected()) bus_.reset();
    }
    ~Accessibility() {
        bus_.reset();
        QDBusConnection::disconnectFromBus(name_);
    }
    bool ok() const { return bus_ != nullptr; }

    // The control of process `pid` named `name` (its accessible name; labels left out) under a
    // top-level window named `window`; not found when there is none (yet).
    Control find(pid_t pid, const QString& window, const QString& name) {
        for (const Control& app : children({QStringLiteral("org.a11y.atspi.Registry"),
                                            QStringLiteral("/org/a11y/atspi/accessible/root")})) {
            if (processOf(app.service) != pid) continue;
            for (const Control& top : children(app))
                if (nameOf(top) == window) return below(top, name, 0);
        }
        return {};
    }

    // The control's rectangle on the screen; empty when it is gone.
    Rect extents(const Control& c) {
        const QDBusMessage reply =
            call(c, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"),
                 {QVariant::fromValue(0u)}); // screen coordinates
        Rect r;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return r;
        const QDBusArgument box = reply.arguments().constFirst().value<QDBusArgument>();
        box.beginStructure();
        box >> r.x >> r.y >> r.width >> r.height;
        box.endStructure();
        return r;
    }

    // Whether the control is checked (a check box) or focused.
    bool checked(const Control& c) { return state(c, 4); }
    bool focused(const Control& c) { return state(c, 12); }

private:
    static int& count() {
        static int n = 0;
        return n;
    }

    QDBusMessage call(const Control& c, const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) {
        QDBusMessage m = QDBusMessage::createMethodCall(c.service, c.path, interface, method);
        m.setArguments(arguments);
        return bus_->call(m, QDBus::Block, 5000);
    }

    std::vector<Control> children(const Control& parent) {
        std::vector<Control> found;
        const QDBusMessage reply =
            call(parent, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return found;
        const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            Control c;
            QDBusObjectPath path;
            list.beginStructure();
            list >> c.service >> path;
            list.endStructure();
            c.path = path.path();
            found.push_back(c);
        }
        list.endArray();
        return found;
    }

    QString nameOf(const Control& c) {
        const QDBusMessage reply =
            call(c, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                 {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
        return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
    }

    static constexpr uint kLabelRole = 29; // ATSPI_ROLE_LABEL

    uint roleOf(const Control& c) {
        const QDBusMessage reply =
            call(c, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRole"));
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                   ? reply.arguments().constFirst().toUInt()
                   : 0;
    }

    pid_t processOf(const QString& service) {
        const QDBusMessage reply =
            bus_->call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("GetConnectionUnixProcessID"))
                       << service);
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                   ? pid_t(reply.arguments().constFirst().toUInt())
                   : 0;
    }

    Control below(const Control& parent, const QString& name, int depth) {
        if (depth > 8) return {};
        for (const Control& c : children(parent)) {
            // A field is named by its label, which bears the same name: the label is passed over.
            if (nameOf(c) == name && roleOf(c) != kLabelRole) return c;
            const Control inside = below(c, name, depth + 1);
            if (inside.found()) return inside;
        }
        return {};
    }

    bool state(const Control& c, int bit) {
        const QDBusMessage reply =
            call(c, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetState"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
        const QDBusArgument words = reply.arguments().constFirst().value<QDBusArgument>();
        QList<uint> bits;
        words >> bits;
        return bits.size() > bit / 32 && (bits[bit / 32] >> (bit % 32)) & 1;
    }

    QString name_;
    std::unique_ptr<QDBusConnection> bus_;
};

struct Run {
    QString error;
    double firstChange = -1;    // seconds from the click until the window's pixels first differ
    double lastChange = -1;     // ... until they last changed before the program was idle
    double idle = -1;           // ... until the program was idle
    double firstChangeCpu = -1; // processor seconds of the program from the click until the first change
    double cpu = -1;            // ... until idle
    int changes = 0;            // how many different images the window showed in between
    bool sameAsPerl = false;
};

// One launch of the program: opened, prepared, clicked and watched.
class Probe {
public:
    Probe(Screen& screen, Accessibility& a11y, const QString& program, const QString& file,
          const QProcessEnvironment& env, const Options& options, pid_t windowManager)
        : screen_(screen), a11y_(a11y), program_(program), file_(file), env_(env), options_(options),
          windowManager_(windowManager) {
        // The program's accessibility bridge, through which the benchmark finds its controls.
        env_.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    }

    Run measure(const QString& perlOutput, int number) {
        Run run;
        QProcess program;
        program.setProcessEnvironment(env_);
        program.setProcessChannelMode(QProcess::MergedChannels);
        if (options_.log.isEmpty())
            program.setStandardOutputFile(QProcess::nullDevice());
        else
            program.setStandardOutputFile(options_.log, QIODevice::Append);
        clock_.start();
        program.start(program_, {file_});
        if (!program.waitForStarted(10000)) {
            run.error = QStringLiteral("did not start");
            return run;
        }
        pid_ = pid_t(program.processId());
        bench::remember(pid_);
        run.error = prepare();
        if (run.error.isEmpty()) run.error = press(run, number);
        if (run.error.isEmpty()) run.error = saveAndCompare(run, perlOutput);
        bench::stopTree(program);
        return run;
    }

private:
    double ms() const { return double(clock_.nsecsElapsed()) / 1e6; }

    std::optional<std::pair<Window, QString>> documentWindow() {
        const QString name = QFileInfo(file_).fileName();
        for (const auto& w : screen_.windowsOf(pid_))
            if (w.second.contains(name)) return w;
        return std::nullopt;
    }

    bool tool(const QStringList& arguments) {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(QStringLiteral("xdotool"), arguments);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // Processor milliseconds the program has used so far (its ended threads included); negative
    // once it is gone.
    double cpuMs() const { return bench::proc::cpuSeconds(pid_) * 1000; }

    // Waits until the program has been idle for kQuietMs; false when it ended or never rested.
    bool waitIdle(double* idleAt = nullptr) {
        const double start = ms();
        std::vector<std::pair<double, double>> samples{{ms(), cpuMs()}};
        while (ms() - start < kTimeoutMs) {
            QThread::usleep(5000);
            const double cpu = cpuMs();
            if (cpu < 0) return false;
            samples.emplace_back(ms(), cpu);
            // The first sample that begins kQuietMs of (near) rest.
            while (samples.size() > 1 && samples.back().first - samples.front().first >= kQuietMs) {
                const double used = samples.back().second - samples.front().second;
                if (used <= kIdleShare * (samples.back().first - samples.front().first)) {
                    if (idleAt) *idleAt = samples.front().first;
                    return true;
                }
                samples.erase(samples.begin());
            }
        }
        return false;
    }

    // The document window shown and at rest, its opening alerts answered, then the find panel open
    // with the fields filled and Regular Expression ticked.
    QString prepare() {
        while (!documentWindow()) {
            if (ms() > kTimeoutMs || !bench::proc::alive(pid_)) return QStringLiteral("no document window");
            QThread::msleep(20);
        }
        if (options_.verbose) std::fprintf(stderr, "  document window at %.1f ms\n", ms());
        // The opening's alert (the checkup's notice) is answered as a user who wants the text does.
        for (int round = 0; round < 4; ++round) {
            double idleAt = 0;
            if (!waitIdle(&idleAt)) return QStringLiteral("never idle after opening");
            if (options_.verbose) std::fprintf(stderr, "  idle at %.1f ms\n", idleAt);
            bool answered = false;
            for (const auto& w : screen_.windowsOf(pid_)) {
                if (w.first == documentWindow()->first) continue;
                tool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(w.first)});
                tool({QStringLiteral("key"), QStringLiteral("Escape")});
                answered = true;
            }
            if (!answered) break;
        }
        document_ = documentWindow()->first;
        if (!options_.size.isEmpty()) {
            const QStringList wh = options_.size.split(QLatin1Char('x'));
            tool({QStringLiteral("windowmove"), QString::number(document_), QStringLiteral("0"),
                  QStringLiteral("0")});
            tool({QStringLiteral("windowsize"), QString::number(document_), wh.value(0), wh.value(1)});
            if (!waitIdle()) return QStringLiteral("never idle after sizing the window");
        }
        tool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(document_)});
        tool({QStringLiteral("key"), QStringLiteral("ctrl+f")});
        const double asked = ms();
        while (!panel_) {
            for (const auto& w : screen_.windowsOf(pid_))
                if (w.first != document_) panel_ = w.first;
            if (ms() - asked > 20000) return QStringLiteral("the find panel did not show");
            QThread::msleep(20);
        }
        if (!waitIdle()) return QStringLiteral("never idle after showing the find panel");
        // Each control is found by its accessible name (the fields by their labels), clicked where
        // the screen shows it, and checked to have taken the focus or the tick: never reached by a
        // count of Tabs, whose order follows the panel's layout.
        const QString en = QStringLiteral("en"); // the program runs with LANG=C.UTF-8
        const QString title = FindPanelLocalized::kFind(en);
        QString error = fill(title, FindPanelLocalized::kFind(en) + u':', kPattern);
        if (error.isEmpty()) error = fill(title, FindPanelLocalized::kReplace(en) + u':', kTemplate);
        if (!error.isEmpty()) return error;
        const QString regExName = FindPanelLocalized::kFindRegEx(en);
        const Accessibility::Control regEx = a11y_.find(pid_, title, regExName);
        if (!regEx.found()) return QStringLiteral("no control named \"%1\" in the find panel").arg(regExName);
        if (!a11y_.checked(regEx)) {
            if (!clickCentre(a11y_.extents(regEx)))
                return QStringLiteral("\"%1\" is not on the screen").arg(regExName);
            if (!waitIdle()) return QStringLiteral("never idle after ticking Use RegEx");
        }
        if (!a11y_.checked(regEx)) return QStringLiteral("\"%1\" did not take the tick").arg(regExName);
        const QString replaceAllName =
            QString(FindPanelLocalized::kReplaceAll(en)).replace(QStringLiteral("&&"), QStringLiteral("&"));
        const Accessibility::Control replaceAll = a11y_.find(pid_, title, replaceAllName);
        const Rect button = replaceAll.found() ? a11y_.extents(replaceAll) : Rect{};
        if (button.width <= 0)
            return QStringLiteral("no button named \"%1\" on the screen").arg(replaceAllName);
        replaceAllAt_ = {button.x + button.width / 2, button.y + button.height / 2, 0, 0};
        if (!waitIdle()) return QStringLiteral("never idle after filling the find panel");
        return {};
    }

    // A click in the middle of a control's rectangle; false when it has none.
    bool clickCentre(const Rect& r) {
        if (r.width <= 0 || r.height <= 0) return false;
        screen_.pointTo(r.x + r.width / 2, r.y + r.height / 2);
        screen_.click();
        return true;
    }

    // The field named `field` in the window `window`: clicked, its focus checked, and `text` typed
    // into it (the fields are empty in a fresh home). An error when any of it fails.
    QString fill(const QString& window, const QString& field, const QString& text) {
        const Accessibility::Control c = a11y_.find(pid_, window, field);
        if (!c.found()) return QStringLiteral("no field named \"%1\" in the find panel").arg(field);
        const Rect r = a11y_.extents(c);
        if (options_.verbose)
            std::fprintf(stderr, "  the field \"%s\" at %d,%d %dx%d\n", qPrintable(field), r.x, r.y, r.width,
                         r.height);
        if (!clickCentre(r)) return QStringLiteral("the field \"%1\" is not on the screen").arg(field);
        if (!waitIdle()) return QStringLiteral("never idle after clicking the field \"%1\"").arg(field);
        if (!a11y_.focused(c)) return QStringLiteral("the field \"%1\" did not take the focus").arg(field);
        tool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("2"), text});
        if (!waitIdle()) return QStringLiteral("never idle after typing into \"%1\"").arg(field);
        return {};
    }

    QString press(Run& run, int number) {
        const Rect inside = screen_.rectOf(document_);
        Rect part{0, 0, inside.width, inside.height};
        if (options_.clickDocument) {
            // The caret goes to the first rows and blinks there: only the rows below it are watched.
            screen_.pointTo(inside.x + inside.width - 40, inside.y + 50);
            screen_.click();
            part = {0, inside.height / 3, inside.width, inside.height - inside.height / 3};
        }
        screen_.pointTo(replaceAllAt_.x, replaceAllAt_.y);
        if (!waitIdle()) return QStringLiteral("never idle before the press");
        QByteArray before = screen_.pixels(document_, part);
        // The window must be at rest: no caret blinking, nothing drawn late.
        for (int i = 0; i < 10; ++i) {
            QThread::msleep(100);
            const QByteArray again = screen_.pixels(document_, part);
            if (again == before) break;
            before = again;
            if (i == 9) return QStringLiteral("the document window never stood still before the press");
        }
        if (before.isEmpty()) return QStringLiteral("the document window's pixels cannot be read");
        shoot(QStringLiteral("before-%1.png").arg(number));
        const double cpuBefore = cpuMs();
        const double clickAt = ms();
        if (options_.verbose)
            std::fprintf(stderr, "  click at %.3f ms of the monotonic clock\n",
                         double(std::chrono::steady_clock::now().time_since_epoch().count()) / 1e6);
        screen_.click();
        // A window manager that answers late: paused from a moment after the click (it must see
        // the click through) for the time asked, or until the window's pixels change.
        pid_t pausedWm = 0;
        if (options_.wmPauseMs > 0 && windowManager_ > 0) {
            QThread::msleep(60);
            pausedWm = windowManager_;
            ::kill(pausedWm, SIGSTOP);
        }
        QByteArray shown = before;
        double lastChange = -1;
        // Polled about every millisecond until the program is idle again; the image it shows then
        // is the one that stays.
        std::vector<std::pair<double, double>> samples{{ms(), cpuBefore}};
        std::size_t windowsSeen = 2;
        double nextWindowLook = 0;
        for (;;) {
            const double now = ms();
            if (options_.verbose && now >= nextWindowLook) {
                // Other windows of the program that come and go during the press (its progress
                // window).
                const std::size_t windows = screen_.windowsOf(pid_).size();
                if (windows != windowsSeen)
                    std::fprintf(stderr, "  %zu windows shown at %.1f ms\n", windows, now - clickAt);
                windowsSeen = windows;
                nextWindowLook = ms() + 5;
            }
            if (now - clickAt > kTimeoutMs) return QStringLiteral("never idle after the press");
            const QByteArray image = screen_.pixels(document_, part);
            // The moment the new pixels were known, after the read that brought them.
            const double seen = ms();
            if (!image.isEmpty() && image != shown) {
                shown = image;
                ++run.changes;
                lastChange = seen;
                if (run.firstChange < 0) {
                    run.firstChange = (seen - clickAt) / 1000;
                    run.firstChangeCpu = (cpuMs() - cpuBefore) / 1000;
                }
                if (options_.verbose) std::fprintf(stderr, "  pixels changed at %.1f ms\n", seen - clickAt);
            }
            const double cpu = cpuMs();
            if (cpu < 0) return QStringLiteral("the program ended after the press");
            samples.emplace_back(ms(), cpu);
            bool idle = false;
            while (run.firstChange >= 0 && samples.size() > 1 &&
                   samples.back().first - samples.front().first >= kQuietMs) {
                const double used = samples.back().second - samples.front().second;
                if (used <= kIdleShare * (samples.back().first - samples.front().first)) {
                    run.idle = (samples.front().first - clickAt) / 1000;
                    run.cpu = (samples.front().second - cpuBefore) / 1000;
                    idle = true;
                    break;
                }
                samples.erase(samples.begin());
            }
            if (pausedWm && (run.firstChange >= 0 || ms() - clickAt >= options_.wmPauseMs)) {
                ::kill(pausedWm, SIGCONT);
                pausedWm = 0;
            }
            if (idle) break;
            QThread::usleep(500);
        }
        run.lastChange = (lastChange - clickAt) / 1000;
        shoot(QStringLiteral("after-%1.png").arg(number));
        return {};
    }

    // Ctrl+S saves the document in place; the file must then equal perl's output.
    QString saveAndCompare(Run& run, const QString& perlOutput) {
        const QDateTime before = QFileInfo(file_).lastModified();
        tool({QStringLiteral("key"), QStringLiteral("ctrl+s")});
        const double asked = ms();
        while (QFileInfo(file_).lastModified() == before) {
            if (ms() - asked > 60000) return QStringLiteral("Ctrl+S did not save the document");
            QThread::msleep(20);
        }
        if (!waitIdle()) return QStringLiteral("never idle after saving");
        QFile ours(file_), perl(perlOutput);
        run.sameAsPerl = ours.open(QIODevice::ReadOnly) && perl.open(QIODevice::ReadOnly) &&
                         ours.readAll() == perl.readAll();
        return {};
    }

    void shoot(const QString& name) {
        if (options_.shots.isEmpty()) return;
        bench::toolOutput(
            QStringLiteral("import"),
            {QStringLiteral("-window"), QStringLiteral("root"), QDir(options_.shots).filePath(name)}, env_);
    }

    Screen& screen_;
    Accessibility& a11y_;
    QString program_, file_;
    QProcessEnvironment env_;
    const Options& options_;
    QElapsedTimer clock_;
    pid_t pid_ = 0;
    pid_t windowManager_ = 0;
    Window document_ = 0, panel_ = 0;
    Rect replaceAllAt_;
};

QByteArray seconds(double s) {
    return QByteArray::number(s, 'f', 3);
}

int probeMain(const Options& options) {
    const QString program =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Tovarel"));
    if (!QFileInfo(program).isExecutable()) {
        std::printf("replace_pixels_bench: no built program at %s\n", qPrintable(program));
        return 1;
    }
    for (const char* name : {"Xvfb", "openbox", "dbus-daemon", "xdotool", "perl"})
        if (QStandardPaths::findExecutable(QLatin1String(name)).isEmpty()) {
            bench::printSkipped("replace_pixels_bench",
                                qPrintable(QStringLiteral("no ") + QLatin1String(name)));
            return 0;
        }
    bench::stopStartedOnInterrupt();
    QTemporaryDir folder;
    if (!options.shots.isEmpty()) QDir().mkpath(options.shots);

    // The text in the form the program's opening gives it, so that the opening leaves it as it is.
    const QString opened = folder.filePath(QStringLiteral("opened.txt"));
    {
        const QString text = OpenedTextForm::prepare(bench::japaneseEnglishText(options.mib * bench::kMiB));
        if (!bench::writeAll(opened, text.toUtf8())) return 1;
        // The replacement must change what the window shows first.
        const qsizetype matches = QRegularExpression(kPattern).globalMatch(text.left(2000)).hasNext() ? 1 : 0;
        std::printf("text: %lld MiB of UTF-8; the pattern %s in its first 2000 characters\n",
                    (long long)options.mib, matches ? "matches" : "DOES NOT MATCH");
        if (!matches) return 1;
    }

    bench::Desktop desktop;
    QString error;
    if (!desktop.start(folder.filePath(QStringLiteral("desktop")), &error)) {
        std::printf("replace_pixels_bench: %s\n", qPrintable(error));
        return 1;
    }
    Screen screen(desktop.environment().value(QStringLiteral("DISPLAY")));
    if (!screen.ok()) {
        std::printf("replace_pixels_bench: the display cannot be opened\n");
        return 1;
    }
    Accessibility a11y(desktop.environment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")));
    if (!a11y.ok()) {
        std::printf(
            "replace_pixels_bench: FAILED: no accessibility bus on the desktop's session bus (Debian's "
            "at-spi2-core)\n");
        return 1;
    }
    bench::printLoad("before");

    std::vector<bench::Timing> firstChange, lastChange, idle, perl;
    bool allSame = true, failed = false;
    const QString perlOutput = folder.filePath(QStringLiteral("perl.txt"));
    for (int i = 0; i < options.runs; ++i) {
        const QString home = folder.filePath(QStringLiteral("home-%1").arg(i));
        const QString file = folder.filePath(QStringLiteral("document-%1.txt").arg(i));
        QFile::remove(file);
        if (!QFile::copy(opened, file)) return 1;
        // perl first: its output is what the saved document is compared with.
        const bench::Timing p = bench::programSeconds(
            QStringLiteral("perl"), {QStringLiteral("-CSD"), QStringLiteral("-pe"), kPerlCode, opened}, {},
            perlOutput);
        Probe probe(screen, a11y, program, file, bench::freshHome(desktop.environment(), home), options,
                    desktop.windowManagerPid());
        const Run run = probe.measure(perlOutput, i + 1);
        QFile::remove(file);
        if (!bench::succeeded(run.error.isEmpty() && p.wall >= 0)) {
            std::printf("run %d: FAILED RUN: %s\n", i + 1,
                        qPrintable(run.error.isEmpty() ? QStringLiteral("perl failed") : run.error));
            failed = true;
            continue;
        }
        std::printf(
            "run %d: pixels first changed %s s (processor %s s), last changed %s s (%d images), idle %s s "
            "(processor %s s); perl %s s (processor %s s); the saved document %s perl's output\n",
            i + 1, seconds(run.firstChange).constData(), seconds(run.firstChangeCpu).constData(),
            seconds(run.lastChange).constData(), run.changes, seconds(run.idle).constData(),
            seconds(run.cpu).constData(), seconds(p.wall).constData(), seconds(p.cpu).constData(),
            run.sameAsPerl ? "equals" : "DIFFERS FROM");
        std::fflush(stdout);
        allSame &= bench::sameOutput(run.sameAsPerl);
        firstChange.push_back(bench::Timing(run.firstChange, run.firstChangeCpu));
        lastChange.push_back(bench::Timing(run.lastChange));
        idle.push_back(bench::Timing(run.idle, run.cpu));
        perl.push_back(p);
    }
    bench::printLoad("after");
    if (!allSame) std::printf("the saved document DIFFERS from perl's output\n");
    if (firstChange.empty()) return bench::verdictExit(false);
    // A run whose saved document differs from perl's output timed another command: no goal is met.
    bench::printPaired("Replace All, click until the document window's pixels change, vs perl -CSD -pe s///g",
                       {firstChange, perl}, 0.5);
    bench::printPaired("  the same until its pixels last changed before idle", {lastChange, perl}, 0);
    bench::printPaired("  the same until the program is idle", {idle, perl}, 0);
    return bench::verdictExit(!failed);
}

#endif // TOVAREL_BENCH_X11

} // namespace

int main(int argc, char** argv) {
    // Alerts on the standard error and long work unshown, until the benchmark puts its own in place.
    App::installDefaults();
    QCoreApplication app(argc, argv);
    Options options;
    const QStringList args = app.arguments().mid(1);
    int positional = 0;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--shots") && i + 1 < args.size())
            options.shots = args[++i];
        else if (args[i] == QLatin1String("--size") && i + 1 < args.size())
            options.size = args[++i];
        else if (args[i] == QLatin1String("--log") && i + 1 < args.size())
            options.log = args[++i];
        else if (args[i] == QLatin1String("--click-document"))
            options.clickDocument = true;
        else if (args[i] == QLatin1String("--wm-pause") && i + 1 < args.size())
            options.wmPauseMs = args[++i].toInt();
        else if (args[i] == QLatin1String("--verbose"))
            options.verbose = true;
        else if (positional++ == 0)
            options.mib = std::max(1LL, args[i].toLongLong());
        else
            options.runs = std::max(1, args[i].toInt());
    }
#ifdef TOVAREL_BENCH_X11
    return probeMain(options);
#else
    bench::printSkipped("replace_pixels_bench", "built without Xlib and XTest: libx11-dev, libxtst-dev");
    return 0;
#endif
}
