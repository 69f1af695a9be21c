// Giving the keys back to the window a closing window stands on.
#include "shared/ui/KeysBack.h"

#include <QApplication>

namespace KeysBack {

void beforeHiding(QWidget* window) {
    QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (window->isVisible() && QApplication::activeWindow() == window && owner && owner->isVisible())
        owner->activateWindow();
}

} // namespace KeysBack

void FileDialogOnWindow::setVisible(bool visible) {
    if (!visible) KeysBack::beforeHiding(this);
    QFileDialog::setVisible(visible);
}
