// Giving the keys back to the window a closing window was opened from.
#include "shared/ui/KeysBack.h"

#include "shared/ui/WindowHints.h"

#include <QApplication>

namespace KeysBack {

// Called as `window` shows, while it is not active yet, so the active window is the one it was
// opened from.
QWidget* openerOf(QWidget* window) {
    QWidget* active = QApplication::activeWindow();
    return active != window ? active : nullptr;
}

void beforeHiding(QWidget* window, QWidget* opener) {
    if (!window->isVisible() || QApplication::activeWindow() != window) return;
    // An opener hidden meanwhile cannot take the keys; the parent's top window stands in for it.
    QWidget* back = opener && opener->isVisible() ? opener : nullptr;
    if (!back && window->parentWidget()) back = window->parentWidget()->window();
    if (!back || !back->isVisible()) return;
    WindowHints::leaveModalBeforeClosing(window);
    back->activateWindow();
    WindowHints::focusAtOnce(back);
}

void Guard::changing(QWidget* window, bool visible) {
    // Only a real show records the opener: a repeated setVisible(true) on a shown window would
    // find itself active and lose it.
    if (visible && !window->isVisible()) opener_ = openerOf(window);
    if (!visible) beforeHiding(window, opener_);
}

} // namespace KeysBack

void FileDialogOnWindow::setVisible(bool visible) {
    // Must run before the base class hides the window: afterwards it no longer shows and
    // beforeHiding does nothing.
    keysBack_.changing(this, visible);
    QFileDialog::setVisible(visible);
}
