// Tool panels: hiding on the close box, the real close at quit, and the stored frame.
#include "shared/ui/ToolPanel.h"

#include "shared/ui/WindowEx.h"
#include "shared/ui/WindowOrder.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include <algorithm>

namespace {

ToolPanel::Shell& shell() {
    static ToolPanel::Shell s;
    return s;
}

} // namespace

void ToolPanel::setShell(Shell s) {
    shell() = std::move(s);
}

ToolPanel::ToolPanel(FrameSetting frame) : PanelWindow(nullptr, Qt::Tool), frame_(frame) {
    // Menu commands given while a floating window is active go to the current document window.
    WindowOrder::registerWindow(this, WindowOrder::Kind::Floating);
    if (shell().addMenuShortcutsTo) shell().addMenuShortcutsTo(this);
}

void ToolPanel::placeAtStoredFrame() {
    const QSize minimum = minimumSize();
    *frame_.width = std::max<qint64>(*frame_.width, minimum.width());
    *frame_.height = std::max<qint64>(*frame_.height, minimum.height());
    WindowEx::applyStoredFrame(this,
                               {int(*frame_.y), int(*frame_.x), int(*frame_.width), int(*frame_.height)});
    WindowEx::AdjustWindow(this);
}

void ToolPanel::storeFrame() {
    // A panel that was never shown has no frame of its own: the stored one stays as it was placed.
    if (!shownOnce_) return;
    const WindowPlacement::StoredFrame frame = WindowEx::storedFrameOf(this);
    *frame_.y = frame.y;
    *frame_.x = frame.x;
    *frame_.width = frame.width;
    *frame_.height = frame.height;
}

bool ToolPanel::Event_CancelClose(bool quitting) {
    if (quitting) return false;
    hide();
    return true;
}

void ToolPanel::closeEvent(QCloseEvent* event) {
    const bool quitting = shell().isQuitting && shell().isQuitting();
    if (Event_CancelClose(quitting)) {
        event->ignore();
        return;
    }
    event->accept();
    storeFrame();
    Event_Close();
    // Closed for real: whoever needs the panel again makes a new one from the stored values.
    deleteLater();
}

void ToolPanel::showEvent(QShowEvent* event) {
    shownOnce_ = true;
    PanelWindow::showEvent(event);
}

void ToolPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    PanelWindow::keyPressEvent(event);
}
