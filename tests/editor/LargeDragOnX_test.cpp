// Drags of texts larger than the X server takes in one request, from the document to other
// programs on a real X server (Xvfb), by real pointer input (xdotool, through XTEST). The other
// programs are a plain Qt Widgets program, a plain GTK 3 program in Python and a plain Xlib program
// in C (tests/support/peers).
//
// 20 MiB and 200 MiB dragged onto each arrive whole, sent in parts, and stay in the document. A
// drag that only passes over another Qt program's text field, which reads the text at each
// position, and ends with Escape leaves the program running. A target that asks for COMPOUND_TEXT,
// or for TEXT (answered as COMPOUND_TEXT), reads the Japanese text with Xlib as it was. Under an
// address-space limit that a copy of the text would pass, a drag to another program and a move
// within the document are refused with the memory alert, and the document stays as it was.
//
// Each case runs in a copy of this test program on a virtual X display of its own (this process
// is offscreen), started by the parent test with the case's name in its environment.
#include "AddressSpaceLimit.h"
#include "DesktopSession.h"
#include "DragPeers.h"
#include "TestSupport.h"
#include "XStep.h"

#include "editor/TextModel.h"
#include "editor/ui/QuimbrelTextView.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

constexpr char kStepVariable[] = "TOVAREL_LARGE_DRAG_STEP";
constexpr qsizetype kMiB = qsizetype(1) << 20;

using dndpeer::DragPositions;
using dndpeer::inWindow;
using dndpeer::Peer;
using dndpeer::PointerDrag;
using dndpeer::readFile;
using dndpeer::shownView;
using dndpeer::windowOf;

// At least `bytes` of UTF-8 in blocks of about a megabyte, each named by its number (a part lost,
// repeated or out of order shows), made of lines of `line`.
QByteArray blocksOf(qsizetype bytes, const QByteArray& line) {
    QByteArray body;
    while (body.size() < kMiB)
        body += line;
    QByteArray text;
    text.reserve(bytes + body.size() + 64);
    for (int block = 0; text.size() < bytes; ++block)
        text += "block " + QByteArray::number(block) + '\n' + body;
    return text;
}

// What a peer wrote against what it should have: equal, or where they part.
::testing::AssertionResult sameBytes(const QByteArray& got, const QByteArray& expected) {
    if (got.size() == expected.size() &&
        QCryptographicHash::hash(got, QCryptographicHash::Sha1) ==
            QCryptographicHash::hash(expected, QCryptographicHash::Sha1))
        return ::testing::AssertionSuccess();
    qsizetype at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure() << got.size() << " bytes for " << expected.size()
                                         << ", the first difference at byte " << at;
}

// Where a drag of the view's selection starts: inside the text's first line.
QPoint dragStart(QuimbrelTextView& view) {
    return inWindow(*view.viewport(), view.caretRect(3).center().toPoint());
}

// ---- Whole texts to each peer ------------------------------------------------------------------

struct WholeDrag {
    const char* name;
    Peer::Toolkit target;
    qsizetype bytes;
    const char* form; // the form the Xlib peer asks for
    bool japanese;    // a text mostly Japanese (else mostly ASCII)
};
const WholeDrag kWholeDrags[] = {
    {"qt20MiB", Peer::Toolkit::Qt, 20 * kMiB, nullptr, false},
    {"gtk20MiB", Peer::Toolkit::Gtk, 20 * kMiB, nullptr, false},
    {"xlib20MiB", Peer::Toolkit::Xlib, 20 * kMiB, "UTF8_STRING", false},
    {"qt200MiB", Peer::Toolkit::Qt, 200 * kMiB, nullptr, false},
    {"gtk200MiB", Peer::Toolkit::Gtk, 200 * kMiB, nullptr, false},
    {"xlib200MiB", Peer::Toolkit::Xlib, 200 * kMiB, "UTF8_STRING", false},
    // Xlib writes each piece of the text on its own: the pieces must join (several megabytes), a
    // piece's last set designated no longer holding at the next's start.
    {"xlibCompoundText", Peer::Toolkit::Xlib, 3 * kMiB, "COMPOUND_TEXT", true},
    {"xlibText", Peer::Toolkit::Xlib, 0, "TEXT", true},
};

void wholeDrag(const WholeDrag& c) {
    tovtest::RecordingAlertSink alerts;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("received"));
    // Letters of two, three and four bytes; a line of Japanese that ends in its own set, as Xlib
    // leaves it, before the next begins in ASCII. Four-byte letters make GTK's peer hold the text
    // at four bytes a letter in Python: not in the largest texts.
    const QByteArray line = c.japanese ? QStringLiteral(u"日本語のテキスト、漢字とかなとカナ drag é € 𝄞 text\n"
                                                        u"かな\n")
                                             .toUtf8()
                            : c.bytes > 20 * kMiB ? QByteArray("drag \xc3\xa9 \xe2\x82\xac text of lines\n")
                                                  : QStringLiteral(u"drag é € 𝄞 text of lines\n").toUtf8();
    QByteArray expected = c.bytes > 0 ? blocksOf(c.bytes, line) : line.trimmed();
    auto view = shownView(QString::fromUtf8(expected), dndpeer::Selected::All);
    const qsizetype units = view->model()->length();
    Peer peer(c.target, c.form ? QStringList{QStringLiteral("target"), file, QString::fromLatin1(c.form)}
                               : QStringList{QStringLiteral("target"), file});
    ASSERT_TRUE(peer.shown()) << "the peer did not show";
    QElapsedTimer clock;
    clock.start();
    {
        PointerDrag drag(windowOf(*view), dragStart(*view), peer.window, QPoint(150, 100),
                         [&peer] { return peer.positions.load() >= 2; });
        ASSERT_TRUE(peer.until([&] { return !peer.dropped.isEmpty(); })) << "the peer took no drop";
        EXPECT_TRUE(xstep::spinUntil([&] { return drag.ended(); }) && drag.ok()) << "the drag was not made";
    }
    std::printf("figure %s: dropped and received in %.2f s\n", c.name, double(clock.elapsed()) / 1000);
    if (c.form && qstrcmp(c.form, "UTF8_STRING") != 0) {
        // TEXT is answered in the type it is sent as, which ICCCM wants known.
        EXPECT_TRUE(peer.dropped.endsWith(" COMPOUND_TEXT")) << peer.dropped.toStdString();
    }
    if (c.target == Peer::Toolkit::Xlib) {
        // The drag's type list, as Qt wrote it: the forms of text/plain and COMPOUND_TEXT.
        for (const char* form : {"UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT", "COMPOUND_TEXT"})
            EXPECT_TRUE(peer.formats.split(',').contains(form))
                << form << " not offered: " << peer.formats.toStdString();
    }
    EXPECT_TRUE(sameBytes(readFile(file), expected)) << "what the peer received";
    expected.clear();
    xstep::readThrough();
    EXPECT_TRUE(peer.running()) << "the peer ended";
    EXPECT_EQ(view->model()->length(), units) << "the text left the document";
    EXPECT_FALSE(view->model()->canUndo()) << "the document was edited";
    EXPECT_TRUE(alerts.alerts.isEmpty()) << alerts.alerts.value(0).message.toStdString();
}

// ---- Over a text field, and Escape ------------------------------------------------------------

// The drag passes over another Qt program's text field, which reads the whole text at each
// position, and ends with Escape there: the program goes on, and so does its document.
void overAFieldThenEscape() {
    tovtest::RecordingAlertSink alerts;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray text = blocksOf(20 * kMiB, QStringLiteral(u"drag é € 𝄞 over a field\n").toUtf8());
    auto view = shownView(QString::fromUtf8(text), dndpeer::Selected::All);
    const qsizetype units = view->model()->length();
    Peer peer(Peer::Toolkit::Qt, {QStringLiteral("target"), folder.filePath(QStringLiteral("received")),
                                  QStringLiteral("field")});
    ASSERT_TRUE(peer.shown()) << "the peer did not show";
    // Escape goes to the window that has the keys: the program's (there is no window manager to
    // give them, and without it the window under the pointer would get them).
    ASSERT_TRUE(xstep::xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowOf(*view)}));
    ASSERT_TRUE(xstep::spinUntil([&] { return QGuiApplication::focusWindow() == view->windowHandle(); }))
        << "the program's window did not get the keys";
    {
        PointerDrag drag(
            windowOf(*view), dragStart(*view), peer.window, QPoint(150, 100),
            [&peer] { return peer.taken.load() >= 2; }, [&peer] { return peer.left.load(); });
        EXPECT_TRUE(peer.until([&] { return drag.ended(); }) && drag.ok())
            << "the drag was not made, or Escape did not end it (" << peer.taken.load() << " of "
            << peer.positions.load() << " positions took the text)";
    }
    xstep::readThrough();
    EXPECT_TRUE(peer.dropped.isEmpty()) << "the field took a drop: " << peer.dropped.toStdString();
    EXPECT_TRUE(peer.running()) << "the peer ended";
    EXPECT_EQ(view->model()->length(), units) << "the text left the document";
    EXPECT_FALSE(view->model()->canUndo()) << "the document was edited";
    EXPECT_TRUE(alerts.alerts.isEmpty()) << alerts.alerts.value(0).message.toStdString();
}

// ---- Under an address-space limit -------------------------------------------------------------

// The text's UTF-8 for another program, and its copy for a move within the document, pass the
// room the limit leaves: each drag is refused with the memory alert once it has ended, the peer is
// told, and the document stays as it was.
void underALimit() {
    tovtest::RecordingAlertSink alerts;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("received"));
    constexpr qsizetype kUnits = 64 * kMiB;
    QString text;
    {
        const QByteArray bytes = blocksOf(kUnits, "a line of the text dragged under a limit\n");
        text = QString::fromLatin1(bytes);
    }
    auto view = shownView(text, dndpeer::Selected::All);
    text.clear();
    const qsizetype units = view->model()->length();
    // All but the first line, "block 0": a move may go there.
    const qsizetype firstLine = 8;
    view->setSelectedRange(firstLine, units - firstLine);
    const QPoint from = inWindow(*view->viewport(), view->caretRect(firstLine + 3).center().toPoint());
    Peer peer(Peer::Toolkit::Xlib, {QStringLiteral("target"), file});
    ASSERT_TRUE(peer.shown()) << "the peer did not show";
    // Room for the drags' own work, not for 64 MiB of UTF-8 nor for 128 MiB of the text's copy.
    ASSERT_TRUE(tovtest::limitAddressSpaceGrowth(48 * kMiB)) << "no address-space limit";
    {
        PointerDrag drag(windowOf(*view), from, peer.window, QPoint(150, 100),
                         [&peer] { return peer.positions.load() >= 2; });
        ASSERT_TRUE(peer.until([&] { return !peer.dropped.isEmpty(); })) << "the peer was never answered";
        EXPECT_TRUE(xstep::spinUntil([&] { return drag.ended(); }) && drag.ok()) << "the drag was not made";
    }
    EXPECT_EQ(peer.dropped, QByteArray("none 0 NONE")) << "the peer was not refused";
    ASSERT_TRUE(xstep::spinUntil([&] { return !alerts.alerts.isEmpty(); })) << "no alert after the drag";
    EXPECT_TRUE(alerts.alerts[0].message.contains(QStringLiteral("“Drop” could not be completed")))
        << alerts.alerts[0].message.toStdString();

    // A move before it, within the document.
    const DragPositions positions(view->viewport());
    {
        PointerDrag drag(windowOf(*view), from, windowOf(*view), dragStart(*view),
                         [&positions] { return positions.count.load() >= 2; });
        EXPECT_TRUE(xstep::spinUntil([&] { return drag.ended(); }) && drag.ok()) << "the drag was not made";
    }
    ASSERT_TRUE(xstep::spinUntil([&] { return alerts.alerts.size() >= 2; })) << "no alert after the move";
    EXPECT_TRUE(alerts.alerts[1].message.contains(QStringLiteral("“Drop” could not be completed")))
        << alerts.alerts[1].message.toStdString();
    xstep::readThrough();
    EXPECT_EQ(alerts.alerts.size(), 2);
    EXPECT_EQ(view->model()->length(), units) << "the text left the document";
    EXPECT_FALSE(view->model()->canUndo()) << "the document was edited";
}

// The tools a case needs that this machine lacks, named; empty when it has them all.
QString missingTools() {
    const desk::Tools tools = desk::findTools({"Xvfb", "xdotool"});
    if (!tools.missing.isEmpty()) return tools.missing + QStringLiteral(" is not installed");
    return QString();
}

} // namespace

class LargeDragOnX : public ::testing::TestWithParam<const char*> {};

TEST_P(LargeDragOnX, ReachesTheOtherProgramWholeAndNeverEndsTheProgram) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own case";
    if (QLatin1String(GetParam()) == QLatin1String("underALimit")) {
        TOVTEST_SKIP_WITH_ADDRESS_SANITIZER();
    }
    if (const QString missing = missingTools(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    if (QLatin1String(GetParam()).startsWith(QLatin1String("gtk"))) {
        ASSERT_FALSE(Peer::systemPython().isEmpty()) << "/usr/bin/python3 is not installed";
    }
    desk::VirtualDisplay x;
    ASSERT_TRUE(x.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")))) << "Xvfb did not start";
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("HOME"), tovtest::freshFolder(QStringLiteral("home")));
    // One arena for every thread's allocations: each arena of its own would take 64 MiB of the
    // address space a limit leaves.
    extra.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));
    const desk::StepRun run = desk::runStep(QStringLiteral("LargeDragOnXStep.Run"), kStepVariable,
                                            QString::fromLatin1(GetParam()), x.display, extra);
    EXPECT_TRUE(run.passed) << run.output.toStdString();
    for (const QByteArray& line : run.output.split('\n'))
        if (line.startsWith("figure ")) std::printf("%s\n", line.constData());
}

INSTANTIATE_TEST_SUITE_P(Cases, LargeDragOnX,
                         ::testing::Values("qt20MiB", "gtk20MiB", "xlib20MiB", "qt200MiB", "gtk200MiB",
                                           "xlib200MiB", "xlibCompoundText", "xlibText",
                                           "overAFieldThenEscape", "underALimit"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

TEST(LargeDragOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "run by LargeDragOnX on its display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    if (const WholeDrag* whole = xstep::stepCase(kWholeDrags, kStepVariable)) return wholeDrag(*whole);
    const QString step = qEnvironmentVariable(kStepVariable);
    if (step == QLatin1String("overAFieldThenEscape")) return overAFieldThenEscape();
    if (step == QLatin1String("underALimit")) return underALimit();
    FAIL() << "no case " << step.toStdString();
}
