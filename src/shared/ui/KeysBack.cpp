// Giving the keys back to the window a closing window was opened from.
#include "shared/ui/KeysBack.h"

#include "shared/ui/WindowHints.h"

#include <QApplication>

namespace KeysBack {

QWidget* openerOf(QWidget* window) {
    QWidget* active = QApplication::activeWindow();
    return active != window ? active : nullptr;
}

void beforeHiding(QWidget* window, QWidget* opener) {
    if (!window->isVisible() || QApplication::activeWindow() != window) return;
    QWidget* back = opener && opener->isVisible() ? opener : nullptr;
    if (!back && window->parentWidget()) back = window->parentWidget()->window();
    if (!back || !back->isVisible()) return;
    WindowHints::leaveModalBeforeClosing(window);
    back->activateWindow();
    WindowHints::focusAtOnce(back);
}

} // namespace KeysBack

void FileDialogOnWindow::setVisible(bool visible) {
    if (visible && !isVisible()) opener_ = KeysBack::openerOf(this);
    if (!visible) KeysBack::beforeHiding(this, opener_);
    QFileDialog::setVisible(visible);
}
