// Sheets: window-modal dialogs that end themselves.
#include "shared/ui/SheetWindow.h"

#include "shared/ui/WindowHints.h"

#include <QPushButton>

SheetWindow::SheetWindow(QWidget* parent)
    : PanelWindow(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowModality(Qt::WindowModal);
    // Closing ends the sheet; the next opening makes a new one.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
}

bool SheetWindow::isOpenOn(const QWidget* window) {
    for (const SheetWindow* sheet : window->findChildren<SheetWindow*>(Qt::FindDirectChildrenOnly))
        if (sheet->isVisible()) return true;
    return false;
}

void SheetWindow::openSheet(std::function<void(int result)> then) {
    for (QPushButton* button : findChildren<QPushButton*>())
        if (!button->isDefault()) button->setAutoDefault(false);
    if (then) connect(this, &QDialog::finished, this, std::move(then), Qt::SingleShotConnection);
    open();
}

void SheetWindow::showEvent(QShowEvent* event) {
    WindowHints::setSheetFrame(this, titleShown_);
    PanelWindow::showEvent(event);
}
