// Every route of drag and drop, both ways, on a real X desktop with the real program: the benchmark
// starts a private desktop (Xvfb, openbox and a session bus) and runs each route at each size in a
// copy of itself there, on the xcb platform, as the program with its default preferences and its
// documents opened as a user opens them. The pointer is moved and pressed by xdotool (XTEST).
//
// Routes: out of a document to another program (a plain Qt, GTK 3 and Xlib program, the drag-and-
// drop tests' peers in tests/support/peers), in from each of them into a document, and within the
// program: a move within one document, a move and a copy (Ctrl) between two document windows, and
// a drag into the find bar's line field (which refuses, with an alert, a text it cannot hold).
//
// For each: the time from the press to the text's arrival (or its refusal) and from the release to
// it, whether it arrived whole (its size and SHA-1 against what was sent), whether the program
// stayed alive and its documents hold what they must, what the drag's source was told at its end
// (XdndFinished's "accepted"; a drag within the program is Qt's own and tells nothing over X), and
// the program's processor time from the press to the arrival. A Markdown table of them all ends
// the run. A route whose text did not arrive as it must, whose documents are wrong, whose source
// was told the wrong thing, or in which the program ended, fails the run (non-zero exit).
//
//   dragdrop_bench [SIZES] [ROUTES]   SIZES: sizes in bytes, "K" or "M" (MiB) after a number, by
//                                     commas (42,20M,200M unless given); ROUTES: route names by
//                                     commas (all unless given)
//
// Without Xvfb, openbox, dbus-daemon, xprop or xdotool it says so and skips itself; without the
// system's Python GTK bindings (python3-gi) it skips the GTK routes.
#include "BenchVerdict.h"
#include "LaunchDesktop.h"
#include "WindowBench.h"

#include "DragActors.h"
#include "DragWindows.h"

#include "clipboard/PastedText.h"
#include "document/ui/FindBar.h"

#include <QAbstractNativeEventFilter>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimer>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>

#include <sys/resource.h>

namespace {

using dndpeer::DragPositions;
using dndpeer::DragWay;
using dndpeer::inWindow;
using dndpeer::PeerProgram;
using dndpeer::PointerDrag;
using dndpeer::readFile;
using dndpeer::windowOf;

// Set in each copy that runs one route on the private desktop: "ROUTE BYTES".
constexpr const char* kCaseVariable = "DRAGDROP_BENCH_CASE";

enum class Peer { None, Qt, Gtk, Xlib };
enum class Kind { Out, In, MoveWithin, MoveBetween, CopyBetween, IntoFindBar };

struct Route {
    const char* name;
    const char* shown; // in the table
    Kind kind;
    Peer peer;
};
const Route kRoutes[] = {
    {"outQt", "document → Qt", Kind::Out, Peer::Qt},
    {"outGtk", "document → GTK", Kind::Out, Peer::Gtk},
    {"outXlib", "document → Xlib", Kind::Out, Peer::Xlib},
    {"inQt", "Qt → document", Kind::In, Peer::Qt},
    {"inGtk", "GTK → document", Kind::In, Peer::Gtk},
    {"inXlib", "Xlib → document", Kind::In, Peer::Xlib},
    {"moveWithin", "move within a document", Kind::MoveWithin, Peer::None},
    {"moveBetween", "move between documents", Kind::MoveBetween, Peer::None},
    {"copyBetween", "copy (Ctrl) between documents", Kind::CopyBetween, Peer::None},
    {"intoFindBar", "document → find bar", Kind::IntoFindBar, Peer::None},
};

PeerProgram::Toolkit toolkitOf(Peer peer) {
    switch (peer) {
    case Peer::Gtk:
        return PeerProgram::Toolkit::Gtk;
    case Peer::Xlib:
        return PeerProgram::Toolkit::Xlib;
    case Peer::Qt:
    case Peer::None:
        break;
    }
    return PeerProgram::Toolkit::Qt;
}

const Route* routeNamed(const QString& name) {
    for (const Route& r : kRoutes)
        if (name == QLatin1String(r.name)) return &r;
    return nullptr;
}

using Clock = PointerDrag::Clock;

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The program's own processor time: every thread of this process, ended ones included.
double ownProcessorSeconds() {
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    return double(self.ru_utime.tv_sec + self.ru_stime.tv_sec) +
           double(self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1e6;
}

// A safety net only, long enough for 200 MiB on a machine kept busy by other work: every wait ends
// at its own event.
int patientMs(qsizetype bytes) {
    return int(120000 + 3 * (bytes >> 20) * 1000);
}

// ---- In the copy that runs one route ------------------------------------------------------------

// Runs the event loop, as the program's main loop does (also inside a drag's own loop or long
// work's), until `condition` holds; false when it did not within `timeoutMs`.
bool spinUntil(const std::function<bool()>& condition, int timeoutMs) {
    if (condition()) return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition()) loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start();
    loop.exec();
    return condition();
}

// The XdndFinished that the program, as a drag's source, was sent: -1 until one came.
class FinishedWatch : public QAbstractNativeEventFilter {
public:
    FinishedWatch() {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* c = x11 ? x11->connection() : nullptr;
        if (!c) return;
        const char name[] = "XdndFinished";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        finished_ = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        qApp->installNativeEventFilter(this);
    }
    ~FinishedWatch() override { qApp->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (client->type == finished_) accepted = int(client->data.data32[1] & 1);
        return false;
    }
    int accepted = -1;

private:
    xcb_atom_t finished_ = XCB_ATOM_NONE;
};

// The alerts the program showed (each answered at once, as its default button).
class AlertRecord : public Other::AlertSink {
public:
    Other::AlertButton showAlert(const Other::AlertRequest& request) override {
        messages << request.message + QLatin1Char(' ') + request.explanation;
        return Other::AlertButton::Action;
    }
    QStringList messages;
};

// Exactly `bytes` of UTF-8 in lines, with letters of two and three bytes; a text of a megabyte or
// more in blocks of about a megabyte, each named by its number (a part lost, repeated or out of
// order shows).
QByteArray textOf(qsizetype bytes) {
    const QByteArray line = "drag \xc3\xa9 \xe2\x82\xac text of lines\n";
    QByteArray text;
    text.reserve(bytes + 2 * line.size() + 64);
    if (bytes < bench::kMiB) {
        while (text.size() < bytes)
            text += line;
    } else {
        QByteArray body;
        while (body.size() < bench::kMiB)
            body += line;
        for (int block = 0; text.size() < bytes; ++block)
            text += "block " + QByteArray::number(block) + '\n' + body;
    }
    text.truncate(bytes);
    // No letter cut in two at the end: its bytes become dots.
    qsizetype start = text.size();
    while (start > 0 && (uchar(text[start - 1]) & 0xc0) == 0x80)
        --start;
    if (start > 0 && uchar(text[start - 1]) >= 0xc0) {
        const int length = uchar(text[start - 1]) >= 0xe0 ? 3 : 2;
        if (text.size() - (start - 1) < length)
            for (qsizetype i = start - 1; i < text.size(); ++i)
                text[i] = '.';
    }
    return text;
}

QByteArray sha1(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(10);
}

// What came against what was sent: "whole (N B, sha1 …)" or how it differs.
QByteArray compared(const QByteArray& got, const QByteArray& sent, bool* same) {
    *same = got.size() == sent.size() && sha1(got) == sha1(sent);
    if (*same) return "whole (" + QByteArray::number(got.size()) + " B, SHA-1 " + sha1(got) + ")";
    return "DIFFERS (" + QByteArray::number(got.size()) + " B of " + QByteArray::number(sent.size()) +
           ", SHA-1 " + sha1(got) + " for " + sha1(sent) + ")";
}

// The row a route gives: its cells and whether it went as it must.
struct Row {
    double pressToArrival = -1, releaseToArrival = -1, cpu = -1;
    QByteArray arrived = "-", document = "-", told = "-", note;
    bool ok = false;
};

void printRow(const Row& row) {
    const auto seconds = [](double s) { return s < 0 ? QByteArray("-") : QByteArray::number(s, 'f', 2); };
    std::printf("ROW\t%s\t%s\t%s\t%s\t%s\t%s\t%d\t%s\n", seconds(row.pressToArrival).constData(),
                seconds(row.releaseToArrival).constData(), row.arrived.constData(), row.document.constData(),
                row.told.constData(), seconds(row.cpu).constData(), row.ok ? 1 : 0, row.note.constData());
    std::fflush(stdout);
}

// Waits until `arrived` says the drag's text is there (or the drag failed), then gives the row the
// seconds from the drag's press and from its release to that arrival, the processor time since
// `cpuBefore`, and a note when the pointer's drag was not made.
void timeArrival(Row& row, const PointerDrag& drag, const std::function<bool()>& arrived, double cpuBefore,
                 int timeoutMs) {
    Clock::time_point arrivedAt;
    const bool arrivedInTime = spinUntil(
        [&] {
            const bool there = arrived();
            if (there && arrivedAt == Clock::time_point()) arrivedAt = Clock::now();
            return there || (drag.ended() && !drag.ok());
        },
        timeoutMs);
    row.cpu = ownProcessorSeconds() - cpuBefore;
    spinUntil([&] { return drag.ended(); }, timeoutMs);
    if (drag.pressedYet() && arrivedInTime) row.pressToArrival = secondsBetween(drag.pressedAt, arrivedAt);
    if (drag.releasedYet() && arrivedInTime) row.releaseToArrival = secondsBetween(drag.releasedAt, arrivedAt);
    if (!drag.ok()) row.note += "the pointer's drag was not made; ";
}

// A document window of the program, the file's text opened as File > Open opens it, at `at` on the
// screen, 600×400, at rest.
Window1* openAt(const QString& file, QPoint at) {
    Window1* window = bench::openDocument(file);
    if (!window) return nullptr;
    window->resize(600, 400);
    window->move(at);
    window->show();
    if (!QTest::qWaitForWindowExposed(window, 60000)) return nullptr;
    bench::settle();
    return window;
}

// The text's UTF-8 as the document holds it.
QByteArray documentBytes(const Window1& window) {
    return window.myTextView->model()->text().toUtf8();
}

int runRoute(const Route& route, qsizetype bytes) {
    QTemporaryDir home;
    bench::useFreshHome(home);
    int argc = 1;
    char name[] = "dragdrop_bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    AlertRecord alerts;
    Installed<Other::AlertSink>::install(&alerts);
    if (!bench::startProgram()) return 1;
    Checkup::ALL.clear();
    const int timeoutMs = patientMs(bytes);
    QTemporaryDir folder;
    const QByteArray sent = textOf(bytes);
    const QString sentFile = folder.filePath(QStringLiteral("sent.txt"));
    const QString receivedFile = folder.filePath(QStringLiteral("received"));
    Row row;
    const auto fail = [&](const QByteArray& why) {
        row.note = why;
        row.ok = false;
        printRow(row);
        return 0;
    };
    FinishedWatch finishedWatch;

    if (route.kind == Kind::Out || route.kind == Kind::In) {
        const bool out = route.kind == Kind::Out;
        const QByteArray kept = "kept ";
        if (!bench::writeAll(sentFile, out ? sent : kept)) return fail("the document's file was not written");
        Window1* window = openAt(sentFile, {0, 0});
        if (!window) return fail("the document did not open");
        QuimbrelTextView& view = *window->myTextView;
        const qsizetype units = view.model()->length();
        if (out) view.setSelectedRange(0, units);
        if (!out && !bench::writeAll(sentFile, sent)) return fail("the source's file was not written");
        PeerProgram peer(toolkitOf(route.peer),
                         {out ? QStringLiteral("target") : QStringLiteral("source"), out ? receivedFile : sentFile},
                         {QString::fromLatin1(kCaseVariable)});
        if (!spinUntil(
                [&] {
                    peer.read();
                    return !peer.window.isEmpty() || !peer.running();
                },
                60000) ||
            peer.window.isEmpty())
            return fail("the peer did not show: " + peer.ending());
        const DragPositions positions(view.viewport());
        const double cpuBefore = ownProcessorSeconds();
        {
            const QPoint from =
                out ? inWindow(*view.viewport(), view.caretRect(3).center().toPoint()) : QPoint(150, 100);
            const QPoint to =
                out ? QPoint(150, 100) : inWindow(*view.viewport(), view.viewport()->rect().center());
            PointerDrag drag(
                out ? windowOf(view) : peer.window, from, out ? peer.window : windowOf(view), to,
                [&] { return out ? peer.positions.load() >= 2 : positions.count.load() >= 2; }, {},
                DragWay{false, timeoutMs});
            // Out: the peer wrote what it took. In: the document took the text, or an alert refused
            // it, or the source heard how it went, or it ended.
            timeArrival(
                row, drag,
                [&] {
                    peer.read();
                    return out ? !peer.dropped.isEmpty()
                               : view.model()->length() != units || !alerts.messages.isEmpty() ||
                                     peer.finished >= -1 || !peer.running();
                },
                cpuBefore, timeoutMs);
        }
        // The source's word, the alert that may follow, and the rest of the text's work.
        spinUntil(
            [&] {
                peer.read();
                return out ? finishedWatch.accepted >= 0 : peer.finished >= -1 || !peer.running();
            },
            out ? 30000 : timeoutMs);
        // A refusal's alert may follow the source's end by the time the program gives its answer.
        if (!out && view.model()->length() == units)
            spinUntil([&] { return !alerts.messages.isEmpty(); }, 30000);
        bench::settle();
        spinUntil([] { return false; }, 500);
        bench::settle();
        peer.read();
        bool whole = false;
        if (out) {
            row.arrived = peer.dropped.isEmpty() ? QByteArray("NOTHING")
                                                 : compared(readFile(receivedFile), sent, &whole);
            row.told = finishedWatch.accepted < 0 ? QByteArray("NOTHING")
                                                  : "accepted " + QByteArray::number(finishedWatch.accepted);
            bool kept = false;
            compared(documentBytes(*window), sent, &kept);
            kept = kept && !view.model()->canUndo();
            row.document = kept ? "kept its text" : "CHANGED";
            row.ok = whole && kept && finishedWatch.accepted == 1;
        } else {
            const QByteArray now = documentBytes(*window);
            const bool took = now.size() > kept.size();
            if (took)
                row.arrived = now.startsWith(kept) ? compared(now.mid(kept.size()), sent, &whole)
                                                   : "DIFFERS (the document's own text changed)";
            else
                row.arrived = alerts.messages.isEmpty() ? QByteArray("NOTHING, no alert")
                                                        : QByteArray("refused with an alert");
            row.document = took          ? (whole ? "holds the text" : "WRONG")
                           : now == kept ? "kept its text"
                                         : "CHANGED";
            row.told = peer.finished >= 0    ? "accepted " + QByteArray::number(peer.finished)
                       : peer.finished == -1 ? QByteArray("drag ended over no target")
                       : peer.running()      ? QByteArray("NOTHING")
                                             : "nothing: the source " + peer.ending();
            // A source that cannot send the text (Qt writes it in one request, past the X server's
            // limit) may end: the program must stay and keep its text, and say so.
            if (took)
                row.ok = whole && peer.finished == 1;
            else
                row.ok = now == kept && !alerts.messages.isEmpty() && (peer.finished == 0 || !peer.running());
        }
        if (!peer.running() && !row.note.contains("source")) row.note += "the peer " + peer.ending() + "; ";
        if (!alerts.messages.isEmpty())
            row.note +=
                "alert: " + alerts.messages.join(QStringLiteral(" / ")).simplified().left(160).toUtf8() +
                "; ";
        peer.stop();
        printRow(row);
        return 0;
    }

    // ---- Within the program ----
    const bool between = route.kind == Kind::MoveBetween || route.kind == Kind::CopyBetween;
    const QByteArray head = route.kind == Kind::MoveWithin ? QByteArray("kept\n") : QByteArray();
    if (!bench::writeAll(sentFile, head + sent)) return fail("the document's file was not written");
    Window1* window = openAt(sentFile, {0, 0});
    if (!window) return fail("the document did not open");
    QuimbrelTextView& view = *window->myTextView;
    const qsizetype headUnits = QString::fromUtf8(head).size();
    const qsizetype units = view.model()->length() - headUnits;
    view.setSelectedRange(headUnits, units);
    Window1* other = nullptr;
    const QByteArray otherKept = "kept ";
    if (between) {
        const QString otherFile = folder.filePath(QStringLiteral("other.txt"));
        if (!bench::writeAll(otherFile, otherKept)) return fail("the other document's file was not written");
        other = openAt(otherFile, {1000, 450});
        if (!other) return fail("the other document did not open");
    }
    QLineEdit* field = nullptr;
    if (route.kind == Kind::IntoFindBar) {
        window->showFindBar();
        field = window->findBar ? window->findBar->field() : nullptr;
        if (!field) return fail("the find bar did not show");
        bench::settle();
    }
    QWidget* target = field     ? static_cast<QWidget*>(field)
                      : between ? other->myTextView->viewport()
                                : view.viewport();
    const QPoint to = field     ? QPoint(1, field->height() / 2)
                      : between ? target->rect().center()
                                : view.caretRect(0).center().toPoint() + QPoint(1, 0);
    const QString fieldBefore = field ? field->text() : QString();
    const qsizetype otherUnits = other ? other->myTextView->model()->length() : 0;
    const DragPositions positions(target);
    const double cpuBefore = ownProcessorSeconds();
    {
        view.scrollRangeToVisible(headUnits, 0);
        const QPoint from = inWindow(*view.viewport(), view.caretRect(headUnits + 3).center().toPoint());
        PointerDrag drag(
            windowOf(view), from, windowOf(*target), inWindow(*target, to),
            [&] { return positions.count.load() >= 2; }, {}, DragWay{route.kind == Kind::CopyBetween, timeoutMs});
        timeArrival(
            row, drag,
            [&] {
                return field   ? field->text() != fieldBefore || !alerts.messages.isEmpty()
                       : other ? other->myTextView->model()->length() != otherUnits
                               : view.model()->canUndo() || !alerts.messages.isEmpty();
            },
            cpuBefore, timeoutMs);
    }
    // The move's removal from the source follows the drop.
    if (route.kind == Kind::MoveBetween)
        spinUntil([&] { return view.model()->length() != units; }, timeoutMs);
    bench::settle();
    spinUntil([] { return false; }, 500);
    bench::settle();
    row.told = "Qt's own drag";
    bool whole = false;
    const QByteArray source = documentBytes(*window);
    switch (route.kind) {
    case Kind::MoveWithin: {
        // The selection moved before the first line.
        const QByteArray now = source;
        row.arrived = now.endsWith(head)
                          ? compared(now.left(now.size() - head.size()), sent, &whole)
                          : "DIFFERS (the document holds " + QByteArray::number(now.size()) + " B)";
        row.document = whole ? "text moved" : "WRONG";
        row.ok = whole;
        break;
    }
    case Kind::MoveBetween:
    case Kind::CopyBetween: {
        const QByteArray there = documentBytes(*other);
        row.arrived = there.startsWith(otherKept) ? compared(there.mid(otherKept.size()), sent, &whole)
                                                  : QByteArray("DIFFERS (the target's own text changed)");
        const bool move = route.kind == Kind::MoveBetween;
        bool sourceRight = false;
        if (move)
            sourceRight = source.isEmpty();
        else
            compared(source, sent, &sourceRight);
        row.document = sourceRight ? (move ? "source lost it (moved)" : "source kept it (copied)")
                       : move      ? "SOURCE KEPT IT (not moved)"
                                   : "SOURCE LOST IT (not copied)";
        row.ok = whole && sourceRight;
        break;
    }
    case Kind::IntoFindBar: {
        const QString oneLine = PastedText::asOneLine(QString::fromUtf8(sent));
        const bool fits = fieldBefore.size() + oneLine.size() <= field->maxLength();
        const QString expected = fits ? oneLine + fieldBefore : fieldBefore;
        const QString now = field->text();
        if (now != fieldBefore) {
            const QByteArray got = now.left(now.size() - fieldBefore.size()).toUtf8();
            row.arrived = compared(got, oneLine.toUtf8(), &whole) + " as one line";
        } else {
            row.arrived = alerts.messages.isEmpty() ? QByteArray("NOTHING, no alert")
                                                    : QByteArray("refused with an alert");
        }
        bool kept = false;
        compared(source, sent, &kept);
        row.document = kept ? "kept its text" : "CHANGED";
        const bool alerted = alerts.messages.size() == 1 &&
                             alerts.messages[0].contains(QStringLiteral("too long for this field"));
        row.ok = kept && now == expected && (fits ? alerts.messages.isEmpty() : alerted);
        break;
    }
    default:
        break;
    }
    if (!alerts.messages.isEmpty())
        row.note +=
            "alert: " + alerts.messages.join(QStringLiteral(" / ")).simplified().left(160).toUtf8() + "; ";
    printRow(row);
    return 0;
}

// ---- The parent, on the caller's side -----------------------------------------------------------

qsizetype parseSize(const QString& word) {
    QString w = word.trimmed().toUpper();
    qsizetype factor = 1;
    if (w.endsWith(QLatin1Char('B'))) w.chop(1);
    if (w.endsWith(QLatin1Char('M')))
        factor = bench::kMiB, w.chop(1);
    else if (w.endsWith(QLatin1Char('K')))
        factor = 1024, w.chop(1);
    bool ok = false;
    const qsizetype n = w.toLongLong(&ok);
    return ok && n > 0 ? n * factor : -1;
}

QByteArray sizeName(qsizetype bytes) {
    if (bytes >= bench::kMiB && bytes % bench::kMiB == 0)
        return QByteArray::number(bytes / bench::kMiB) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return QByteArray::number(bytes / 1024) + " KiB";
    return QByteArray::number(bytes) + " B";
}

int runAll(int argc, char** argv) {
    QCoreApplication core(argc, argv);
    for (const char* tool : {"Xvfb", "openbox", "dbus-daemon", "xprop", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            bench::printSkipped("dragdrop_bench", QByteArray(QByteArray("no ") + tool).constData());
            return bench::verdictExit();
        }
    QList<qsizetype> sizes;
    for (const QString& word : (argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("42,20M,200M"))
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype size = parseSize(word);
        if (size < 0) {
            std::printf("not a size: %s\n", qPrintable(word));
            return 2;
        }
        sizes << size;
    }
    QList<const Route*> routes;
    if (argc > 2) {
        for (const QString& word :
             QString::fromLocal8Bit(argv[2]).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const Route* r = routeNamed(word.trimmed());
            if (!r) {
                std::printf("no route %s; the routes:", qPrintable(word));
                for (const Route& each : kRoutes)
                    std::printf(" %s", each.name);
                std::printf("\n");
                return 2;
            }
            routes << r;
        }
    } else {
        for (const Route& r : kRoutes)
            routes << &r;
    }
    QProcess gtkCheck;
    gtkCheck.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"), QStringLiteral("import gi; gi.require_version('Gtk', '3.0'); "
                                                         "from gi.repository import Gtk")});
    const bool gtk = gtkCheck.waitForFinished(30000) && gtkCheck.exitStatus() == QProcess::NormalExit &&
                     gtkCheck.exitCode() == 0;
    if (!gtk) bench::printSkipped("dragdrop_bench: the GTK routes", "no python3-gi for /usr/bin/python3");

    bench::stopStartedOnInterrupt();
    QTemporaryDir folder;
    bench::Desktop desktop;
    QString error;
    if (!desktop.start(folder.filePath(QStringLiteral("desktop")), &error)) {
        std::printf("the desktop did not start: %s\n", qPrintable(error));
        bench::succeeded(false);
        return bench::verdictExit();
    }
    bench::printLoad("at start");
    std::fflush(stdout);

    struct Done {
        const Route* route;
        qsizetype bytes;
        QList<QByteArray> cells; // as the copy printed them, or made here for one that ended
        bool ok;
    };
    QList<Done> done;
    for (const qsizetype bytes : sizes) {
        for (const Route* route : routes) {
            if (route->peer == Peer::Gtk && !gtk) continue;
            std::printf("== %s, %s (load average %s)\n", route->name, sizeName(bytes).constData(),
                        bench::loadAverage().constData());
            std::fflush(stdout);
            QProcessEnvironment env = desktop.environment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QString::fromLatin1(kCaseVariable),
                       QString::fromLatin1(route->name) + QLatin1Char(' ') + QString::number(bytes));
            QProcess run;
            run.setProcessEnvironment(env);
            run.setProcessChannelMode(QProcess::SeparateChannels);
            run.setStandardErrorFile(
                folder.filePath(QStringLiteral("stderr-%1-%2").arg(QLatin1String(route->name)).arg(bytes)));
            run.start(QCoreApplication::applicationFilePath(), {});
            bench::remember(pid_t(run.processId()));
            // A safety net for a hung copy, beyond every wait of its own.
            const int limitMs = 4 * patientMs(bytes) + 120000;
            QElapsedTimer clock;
            clock.start();
            QByteArray output;
            while (run.state() != QProcess::NotRunning && clock.elapsed() < limitMs) {
                run.waitForReadyRead(1000);
                output += run.readAllStandardOutput();
            }
            const bool hung = run.state() != QProcess::NotRunning;
            if (hung) bench::stopTree(run);
            run.waitForFinished(5000);
            bench::forget(pid_t(run.processId()));
            output += run.readAllStandardOutput();
            Done d{route, bytes, {}, false};
            for (const QByteArray& line : output.split('\n')) {
                if (line.startsWith("ROW\t"))
                    d.cells = line.mid(4).split('\t');
                else if (!line.trimmed().isEmpty())
                    std::printf("   %s\n", line.constData());
            }
            const bool crashed = !hung && run.exitStatus() == QProcess::CrashExit;
            const bool failed = !hung && !crashed && run.exitCode() != 0;
            if (d.cells.size() >= 8 && !hung && !crashed && !failed) {
                d.ok = d.cells[6] == "1";
            } else {
                const QByteArray why =
                    hung      ? QByteArray("the program HUNG (stopped after the safety time)")
                    : crashed ? QByteArray("the program ENDED (crashed)")
                              : "the program ENDED (exit status " + QByteArray::number(run.exitCode()) + ")";
                if (d.cells.size() < 8) d.cells = {"-", "-", "-", "-", "-", "-", "0", ""};
                d.cells[7] = why + "; " + d.cells[7];
                d.ok = false;
                const QByteArray errors = readFile(folder.filePath(
                    QStringLiteral("stderr-%1-%2").arg(QLatin1String(route->name)).arg(bytes)));
                for (const QByteArray& line : errors.right(2000).split('\n'))
                    if (!line.trimmed().isEmpty()) std::printf("   stderr: %s\n", line.constData());
            }
            if (d.ok && d.cells[7].contains("ENDED")) {
                // A peer that ended: what it said of it.
                const QByteArray errors = readFile(folder.filePath(
                    QStringLiteral("stderr-%1-%2").arg(QLatin1String(route->name)).arg(bytes)));
                for (const QByteArray& line : errors.right(600).split('\n'))
                    if (!line.trimmed().isEmpty()) std::printf("   stderr: %s\n", line.constData());
            }
            bench::succeeded(d.ok);
            std::printf("   %s: %s\n", d.ok ? "as it must be" : "FAILED", d.cells.join(" | ").constData());
            std::fflush(stdout);
            done << d;
        }
    }

    std::printf(
        "\n| Route | Size | Press → arrival (s) | Release → arrival (s) | What arrived | Program | Documents "
        "| Source told (XdndFinished) | Program CPU (s) | Verdict | Notes |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Done& d : done) {
        const QByteArray notes = d.cells[7].trimmed();
        const bool ended = notes.contains("the program ENDED") || notes.contains("the program HUNG");
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", d.route->shown,
                    sizeName(d.bytes).constData(), d.cells[0].constData(), d.cells[1].constData(),
                    d.cells[2].constData(), ended ? "ENDED" : "alive", d.cells[3].constData(),
                    d.cells[4].constData(), d.cells[5].constData(), d.ok ? "ok" : "FAILED",
                    (notes.endsWith(';') ? notes.chopped(1) : notes).constData());
    }
    std::printf("\n");
    bench::printLoad("at the end");
    return bench::verdictExit();
}

} // namespace

int main(int argc, char** argv) {
    // Alerts on the standard error and long work unshown, until the benchmark puts its own in place.
    App::installDefaults();
    const QString wanted = qEnvironmentVariable(kCaseVariable);
    if (wanted.isEmpty()) return runAll(argc, argv);
    const Route* route = routeNamed(wanted.section(QLatin1Char(' '), 0, 0));
    const qsizetype bytes = wanted.section(QLatin1Char(' '), 1, 1).toLongLong();
    if (!route || bytes <= 0) return 2;
    return runRoute(*route, bytes);
}
