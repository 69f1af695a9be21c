// The busy cursor, the progress window and what may run while long work runs.
#include "shared/ui/LongWorkHost.h"

#include "shared/Localized.h"
#include "shared/LongWorkLocalized.h"
#include "shared/ui/EventFence.h"
#include "shared/ui/QtParts.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The actions whose shortcuts, typed during work, are carried out once it has ended, and what
// runs before each.
struct CarriedOver {
    QPointer<QAction> action;
    std::function<void()> refresh;
    bool closesWindow = false;
};
std::vector<CarriedOver>& carriedOverActions() {
    static std::vector<CarriedOver> actions;
    return actions;
}

// Events that run nothing of the program: timers and sockets (another instance's request) wait for
// the work's end, what else comes in passes the host's filter.
constexpr auto kNoProgramEvents =
    QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers | QEventLoop::ExcludeSocketNotifiers;

// The window naming the work. No key presses its Cancel (Escape cancels the work wherever it is
// typed). The window of work that may begin with no window of the program active (an opening, its
// checkup) takes the keyboard, so that Escape reaches the program when nothing else of it has the
// focus (an opening at launch); any other never does: typing goes on in the window it was typed
// in.
class ProgressWindow : public QWidget {
public:
    explicit ProgressWindow(LongWork::Scope& scope)
        : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
          takesKeys(scope.escapeCancels() && scope.cancellable()) {
        if (!takesKeys) {
            setWindowFlag(Qt::WindowDoesNotAcceptFocus);
            setAttribute(Qt::WA_ShowWithoutActivating);
        }
        setFocusPolicy(Qt::NoFocus);
        setWindowTitle(QGuiApplication::applicationDisplayName());
        auto* label = new QLabel(scope.name(), this);
        label->setObjectName(QStringLiteral("LongWorkName"));
        label->setWordWrap(true);
        auto* bar = new QProgressBar(this);
        bar->setRange(0, 0); // no telling how far the work has come
        bar->setTextVisible(false);
        bar->setFocusPolicy(Qt::NoFocus);
        auto* row = new QHBoxLayout;
        row->addWidget(bar, 1);
        // Work that could be cancelled keeps its Cancel once it writes, disabled, with a word why:
        // a button that does nothing would break its promise silently.
        if (scope.offersCancel()) {
            cancel = new QPushButton(Localized::kCancel(), this);
            cancel->setObjectName(QStringLiteral("LongWorkCancel"));
            cancel->setFocusPolicy(Qt::NoFocus);
            cancel->setAutoDefault(false);
            cancel->setDefault(false);
            QObject::connect(cancel, &QPushButton::clicked, this, [&scope] { scope.cancel(); });
            row->addWidget(cancel);
        }
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 16, 20, 16);
        layout->addWidget(label);
        layout->addLayout(row);
        if (cancel) {
            noCancel = new QLabel(LongWorkLocalized::kCannotCancelNow(), this);
            noCancel->setObjectName(QStringLiteral("LongWorkCannotCancel"));
            noCancel->setWordWrap(true);
            noCancel->setVisible(!scope.cancellable());
            layout->addWidget(noCancel);
        }
        setFixedWidth(360);
        asked.start();
    }
    QPushButton* cancel = nullptr;
    QLabel* noCancel = nullptr; // says that the work can no longer be cancelled
    QElapsedTimer asked; // since the window was made, to be shown at once
    const bool takesKeys;
    // Hidden while an alert or a question of the work waits: shown again when the work goes on.
    bool hiddenForAlert = false;
    // The program's window that was active when this one took the keys: active again after it.
    QPointer<QWidget> activeBefore;
    // The window that a close typed while this one has the keys closes: the program's window that
    // had them last before it showed.
    QPointer<QWidget> closes;
};

ProgressWindow* windowOf(const LongWork::Scope& scope) {
    return static_cast<ProgressWindow*>(scope.hostData);
}

QWidget* topWidgetOf(QObject* object) {
    if (auto* widget = qobject_cast<QWidget*>(object)) return widget->window();
    return nullptr;
}

QWindow* windowHandleOf(QObject* object) {
    if (auto* window = qobject_cast<QWindow*>(object)) return window;
    if (QWidget* top = topWidgetOf(object)) return top->windowHandle();
    return nullptr;
}

bool isKeyEvent(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride ||
           type == QEvent::InputMethod;
}

bool isPointerEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

bool isDragEvent(QEvent::Type type) {
    return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop ||
           type == QEvent::DragLeave;
}

// A plain Escape is the user's word to stop the work: it cancels the innermost work while that can
// still be cancelled, as a click on its Cancel does (the work itself hears it at its next poll).
bool cancelledByEscape(const QKeyEvent& key) {
    if (key.key() != Qt::Key_Escape || (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    LongWork::Scope* scope = LongWork::current();
    if (!scope || !scope->cancellable()) return false;
    scope->cancel();
    return true;
}

// The widget behind a window system window, or the top widget of a widget.
QWidget* topOf(QObject* object) {
    if (QWidget* top = topWidgetOf(object)) return top;
    if (auto* window = qobject_cast<QWindow*>(object)) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window) return top;
    }
    return nullptr;
}

// A timer of the program (QTimer, or the one behind QTimer::singleShot with an interval): its
// timeout would run a command of the program. Qt's own timers (animations, a caret's blink, a
// view's delayed layout) only paint and keep running.
bool isProgramTimer(const QObject* object) {
    if (qobject_cast<const QTimer*>(object)) return true;
    return QtParts::isSingleShotTimer(object);
}

// Whether `window` is the window of some work that runs now.
bool isProgressWindow(const QWindow* window) {
    if (!window) return false;
    for (LongWork::Scope* scope = LongWork::current(); scope; scope = scope->outer())
        if (ProgressWindow* progress = windowOf(*scope); progress && progress->windowHandle() == window)
            return true;
    return false;
}

// The Cancel of the scope's window enabled while the work can be cancelled; once it cannot, its
// window says so.
void updateCancel(LongWork::Scope& scope) {
    ProgressWindow* window = windowOf(scope);
    if (!window || !window->cancel) return;
    window->cancel->setEnabled(scope.cancellable());
    if (window->noCancel->isHidden() == scope.cancellable()) return;
    window->noCancel->setVisible(!scope.cancellable());
    window->adjustSize();
}

// The window of work begun with Escape::Cancels takes the keys when no window of the program has
// them.
void takeKeys(QWidget* shown, QWidget* activeBefore) {
    auto* window = static_cast<ProgressWindow*>(shown);
    if (!window->takesKeys) return;
    window->activeBefore = activeBefore;
    // Keys typed in a window of the program reach the host's filter anyway; with none of them
    // active, they would reach no window of the program at all.
    if (!activeBefore) window->activateWindow();
}

// Shown again once the inner work that hid it has ended.
void reshowWindow(LongWork::Scope& scope) {
    ProgressWindow* window = windowOf(scope);
    window->show();
    takeKeys(window, window->activeBefore);
}

void closeWindow(LongWork::Scope& scope) {
    ProgressWindow* window = windowOf(scope);
    scope.hostData = nullptr;
    if (!window) return;
    const bool hadKeys = window->takesKeys && QApplication::activeWindow() == window;
    const QPointer<QWidget> before = window->activeBefore;
    delete window;
    // The window that had the keys before the work's window took them has them again.
    if (hadKeys && before && before->isVisible()) before->activateWindow();
}

void repaintNow() {
    constexpr auto kPaintOnly = QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers |
                                QEventLoop::ExcludeSocketNotifiers;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(kPaintOnly);
    QGuiApplication::sync();
    QCoreApplication::processEvents(kPaintOnly);
}

// Until the window is on the screen and painted, for at most half a second from its showing.
void waitUntilPainted(QWidget* window) {
    // The work that follows holds the program: the window must be on the screen and painted
    // before it starts. The window system shows it a moment after it is asked to.
    const QElapsedTimer& asked = static_cast<ProgressWindow*>(window)->asked;
    while (window->windowHandle() && !window->windowHandle()->isExposed() && asked.elapsed() < 500) {
        repaintNow();
        QThread::msleep(5);
    }
    window->repaint();
    repaintNow();
}

// Every progress window goes before an alert or a question of the work shows.
void hideForAlert() {
    // Told before the alert is on the screen (Qt sends the show event first). The alert stands
    // alone while it waits for the user, and nothing of the work runs behind it: a hidden window's
    // bar stops its animation, which would otherwise paint on for as long as the alert waits.
    for (LongWork::Scope* scope = LongWork::current(); scope; scope = scope->outer())
        if (ProgressWindow* window = windowOf(*scope); window && window->isVisible()) {
            window->hiddenForAlert = true;
            window->hide();
        }
}

void closePopups() {
    for (int i = 0; i < 8; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) return;
        popup->close();
        if (QApplication::activePopupWidget() == popup) return;
    }
}
} // namespace

// Paints and resizes of the windows the work may be rewriting, held while only the work's own
// windows paint (LongWork::keepPainting), and given to them once they all may paint again.
class LongWorkHost::HeldPaints {
public:
    explicit HeldPaints(const LongWorkHost& host) : host_(host) {}

    // A paint of such a window: asked again once they all may.
    bool paint(QObject* watched) {
        const QWidget* top = topOf(watched);
        if (top && (host_.isAlertOfTheWork(top) || isProgressWindow(top->windowHandle()))) return false;
        if (const auto* window = qobject_cast<QWindow*>(watched); window && isProgressWindow(window))
            return false;
        if (std::find(paints_.begin(), paints_.end(), watched) == paints_.end())
            paints_.emplace_back(watched);
        return true;
    }
    // A resize of such a window (the window manager's, or the user's on its frame) would lay out a
    // text that is half written: the window takes its new size once they all may paint.
    bool resize(QObject* watched) {
        auto* window = qobject_cast<QWindow*>(watched);
        if (!window || isProgressWindow(window)) return false;
        if (const QWidget* top = topOf(watched); top && host_.isAlertOfTheWork(top)) return false;
        if (std::find(resizes_.begin(), resizes_.end(), window) == resizes_.end())
            resizes_.emplace_back(window);
        return true;
    }
    void release() {
        std::vector<QPointer<QWindow>> resized;
        resized.swap(resizes_);
        for (const QPointer<QWindow>& window : resized) {
            if (!window) continue;
            // The window already has its new geometry; its widget takes it from there.
            QResizeEvent event(window->size(), window->size());
            QCoreApplication::sendEvent(window, &event);
        }
        std::vector<QPointer<QObject>> held;
        held.swap(paints_);
        for (const QPointer<QObject>& object : held) {
            if (!object) continue;
            // A window's first expose is what lets its widgets paint at all (it marks them mapped):
            // a held one is given again, for all of the window, as is a later one.
            if (auto* window = qobject_cast<QWindow*>(object.data()); window && window->isExposed()) {
                QExposeEvent expose(QRegion(QRect(QPoint(), window->size())));
                QCoreApplication::sendEvent(window, &expose);
            }
            // What the held paint would have painted: all of the window.
            if (QWidget* top = topOf(object)) top->update();
            QCoreApplication::postEvent(object, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        }
    }

private:
    const LongWorkHost& host_;
    std::vector<QPointer<QObject>> paints_;
    std::vector<QPointer<QWindow>> resizes_;
};

// What waits for the work's end: deletions, then the windows' close requests, then the actions
// whose keys were typed meanwhile.
class LongWorkHost::Waiting {
public:
    // The object may be in use on the stack below the work (a dialog whose accept started it): it
    // goes once the work has ended and that call has returned.
    void deleteLater(QObject* object) { deletions_.emplace_back(object); }
    // The frame's close button, or a close typed: asked again once the work has ended, with the
    // usual question; asked once however often it came.
    void close(QWidget* window) {
        if (window && std::find(closes_.begin(), closes_.end(), window) == closes_.end())
            closes_.emplace_back(window);
    }
    // The key typed meanwhile in `top` is the shortcut of an action carried over: it is kept for
    // the end.
    void keep(const QKeyEvent& key, QWidget* top) {
        if (key.isAutoRepeat()) return;
        const QKeySequence typed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
        for (const CarriedOver& c : carriedOverActions()) {
            QAction* action = c.action;
            if (!action) continue;
            const QList<QKeySequence> shortcuts = action->shortcuts();
            const bool matches =
                std::any_of(shortcuts.begin(), shortcuts.end(), [&](const QKeySequence& shortcut) {
                    return shortcut.matches(typed) == QKeySequence::ExactMatch;
                });
            if (!matches) continue;
            if (c.closesWindow) {
                // Typed while the work's window has the keys, the close is meant for the program's
                // window behind it.
                close(top && isProgressWindow(top->windowHandle())
                          ? static_cast<ProgressWindow*>(top)->closes.data()
                          : top);
            } else if (std::find(carried_.begin(), carried_.end(), action) == carried_.end()) {
                carried_.push_back(action);
            }
        }
    }
    void carryOut() {
        std::vector<QPointer<QObject>> deletions;
        deletions.swap(deletions_);
        // Qt's rule again: each goes when the call that is on the stack now has returned.
        for (const QPointer<QObject>& object : deletions)
            if (object) object->deleteLater();
        std::vector<QPointer<QWidget>> closes;
        closes.swap(closes_);
        for (const QPointer<QWidget>& window : closes)
            if (window) LongWork::later(window, [window] { window->close(); });
        std::vector<QPointer<QAction>> carried;
        carried.swap(carried_);
        for (const QPointer<QAction>& action : carried) {
            if (!action) continue;
            LongWork::later(action, [action] {
                for (const CarriedOver& c : carriedOverActions())
                    if (c.action == action && c.refresh) c.refresh();
                if (action) action->trigger();
            });
        }
    }

private:
    std::vector<QPointer<QObject>> deletions_;
    std::vector<QPointer<QWidget>> closes_;
    std::vector<QPointer<QAction>> carried_;
};

LongWorkHost::LongWorkHost()
    : held_(std::make_unique<HeldPaints>(*this)), waiting_(std::make_unique<Waiting>()) {
    // A close typed in a progress window that took the keys is meant for the program's window that
    // had them last, perhaps before another program's window took them.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
            QWidget* top = topOf(focus);
            if (top && !isProgressWindow(focus) && top->windowType() != Qt::Popup &&
                top->windowType() != Qt::ToolTip)
                lastActive_ = top;
        });
}

LongWorkHost::~LongWorkHost() = default;

void LongWorkHost::begun(LongWork::Scope& scope) {
    if (depth_++ == 0) {
        // An open popup (a menu, a name completion list) would take every click and key while an
        // alert of the work waits for an answer.
        closePopups();
        beeped_ = false;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        qApp->installEventFilter(this);
        // The input method hears that no window takes its text now (the filter answers so): it
        // hands the keys on as keys, which are dropped, instead of composing with them.
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    }
    // The menu that chose the command closes and the cursor changes before the work holds the
    // program.
    repaintNow();
    if (scope.expectedSize() > 0 && scope.expectedSize() >= LongWork::showAtOnceFrom())
        showWindowAtOnce(scope);
}

void LongWorkHost::ending(LongWork::Scope& scope) {
    closeWindow(scope);
    if (depth_ > 1) {
        --depth_;
        // The outer work's window, hidden while this work showed its own, names what runs again.
        for (LongWork::Scope* outer = scope.outer(); outer; outer = outer->outer())
            if (ProgressWindow* window = windowOf(*outer)) {
                if (!window->isVisible()) reshowWindow(*outer);
                break;
            }
        return;
    }
    // The user sees the work end when the busy cursor goes: the cursor is given back first, so
    // that the X server changes it before it takes the read-through's message below. Whatever the
    // user typed or clicked while the busy cursor showed then lies before that message.
    restoreAlertCursors();
    QGuiApplication::restoreOverrideCursor();
    // Work that held the program without looking at the window system (a save, an undo, the
    // writing of a whole text) left what was typed and clicked meanwhile in the window system's
    // queue: it is read now, while the filter still drops it, so that none of it reaches a window
    // after the work. The work counts as running until then, however long a busy X server takes:
    // a wait cut short would let the rest of it reach the windows.
    EventFence::readThrough(kNoProgramEvents);
    held_->release();
    depth_ = 0;
    qApp->removeEventFilter(this);
    // The focus takes an input method's text again.
    QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
    waiting_->carryOut();
}

void LongWorkHost::pump(LongWork::Scope& scope) {
    showAgainAfterAlerts(scope);
    // The work may not pump again for a while: the window is painted before it goes on.
    if (!windowOf(scope) && LongWork::elapsedMs(scope) >= LongWork::showAfterMs()) showWindowAtOnce(scope);
    if (pumpHook_) pumpHook_();
    QCoreApplication::processEvents(kNoProgramEvents);
    held_->release();
}

void LongWorkHost::paintOnly(LongWork::Scope& scope) {
    showAgainAfterAlerts(scope);
    // The step cannot wait for the window system: the window comes and is painted at the next
    // calls, while the step goes on.
    if (!windowOf(scope) && LongWork::elapsedMs(scope) >= LongWork::showAfterMs()) showWindow(scope);
    if (pumpHook_) pumpHook_();
    paintOnly_ = true;
    QCoreApplication::processEvents(kNoProgramEvents);
    paintOnly_ = false;
}

void LongWorkHost::cancellableChanged(LongWork::Scope& scope) {
    showAgainAfterAlerts(scope);
    updateCancel(scope);
    // Writing a large text cannot poll: its window shows before it starts. One asked for earlier
    // may still be on its way; one shown already says that Cancel is gone before the writing holds
    // the program.
    ProgressWindow* window = windowOf(scope);
    if (!window && scope.expectedSize() > 0 && scope.expectedSize() >= LongWork::showAtOnceFrom())
        showWindowAtOnce(scope);
    else if (window && window->isVisible())
        waitUntilPainted(window);
}

void LongWorkHost::writingExpected(LongWork::Scope& scope) {
    showAgainAfterAlerts(scope);
    // The window system takes a moment to show a window (a busy window manager, many): asked for
    // now, it comes while the work still polls, whose pumps paint it, and is there when the
    // writing starts.
    if (!windowOf(scope) && scope.expectedSize() > 0 && scope.expectedSize() >= LongWork::showAtOnceFrom())
        showWindow(scope);
}

QWidget* LongWorkHost::progressWindow() {
    for (LongWork::Scope* scope = LongWork::current(); scope; scope = scope->outer())
        if (ProgressWindow* window = windowOf(*scope)) return window;
    return nullptr;
}

QString LongWorkHost::nameShown(const QWidget* progressWindow) {
    const QLabel* label =
        progressWindow ? progressWindow->findChild<QLabel*>(QStringLiteral("LongWorkName")) : nullptr;
    return label ? label->text() : QString();
}

QString LongWorkHost::noteShown(const QWidget* progressWindow) {
    const QLabel* label =
        progressWindow ? progressWindow->findChild<QLabel*>(QStringLiteral("LongWorkCannotCancel")) : nullptr;
    return label && !label->isHidden() ? label->text() : QString();
}

QPushButton* LongWorkHost::cancelButton(QWidget* progressWindow) {
    auto* window = static_cast<ProgressWindow*>(progressWindow);
    return window ? window->cancel : nullptr;
}

void LongWorkHost::showWindow(LongWork::Scope& scope) {
    // One window at a time: work started inside other work hides the outer work's window while it
    // shows its own.
    QWidget* hidden = nullptr;
    for (LongWork::Scope* outer = scope.outer(); outer; outer = outer->outer())
        if (ProgressWindow* window = windowOf(*outer); window && window->isVisible()) {
            hidden = window;
            window->hide();
        }
    auto* window = new ProgressWindow(scope);
    window->setEnabled(true);
    QWidget* over = QApplication::activeWindow();
    if (hidden && over == hidden) over = static_cast<ProgressWindow*>(hidden)->activeBefore;
    window->closes = over ? over : lastActive_.data();
    if (over && over != window) {
        window->adjustSize();
        const QRect frame = over->frameGeometry();
        window->move(frame.center().x() - window->width() / 2, frame.top() + frame.height() / 3);
        window->winId();
        if (window->windowHandle() && over->windowHandle())
            window->windowHandle()->setTransientParent(over->windowHandle());
    }
    scope.hostData = window;
    updateCancel(scope);
    window->show();
    takeKeys(window, over);
}

void LongWorkHost::showWindowAtOnce(LongWork::Scope& scope) {
    showWindow(scope);
    waitUntilPainted(windowOf(scope));
}

void LongWorkHost::alertShown(QObject* watched, QEvent::Type type) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->isWindow() || !widget->isModal()) return;
    const auto known = std::find(alerts_.begin(), alerts_.end(), watched);
    if (type == QEvent::Show && known == alerts_.end()) {
        alerts_.emplace_back(watched);
        hideForAlert();
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    } else if (type == QEvent::Hide && known != alerts_.end()) {
        alerts_.erase(known);
        QGuiApplication::restoreOverrideCursor();
    }
}

void LongWorkHost::showAgainAfterAlerts(LongWork::Scope& scope) {
    ProgressWindow* window = windowOf(scope);
    if (!window || !window->hiddenForAlert || !alerts_.empty()) return;
    window->hiddenForAlert = false;
    reshowWindow(scope);
}

void LongWorkHost::restoreAlertCursors() {
    for (std::size_t i = 0; i < alerts_.size(); ++i)
        QGuiApplication::restoreOverrideCursor();
    alerts_.clear();
}

bool LongWorkHost::isAlertOfTheWork(const QWidget* top) const {
    for (int hops = 0; top && hops < 8; ++hops) {
        if (std::find(alerts_.begin(), alerts_.end(), top) != alerts_.end()) return true;
        // A popup of an alert (a list opened in it) belongs to the alert.
        const QWidget* parent = top->parentWidget();
        top = parent ? parent->window() : nullptr;
    }
    return false;
}

bool LongWorkHost::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
        alertShown(watched, event->type());
        return false;
    case QEvent::Expose:
    case QEvent::UpdateRequest:
        return paintOnly_ && held_->paint(watched);
    case QEvent::Resize:
        return paintOnly_ && held_->resize(watched);
    case QEvent::Timer:
        return holdsTimer(watched);
    case QEvent::InputMethodQuery:
        return refusesInputMethod(watched, *static_cast<QInputMethodQueryEvent*>(event));
    case QEvent::DeferredDelete:
        return defersDeletion(watched);
    default:
        return dropsInput(watched, *event);
    }
}

bool LongWorkHost::holdsTimer(QObject* watched) const {
    // Swallowed, the timer fires again at its next interval, after the work.
    if (!isProgramTimer(watched)) return false;
    for (QObject* o = watched->parent(); o; o = o->parent())
        if (auto* widget = qobject_cast<QWidget*>(o))
            return !(isAlertOfTheWork(widget->window()) ||
                     isProgressWindow(widget->window()->windowHandle()));
    return true;
}

bool LongWorkHost::refusesInputMethod(QObject* watched, QInputMethodQueryEvent& query) const {
    // No window but the work's own takes an input method's text meanwhile; what the others would
    // answer may be half written.
    const QWidget* top = topOf(watched);
    if (top && (isAlertOfTheWork(top) || isProgressWindow(top->windowHandle()))) return false;
    if (query.queries() & Qt::ImEnabled) query.setValue(Qt::ImEnabled, false);
    return true;
}

bool LongWorkHost::defersDeletion(QObject* watched) {
    QWidget* top = topWidgetOf(watched);
    if (top && (isAlertOfTheWork(top) || isProgressWindow(top->windowHandle()))) return false;
    waiting_->deleteLater(watched);
    return true;
}

bool LongWorkHost::dropsInput(QObject* watched, QEvent& event) {
    const QEvent::Type type = event.type();
    const bool key = isKeyEvent(type);
    const bool pointer = isPointerEvent(type);
    const bool close = type == QEvent::Close && event.spontaneous();
    const bool drag = isDragEvent(type);
    if (!key && !pointer && !close && !drag) return false;
    const QWindow* window = windowHandleOf(watched);
    QWidget* top = topOf(watched);
    if (!window && !top) return false;
    if (isProgressWindow(window)) {
        // Only the mouse works there; a key never presses its button.
        if (pointer) return false;
    } else if (top && isAlertOfTheWork(top)) {
        // An alert that the work brought up answers as always.
        return false;
    } else if (close && top) {
        // The frame's close button: asked again once the work has ended, with the usual question.
        waiting_->close(top);
    }
    if (type == QEvent::KeyPress) {
        const auto& typed = static_cast<const QKeyEvent&>(event);
        if (cancelledByEscape(typed)) {
            event.accept();
            return true;
        }
        waiting_->keep(typed, top);
        if (!beeped_) {
            beeped_ = true;
            QApplication::beep();
        }
    }
    if (close || drag)
        event.ignore(); // a drop is refused: where it would go is being rewritten
    else
        event.accept();
    return true;
}

void LongWorkHost::carryOver(QAction* action, std::function<void()> refresh) {
    std::erase_if(carriedOverActions(), [](const CarriedOver& c) { return !c.action; });
    carriedOverActions().push_back({action, std::move(refresh), false});
}

void LongWorkHost::carryOverAsClose(QAction* action) {
    std::erase_if(carriedOverActions(), [](const CarriedOver& c) { return !c.action; });
    carriedOverActions().push_back({action, {}, true});
}
