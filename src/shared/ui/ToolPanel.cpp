// Tool panels: hiding on the close box, the real close at quit, and the stored frame.
#include "shared/ui/ToolPanel.h"

#include "shared/ui/ToolPanelServices.h"
#include "shared/ui/WindowEx.h"
#include "shared/ui/WindowHints.h"
#include "shared/ui/WindowOrder.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

bool& menuBarsShown() {
    static bool shown = false;
    return shown;
}

QPointer<ToolPanel>& openingPanel() {
    static QPointer<ToolPanel> panel;
    return panel;
}

} // namespace

ToolPanel::ToolPanel(FrameSetting frame) : PanelWindow(nullptr, Qt::Tool), frame_(frame) {
    // Menu commands given while a floating window is active go to the current document window.
    WindowOrder::registerWindow(this, WindowOrder::Kind::Floating);
    toolPanelServices().addMenuShortcutsToPanel(this);
    // A panel is made and filled in one go; once the event loop runs again its making is over.
    openingPanel() = this;
    QTimer::singleShot(0, this, [this] { opening_ = false; });
}

ToolPanel* ToolPanel::opening() {
    ToolPanel* panel = openingPanel();
    return panel && panel->opening_ ? panel : nullptr;
}

void ToolPanel::setMenuBarsShown(bool shown) {
    menuBarsShown() = shown;
    for (QWidget* window : WindowOrder::windowsOfKind(WindowOrder::Kind::Floating))
        if (auto* panel = qobject_cast<ToolPanel*>(window); panel && panel->isVisible()) panel->showMenuBar(shown);
}

QMenuBar* ToolPanel::shownMenuBar() const {
    return menuBarHeight_ > 0 ? menuBar_ : nullptr;
}

void ToolPanel::showMenuBar(bool shown) {
    if (shown == (menuBarHeight_ > 0)) return;
    if (shown && !menuBar_) {
        menuBar_ = toolPanelServices().makePanelMenuBar(this);
        menuBar_->hide();
    }
    if (!menuBar_) return;
    const int height = shown ? std::max(1, menuBar_->sizeHint().height()) : menuBarHeight_;
    // The window's top edge moves by the bar's height, so that its bottom edge and the controls
    // stay; a panel at the top of the screen grows and shrinks at its bottom edge instead.
    QRect content = geometry();
    if (shown) {
        const QScreen* screen = WindowEx::GetWindowScreen(this);
        grewDown_ = screen && frameGeometry().top() - height < screen->availableGeometry().top();
        menuBarHeight_ = height;
        setMinimumHeight(minimumHeight() + height);
        if (grewDown_)
            content.setBottom(content.bottom() + height);
        else
            content.setTop(content.top() - height);
    } else {
        menuBarHeight_ = 0;
        menuBar_->hide();
        setMinimumHeight(std::max(0, minimumHeight() - height));
        if (grewDown_)
            content.setBottom(content.bottom() - height);
        else
            content.setTop(content.top() + height);
    }
    if (QLayout* laidOut = layout()) laidOut->setMenuBar(shown ? menuBar_ : nullptr);
    setGeometry(content);
    if (shown) {
        menuBar_->setGeometry(0, 0, width(), height);
        menuBar_->show();
        menuBar_->raise();
    }
}

void ToolPanel::bringToFront(QWidget* window, bool activate) {
    if (!window) return;
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    if (activate) window->activateWindow();
}

void ToolPanel::placeAtStoredFrame() {
    const QSize minimum = minimumSize();
    *frame_.width = std::max<qint64>(*frame_.width, minimum.width());
    *frame_.height = std::max<qint64>(*frame_.height, minimum.height());
    WindowEx::applyStoredFrame(this,
                               {int(*frame_.y), int(*frame_.x), int(*frame_.width), int(*frame_.height)});
    WindowEx::AdjustWindow(this);
    WindowEx::StandClear(this);
}

void ToolPanel::storeFrame() {
    // A panel that was never shown has no frame of its own: the stored one stays as it was placed.
    if (!shownOnce_) return;
    // The menu bar shown for want of a document window is no part of the panel's own frame; the
    // bottom edge, where a stored frame starts, is the same.
    const WindowPlacement::StoredFrame frame = WindowEx::storedFrameOf(this);
    *frame_.y = frame.y;
    *frame_.x = frame.x;
    *frame_.width = frame.width;
    *frame_.height = frame.height - menuBarHeight_;
}

bool ToolPanel::Event_CancelClose(bool quitting) {
    if (quitting) return false;
    hide();
    return true;
}

void ToolPanel::closeEvent(QCloseEvent* event) {
    const bool quitting = toolPanelServices().isQuitting();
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
    WindowHints::floatAboveProgramWindows(this);
    showMenuBar(menuBarsShown());
    // Shown again after it was hidden, the panel moves off the panels and menu bars that came
    // meanwhile where it would cover them, as it did when it first opened (before it maps).
    if (shownOnce_ && !event->spontaneous()) WindowEx::StandClear(this);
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

void ToolPanel::resizeEvent(QResizeEvent* event) {
    if (menuBarHeight_ > 0 && menuBar_) menuBar_->setGeometry(0, 0, width(), menuBarHeight_);
    PanelWindow::resizeEvent(event);
}
