// Sheets: window-modal dialogs that end themselves.
#include "shared/ui/SheetWindow.h"

#include "shared/ui/WindowEx.h"
#include "shared/ui/WindowHints.h"

#include <QAbstractItemView>
#include <QPushButton>

namespace {

// Whether typing into `widget` goes into a text it holds: an editable field or text area (they
// take input methods), not a list that only searches its rows as one types.
bool takesTyping(const QWidget* widget) {
    return widget->testAttribute(Qt::WA_InputMethodEnabled) &&
           !qobject_cast<const QAbstractItemView*>(widget) && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus);
}

// The first field of `window` in its Tab order that takes typing, or null.
QWidget* firstField(QWidget* window) {
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain())
        if (widget->window() == window && widget->isVisibleTo(window) && takesTyping(widget)) return widget;
    return nullptr;
}

} // namespace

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
    // On a window that stays above the others (a floating document, a panel above one) the sheet
    // does too: the window manager stacks it above its window only within one level.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const bool above = owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (above != windowFlags().testFlag(Qt::WindowStaysOnTopHint) && !isVisible())
        setWindowFlag(Qt::WindowStaysOnTopHint, above);
    open();
}

void SheetWindow::showEvent(QShowEvent* event) {
    WindowHints::setSheetFrame(this, titleShown_);
    WindowHints::leaveTheGroupItsFocus(this);
    PanelWindow::showEvent(event);
    // Placed on its window by now: a sheet taller than the screen shrinks onto it.
    WindowEx::FitTallWindow(this);
    if (shownBefore_) return;
    shownBefore_ = true;
    // The keys typed first go where the user types, not onto a button that a Space would press.
    const QWidget* focused = focusWidget();
    if (focused && takesTyping(focused)) return;
    if (QWidget* field = firstField(this)) field->setFocus(Qt::TabFocusReason);
}

void SheetWindow::setVisible(bool visible) {
    keysBack_.changing(this, visible);
    PanelWindow::setVisible(visible);
}
