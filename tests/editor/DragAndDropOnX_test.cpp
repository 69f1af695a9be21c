// Drag and drop between the program and other programs on a real X server (Xvfb), by real pointer
// input (xdotool, through XTEST). The other programs are a plain Qt Widgets program the tests
// build and a plain GTK 3 program in Python (tests/support/peers), each as a drag's source or
// target.
//
// A selection dragged from the document onto either arrives there byte for byte, offered in the
// forms each toolkit asks, and stays in the document: a drag to another program copies. A drag
// within the document still moves. A drop from either (a Qt program's of 10 KB and of megabytes,
// onto the document and onto the find bar's field; a GTK program's; one that offers the form
// `text/plain` alone) puts its text in exactly, and its source is told the drop was taken. A drop
// of an empty text is refused without a word; one too large for the memory available is refused
// and its source told so before the alert shows.
//
// Each case runs in a copy of this test program on a virtual X display of its own (this process
// is offscreen), started by the parent test with the case's name in its environment.
#include "DesktopSession.h"
#include "TestSupport.h"
#include "XStep.h"

#include "clipboard/ui/DropGuard.h"
#include "document/ui/FindBar.h"
#include "editor/TextModel.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/ui/WindowSystemServices.h"
#include "text/MemoryBound.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

constexpr char kStepVariable[] = "TOVAREL_DRAG_AND_DROP_STEP";

// Another program, started for a case and ended with it, and what it printed so far (read on the
// step's thread as its event loop runs; the count of positions is read by the pointer's thread).
class Peer {
public:
    enum class Toolkit { Qt, Gtk };

    Peer(Toolkit toolkit, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
        environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (toolkit == Toolkit::Qt) {
            process_.start(QStringLiteral(TOVAREL_QT_DND_PEER), arguments);
        } else {
            process_.start(
                systemPython(),
                QStringList{QStringLiteral(TOVAREL_SOURCE_DIR "/tests/support/peers/gtk_dnd_peer.py")} +
                    arguments);
        }
    }
    ~Peer() {
        process_.kill();
        process_.waitForFinished();
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // The Python that Debian's python3-gi belongs to (another one may come first on the path).
    static QString systemPython() {
        return QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    }

    // Runs the event loop until `condition` holds, reading what the peer printed meanwhile; false
    // at once when the peer has ended.
    bool until(const std::function<bool()>& condition) {
        xstep::spinUntil([&] {
            read();
            return condition() || process_.state() == QProcess::NotRunning;
        });
        read();
        return condition();
    }
    bool shown() {
        return until([this] { return !window.isEmpty(); });
    }

    QString window;                // its window, once shown
    std::atomic<int> positions{0}; // of a drag over it
    QByteArray dropped;            // "ACTION BYTES" of a drop it took
    QByteArray formats;            // the forms a drag over it offered
    int finished = -1;             // how its own drag's target said the drop went: 1 taken, 0 not

private:
    void read() {
        while (process_.canReadLine()) {
            const QByteArray line = process_.readLine().trimmed();
            const qsizetype space = line.indexOf(' ');
            const QByteArray word = line.left(space);
            const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1);
            if (word == "window")
                window = QString::fromLatin1(rest);
            else if (word == "over")
                positions = rest.toInt();
            else if (word == "dropped")
                dropped = rest;
            else if (word == "formats")
                formats = rest;
            else if (word == "finished")
                finished = rest.toInt();
        }
    }

    QProcess process_;
};

// A drag by the pointer through XTEST (xdotool), on a thread of its own while the step's event
// loop runs: it presses at `from` in the window `fromWindow` and moves past the drag distance,
// then moves over `to` in `toWindow` until `over` holds (the target has answered two positions,
// so that the drag's source knows whether the target takes it), and releases there.
class PointerDrag {
public:
    PointerDrag(QString fromWindow, QPoint from, QString toWindow, QPoint to, std::function<bool()> over)
        : fromWindow_(std::move(fromWindow)), toWindow_(std::move(toWindow)), from_(from), to_(to),
          over_(std::move(over)), thread_([this] {
              ok_ = run();
              ended_ = true;
          }) {}
    ~PointerDrag() { thread_.join(); }
    PointerDrag(const PointerDrag&) = delete;
    PointerDrag& operator=(const PointerDrag&) = delete;

    // Whether the drag was made to its end (read once ended).
    bool ended() const { return ended_.load(); }
    bool ok() const { return ok_.load(); }

private:
    static bool moveTo(const QString& window, QPoint at) {
        return xstep::xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                           QString::number(at.x()), QString::number(at.y())});
    }

    bool run() {
        if (!moveTo(fromWindow_, from_) || !xstep::xdo({QStringLiteral("mousedown"), QStringLiteral("1")}))
            return false;
        for (int step = 1; step <= 4; ++step)
            if (!moveTo(fromWindow_, from_ + QPoint(8 * step, 0))) return false;
        const QDeadlineTimer deadline(desk::kTimeoutMs);
        for (int move = 0; !over_(); ++move) {
            if (deadline.hasExpired() || !moveTo(toWindow_, to_ + QPoint(move % 2, 0))) {
                xstep::xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
                return false;
            }
            QThread::msleep(20); // a look at the target's answer, not a wait for it
        }
        return moveTo(toWindow_, to_) && xstep::xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    const QString fromWindow_, toWindow_;
    const QPoint from_, to_;
    const std::function<bool()> over_;
    std::atomic<bool> ended_{false};
    std::atomic<bool> ok_{false};
    std::thread thread_;
};

// Counts the positions of a drag over a widget of the program.
class DragPositions : public QObject {
public:
    explicit DragPositions(const QWidget* widget) : widget_(widget) { qApp->installEventFilter(this); }
    ~DragPositions() override { qApp->removeEventFilter(this); }
    std::atomic<int> count{0};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::DragMove) ++count;
        return false;
    }

private:
    const QWidget* widget_;
};

QString windowOf(const QWidget& widget) {
    return QString::number(widget.window()->winId());
}

QPoint inWindow(const QWidget& widget, QPoint local) {
    return widget.mapTo(widget.window(), local);
}

// A window with a text view holding `text`, shown and exposed at the screen's top left (the
// peers' windows stand beside it).
std::unique_ptr<QuimbrelTextView> shownView(const QString& text) {
    auto view = std::make_unique<QuimbrelTextView>(tovtest::installedAlerts());
    view->resize(600, 400);
    view->move(0, 0);
    view->show();
    view->setString(text);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get(), desk::kTimeoutMs));
    view->setSelectedRange(text.size(), 0);
    return view;
}

// At least `bytes` of text in lines (or in one line), with letters of two, three and four bytes.
QByteArray textOf(qsizetype bytes, bool oneLine) {
    const QByteArray piece = QStringLiteral(u"drag é € 𝄞 text ").toUtf8();
    QByteArray text;
    for (int n = 1; text.size() < bytes; ++n)
        text += piece + (oneLine || n % 4 != 0 ? "" : "\n");
    return text;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ---- From the document --------------------------------------------------------------------------

// A selection dragged from the document onto another program's window.
struct DragOut {
    const char* name;
    Peer::Toolkit target;
    const char* formsAsked; // forms the target asks first, that the drag must offer
};
const DragOut kDragsOut[] = {
    {"outToQt", Peer::Toolkit::Qt, "text/plain;charset=utf-8"},
    {"outToGtk", Peer::Toolkit::Gtk, "UTF8_STRING,text/plain;charset=utf-8,text/plain"},
};

void dragOut(const DragOut& c) {
    tovtest::RecordingAlertSink alerts;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("received"));
    const QString text = QStringLiteral(u"before dragged é € 𝄞 text after");
    const QString dragged = QStringLiteral(u"dragged é € 𝄞 text");
    auto view = shownView(text);
    view->setSelectedRange(text.indexOf(dragged), dragged.size());
    Peer peer(c.target, {QStringLiteral("target"), file});
    ASSERT_TRUE(peer.shown()) << "the peer did not show";
    const QPoint from =
        inWindow(*view->viewport(), view->caretRect(text.indexOf(dragged) + 3).center().toPoint());
    {
        PointerDrag drag(windowOf(*view), from, peer.window, QPoint(150, 100),
                         [&peer] { return peer.positions.load() >= 2; });
        ASSERT_TRUE(peer.until([&] { return !peer.dropped.isEmpty(); })) << "the peer took no drop";
        EXPECT_TRUE(xstep::spinUntil([&] { return drag.ended(); }) && drag.ok()) << "the drag was not made";
    }
    EXPECT_EQ(readFile(file), dragged.toUtf8()) << "the peer received: " << peer.dropped.toStdString();
    for (const QByteArray& form : QByteArray(c.formsAsked).split(','))
        EXPECT_TRUE(peer.formats.split(',').contains(form))
            << form.toStdString() << " not offered: " << peer.formats.toStdString();
    xstep::readThrough();
    EXPECT_EQ(view->model()->text(), text) << "the text left the document";
    EXPECT_TRUE(alerts.alerts.isEmpty()) << alerts.alerts.value(0).message.toStdString();
}

// A selection dragged within the document moves.
void moveWithin() {
    tovtest::RecordingAlertSink alerts;
    auto view = shownView(QStringLiteral("alpha beta"));
    view->setSelectedRange(0, 6);
    const DragPositions positions(view->viewport());
    const QPoint from = inWindow(*view->viewport(), view->caretRect(2).center().toPoint());
    // Below the one line: where the text ends.
    const QPoint to = inWindow(*view->viewport(), view->viewport()->rect().center());
    {
        PointerDrag drag(windowOf(*view), from, windowOf(*view), to,
                         [&positions] { return positions.count.load() >= 2; });
        EXPECT_TRUE(xstep::spinUntil([&] { return view->model()->text() == QStringLiteral("betaalpha "); }))
            << view->model()->text().toStdString();
        EXPECT_TRUE(xstep::spinUntil([&] { return drag.ended(); }) && drag.ok()) << "the drag was not made";
    }
    EXPECT_TRUE(alerts.alerts.isEmpty()) << alerts.alerts.value(0).message.toStdString();
}

// ---- Onto the program -------------------------------------------------------------------------

// Another program's drag dropped onto the document (or the find bar's field).
struct DropIn {
    const char* name;
    Peer::Toolkit source;
    qsizetype bytes;    // of its text (0: an empty text)
    bool plainOnly;     // offered as `text/plain` alone
    bool ontoField;     // onto the find bar's field, as one line
    qint64 memoryBytes; // the memory available to the program (0: the machine's)
};
const DropIn kDropsIn[] = {
    {"qt10KB", Peer::Toolkit::Qt, 10 << 10, false, false, 0},
    {"qtMegabytes", Peer::Toolkit::Qt, 3 << 20, false, false, 0},
    {"qtOntoFindField", Peer::Toolkit::Qt, 10 << 10, false, true, 0},
    {"gtk10KB", Peer::Toolkit::Gtk, 10 << 10, false, false, 0},
    {"gtkMegabytes", Peer::Toolkit::Gtk, 3 << 20, false, false, 0},
    {"gtkOntoFindField", Peer::Toolkit::Gtk, 10 << 10, false, true, 0},
    {"plainOnly", Peer::Toolkit::Gtk, 10 << 10, true, false, 0},
    {"qtEmpty", Peer::Toolkit::Qt, 0, false, false, 0},
    {"gtkEmpty", Peer::Toolkit::Gtk, 0, false, false, 0},
    {"qtTooLarge", Peer::Toolkit::Qt, 3 << 20, false, false, qint64(1) << 20},
};

void dropIn(const DropIn& c) {
    tovtest::RecordingAlertSink alerts;
    DropGuard::install(tovtest::installedAlerts());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("text"));
    const QByteArray text = textOf(c.bytes, c.ontoField);
    ASSERT_TRUE(writeFile(file, text));
    auto view = shownView(QStringLiteral("kept"));
    std::unique_ptr<FindBar> bar;
    QWidget* target = view->viewport();
    QPoint at = view->viewport()->rect().center(); // below the one line: where the text ends
    if (c.ontoField) {
        bar = std::make_unique<FindBar>(view.get(),
                                        []() -> LongWork::Host& { return windowSystem().longWorkHost(); });
        bar->resize(500, 40);
        bar->move(0, 500);
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get(), desk::kTimeoutMs));
        target = bar->field();
        at = QPoint(5, bar->field()->height() / 2);
    }
    const DragPositions positions(target);
    if (c.memoryBytes > 0) MemoryBound::setAvailableMemoryForTesting(c.memoryBytes);
    QStringList arguments = {QStringLiteral("source"), file};
    if (c.plainOnly) arguments << QStringLiteral("plain");
    Peer peer(c.source, arguments);
    ASSERT_TRUE(peer.shown()) << "the peer did not show";
    // The source is told how the drop went before any alert shows: it waits while one does, as
    // an alert's own event loop would.
    bool toldFirst = false;
    alerts.whileShown = [&](const Other::AlertRequest&) {
        toldFirst = peer.until([&] { return peer.finished >= 0; });
    };
    {
        PointerDrag drag(peer.window, QPoint(150, 100), windowOf(*target), inWindow(*target, at),
                         [&positions] { return positions.count.load() >= 2; });
        ASSERT_TRUE(peer.until([&] { return peer.finished >= 0; })) << "the source was never told";
        EXPECT_TRUE(xstep::spinUntil([&] { return drag.ended(); }) && drag.ok()) << "the drag was not made";
    }
    const bool takes = !text.isEmpty() && c.memoryBytes == 0;
    ASSERT_EQ(peer.finished, takes ? 1 : 0) << "the source was told the wrong end";
    const QString expected = takes ? QString::fromUtf8(text) : QString();
    if (c.ontoField) {
        EXPECT_TRUE(bar->field()->text() == expected)
            << "the field holds " << bar->field()->text().size() << " units for " << expected.size();
    }
    EXPECT_TRUE(view->model()->text() == QStringLiteral("kept") + (c.ontoField ? QString() : expected))
        << "the document holds " << view->model()->text().size() << " units";
    if (c.memoryBytes > 0) {
        EXPECT_TRUE(xstep::spinUntil([&] { return !alerts.alerts.isEmpty(); })) << "no alert";
        EXPECT_TRUE(toldFirst) << "the source was not told before the alert";
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_TRUE(alerts.alerts[0].message.contains(QStringLiteral("“Paste” could not be completed")))
            << alerts.alerts[0].message.toStdString();
    } else {
        xstep::readThrough();
        EXPECT_TRUE(alerts.alerts.isEmpty()) << alerts.alerts.value(0).message.toStdString();
    }
}

// The tools a case needs that this machine lacks, named; empty when it has them all.
QString missingTools() {
    const desk::Tools tools = desk::findTools({"Xvfb", "xdotool"});
    return tools.missing.isEmpty() ? QString() : tools.missing + QStringLiteral(" is not installed");
}

// Whether the case named has a GTK peer, which runs on the system's Python.
bool needsPython(const QString& name) {
    for (const DragOut& c : kDragsOut)
        if (name == QLatin1String(c.name)) return c.target == Peer::Toolkit::Gtk;
    for (const DropIn& c : kDropsIn)
        if (name == QLatin1String(c.name)) return c.source == Peer::Toolkit::Gtk;
    return false;
}

} // namespace

class DragAndDropOnX : public ::testing::TestWithParam<const char*> {};

TEST_P(DragAndDropOnX, KeepsEveryText) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own case";
    if (const QString missing = missingTools(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    // tools/test installs the GTK peer's Python (python3-gi brings it): a machine without it fails
    // the GTK cases, and only those, rather than passing them over.
    if (needsPython(QString::fromLatin1(GetParam())) && Peer::systemPython().isEmpty())
        FAIL()
            << "/usr/bin/python3 is not installed, though tools/test installs it (the package python3-gi of "
               "tools/packages/test.txt brings it): run tools/install-deps.sh run test";
    desk::VirtualDisplay x;
    ASSERT_TRUE(x.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")))) << "Xvfb did not start";
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("HOME"), tovtest::freshFolder(QStringLiteral("home")));
    const desk::StepRun run = desk::runStep(QStringLiteral("DragAndDropOnXStep.Run"), kStepVariable,
                                            QString::fromLatin1(GetParam()), x.display, extra);
    EXPECT_TRUE(run.passed) << run.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, DragAndDropOnX,
                         ::testing::Values("outToQt", "outToGtk", "moveWithin", "qt10KB", "qtMegabytes",
                                           "qtOntoFindField", "gtk10KB", "gtkMegabytes", "gtkOntoFindField",
                                           "plainOnly", "qtEmpty", "gtkEmpty", "qtTooLarge"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

TEST(DragAndDropOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "run by DragAndDropOnX on its display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    if (const DragOut* out = xstep::stepCase(kDragsOut, kStepVariable)) return dragOut(*out);
    if (const DropIn* in = xstep::stepCase(kDropsIn, kStepVariable)) return dropIn(*in);
    if (qEnvironmentVariable(kStepVariable) == QLatin1String("moveWithin")) return moveWithin();
    FAIL() << "no case " << qEnvironmentVariable(kStepVariable).toStdString();
}
