// Long work: the busy cursor, the progress window, Cancel, and the keys typed meanwhile.
#include "InputMethodTestSupport.h"
#include "ShownLongWork.h"
#include "TestSupport.h"
#include "shared/Localization.h"
#include "shared/ui/LongWorkHost.h"
#include "text/LongWork.h"
#include "text/ParallelParts.h"

#include <QAbstractAnimation>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// A host with the window due at the first pump, and a pump at every poll.
class LongWorkTest : public testing::Test {
protected:
    void SetUp() override {
        Localization::setInterfaceLanguage(QStringLiteral("en"));
        LongWork::setShowAfterMs(0);
        LongWork::setPumpIntervalMs(0);
    }
    void TearDown() override {
        LongWork::setShowAfterMs(1000);
        LongWork::setPumpIntervalMs(50);
        LongWork::setShowAtOnceFrom(qsizetype(8) << 20);
    }
    // Polls as an engine does until the work was cancelled or `rounds` polls were made.
    static void pollRounds(int rounds) {
        for (int i = 0; i < rounds; ++i)
            LongWork::poll();
    }
    tovtest::ShownLongWork host;
};

TEST_F(LongWorkTest, TheBusyCursorShowsAtOnceAndGoesAtTheEnd) {
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    Qt::CursorShape during = Qt::ArrowCursor;
    EXPECT_TRUE(LongWork::run(host, QStringLiteral("Work"), false, [&] {
        if (const QCursor* cursor = QGuiApplication::overrideCursor()) during = cursor->shape();
    }));
    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Notes what it is told, in order, with the name of the scope it is told of.
class RecordingHost : public LongWork::Host {
public:
    void begun(LongWork::Scope& scope) override { heard << QStringLiteral("begun ") + scope.name(); }
    void ending(LongWork::Scope& scope) override { heard << QStringLiteral("ending ") + scope.name(); }
    void pump(LongWork::Scope& scope) override { heard << QStringLiteral("pump ") + scope.name(); }
    void cancellableChanged(LongWork::Scope& scope) override {
        heard << QStringLiteral("writing ") + scope.name();
    }
    QStringList heard;
};

// A scope tells the host it was given, and that one alone, of its begin and end, of its polls'
// pumps and of its writing; inner work given a host of its own tells that one, and the outer work's
// polls go to the outer host again once it has ended. The host installed meanwhile hears nothing,
// and without work no host is asked whether it keeps windows painted.
TEST_F(LongWorkTest, AScopeTellsTheHostItWasGivenAndNoOther) {
    RecordingHost outer, inner, installed;
    LongWork::Host& previous = Installed<LongWork::Host>::get();
    Installed<LongWork::Host>::install(&installed);
    bool paintedWithin = false;
    const bool ended = LongWork::run(outer, QStringLiteral("Outer"), true, [&] {
        LongWork::poll();
        paintedWithin = LongWork::keepsWindowsPainted();
        LongWork::run(inner, QStringLiteral("Inner"), false, [&] {
            LongWork::poll();
            LongWork::beginWriting();
        });
        LongWork::whileWaiting();
    });
    const bool paintedWithout = LongWork::keepsWindowsPainted();
    Installed<LongWork::Host>::install(&previous);
    EXPECT_TRUE(ended);
    EXPECT_EQ(outer.heard, QStringList({QStringLiteral("begun Outer"), QStringLiteral("pump Outer"),
                                        QStringLiteral("pump Outer"), QStringLiteral("ending Outer")}));
    EXPECT_EQ(inner.heard, QStringList({QStringLiteral("begun Inner"), QStringLiteral("pump Inner"),
                                        QStringLiteral("writing Inner"), QStringLiteral("ending Inner")}));
    EXPECT_TRUE(installed.heard.isEmpty());
    EXPECT_TRUE(paintedWithin);
    EXPECT_FALSE(paintedWithout);
}

TEST_F(LongWorkTest, TheProgressWindowNamesTheWorkOnlyOnceItIsDue) {
    LongWork::setShowAfterMs(1'000'000'000); // never due within a test
    QWidget* early = nullptr;
    LongWork::run(host, QStringLiteral("Early"), true, [&] {
        pollRounds(3);
        early = LongWorkHost::progressWindow();
    });
    EXPECT_EQ(early, nullptr);

    LongWork::setShowAfterMs(0);
    QString shown;
    bool visible = false;
    LongWork::run(host, QStringLiteral("Running “Set”…"), true, [&] {
        pollRounds(1);
        QWidget* window = LongWorkHost::progressWindow();
        ASSERT_NE(window, nullptr);
        visible = window->isVisible();
        shown = LongWorkHost::nameShown(window);
    });
    EXPECT_TRUE(visible);
    EXPECT_EQ(shown, QStringLiteral("Running “Set”…"));
    EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);
}

// Counts the paints of the progress window's widgets while it is installed on the application.
struct ProgressPaints : QObject {
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && widget->window() == LongWorkHost::progressWindow())
            ++paints;
        return false;
    }
};

// The engine may not poll again for a while: the window that comes at a poll is painted before the
// poll returns to the work, not at the next one.
TEST_F(LongWorkTest, TheWindowIsPaintedBeforeThePollReturns) {
    ProgressPaints counter;
    qApp->installEventFilter(&counter);
    int paintedAtTheHook = -1;
    host.setPumpHook([&] {
        if (paintedAtTheHook < 0 && LongWorkHost::progressWindow()) paintedAtTheHook = counter.paints;
    });
    LongWork::run(host, QStringLiteral("Work"), true, [] { pollRounds(1); });
    host.setPumpHook({});
    qApp->removeEventFilter(&counter);
    EXPECT_GT(paintedAtTheHook, 0);
}

TEST_F(LongWorkTest, WorkThatCannotPollShowsItsWindowAtOnceWhenLarge) {
    LongWork::setShowAfterMs(1'000'000'000);
    LongWork::setShowAtOnceFrom(100);
    QWidget* small = reinterpret_cast<QWidget*>(1);
    QWidget* large = nullptr;
    {
        const LongWork::Scope work(host, QStringLiteral("Saving"), false, 99);
        small = LongWorkHost::progressWindow();
    }
    {
        const LongWork::Scope work(host, QStringLiteral("Saving"), false, 100);
        large = LongWorkHost::progressWindow();
        ASSERT_NE(large, nullptr);
        EXPECT_EQ(LongWorkHost::cancelButton(large), nullptr); // a save cannot be cancelled
    }
    EXPECT_EQ(small, nullptr);
}

// Space, Return and Enter, typed at the window or its button, press nothing; the mouse does.
TEST_F(LongWorkTest, KeysNeverPressCancelTheMouseDoes) {
    int pumps = 0;
    bool cancelledByKeys = false;
    Qt::FocusPolicy policy = Qt::StrongFocus;
    host.setPumpHook([&] {
        QWidget* window = LongWorkHost::progressWindow();
        QPushButton* cancel = LongWorkHost::cancelButton(window);
        if (!cancel) return;
        if (++pumps == 1) {
            policy = cancel->focusPolicy();
            for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
                QTest::keyClick(cancel, key);
                QTest::keyClick(window, key);
            }
            cancelledByKeys = LongWork::current()->cancelled();
        } else {
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
    const bool ended = LongWork::run(host, QStringLiteral("Work"), true, [&] { pollRounds(1000); });
    host.setPumpHook({});
    EXPECT_FALSE(cancelledByKeys);
    EXPECT_EQ(policy, Qt::NoFocus);
    EXPECT_FALSE(ended);
    EXPECT_EQ(pumps, 2);
}

// Escape, wherever it is typed, cancels the work as Cancel does while the work can be cancelled,
// whether its window takes the keys (an opening, its checkup) or not (a search, Replace All, a set
// run); with a modifier, in work that cannot be cancelled or once the work writes, it is dropped
// like any other key.
TEST_F(LongWorkTest, EscapeCancelsWorkWhileItCanStillBeCancelled) {
    QLineEdit editor;
    editor.show();
    const struct {
        const char* name;
        bool takesEscape;
        bool cancellable;
        bool writing;
        Qt::KeyboardModifiers modifiers;
        bool cancelled;
    } cases[] = {
        {"cancellable", true, true, false, Qt::NoModifier, true},
        {"keypad", true, true, false, Qt::KeypadModifier, true},
        {"with Ctrl", true, true, false, Qt::ControlModifier, false},
        {"with Shift", true, true, false, Qt::ShiftModifier, false},
        {"not cancellable", true, false, false, Qt::NoModifier, false},
        {"writing", true, true, true, Qt::NoModifier, false},
        {"work whose window does not take the keys", false, true, false, Qt::NoModifier, true},
        {"work whose window does not take the keys, with Ctrl", false, true, false, Qt::ControlModifier,
         false},
        {"work whose window does not take the keys, writing", false, true, true, Qt::NoModifier, false},
    };
    for (const auto& c : cases) {
        bool pressed = false;
        host.setPumpHook([&] {
            // (The pump as the writing begins still takes an Escape: typed once it writes.)
            if (pressed || (c.writing && LongWork::current()->cancellable())) return;
            pressed = true;
            QTest::keyClick(&editor, Qt::Key_Escape, c.modifiers);
        });
        const bool ended = LongWork::run(
            host, QStringLiteral("Work"), c.cancellable,
            [&] {
                if (c.writing) LongWork::beginWriting();
                pollRounds(3);
            },
            0, c.takesEscape ? LongWork::Escape::Cancels : LongWork::Escape::Ignored);
        host.setPumpHook({});
        EXPECT_TRUE(pressed) << c.name;
        EXPECT_EQ(ended, !c.cancelled) << c.name;
    }
}

// A window that copies a large text while it paints keeps the work's own windows painted, and so
// pumps already while the host repaints the windows as the work begins: an Escape typed then
// cancels work that takes it, before the work itself has run.
TEST_F(LongWorkTest, EscapeCancelsWorkThatTakesItFromTheStart) {
    struct CopyingWhilePainting : QWidget {
        void paintEvent(QPaintEvent*) override { LongWork::keepPainting(); }
    } window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    bool begun = false;
    bool pressedAsItBegan = false;
    host.setPumpHook([&] {
        if (pressedAsItBegan || begun) return;
        pressedAsItBegan = true;
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    // The repaint that the host asks for as the work begins.
    window.update();
    const bool ended = LongWork::run(
        host, QStringLiteral("Work"), true,
        [&] {
            begun = true;
            pollRounds(3);
        },
        0, LongWork::Escape::Cancels);
    host.setPumpHook({});
    EXPECT_TRUE(pressedAsItBegan);
    EXPECT_FALSE(ended);
}

// Keys typed while the work runs are dropped: none reaches its window, then or afterwards (a held
// key once replaced a whole selected text when the work ended), and the window types again after.
TEST_F(LongWorkTest, KeysTypedMeanwhileAreDropped) {
    QLineEdit editor;
    editor.show();
    QString during;
    host.setPumpHook([&] {
        QTest::keyClicks(&editor, QStringLiteral("ab"));
        QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier); // would select all
        QTest::keyClick(&editor, Qt::Key_C);
        during = editor.text();
    });
    LongWork::run(host, QStringLiteral("Work"), false, [&] { pollRounds(1); });
    host.setPumpHook({});
    QCoreApplication::processEvents();
    EXPECT_EQ(during, QString());
    EXPECT_EQ(editor.text(), QString());
    QTest::keyClicks(&editor, QStringLiteral("z"));
    EXPECT_EQ(editor.text(), QStringLiteral("z"));
}

// A quit or a close typed while work runs is not dropped with the other keys: the quit's action is
// carried out once the work has ended (after what it asks to run first), and the window the close
// was typed in closes then, once however often it was typed. Other shortcuts stay dropped.
TEST_F(LongWorkTest, AQuitOrACloseTypedMeanwhileIsCarriedOutOnceTheWorkEnds) {
    const struct {
        const char* name;
        std::vector<QKeyCombination> typed;
        QStringList carriedOut;
        bool inWorkWindow; // typed while the work's own window has the keys
    } cases[] = {
        {"Ctrl+Q", {Qt::CTRL | Qt::Key_Q}, {QStringLiteral("refresh"), QStringLiteral("quit")}, false},
        {"Ctrl+W", {Qt::CTRL | Qt::Key_W}, {QStringLiteral("closed")}, false},
        {"Ctrl+Q three times",
         {Qt::CTRL | Qt::Key_Q, Qt::CTRL | Qt::Key_Q, Qt::CTRL | Qt::Key_Q},
         {QStringLiteral("refresh"), QStringLiteral("quit")},
         false},
        {"Ctrl+S and Q", {Qt::CTRL | Qt::Key_S, Qt::Key_Q}, {}, false},
        // The work's window took the keys (another program asked for the copied text while its
        // window had them): the close is meant for the program's window that had them last.
        {"Ctrl+Q in the work's window",
         {Qt::CTRL | Qt::Key_Q},
         {QStringLiteral("refresh"), QStringLiteral("quit")},
         true},
        {"Ctrl+W in the work's window", {Qt::CTRL | Qt::Key_W}, {QStringLiteral("closed")}, true},
    };
    QStringList ran;
    // A close typed meanwhile closes the window it was typed in, as the window manager's does.
    struct Window : QWidget {
        QStringList* ran = nullptr;
        void closeEvent(QCloseEvent* event) override {
            *ran << QStringLiteral("closed");
            QWidget::closeEvent(event);
        }
    } window;
    window.ran = &ran;
    const auto command = [&](const char* name, QKeyCombination key) {
        auto* action = new QAction(&window);
        action->setShortcut(QKeySequence(key));
        window.addAction(action);
        QObject::connect(action, &QAction::triggered, [&ran, name] { ran << QLatin1String(name); });
        return action;
    };
    LongWorkHost::carryOver(command("quit", Qt::CTRL | Qt::Key_Q), [&] { ran << QStringLiteral("refresh"); });
    LongWorkHost::carryOverAsClose(command("close", Qt::CTRL | Qt::Key_W));
    command("save", Qt::CTRL | Qt::Key_S);
    for (const auto& c : cases) {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(
            tovtest::waitUntil([&] { return QApplication::activeWindow() == &window; }, tovtest::kPatientMs))
            << c.name;
        ran.clear();
        QStringList during;
        bool typed = false;
        host.setPumpHook([&] {
            QWidget* typedIn = c.inWorkWindow ? LongWorkHost::progressWindow() : &window;
            if (typed || !typedIn) return;
            typed = true;
            for (const QKeyCombination key : c.typed)
                QTest::keyClick(typedIn, key.key(), key.keyboardModifiers());
            during = ran;
        });
        LongWork::run(
            host, QStringLiteral("Work"), c.inWorkWindow, [&] { pollRounds(3); }, 0,
            c.inWorkWindow ? LongWork::Escape::Cancels : LongWork::Escape::Ignored);
        host.setPumpHook({});
        EXPECT_TRUE(typed) << c.name;
        EXPECT_TRUE(during.isEmpty()) << c.name << ": " << during.join(u',').toStdString();
        // What the work's end carries out runs before what is asked to run later after it.
        bool settled = false;
        LongWork::later(nullptr, [&] { settled = true; });
        ASSERT_TRUE(tovtest::waitUntil([&] { return settled; }, tovtest::kPatientMs)) << c.name;
        EXPECT_EQ(ran, c.carriedOut) << c.name << ": " << ran.join(u',').toStdString();
    }
}

// A dialog whose handler started the work may ask to be deleted meanwhile (closing with
// WA_DeleteOnClose, an alert's loop running): it stays until the work has ended and the handler
// has returned to the event loop.
TEST_F(LongWorkTest, ADeletionAskedForMeanwhileWaitsForTheCallerToReturn) {
    auto* dialog = new QDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    const QPointer<QDialog> alive(dialog);
    bool aliveAfterWork = false;
    QObject::connect(dialog, &QDialog::accepted, dialog, [&] {
        LongWork::run(host, QStringLiteral("Work"), false, [&] {
            pollRounds(2);
            // An alert of the work runs a loop of its own, where Qt would run older deletions.
            QEventLoop alertLoop;
            QMetaObject::invokeMethod(&alertLoop, &QEventLoop::quit, Qt::QueuedConnection);
            alertLoop.exec();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            pollRounds(2);
        });
        aliveAfterWork = !alive.isNull();
        // Still inside the dialog's handler: it must be whole.
        if (alive) alive->setWindowTitle(QStringLiteral("still here"));
    });
    dialog->accept();
    EXPECT_TRUE(aliveAfterWork);
    // Gone once the event loop runs again: QtTest's wait carries out deferred deletions, as the
    // event loop does, where a bare processEvents does not.
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, tovtest::kPatientMs));
}

// Program timers wait for the work's end (a loop of the work's own alert runs them otherwise);
// what is deferred with later() or whenIdle() runs after the work, in the order it came.
TEST_F(LongWorkTest, TimersAndDeferredRequestsWaitForTheEndInOrder) {
    QStringList ran;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] { ran << QStringLiteral("timer"); });
    LongWork::run(host, QStringLiteral("Work"), false, [&] {
        timer.start();
        LongWork::later(nullptr, [&] { ran << QStringLiteral("first"); });
        LongWork::whenIdle(nullptr, [&] { ran << QStringLiteral("second"); });
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20)
            QCoreApplication::processEvents();
        QEventLoop alertLoop; // as an alert of the work would
        QMetaObject::invokeMethod(&alertLoop, &QEventLoop::quit, Qt::QueuedConnection);
        alertLoop.exec();
        pollRounds(2);
    });
    EXPECT_TRUE(ran.isEmpty()) << ran.join(u',').toStdString();
    EXPECT_TRUE(tovtest::waitUntil(
        [&] { return ran.contains(QStringLiteral("timer")) && ran.contains(QStringLiteral("second")); },
        tovtest::kPatientMs))
        << ran.join(u',').toStdString();
    EXPECT_LT(ran.indexOf(QStringLiteral("first")), ran.indexOf(QStringLiteral("second")));
    EXPECT_EQ(ran.count(QStringLiteral("first")), 1);
    timer.stop();
    // With no work running, whenIdle runs at once.
    bool now = false;
    LongWork::whenIdle(nullptr, [&] { now = true; });
    EXPECT_TRUE(now);
}

// A key typed at a button meanwhile never presses it once the work ended: only text fields get
// the keys afterwards.
TEST_F(LongWorkTest, KeysTypedAtAButtonMeanwhileNeverPressIt) {
    QPushButton button(QStringLiteral("Replace All"));
    button.show();
    int presses = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++presses; });
    host.setPumpHook([&] {
        QTest::keyClick(&button, Qt::Key_Space);
        QTest::keyClick(&button, Qt::Key_Return);
    });
    LongWork::run(host, QStringLiteral("Work"), false, [&] { pollRounds(1); });
    host.setPumpHook({});
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 0);
    QTest::keyClick(&button, Qt::Key_Space); // and the button still answers afterwards
    EXPECT_EQ(presses, 1);
}

// Work that holds the program without looking at the window system (a save, an undo) leaves what
// was typed and clicked meanwhile waiting in the queues: it is read when the work ends and dropped
// there, never delivered afterwards.
TEST_F(LongWorkTest, InputWaitingWhenTheWorkEndsIsDropped) {
    QLineEdit editor;
    editor.show();
    LongWork::run(host, QStringLiteral("Work"), false, [&] {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(&editor,
                                        new QKeyEvent(type, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z")));
        auto* commit = new QInputMethodEvent;
        commit->setCommitString(QStringLiteral("日本語"));
        QCoreApplication::postEvent(&editor, commit);
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.text(), QString());
    QTest::keyClicks(&editor, QStringLiteral("z"));
    EXPECT_EQ(editor.text(), QStringLiteral("z"));
}

// While work runs an input method composes and commits into no window, and hears that none takes
// its text; afterwards the window takes it again.
TEST_F(LongWorkTest, AnInputMethodReachesNoWindowMeanwhile) {
    QLineEdit editor;
    editor.show();
    bool takenMeanwhile = true;
    LongWork::run(host, QStringLiteral("Work"), false, [&] {
        takenMeanwhile = tovtest::takesInputMethod(&editor);
        tovtest::compose(&editor, QStringLiteral("にほん"));
        tovtest::commit(&editor, QStringLiteral("日本"));
    });
    EXPECT_FALSE(takenMeanwhile);
    EXPECT_EQ(editor.text(), QString());
    EXPECT_TRUE(tovtest::takesInputMethod(&editor));
    tovtest::commit(&editor, QStringLiteral("語"));
    EXPECT_EQ(editor.text(), QStringLiteral("語"));
}

TEST_F(LongWorkTest, OnceTheWorkWritesItCanNoLongerBeCancelled) {
    bool enabledBefore = false, enabledAfter = true;
    QString noteBefore, noteAfter;
    const bool ended = LongWork::run(host, QStringLiteral("Work"), true, [&] {
        pollRounds(1);
        QWidget* window = LongWorkHost::progressWindow();
        QPushButton* cancel = LongWorkHost::cancelButton(window);
        ASSERT_NE(cancel, nullptr);
        enabledBefore = cancel->isEnabled();
        noteBefore = LongWorkHost::noteShown(window);
        LongWork::beginWriting();
        enabledAfter = cancel->isEnabled();
        noteAfter = LongWorkHost::noteShown(window);
        QTest::mouseClick(cancel, Qt::LeftButton);
        pollRounds(3);
    });
    EXPECT_TRUE(enabledBefore);
    EXPECT_FALSE(enabledAfter);
    EXPECT_EQ(noteBefore, QString());
    EXPECT_EQ(noteAfter, QStringLiteral("This can no longer be cancelled."));
    EXPECT_TRUE(ended);
}

// Work that could be cancelled keeps its Cancel once it writes, disabled, and its window says why,
// in the interface's language, whether the window showed before the writing or comes for it. Work
// that never could be cancelled (a save, an undo) shows no Cancel and no such word.
TEST_F(LongWorkTest, WorkThatCanNoLongerBeCancelledSaysSoWithItsCancelDisabled) {
    LongWork::setShowAtOnceFrom(100);
    const struct {
        const char* name;
        bool cancellable;
        bool shownBefore; // else the writing of a large text brings it
        const char* language;
        bool hasCancel;
        QString note;
    } cases[] = {
        {"shown before the writing", true, true, "en", true,
         QStringLiteral("This can no longer be cancelled.")},
        {"shown for the writing", true, false, "en", true,
         QStringLiteral("This can no longer be cancelled.")},
        {"in Japanese", true, false, "ja", true, QStringLiteral("この処理はもうキャンセルできません。")},
        {"never cancellable", false, true, "en", false, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Localization::setInterfaceLanguage(QLatin1String(c.language));
        LongWork::setShowAfterMs(c.shownBefore ? 0 : 1'000'000'000);
        QWidget* before = nullptr;
        QWidget* writing = nullptr;
        bool hasCancel = false, enabled = true;
        QString note;
        int clicked = 0;
        host.setPumpHook([&] {
            // A click on the disabled Cancel while the writing goes on does nothing.
            if (QPushButton* cancel = LongWorkHost::cancelButton(LongWorkHost::progressWindow());
                cancel && writing) {
                QTest::mouseClick(cancel, Qt::LeftButton);
                ++clicked;
            }
        });
        const bool ended = LongWork::run(host, QStringLiteral("Work"), c.cancellable, [&] {
            pollRounds(1);
            before = LongWorkHost::progressWindow();
            LongWork::beginWriting(100);
            writing = LongWorkHost::progressWindow();
            ASSERT_NE(writing, nullptr);
            QPushButton* cancel = LongWorkHost::cancelButton(writing);
            hasCancel = cancel != nullptr;
            enabled = cancel && cancel->isEnabled();
            note = LongWorkHost::noteShown(writing);
            LongWork::keepPainting();
        });
        host.setPumpHook({});
        EXPECT_TRUE(ended);
        EXPECT_EQ(before != nullptr, c.shownBefore);
        EXPECT_EQ(hasCancel, c.hasCancel);
        EXPECT_FALSE(enabled);
        EXPECT_EQ(note, c.note);
        EXPECT_EQ(clicked > 0, c.hasCancel);
    }
    Localization::setInterfaceLanguage(QStringLiteral("en"));
}

// The writing begins only once what the user did until then was read: an Escape that waits to be
// read when the work begins writing cancels it, even when the work last polled (and pumped) before
// the Escape came, as a step that cannot poll does before it writes.
TEST_F(LongWorkTest, AnEscapeThatWaitsWhenTheWritingBeginsCancelsTheWork) {
    LongWork::setPumpIntervalMs(1'000'000'000); // no pump comes by the clock within a test
    QLineEdit editor;
    editor.show();
    bool wrote = false;
    const bool ended = LongWork::run(
        host, QStringLiteral("Work"), true,
        [&] {
            pollRounds(3);
            QCoreApplication::postEvent(&editor,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            pollRounds(3);
            LongWork::beginWriting();
            wrote = true;
        },
        0, LongWork::Escape::Ignored);
    EXPECT_FALSE(ended);
    EXPECT_FALSE(wrote);
}

// Deep inside a search nothing is thrown: the window comes and takes the click, and the engine's
// next poll ends the work.
TEST_F(LongWorkTest, KeepingAliveNeverThrowsTheNextPollDoes) {
    bool thrownByKeepAlive = false;
    const bool ended = LongWork::run(host, QStringLiteral("Work"), true, [&] {
        try {
            LongWork::keepAlive();
            QTest::mouseClick(LongWorkHost::cancelButton(LongWorkHost::progressWindow()), Qt::LeftButton);
            for (int i = 0; i < 200; ++i)
                LongWork::keepAlive();
        } catch (const LongWork::Cancelled&) {
            thrownByKeepAlive = true;
        }
        LongWork::poll();
    });
    EXPECT_FALSE(thrownByKeepAlive);
    EXPECT_FALSE(ended);
}

// Work shared out among threads: the main thread, waiting for the others, keeps the windows alive
// and takes the click on Cancel; the others read the flag it raises and stop; the work then ends
// as cancelled. Each helper's part runs until it sees the flag, so nothing depends on timing.
TEST_F(LongWorkTest, WorkersSeeTheCancelTakenWhileTheMainThreadWaits) {
    std::atomic<int> stoppedByTheFlag{0};
    const std::atomic<bool> unset{false};
    const std::atomic<bool>* flagOnAnotherThread = &unset;
    host.setPumpHook([] {
        if (QPushButton* cancel = LongWorkHost::cancelButton(LongWorkHost::progressWindow()))
            QTest::mouseClick(cancel, Qt::LeftButton);
    });
    const bool ended = LongWork::run(host, QStringLiteral("Work"), true, [&] {
        const std::atomic<bool>* cancelled = LongWork::cancelFlag();
        ASSERT_NE(cancelled, nullptr);
        std::thread([&] { flagOnAnotherThread = LongWork::cancelFlag(); }).join();
        Parallel::forEachPart(
            8,
            [&](std::size_t, std::size_t worker) {
                if (worker == 0) return; // the main thread goes on to wait at once
                while (!cancelled->load())
                    std::this_thread::yield();
                ++stoppedByTheFlag;
            },
            LongWork::whileWaiting, LongWork::pumpIntervalMs());
        LongWork::poll();
        ADD_FAILURE() << "the poll after the workers should have thrown";
    });
    host.setPumpHook({});
    EXPECT_FALSE(ended);
    EXPECT_EQ(flagOnAnotherThread, nullptr); // only the main thread hands the flag out
    EXPECT_LE(stoppedByTheFlag.load(), 7);
    EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A step beside painting runs on another thread while the main thread keeps the work's window
// painted; the step waits for those paints, so nothing depends on timing.
TEST_F(LongWorkTest, AStepBesidePaintingRunsWhileTheWindowPaints) {
    std::atomic<int> paints{0};
    host.setPumpHook([&] { ++paints; });
    std::thread::id stepThread;
    bool sawPaints = false;
    EXPECT_TRUE(LongWork::run(host, QStringLiteral("Work"), false, [&] {
        LongWork::besidePainting([&] {
            stepThread = std::this_thread::get_id();
            // Only a fault takes the minute.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (paints.load() < 3 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sawPaints = paints.load() >= 3;
        });
    }));
    host.setPumpHook({});
    EXPECT_TRUE(sawPaints);
    EXPECT_NE(stepThread, std::this_thread::get_id());
}

// Memory that runs out in a step beside painting is the caller's to answer, as it would be on the
// main thread: the work ends through it and leaves no window.
TEST_F(LongWorkTest, WhatAStepBesidePaintingThrowsIsThrownAgainInTheWork) {
    bool caught = false;
    try {
        LongWork::run(host, QStringLiteral("Work"), false, [&] {
            LongWork::besidePainting([] { throw std::bad_alloc(); });
            ADD_FAILURE() << "the step's exception should have come through";
        });
    } catch (const std::bad_alloc&) {
        caught = true;
    }
    EXPECT_TRUE(caught);
    EXPECT_EQ(LongWork::current(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Writing cannot poll: when what it writes is large, the window shows before the writing starts.
TEST_F(LongWorkTest, WritingALargeTextShowsTheWindowBeforeItStarts) {
    LongWork::setShowAfterMs(1'000'000'000);
    LongWork::setShowAtOnceFrom(100);
    for (const qsizetype size : {99, 100}) {
        SCOPED_TRACE(size);
        QWidget* window = nullptr;
        bool cancelEnabled = false; // a window shown for writing offers no Cancel
        LongWork::run(host, QStringLiteral("Work"), true, [&] {
            pollRounds(3);
            LongWork::beginWriting(size);
            window = LongWorkHost::progressWindow();
            if (QPushButton* cancel = LongWorkHost::cancelButton(window)) cancelEnabled = cancel->isEnabled();
        });
        EXPECT_EQ(window != nullptr, size == 100);
        EXPECT_FALSE(cancelEnabled);
    }
}

// A command that knows early that it will write a large text asks for the window then: it comes
// and is painted while the work still polls and can be cancelled, and the writing goes on in it.
TEST_F(LongWorkTest, WritingExpectedEarlyShowsTheWindowWhileTheWorkStillPolls) {
    LongWork::setShowAfterMs(1'000'000'000);
    LongWork::setShowAtOnceFrom(100);
    ProgressPaints counter;
    qApp->installEventFilter(&counter);
    for (const qsizetype size : {99, 100}) {
        SCOPED_TRACE(size);
        counter.paints = 0;
        QWidget* beforeWriting = nullptr;
        QWidget* whileWriting = nullptr;
        bool cancelBefore = false, cancelWhileWriting = false;
        int paintedBeforeWriting = 0;
        LongWork::run(host, QStringLiteral("Work"), true, [&] {
            LongWork::expectWriting(size);
            beforeWriting = LongWorkHost::progressWindow();
            if (QPushButton* cancel = LongWorkHost::cancelButton(beforeWriting))
                cancelBefore = cancel->isEnabled();
            pollRounds(3);
            paintedBeforeWriting = counter.paints;
            LongWork::beginWriting(size);
            whileWriting = LongWorkHost::progressWindow();
            if (QPushButton* cancel = LongWorkHost::cancelButton(whileWriting))
                cancelWhileWriting = cancel->isEnabled();
        });
        EXPECT_EQ(beforeWriting != nullptr, size == 100);
        EXPECT_EQ(whileWriting, beforeWriting); // the same window, not a second one
        EXPECT_EQ(cancelBefore, size == 100);
        EXPECT_FALSE(cancelWhileWriting);
        EXPECT_EQ(paintedBeforeWriting > 0, size == 100);
        EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);
    }
    qApp->removeEventFilter(&counter);
}

// An alert that the work brings up answers the keyboard and the mouse as always.
TEST_F(LongWorkTest, AnAlertThatComesMeanwhileAnswers) {
    QString typed;
    Qt::CursorShape over = Qt::WaitCursor, after = Qt::ArrowCursor;
    LongWork::run(host, QStringLiteral("Work"), true, [&] {
        pollRounds(1);
        {
            QDialog alert;
            alert.setModal(true);
            auto* field = new QLineEdit(&alert);
            alert.show();
            QTest::keyClicks(field, QStringLiteral("ok"));
            typed = field->text();
            over = QGuiApplication::overrideCursor()->shape();
            alert.hide();
        }
        after = QGuiApplication::overrideCursor()->shape();
    });
    EXPECT_EQ(typed, QStringLiteral("ok"));
    EXPECT_EQ(over, Qt::ArrowCursor); // the alert shows the arrow
    EXPECT_EQ(after, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Counts the steps of the progress window's animations while it is installed on the application.
struct AnimationSteps : QObject {
    QWidget* window = nullptr;
    int steps = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::StyleAnimationUpdate && widget && widget->window() == window) ++steps;
        return false;
    }
};

int animationsRunning(const QWidget* widget) {
    int running = 0;
    for (const QAbstractAnimation* animation : widget->findChildren<QAbstractAnimation*>())
        running += animation->state() == QAbstractAnimation::Running ? 1 : 0;
    return running;
}

// An alert or a question of the work stands alone: the progress window goes before the alert shows,
// nothing of it runs while the alert waits for its answer (its bar's animation, which painted it
// sixty times a second behind the alert, stops), and it comes back when the work goes on.
TEST_F(LongWorkTest, AnAlertOfTheWorkStandsAloneAndNothingRunsBehindIt) {
    AnimationSteps steps;
    bool animatedBefore = false;
    bool shownWithTheAlert = true;
    bool stopped = false;
    bool shownAfter = false;
    LongWork::run(host, QStringLiteral("Saving"), false, [&] {
        pollRounds(1);
        QWidget* window = LongWorkHost::progressWindow();
        ASSERT_TRUE(window && window->isVisible());
        steps.window = window;
        animatedBefore = QTest::qWaitFor([&] { return animationsRunning(window) > 0; }, tovtest::kPatientMs);
        QDialog alert;
        alert.setModal(true);
        QMetaObject::invokeMethod(
            &alert,
            [&] {
                shownWithTheAlert = window->isVisible();
                // A hidden window's animation stops at its next step; one that goes on steps on.
                qApp->installEventFilter(&steps);
                stopped = QTest::qWaitFor([&] { return animationsRunning(window) == 0 || steps.steps > 5; },
                                          tovtest::kPatientMs) &&
                          animationsRunning(window) == 0;
                qApp->removeEventFilter(&steps);
                alert.accept();
            },
            Qt::QueuedConnection);
        alert.exec();
        LongWork::whileWaiting(); // the work goes on
        shownAfter = window->isVisible();
    });
    EXPECT_TRUE(animatedBefore);
    EXPECT_FALSE(shownWithTheAlert);
    EXPECT_TRUE(stopped) << steps.steps << " steps behind the alert";
    EXPECT_TRUE(shownAfter);
    EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);
}

// Work started while other work runs has its own window; when it ends, only its window goes.
TEST_F(LongWorkTest, InnerWorkHasItsOwnWindowAndLeavesNoneBehind) {
    QWidget* outer = nullptr;
    QWidget* inner = nullptr;
    QWidget* afterInner = nullptr;
    LongWork::run(host, QStringLiteral("Outer"), true, [&] {
        pollRounds(1);
        outer = LongWorkHost::progressWindow();
        const bool innerEnded = LongWork::run(host, QStringLiteral("Inner"), true, [&] {
            pollRounds(1);
            inner = LongWorkHost::progressWindow();
            QTest::mouseClick(LongWorkHost::cancelButton(inner), Qt::LeftButton);
            pollRounds(1);
        });
        EXPECT_FALSE(innerEnded);
        EXPECT_FALSE(LongWork::current()->cancelled());
        afterInner = LongWorkHost::progressWindow();
    });
    EXPECT_NE(outer, nullptr);
    EXPECT_NE(inner, nullptr);
    EXPECT_NE(inner, outer);
    EXPECT_EQ(afterInner, outer);
    EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible() && top->findChild<QPushButton*>(QStringLiteral("LongWorkCancel")));
}

// A window that paints through the engines' call to keep painting, as the text view does when it
// counts the rows of a text the work has just replaced.
class PaintThatKeepsPainting : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (LongWork::current()) ++paintsInWork;
        LongWork::keepPainting();
    }

public:
    int paintsInWork = 0;
};

// The paints held during the work are given as it ends: what they call to keep painting is no part
// of the work any more, and must not bring up a window that nothing takes away.
TEST_F(LongWorkTest, APaintAsTheWorkEndsLeavesNoWindowBehind) {
    PaintThatKeepsPainting view;
    view.resize(200, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    LongWork::run(host, QStringLiteral("Undoing"), false, [&] {
        pollRounds(1);
        view.update(); // painted as the work ends
    });
    QCoreApplication::processEvents();
    EXPECT_GT(view.paintsInWork, 0) << "the held paint came after the work";
    EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible() && top != &view &&
                     top->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
            << "a progress window is left on the screen";
}

} // namespace

namespace {

// The progress windows on the screen.
int progressWindowsShown() {
    int shown = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        shown += top->isVisible() && top->findChild<QPushButton*>(QStringLiteral("LongWorkCancel")) ? 1 : 0;
    return shown;
}

// One progress window at a time: the checkup of an opened file runs inside the opening, and two
// windows (one of them with a Cancel that no longer works) told the user of one thing.
TEST_F(LongWorkTest, InnerWorkHidesTheOuterWindowWhileItShowsItsOwn) {
    int duringInner = 0;
    bool outerHidden = false;
    bool outerShownAfter = false;
    LongWork::run(host, QStringLiteral("Outer"), true, [&] {
        pollRounds(1);
        QWidget* outer = LongWorkHost::progressWindow();
        ASSERT_TRUE(outer);
        LongWork::run(host, QStringLiteral("Inner"), true, [&] {
            pollRounds(1);
            duringInner = progressWindowsShown();
            outerHidden = !outer->isVisible();
        });
        outerShownAfter = outer->isVisible() && LongWorkHost::progressWindow() == outer;
    });
    EXPECT_EQ(duringInner, 1);
    EXPECT_TRUE(outerHidden);
    EXPECT_TRUE(outerShownAfter);
    EXPECT_EQ(progressWindowsShown(), 0);
}

// Work begun where no window of the program may have the keys (an opening at launch) shows a
// window that takes them when no window of the program has them, so that Escape reaches the
// program; the window of other work never takes them (the window system gives it no focus). In
// either, no key but Escape does anything, and Escape cancels.
TEST_F(LongWorkTest, TheWindowOfWorkBegunWithoutWindowsTakesTheKeys) {
    for (const bool takesEscape : {true, false}) {
        SCOPED_TRACE(takesEscape);
        ASSERT_EQ(QApplication::activeWindow(), nullptr);
        bool tried = false;
        bool active = false;
        bool refusesFocus = false;
        bool cancelledByOtherKeys = false;
        host.setPumpHook([&] {
            QWidget* window = LongWorkHost::progressWindow();
            if (!window || tried) return;
            tried = true;
            refusesFocus = window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) ||
                           window->testAttribute(Qt::WA_ShowWithoutActivating);
            active = QTest::qWaitForWindowActive(window, tovtest::kPatientMs);
            for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_A})
                QTest::keyClick(window, key);
            cancelledByOtherKeys = LongWork::current()->cancelled();
            QTest::keyClick(window, Qt::Key_Escape);
        });
        const bool ended = LongWork::run(
            host, QStringLiteral("Work"), true, [&] { pollRounds(3); }, 0,
            takesEscape ? LongWork::Escape::Cancels : LongWork::Escape::Ignored);
        host.setPumpHook({});
        EXPECT_TRUE(tried);
        EXPECT_EQ(refusesFocus, !takesEscape);
        EXPECT_TRUE(active || !takesEscape);
        EXPECT_FALSE(ended);
        EXPECT_FALSE(cancelledByOtherKeys);
        QCoreApplication::processEvents();
    }
}

} // namespace
