// The busy cursor over every window of the program while the window's thread stays away from its
// event loop, whatever holds it and wherever it stops: the sign a desktop gives of a program that
// stops taking events.
//
// Nothing the window's thread runs has to say that it left its loop: the watchdog, on a thread and
// X connection of its own, hears only when that thread comes back. The event loop's wait (glib's,
// which Qt's loop runs on X) tells it each time it goes into the wait and comes out of it, and the
// watchdog sleeps meanwhile on the very things that wait sleeps on (its files and its time), so
// that it wakes with the thread even if the thread stops before a single instruction of the
// program's. From then on it looks ten times a second, and half a second without the thread coming
// back to a loop is a hold. An idle program costs the watchdog next to nothing: it sleeps as long
// as the window's thread does, and the thread wakes it only as it goes out and back in. An event
// loop run inside a command (an alert's, a dialog's, the pumps of long work) is a loop like the
// main one: what runs there takes events.
//
// Over a hold, the watchdog gives the program's windows the busy cursor themselves (the cursor of
// their X windows), so the pointer stays in the window it was in: the widget under it hears of no
// leaving and coming back, and clicks and keys go to the windows as before and wait there as they
// would. Once back, the window's thread gives its windows back the cursors the program set.
//
// With another event loop than glib's, nothing tells of the wait: the watchdog then wakes the
// window's thread ten times a second and counts a hold from the first time it does not answer.
#pragma once

#include <QObject>

#include <memory>
#include <thread>

class BusyCursorWatchdog : public QObject {
public:
    // How long the window's thread may stay away before the busy cursor shows, and how often the
    // watchdog looks while it is away from its wait (and asks it, when it cannot follow the wait).
    static constexpr int kAwayMs = 500;
    static constexpr int kLookEveryMs = 100;

    // Watches from now on, on X alone: on another platform, or without a connection of its own to
    // the X server, it does nothing.
    BusyCursorWatchdog();
    // The watchdog's thread has ended, and the busy cursor it showed has gone, when this returns.
    ~BusyCursorWatchdog() override;
    BusyCursorWatchdog(const BusyCursorWatchdog&) = delete;
    BusyCursorWatchdog& operator=(const BusyCursorWatchdog&) = delete;

    bool watching() const { return thread_.joinable(); }
    // Whether it follows the window's thread into its wait and out of it (glib's event loop), rather
    // than asking it ten times a second.
    bool followsTheWait() const;
    // How many times the watchdog's thread has woken and looked at the window's thread: a test
    // counts them over a hold or an idle second.
    int looks() const;
    // How many holds it has shown the busy cursor over.
    int holdsShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Shared;
    // Hands the watchdog the X windows of the program's windows; `going` is about to lose its own.
    void publishWindows(const QObject* going = nullptr);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};
