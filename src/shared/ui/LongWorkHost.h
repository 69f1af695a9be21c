// The program's side of long work: the busy cursor at once, windows repainted while it runs, after
// a while a small window naming the work (one at a time: inner work's hides the outer's) with a
// Cancel that the mouse presses; Escape cancels the work as that Cancel does.
//
// The work runs inside a call (a key handler, a dialog's accept, a menu action) and lets the event
// loop run to keep the windows painted. Nothing else of the program may run in there: it would
// find that call half done. So while work runs only painting, the progress window and the alerts
// the work itself brings up see events. Keys are dropped (with one beep; Escape cancels work that
// can be cancelled) and reach no window afterwards, also those that wait in the window system's
// queue when the work ends (work that cannot poll leaves them there): they are read and dropped
// before the work counts as ended. An
// input method's composition and commit are dropped too, and it hears that no window takes its
// text meanwhile. Clicks elsewhere are dropped; drops are refused; a window manager's request to close
// a window is carried out once the work has ended, and so is a quit or a close asked by its key (the
// actions carriedOver names); no object is deleted and no timer of the program
// fires until then (a deletion waits for the call that asked for it to return, as Qt's own rule
// has it); requests of other instances and the program's own deferred calls wait for the work's end
// (LongWork::whenIdle).
#pragma once

#include "text/LongWork.h"

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QInputMethodQueryEvent;
class QKeyEvent;
class QLabel;
class QPushButton;
class QWidget;
class QWindow;

class LongWorkHost : public QObject, public LongWork::Host {
public:
    // The application installs it for as long as it shows long work (see app/ui/AppLongWork.h).
    LongWorkHost();
    ~LongWorkHost() override;

    void begun(LongWork::Scope& scope) override;
    void ending(LongWork::Scope& scope) override;
    void pump(LongWork::Scope& scope) override;
    void cancellableChanged(LongWork::Scope& scope) override;
    void writingExpected(LongWork::Scope& scope) override;
    void paintOnly(LongWork::Scope& scope) override;

    // Typed while work runs, the shortcut of `action` (a quit, a close) is not dropped with the other
    // keys: the action is triggered once the work has ended, as the key would have, with its usual
    // questions; `refresh` runs first, as the key's own way there does (the menus' enabling).
    static void carryOver(QAction* action, std::function<void()> refresh);
    // The same for a close: the window the key was typed in is asked to close once the work has
    // ended, as the window manager's close is (whichever window is active by then).
    static void carryOverAsClose(QAction* action);

    // The progress window of the innermost scope that shows one, else null.
    static QWidget* progressWindow();
    // What it says the work is.
    static QString nameShown(const QWidget* progressWindow);
    // What it says of a work that can no longer be cancelled; empty while it can, or never could.
    static QString noteShown(const QWidget* progressWindow);
    // Its Cancel button, null when it has none.
    static QPushButton* cancelButton(QWidget* progressWindow);
    // For tests: called at every pump, after the progress window was shown when it was due, so a
    // test can act as the user would while the work runs.
    void setPumpHook(std::function<void()> hook) { pumpHook_ = std::move(hook); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class HeldPaints;
    class Waiting;

    void showWindow(LongWork::Scope& scope);
    void showWindowAtOnce(LongWork::Scope& scope);
    // A window the work itself brought up (an alert, a question) or a popup of one: it answers as
    // always while the work waits for it.
    bool isAlertOfTheWork(const QWidget* top) const;
    // An alert the work brings up shows the arrow while it is there.
    void alertShown(QObject* watched, QEvent::Type type);
    void restoreAlertCursors();
    // The work goes on after its alerts were answered: its window, hidden for them, shows again.
    void showAgainAfterAlerts(LongWork::Scope& scope);
    // What the filter does, by event: a timer of the program waits for the work's end; no window
    // but the work's own takes an input method's text; a deletion waits for the work's end; and
    // input is dropped, but for Escape, the mouse on the work's window and what the work's alerts
    // take, while a close asked meanwhile and a quit or a close typed are kept for the end.
    bool holdsTimer(QObject* watched) const;
    bool refusesInputMethod(QObject* watched, QInputMethodQueryEvent& query) const;
    bool defersDeletion(QObject* watched);
    bool dropsInput(QObject* watched, QEvent& event);

    int depth_ = 0;
    bool beeped_ = false;
    bool paintOnly_ = false;
    std::function<void()> pumpHook_;
    std::vector<QPointer<QObject>> alerts_;
    std::unique_ptr<HeldPaints> held_;
    std::unique_ptr<Waiting> waiting_;
    // The program's window that had the keys last (no progress window, no popup).
    QPointer<QWidget> lastActive_;
};
