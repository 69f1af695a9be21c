// Activation tracking for panels and sheets.
#include "shared/ui/PanelWindow.h"

#include <QApplication>
#include <QEvent>

PanelWindow::PanelWindow(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

void PanelWindow::Event_Activate() {
    IsFrontmost = true;
    Activate();
}

void PanelWindow::Event_Deactivate() {
    IsFrontmost = false;
    Deactivate();
}

void PanelWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        // Only this window counts as active, not a tool window that merely shares activation
        // with it, so the answer is taken from the application's active window itself.
        const bool active = QApplication::activeWindow() == this;
        if (active && !IsFrontmost)
            Event_Activate();
        else if (!active && IsFrontmost)
            Event_Deactivate();
    }
    QDialog::changeEvent(event);
}
