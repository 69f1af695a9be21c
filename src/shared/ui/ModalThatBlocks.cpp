// The modal window that blocks a window, read from the widgets' parent lines.
#include "shared/ui/ModalThatBlocks.h"

#include <QApplication>
#include <QWidget>

namespace {

// Whether `line`, or a widget it lies in (its parent, a transient parent's line), is `widget`.
bool inLineOf(const QWidget* line, const QWidget* widget) {
    for (const QWidget* w = line; w; w = w->parentWidget())
        if (w == widget) return true;
    return false;
}

} // namespace

QWidget* modalThatBlocks(const QWidget* window) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!window || !modal || !modal->isVisible() || inLineOf(window, modal)) return nullptr;
    if (modal->windowModality() == Qt::ApplicationModal) return modal;
    for (const QWidget* m = modal->parentWidget(); m; m = m->parentWidget())
        if (inLineOf(window, m)) return modal;
    return nullptr;
}
