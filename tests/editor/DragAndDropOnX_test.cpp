// Drag and drop between the program and other programs on a real X server (Xvfb), by real pointer
// input (xdotool, through XTEST). The other programs are a plain Qt Widgets program the tests
// build, a plain GTK 3 program in Python and, as a drag's source, a plain Xlib program the tests
// build (tests/support/peers), each as a drag's source or target.
//
// A selection dragged from the document onto either arrives there byte for byte, offered in the
// forms each toolkit asks, and stays in the document: a drag to another program copies. A drag
// within the document still moves, and so does one into another document window. A drag from a
// document window into one of the program's own fields (the find bar's, the find panel's find and
// replace fields, a naming sheet's) copies; a text a line field cannot hold whole (32,767 units) is
// refused with an alert, and stays in the document. A drop from any of them (a Qt program's of 10 KB
// and of megabytes, onto the document and onto the find bar's field; a GTK program's; one that
// offers the form `text/plain` alone) puts its text in exactly, and its source is told the drop
// was taken (a plain Xlib program's too, its megabytes sent in parts); the document takes it without
// the application's drop guard (the drop's messages are
// watched from the start). A drop of an empty text is refused without a word; one too large for
// the memory available, or for the find bar's field, is refused and its source told so before the
// alert, which speaks of the drop, shows.
//
// Each case runs in a copy of this test program on a virtual X display of its own (this process
// is offscreen), started by the parent test with the case's name in its environment.
#include "DesktopSession.h"
#include "DragPeers.h"
#include "TestSupport.h"
#include "XStep.h"

#include "FindPanelWindow.h"

#include "app/ui/App.h"
#include "app/ui/AppLinks.h"
#include "clipboard/PastedText.h"
#include "clipboard/ui/DropGuard.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/FindBar.h"
#include "editor/TextModel.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/ui/Alive.h"
#include "shared/ui/WindowSystemServices.h"
#include "text/MemoryBound.h"
#include "themepanel/ui/ThemeNameSheet.h"
#include "themepanel/ui/ThemePanel.h"
#include "themepanel/ui/ThemeSheets.h"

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

using dndpeer::DragPositions;
using dndpeer::inWindow;
using dndpeer::Peer;
using dndpeer::PointerDrag;
using dndpeer::readFile;
using dndpeer::shownView;
using dndpeer::windowOf;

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
    // A plain Xlib program's drag: the megabytes come in parts (INCR), as such a program sends them.
    {"xlib10KB", Peer::Toolkit::Xlib, 10 << 10, false, false, 0},
    {"xlibMegabytes", Peer::Toolkit::Xlib, 3 << 20, false, false, 0},
    {"xlibOntoFindField", Peer::Toolkit::Xlib, 10 << 10, false, true, 0},
    {"qtEmpty", Peer::Toolkit::Qt, 0, false, false, 0},
    {"gtkEmpty", Peer::Toolkit::Gtk, 0, false, false, 0},
    {"qtTooLarge", Peer::Toolkit::Qt, 3 << 20, false, false, qint64(1) << 20},
    {"qtPastTheFindFieldsLength", Peer::Toolkit::Qt, 3 << 20, false, true, 0},
    {"gtkPastTheFindFieldsLength", Peer::Toolkit::Gtk, 3 << 20, false, true, 0},
};

void dropIn(const DropIn& c) {
    tovtest::RecordingAlertSink alerts;
    // The document takes another program's drop without the guard, which only the fields need.
    if (c.ontoField) DropGuard::install(tovtest::installedAlerts());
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
    // A line field holds 32,767 units.
    const bool tooLong = c.ontoField && PastedText::asOneLine(QString::fromUtf8(text)).size() > 32767;
    const bool takes = !text.isEmpty() && c.memoryBytes == 0 && !tooLong;
    ASSERT_EQ(peer.finished, takes ? 1 : 0) << "the source was told the wrong end";
    const QString expected = takes ? QString::fromUtf8(text) : QString();
    if (c.ontoField) {
        EXPECT_TRUE(bar->field()->text() == expected)
            << "the field holds " << bar->field()->text().size() << " units for " << expected.size();
    }
    EXPECT_TRUE(view->model()->text() == QStringLiteral("kept") + (c.ontoField ? QString() : expected))
        << "the document holds " << view->model()->text().size() << " units";
    if (c.memoryBytes > 0 || tooLong) {
        EXPECT_TRUE(xstep::spinUntil([&] { return !alerts.alerts.isEmpty(); })) << "no alert";
        EXPECT_TRUE(toldFirst) << "the source was not told before the alert";
        ASSERT_EQ(alerts.alerts.size(), 1);
        const QString said = tooLong ? QStringLiteral("too long for this field, so nothing was dropped")
                                     : QStringLiteral("“Drop” could not be completed");
        EXPECT_TRUE(alerts.alerts[0].message.contains(said)) << alerts.alerts[0].message.toStdString();
    } else {
        xstep::readThrough();
        EXPECT_TRUE(alerts.alerts.isEmpty()) << alerts.alerts.value(0).message.toStdString();
    }
}

// ---- Into the program's own fields -------------------------------------------------------------

// A selection dragged from a document window's text into one of the program's own fields.
enum class Field { FindBar, FindPanelFind, FindPanelReplace, SheetName };
struct IntoField {
    const char* name;
    Field field;
    qsizetype units; // of the selection, in lines
};
const IntoField kDragsIntoFields[] = {
    {"intoFindBar", Field::FindBar, 12},
    {"intoFindBarPastItsLength", Field::FindBar, 40000},
    {"intoFindBarMegabytes", Field::FindBar, 3 << 20},
    {"intoFindPanelFind", Field::FindPanelFind, 12},
    {"intoFindPanelFindMegabytes", Field::FindPanelFind, 3 << 20},
    {"intoFindPanelReplace", Field::FindPanelReplace, 12},
    {"intoSheetName", Field::SheetName, 12},
    {"intoSheetNamePastItsLength", Field::SheetName, 40000},
};

// `units` units of lines of words, without a period (a naming sheet refuses one).
QString wordLines(qsizetype units) {
    const QString line = QStringLiteral(u"dragged é € 𝄞 text\n");
    QString text;
    while (text.size() < units)
        text += line;
    text.truncate(units);
    return text;
}

// A document window of the program's own (made as the program makes one when not given), at `at`
// on the screen and exposed, holding `text`.
Window1* shownDocument(const QString& text, QPoint at = {0, 0}, Window1* window = App::createNewWindow()) {
    window->resize(600, 400);
    window->move(at);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window, desk::kTimeoutMs));
    window->myTextView->setString(text);
    return window;
}

// Where a drag of the view's selection starts: a point inside it, on the screen.
QPoint insideTheSelection(QuimbrelTextView& view) {
    view.scrollRangeToVisible(view.selectedRange().start, 0);
    return inWindow(*view.viewport(), view.caretRect(view.selectedRange().start + 3).center().toPoint());
}

void dragIntoField(const IntoField& c) {
    tovtest::RecordingAlertSink alerts;
    DropGuard::install(tovtest::installedAlerts());
    tovtest::FindPanelWindow scene;
    scene.panel->move(650, 0);
    const QString dragged = c.units <= 12 ? QStringLiteral("dragged text") : wordLines(c.units);
    const QString text = QStringLiteral("before ") + dragged + QStringLiteral(" after");
    Window1* window = shownDocument(text, {0, 0}, scene.window);
    QuimbrelTextView& view = *window->myTextView;
    view.setSelectedRange(7, dragged.size());

    // The field, where the drop lands in it, and what it holds before.
    QLineEdit* line = nullptr;
    TextAreaFind* area = nullptr;
    QWidget* panel = nullptr;
    switch (c.field) {
    case Field::FindBar:
        window->showFindBar();
        line = window->findBar->field();
        break;
    case Field::FindPanelFind:
    case Field::FindPanelReplace:
        panel = scene.panel;
        area = c.field == Field::FindPanelFind ? scene.panel->findTextArea : scene.panel->replaceTextArea;
        break;
    case Field::SheetName: {
        ThemePanel* themes = ThemePanel::instance(themeServices());
        panel = themes;
        ThemeSheets::showThemeNameSheet(*themes, themeServices(), 0);
        auto* sheet = qobject_cast<ThemeNameSheet*>(Alive::myThemeNameSheet.data());
        ASSERT_TRUE(sheet) << "the naming sheet did not open";
        line = sheet->TextFieldThemeName;
        break;
    }
    }
    if (panel) {
        panel->move(650, 450);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, desk::kTimeoutMs));
    }
    ASSERT_TRUE(line || area);
    QWidget* target = line ? static_cast<QWidget*>(line) : area->viewport();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(target->window(), desk::kTimeoutMs));
    const QString before = line ? line->text() : area->string();
    const QPoint at = line ? QPoint(1, line->height() / 2) : QPoint(5, 5);
    // A line field holds one line of 32,767 units at most; the find panel's fields hold any text.
    const QString oneLine = PastedText::asOneLine(dragged);
    const bool refused = line && before.size() + oneLine.size() > line->maxLength();
    const QString expected = !line ? dragged + before : refused ? before : oneLine + before;

    const DragPositions positions(target);
    {
        PointerDrag drag(windowOf(view), insideTheSelection(view), windowOf(*target), inWindow(*target, at),
                         [&positions] { return positions.count.load() >= 2; });
        EXPECT_TRUE(xstep::spinUntil([&] { return drag.ended(); }) && drag.ok()) << "the drag was not made";
    }
    if (refused) {
        EXPECT_TRUE(xstep::spinUntil([&] { return !alerts.alerts.isEmpty(); })) << "no alert";
    }
    xstep::readThrough();
    const QString now = line ? line->text() : area->string();
    EXPECT_TRUE(now == expected) << "the field holds " << now.size() << " units for " << expected.size();
    EXPECT_TRUE(view.model()->text() == text)
        << "the document holds " << view.model()->text().size() << " units of " << text.size();
    tovtest::expectOneAlertOrNone(
        alerts, refused ? "too long for this field, so nothing was dropped" : nullptr, c.name);
    if (refused && !alerts.alerts.isEmpty()) {
        EXPECT_TRUE(alerts.alerts[0].explanation.contains(QStringLiteral("at most 32,767 characters")))
            << alerts.alerts[0].explanation.toStdString();
    }
}

// A selection dragged from one document window into another moves there.
void moveToAnotherDocument() {
    tovtest::RecordingAlertSink alerts;
    Window1* from = shownDocument(QStringLiteral("alpha beta"));
    Window1* to = shownDocument(QStringLiteral("kept "), QPoint(650, 0));
    from->myTextView->setSelectedRange(0, 6);
    QuimbrelTextView& target = *to->myTextView;
    const DragPositions positions(target.viewport());
    {
        // Below the one line: where the text ends.
        PointerDrag drag(windowOf(*from), insideTheSelection(*from->myTextView), windowOf(target),
                         inWindow(*target.viewport(), target.viewport()->rect().center()),
                         [&positions] { return positions.count.load() >= 2; });
        EXPECT_TRUE(xstep::spinUntil([&] { return drag.ended(); }) && drag.ok()) << "the drag was not made";
    }
    xstep::readThrough();
    EXPECT_EQ(to->myTextView->model()->text(), QStringLiteral("kept alpha "));
    EXPECT_EQ(from->myTextView->model()->text(), QStringLiteral("beta"));
    EXPECT_TRUE(alerts.alerts.isEmpty()) << alerts.alerts.value(0).message.toStdString();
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
                                           "plainOnly", "xlib10KB", "xlibMegabytes", "xlibOntoFindField",
                                           "qtEmpty", "gtkEmpty", "qtTooLarge",
                                           "qtPastTheFindFieldsLength", "gtkPastTheFindFieldsLength",
                                           "intoFindBar", "intoFindBarPastItsLength", "intoFindBarMegabytes",
                                           "intoFindPanelFind", "intoFindPanelFindMegabytes",
                                           "intoFindPanelReplace", "intoSheetName", "intoSheetNamePastItsLength",
                                           "moveToAnotherDocument"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

TEST(DragAndDropOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "run by DragAndDropOnX on its display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    if (const DragOut* out = xstep::stepCase(kDragsOut, kStepVariable)) return dragOut(*out);
    if (const DropIn* in = xstep::stepCase(kDropsIn, kStepVariable)) return dropIn(*in);
    if (const IntoField* into = xstep::stepCase(kDragsIntoFields, kStepVariable)) return dragIntoField(*into);
    if (qEnvironmentVariable(kStepVariable) == QLatin1String("moveWithin")) return moveWithin();
    if (qEnvironmentVariable(kStepVariable) == QLatin1String("moveToAnotherDocument"))
        return moveToAnotherDocument();
    FAIL() << "no case " << qEnvironmentVariable(kStepVariable).toStdString();
}
