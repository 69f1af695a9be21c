// The busy cursor, the progress window and the input held while long work runs.
#include "shared/ui/LongWorkHost.h"

#include "shared/Localized.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The window naming the work. It never takes the keyboard: typing goes on in the window it was
// typed in, and no key can press its Cancel.
class ProgressWindow : public QWidget {
public:
    explicit ProgressWindow(LongWork::Scope& scope)
        : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowDoesNotAcceptFocus) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        setWindowTitle(QGuiApplication::applicationDisplayName());
        auto* label = new QLabel(scope.name(), this);
        label->setWordWrap(true);
        auto* bar = new QProgressBar(this);
        bar->setRange(0, 0); // no telling how far the work has come
        bar->setTextVisible(false);
        bar->setFocusPolicy(Qt::NoFocus);
        auto* row = new QHBoxLayout;
        row->addWidget(bar, 1);
        if (scope.cancellable()) {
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
        setFixedWidth(360);
    }
    QPushButton* cancel = nullptr;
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

// The widget that takes the keys typed at `object`: the focus widget of a window, or the widget.
QWidget* keyTarget(QObject* object) {
    if (auto* widget = qobject_cast<QWidget*>(object)) return widget;
    if (auto* window = qobject_cast<QWindow*>(object)) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window) return top->focusWidget() ? top->focusWidget() : top;
    }
    return nullptr;
}

// Only a widget that takes typed text gets the keys afterwards: on a button a space would press it.
bool takesText(const QWidget* widget) {
    return widget && widget->isEnabled() && widget->testAttribute(Qt::WA_InputMethodEnabled);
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

// Typing and moving the caret are kept for their window; a key with Ctrl, Alt or Meta would be a
// command, which the work's end makes stale: it is dropped.
bool isHeldForLater(const QEvent* event) {
    if (event->type() == QEvent::InputMethod) return true;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

LongWorkHost::LongWorkHost() {
    LongWork::setHost(this);
}

LongWorkHost::~LongWorkHost() {
    if (LongWork::host() == this) LongWork::setHost(nullptr);
}

void LongWorkHost::begun(LongWork::Scope& scope) {
    if (depth_++ == 0) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        qApp->installEventFilter(this);
    }
    // The menu that chose the command closes and the cursor changes before the work holds the
    // program.
    repaintNow();
    if (scope.expectedSize() > 0 && scope.expectedSize() >= LongWork::showAtOnceFrom()) showWindowAtOnce(scope);
}

void LongWorkHost::ending(LongWork::Scope& scope) {
    delete windowOf(scope);
    scope.hostData = nullptr;
    if (--depth_ > 0) return;
    qApp->removeEventFilter(this);
    restoreAlertCursors();
    QGuiApplication::restoreOverrideCursor();
    replayHeldKeys();
}

void LongWorkHost::pump(LongWork::Scope& scope) {
    // The work may not pump again for a while: the window is painted before it goes on.
    if (!windowOf(scope) && LongWork::elapsedMs(scope) >= LongWork::showAfterMs()) showWindowAtOnce(scope);
    if (pumpHook_) pumpHook_();
    // Timers wait for the work's end: what they would start is no part of it.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers);
}

void LongWorkHost::cancellableChanged(LongWork::Scope& scope) {
    ProgressWindow* window = windowOf(scope);
    if (window && window->cancel) window->cancel->setEnabled(scope.cancellable());
    // Writing a large text cannot poll: its window shows before it starts.
    if (!window && scope.expectedSize() > 0 && scope.expectedSize() >= LongWork::showAtOnceFrom())
        showWindowAtOnce(scope);
}

QWidget* LongWorkHost::progressWindow() {
    for (LongWork::Scope* scope = LongWork::current(); scope; scope = scope->outer())
        if (ProgressWindow* window = windowOf(*scope)) return window;
    return nullptr;
}

QString LongWorkHost::nameShown(const QWidget* progressWindow) {
    const QLabel* label = progressWindow ? progressWindow->findChild<QLabel*>() : nullptr;
    return label ? label->text() : QString();
}

QPushButton* LongWorkHost::cancelButton(QWidget* progressWindow) {
    auto* window = static_cast<ProgressWindow*>(progressWindow);
    return window ? window->cancel : nullptr;
}

void LongWorkHost::showWindow(LongWork::Scope& scope) {
    auto* window = new ProgressWindow(scope);
    window->setEnabled(true);
    if (QWidget* over = QApplication::activeWindow(); over && over != window) {
        window->adjustSize();
        const QRect frame = over->frameGeometry();
        window->move(frame.center().x() - window->width() / 2, frame.top() + frame.height() / 3);
        window->winId();
        if (window->windowHandle() && over->windowHandle())
            window->windowHandle()->setTransientParent(over->windowHandle());
    }
    scope.hostData = window;
    cancellableChanged(scope);
    window->show();
}

void LongWorkHost::showWindowAtOnce(LongWork::Scope& scope) {
    showWindow(scope);
    // The work that follows holds the program: the window must be on the screen and painted
    // before it starts. The window system shows it a moment after it is asked to.
    QWidget* window = windowOf(scope);
    QElapsedTimer waited;
    waited.start();
    while (window->windowHandle() && !window->windowHandle()->isExposed() && waited.elapsed() < 500) {
        repaintNow();
        QThread::msleep(5);
    }
    window->repaint();
    repaintNow();
}

void LongWorkHost::repaintNow() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
    QGuiApplication::sync();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
}

bool LongWorkHost::isProgressWindow(const QWindow* window) const {
    if (!window) return false;
    for (LongWork::Scope* scope = LongWork::current(); scope; scope = scope->outer())
        if (ProgressWindow* progress = windowOf(*scope); progress && progress->windowHandle() == window)
            return true;
    return false;
}

void LongWorkHost::alertShown(QObject* watched, QEvent::Type type) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->isWindow() || !widget->isModal()) return;
    const auto known = std::find(alerts_.begin(), alerts_.end(), watched);
    if (type == QEvent::Show && known == alerts_.end()) {
        alerts_.emplace_back(watched);
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    } else if (type == QEvent::Hide && known != alerts_.end()) {
        alerts_.erase(known);
        QGuiApplication::restoreOverrideCursor();
    }
}

void LongWorkHost::restoreAlertCursors() {
    for (std::size_t i = 0; i < alerts_.size(); ++i) QGuiApplication::restoreOverrideCursor();
    alerts_.clear();
}

bool LongWorkHost::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide) {
        alertShown(watched, type);
        return false;
    }
    const bool key = isKeyEvent(type);
    const bool pointer = isPointerEvent(type);
    const bool close = type == QEvent::Close && event->spontaneous();
    if (!key && !pointer && !close) return false;
    const QWindow* window = windowHandleOf(watched);
    const QWidget* top = topWidgetOf(watched);
    if (!window && !top) return false;
    if (isProgressWindow(window)) {
        // Only the mouse works there; a key never presses its button.
        if (pointer) return false;
        event->accept();
        if (close) event->ignore();
        return true;
    }
    // An alert that the work brought up answers as always.
    if ((top && top->isModal()) || (window && window->modality() != Qt::NonModal)) return false;
    if (close) {
        event->ignore();
        return true;
    }
    if (type == QEvent::ShortcutOverride) {
        // Taken by the window, so that no shortcut runs; the key press that follows is held.
        event->accept();
        return true;
    }
    if (key && isHeldForLater(event))
        if (QWidget* target = keyTarget(watched); takesText(target))
            held_.push_back({QPointer<QObject>(target), std::unique_ptr<QEvent>(event->clone())});
    return true;
}

void LongWorkHost::replayHeldKeys() {
    std::vector<Held> held;
    held.swap(held_);
    for (Held& h : held)
        if (h.receiver && takesText(qobject_cast<QWidget*>(h.receiver.data())))
            QCoreApplication::postEvent(h.receiver, h.event.release());
}
