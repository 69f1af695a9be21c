// Window placement on the real screens, through the placement rules.
#include "shared/ui/WindowEx.h"
#include "shared/ui/FrameExtents.h"
#include "shared/ui/WindowOrder.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMargins>
#include <QMoveEvent>
#include <QPointer>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <vector>

using WindowPlacement::StoredFrame;

namespace {

// The screens with the primary one first, as the placement rules number them.
QList<QScreen*> screensMainFirst() {
    QList<QScreen*> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen()) screens.append(primary);
    for (QScreen* s : QGuiApplication::screens())
        if (!screens.contains(s)) screens.append(s);
    return screens;
}

QList<QRect> geometries(const QList<QScreen*>& screens) {
    QList<QRect> rects;
    for (QScreen* s : screens)
        rects.append(s->geometry());
    return rects;
}

QList<QRect> availableAreas(const QList<QScreen*>& screens) {
    QList<QRect> rects;
    for (QScreen* s : screens)
        rects.append(s->availableGeometry());
    return rects;
}

// What the frame adds to the content: the title bar and borders. Nothing until the window system
// has decorated the window (a window keeps its frame while hidden again).
QSize decoration(const QWidget* window) {
    return window->frameGeometry().size() - window->geometry().size();
}

bool frameKnown(const QWidget* window) {
    return !decoration(window).isNull();
}

// The decoration last seen on any window: it stands in for the frame of a window not decorated
// yet, so that placing such a window keeps its content size.
QSize& lastKnownExtra() {
    // No decoration until one is seen (a default QSize is -1 by -1, which would make every window
    // placed before the first decoration a pixel too large).
    static QSize extra(0, 0);
    return extra;
}

const char* const kTold = "tovarelFrameExtentsTold";

// Qt's report of where the native window of a window that has not shown stands (`event`, a move
// or a resize of `handle`) is taken for the frame's margins it brings, while the window keeps the
// bounds it was given: until the window shows, they are the program's, and Qt gives them to the
// native window at the show. A native window made before the window was placed (to ask the window
// manager for the decoration) has a place of its own, centred on the screen at the window's size
// then, and Qt reports it from the event loop: a window that waits for its text while the loop runs
// (an opening that prepares the text) would otherwise show there.
void passOnKeepingBounds(QWidget* window, QWindow* handle, QEvent* event) {
    const QRect bounds = window->geometry();
    static_cast<QObject*>(handle)->event(event);
    if (window->geometry() != bounds) window->setGeometry(bounds);
}

// Qt gives a widget the frame margins its window has at the window's moves and resizes only: the
// margins the window manager set since (a frame put around content that stayed where it was, a
// late answer to the frame-extents request) would reach the widget only at the next one. The
// widget takes its window's margins at once, as at a move to where it stands; not while a move of
// its own is on its way to the window system (that one brings the margins when it is done), which
// only a shown window's moves are.
void takeFrameMargins(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (!handle || !handle->handle()) return;
    if (window->isVisible() && handle->geometry() != window->geometry()) return;
    const QRect frame = window->frameGeometry();
    const QRect content = window->geometry();
    const QMargins widgetMargins(content.left() - frame.left(), content.top() - frame.top(),
                                 frame.right() - content.right(), frame.bottom() - content.bottom());
    if (handle->frameMargins() == widgetMargins) return;
    QMoveEvent same(handle->position(), handle->position());
    if (window->isVisible())
        QCoreApplication::sendEvent(handle, &same);
    else
        passOnKeepingBounds(window, handle, &same);
}

// What the window manager told of the window's decoration, if it was asked and answered.
std::optional<QMargins> keptMargins(const QWidget* window) {
    const QVariant kept = window->property(kTold);
    if (kept.typeId() != QMetaType::fromType<QMargins>().id()) return std::nullopt;
    return kept.value<QMargins>();
}

// The decoration the window manager said it will give a window not decorated yet: asked once for
// each window, while it is not shown (the answer, or that there was none, is kept on the window).
std::optional<QMargins> toldMargins(const QWidget* window) {
    if (!window->isWindow() || frameKnown(window)) return std::nullopt;
    if (!window->property(kTold).isValid()) {
        if (window->isVisible()) return std::nullopt;
        auto* w = const_cast<QWidget*>(window);
        const std::optional<QMargins> told = FrameExtents::request(w);
        w->setProperty(kTold, told ? QVariant::fromValue(*told) : QVariant(false));
    }
    return keptMargins(window);
}

// Whether a decorated window was placed with the decoration it was told and got that one.
bool placedAsTold(const QWidget* window) {
    const std::optional<QMargins> told = keptMargins(window);
    return told &&
           window->geometry().topLeft() - window->frameGeometry().topLeft() ==
               QPoint(told->left(), told->top()) &&
           decoration(window) == QSize(told->left() + told->right(), told->top() + told->bottom());
}

QSize frameExtra(const QWidget* window) {
    const QSize extra = decoration(window);
    if (extra.isNull()) {
        // A window placed with a guessed decoration moves and shrinks as soon as it is decorated
        // (and a document window's text is wrapped and measured twice): the window manager's own
        // answer comes first.
        if (const std::optional<QMargins> told = toldMargins(window))
            return QSize(told->left() + told->right(), told->top() + told->bottom());
        return lastKnownExtra();
    }
    lastKnownExtra() = extra;
    return extra;
}

// The outer frame, or the frame the window will have once decorated as the last window was.
QRect outerFrame(const QWidget* window) {
    // A window not decorated yet stands where its content does; with the decoration told, its
    // frame will reach out around it.
    QPoint topLeft = window->frameGeometry().topLeft();
    if (const std::optional<QMargins> told = toldMargins(window))
        topLeft -= QPoint(told->left(), told->top());
    return QRect(topLeft, window->size() + frameExtra(window));
}

// Sets the outer frame from the decoration known or guessed now.
void applyOuterFrame(QWidget* window, const QRect& frame) {
    const QSize extra = frameExtra(window);
    window->resize(frame.width() - extra.width(), frame.height() - extra.height());
    // A window's position is that of its frame; one not decorated yet has no frame, and the window
    // manager puts its content where it is moved to. With the decoration told beforehand, the
    // content goes where it will stand inside the frame.
    const std::optional<QMargins> told = toldMargins(window);
    window->move(frame.x() + (told ? told->left() : 0), frame.y() + (told ? told->top() : 0));
}

// The placements asked for while a window has no frame yet. Each ran at once with a guessed
// decoration; the window system decorates a window only after it is shown, so once the real frame
// is known they run again in their order and the window ends as they meant: a stored frame as the
// outer frame, a rule on the real bounds (content kept where it fits). The frame may become known
// with no event to the widget (the window manager framed the content where it stood), so the
// window system's own reports are watched too.
//
// Until it shows, the window keeps the bounds they gave it whatever Qt reports of its native
// window (see passOnKeepingBounds). Once they ran again, the frame they meant stands for the
// window (placedFrame) until the X server has the window there.
class PendingPlacement : public QObject {
public:
    using Step = std::function<void(QWidget*)>;

    // The placement still waiting for the window's frame (`orLanding`: or for the window to stand
    // where it meant), or null.
    static PendingPlacement* of(const QWidget* window, bool orLanding = false) {
        PendingPlacement* pending = nullptr;
        const QObjectList children = window->children();
        for (QObject* child : children) {
            auto* candidate = dynamic_cast<PendingPlacement*>(child);
            if (candidate && !candidate->landed_ && (orLanding || !candidate->done_)) pending = candidate;
        }
        return pending;
    }

    // `fresh`: the step sets the whole frame, so the steps before it no longer matter. Called once
    // the step has run: the window's bounds are then those it meant.
    static void add(QWidget* window, Step step, bool fresh) {
        PendingPlacement* pending = of(window);
        if (!pending) pending = new PendingPlacement(window);
        if (fresh) pending->steps_.clear();
        pending->steps_.push_back(std::move(step));
        pending->frame_ = outerFrame(window);
        pending->watchNativeWindow();
    }

    // The outer frame the steps gave the window.
    QRect frame() const { return frame_; }

    // Once the steps ran on the framed window: whether the window system shows it where they
    // meant. Until then Qt's reports may still bring places the window manager gave on the way
    // (the content at the screen's corner while it is put into its frame).
    bool landed() {
        if (landed_) return true;
        if (!done_) return false;
        const std::optional<QRect> onScreen = FrameExtents::frameOnScreen(window_);
        if (onScreen ? *onScreen != frame_ : QGuiApplication::platformName() == QLatin1String("xcb"))
            return false;
        landed_ = true;
        window_->removeEventFilter(this);
        deleteLater();
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (t != QEvent::Show && t != QEvent::Move && t != QEvent::Resize) return false;
        if (watched == nativeWindow_) {
            if (t == QEvent::Show || window_->isVisible() || passingOn_) return false;
            passingOn_ = true;
            passOnKeepingBounds(window_, nativeWindow_, event);
            passingOn_ = false;
            return true;
        }
        if (watched == window_) {
            if (done_)
                landed();
            else
                placeIfFramed();
        }
        return false;
    }

private:
    explicit PendingPlacement(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
        FrameExtents::watch(window, this, [this] { placeIfFramed(); });
    }

    void watchNativeWindow() {
        QWindow* handle = window_->windowHandle();
        if (!handle || handle == nativeWindow_) return;
        if (nativeWindow_) nativeWindow_->removeEventFilter(this);
        nativeWindow_ = handle;
        handle->installEventFilter(this);
    }

    void placeIfFramed() {
        if (done_) return;
        takeFrameMargins(window_);
        if (!window_->isVisible() || !frameKnown(window_)) return;
        done_ = true;
        if (nativeWindow_) nativeWindow_->removeEventFilter(this);
        const std::vector<Step> steps = std::move(steps_);
        lastKnownExtra() = decoration(window_);
        // Placed with the decoration the window manager told, and given that one: already where
        // the steps meant it.
        if (!placedAsTold(window_)) {
            for (const Step& step : steps)
                step(window_);
            // Where the steps put the window with its real decoration; the window system follows.
            frame_ = outerFrame(window_);
        }
        landed();
    }

    QWidget* window_;
    std::vector<Step> steps_;
    QPointer<QWindow> nativeWindow_;
    QRect frame_; // the outer frame as the steps meant it
    bool done_ = false;
    bool landed_ = false;
    bool passingOn_ = false;
};

void placeLater(QWidget* window, bool fresh, PendingPlacement::Step step) {
    if (!frameKnown(window)) PendingPlacement::add(window, std::move(step), fresh);
}

class WidgetWindow : public WindowPlacement::PlacedWindow {
public:
    explicit WidgetWindow(QWidget* w) : w_(w) {}
    QRectF bounds() const override { return QRectF(outerFrame(w_)); }
    void setBounds(int left, int top, int width, int height) override {
        // The rules cut a window only to the available area: a window whose minimum size is larger
        // than that (a large scale factor, a small screen) gives way, so that its frame stays on
        // the screen whole.
        const QSize content = QSize(width, height) - frameExtra(w_);
        const QSize minimum = w_->minimumSize();
        if (content.width() < minimum.width() || content.height() < minimum.height())
            w_->setMinimumSize(std::max(0, std::min(minimum.width(), content.width())),
                               std::max(0, std::min(minimum.height(), content.height())));
        applyOuterFrame(w_, QRect(left, top, width, height));
    }
    QSize contentSize() const override { return w_->size(); }
    QSize minimumContentSize() const override { return w_->minimumSize(); }
    // Qt has no resizable flag: a window whose minimum and maximum sizes agree cannot be resized.
    bool isResizable() const override { return w_->minimumSize() != w_->maximumSize(); }
    void setContentSize(int width, int height) override { w_->resize(width, height); }

private:
    QWidget* w_;
};

// What a panel must not cover: the other visible panels whole, and the title and menu bars of the
// visible document-kind windows.
QList<QRect> panelObstacles(const QWidget* panel) {
    QList<QRect> obstacles;
    for (QWidget* other : WindowOrder::visibleWindows(WindowOrder::Kind::Floating))
        if (other != panel) obstacles.append(outerFrame(other));
    for (QWidget* document : WindowOrder::visibleWindows(WindowOrder::Kind::Document)) {
        const QRect frame = outerFrame(document);
        int bottom = document->geometry().top();
        if (const auto* main = qobject_cast<const QMainWindow*>(document))
            if (const QWidget* bar = main->menuWidget(); bar && bar->isVisible())
                bottom += bar->geometry().bottom() + 1;
        obstacles.append(QRect(frame.left(), frame.top(), frame.width(), std::max(1, bottom - frame.top())));
    }
    return obstacles;
}

} // namespace

namespace WindowEx {

QScreen* GetWindowScreen(QWidget* window) {
    const QList<QScreen*> screens = screensMainFirst();
    if (!window || screens.isEmpty()) return screens.value(0);
    return screens.at(
        std::max(0, WindowPlacement::screenIndexFor(QRectF(window->frameGeometry()), geometries(screens))));
}

void AdjustWindow(QWidget* window) {
    const QList<QScreen*> screens = screensMainFirst();
    QScreen* screen = GetWindowScreen(window);
    if (!window || !screen) return;
    WidgetWindow placed(window);
    WindowPlacement::AdjustWindow(placed, availableAreas(screens), int(screens.indexOf(screen)));
    placeLater(window, false, [](QWidget* w) { AdjustWindow(w); });
}

void SetCornerTopLeft(QWidget* window, int margin) {
    const QList<QScreen*> screens = screensMainFirst();
    QScreen* screen = GetWindowScreen(window);
    if (!window || !screen) return;
    WidgetWindow placed(window);
    WindowPlacement::SetCornerTopLeft(placed, margin, availableAreas(screens), int(screens.indexOf(screen)));
    placeLater(window, false, [margin](QWidget* w) { SetCornerTopLeft(w, margin); });
}

void FitTallWindow(QWidget* window) {
    QScreen* screen = GetWindowScreen(window);
    if (!window || !screen) return;
    if (outerFrame(window).height() > screen->availableGeometry().height()) {
        AdjustWindow(window);
        return;
    }
    placeLater(window, false, [](QWidget* w) { FitTallWindow(w); });
}

void StandClear(QWidget* panel) {
    QScreen* screen = GetWindowScreen(panel);
    if (!panel || !screen) return;
    const QRect frame = outerFrame(panel);
    const QRect clear = WindowPlacement::clearOf(frame, panelObstacles(panel), screen->availableGeometry());
    if (clear != frame) applyOuterFrame(panel, clear);
    placeLater(panel, false, [](QWidget* w) { StandClear(w); });
}

void SetWindowBounds(QWidget* window, int left, int top, int width, int height) {
    if (!window) return;
    const QRect frame(left, top, width, height);
    applyOuterFrame(window, frame);
    placeLater(window, true, [frame](QWidget* w) { applyOuterFrame(w, frame); });
}

void applyStoredFrame(QWidget* window, const StoredFrame& frame) {
    if (!window) return;
    const QList<QRect> screens = geometries(screensMainFirst());
    const QRect rect =
        WindowPlacement::moveOntoScreens(WindowPlacement::frameToRect(frame, screens.value(0)), screens);
    const QSize extra = frameExtra(window);
    const QSize smallest = window->minimumSize() + extra;
    const QRect outer(rect.x(), rect.y(), std::max(rect.width(), smallest.width()),
                      std::max(rect.height(), smallest.height()));
    SetWindowBounds(window, outer.x(), outer.y(), outer.width(), outer.height());
}

QRect placedFrame(QWidget* window) {
    if (!window) return {};
    if (PendingPlacement* pending = PendingPlacement::of(window, true); pending && !pending->landed())
        return pending->frame();
    if (const std::optional<QRect> onScreen = FrameExtents::frameOnScreen(window)) return *onScreen;
    return outerFrame(window);
}

int titleBarHeight(const QWidget* window) {
    if (!window) return 0;
    if (frameKnown(window)) return window->geometry().top() - window->frameGeometry().top();
    const std::optional<QMargins> told = keptMargins(window);
    return told ? told->top() : 0;
}

StoredFrame storedFrameOf(QWidget* window) {
    if (!window) return {};
    return WindowPlacement::rectToFrame(window->frameGeometry(), geometries(screensMainFirst()).value(0));
}

} // namespace WindowEx

namespace forWindow {

int documentWindowCount() {
    return int(WindowOrder::visibleWindows(WindowOrder::Kind::Document).size());
}

QWidget* frontmostDocumentWindow() {
    return WindowOrder::visibleWindows(WindowOrder::Kind::Document).value(0, nullptr);
}

void WindowTabbingOFF() {
    // Nothing to do: Qt and the Linux window managers never gather an application's windows into
    // tabs on their own, so there is no automatic tabbing to turn off.
}

} // namespace forWindow
