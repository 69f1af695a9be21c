// The busy cursor over every window of the program while the window's thread stays away from its
// event loop, whatever holds it: the sign a desktop gives of a program that stops taking events.
//
// The window's thread notes when it goes back to waiting for events and when it leaves that wait; a
// thread of the watchdog's own, on an X connection of its own, looks ten times a second. Once the
// window's thread has been away for half a second, it lays a window that takes no input and shows
// the busy cursor over each of the program's windows, and takes them away when the thread is back.
// Clicks and keys go through to the program's windows as before, and wait there as they would.
// An event loop run inside a command (an alert's, the pumps of long work) counts as being back: what
// runs there takes events.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <memory>
#include <thread>

class BusyCursorWatchdog : public QObject, public QAbstractNativeEventFilter {
public:
    // How long the window's thread may stay away before the busy cursor shows, and how often the
    // watchdog looks.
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
    // How many times the watchdog has looked at the window's thread (and shown or taken away the
    // busy cursor as it found it): a test waits for a look that came late enough to show it.
    int looks() const;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Shared;
    // Hands the watchdog the X windows of the program's top-level windows; `going` is about to lose
    // its own.
    void publishWindows(const QObject* going = nullptr);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};
