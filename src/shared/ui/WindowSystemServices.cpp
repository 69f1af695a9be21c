// The window system's real modal steps.
#include "shared/ui/WindowSystemServices.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>

QAction* DesktopWindowSystem::popUpMenu(QMenu* menu, const QPoint& globalPos) {
    return menu->exec(globalPos);
}

// Gives the first selected file. It returns an empty string when the dialog is rejected or,
// through value(0), when nothing was selected.
QString DesktopWindowSystem::runFileDialog(QFileDialog* dialog) {
    return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
}

void DesktopWindowSystem::beep() {
    QApplication::beep();
}

// Asks the window system for the keys held now, not the state recorded with the last input event.
Qt::KeyboardModifiers DesktopWindowSystem::keyboardModifiers() {
    return QGuiApplication::queryKeyboardModifiers();
}
