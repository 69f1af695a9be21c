// Window placement on the real screens, through the placement rules.
#include "shared/ui/WindowEx.h"
#include "shared/ui/WindowOrder.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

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

// What the frame adds to the content: the title bar and borders. Zero until the window system has
// decorated the window; then the last decoration seen on any window stands in for it, so that a
// frame stored at close and applied before the next show does not grow by a title bar each time.
QSize& lastKnownExtra() {
    static QSize extra;
    return extra;
}

QSize frameExtra(const QWidget* window) {
    const QSize extra = window->frameGeometry().size() - window->geometry().size();
    if (!extra.isEmpty()) lastKnownExtra() = extra;
    return extra.isEmpty() && !window->isVisible() ? lastKnownExtra() : extra;
}

// The outer frame last requested for a window that the window system has not decorated yet. Once
// the decoration is known (after the window is shown) that frame is applied once more, so the
// window ends with the outer frame it was given, whatever placement steps ran before the show.
class PendingFrame : public QObject {
public:
    static void request(QWidget* window, const QRect& frame) {
        PendingFrame* pending = nullptr;
        const QObjectList children = window->children();
        for (QObject* child : children)
            if ((pending = dynamic_cast<PendingFrame*>(child))) break;
        if (!pending) pending = new PendingFrame(window);
        pending->frame_ = frame;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (watched == window_ && (t == QEvent::Show || t == QEvent::Move || t == QEvent::Resize)) {
            const QSize extra = window_->frameGeometry().size() - window_->geometry().size();
            if (window_->isVisible() && !extra.isEmpty()) {
                lastKnownExtra() = extra;
                window_->removeEventFilter(this);
                const QRect frame = frame_;
                deleteLater();
                if (window_->frameGeometry() != frame)
                    WindowEx::SetWindowBounds(window_, frame.x(), frame.y(), frame.width(), frame.height());
            }
        }
        return false;
    }

private:
    explicit PendingFrame(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }
    QWidget* window_;
    QRect frame_;
};

class WidgetWindow : public WindowPlacement::PlacedWindow {
public:
    explicit WidgetWindow(QWidget* w) : w_(w) {}
    QRectF bounds() const override { return QRectF(w_->frameGeometry()); }
    void setBounds(int left, int top, int width, int height) override {
        WindowEx::SetWindowBounds(w_, left, top, width, height);
    }
    QSize contentSize() const override { return w_->size(); }
    QSize minimumContentSize() const override { return w_->minimumSize(); }
    // Qt has no resizable flag: a window whose minimum and maximum sizes agree cannot be resized.
    bool isResizable() const override { return w_->minimumSize() != w_->maximumSize(); }
    void setContentSize(int width, int height) override { w_->resize(width, height); }

private:
    QWidget* w_;
};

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
}

void SetCornerTopLeft(QWidget* window, int margin) {
    const QList<QScreen*> screens = screensMainFirst();
    QScreen* screen = GetWindowScreen(window);
    if (!window || !screen) return;
    WidgetWindow placed(window);
    WindowPlacement::SetCornerTopLeft(placed, margin, availableAreas(screens), int(screens.indexOf(screen)));
}

void SetWindowBounds(QWidget* window, int left, int top, int width, int height) {
    if (!window) return;
    const QSize extra = frameExtra(window);
    window->resize(width - extra.width(), height - extra.height());
    window->move(left, top); // a window's position is that of its frame
    if (!window->isVisible() || (extra.isEmpty() && !lastKnownExtra().isEmpty()))
        PendingFrame::request(window, QRect(left, top, width, height));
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
