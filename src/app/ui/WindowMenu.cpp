// The Window menu's document entries and the window delegate.
#include "app/ui/WindowMenu.h"

#include "app/ui/App.h"
#include "app/ui/AppLinks.h"
#include "app/ui/MainMenuBar.h"
#include "checkup/ui/CheckupPanel.h"
#include "document/ui/ThemeApply.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/FileClass.h"
#include "shared/LocalizedMenu.h"
#include "shared/ui/Alive.h"
#include "text/LongWork.h"
#include "themes/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWindowStateChangeEvent>

namespace {

// The mark of a minimized window's entry: a small filled diamond in the menu's text colour.
QIcon diamondIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(8, 4);
    path.lineTo(12, 8);
    path.lineTo(8, 12);
    path.lineTo(4, 8);
    path.closeSubpath();
    painter.fillPath(path, QApplication::palette().color(QPalette::Text));
    return QIcon(pixmap);
}

QMenu* windowMenu() {
    return MainMenuBar::menu(QStringLiteral("WindowMenu"));
}

} // namespace

WindowMenuItem::WindowMenuItem(Window1* window, QObject* parent) : QAction(parent), mWindow(window) {
    setCheckable(true);
    connect(this, &QAction::triggered, this, &WindowMenuItem::Event_Action);
}

bool WindowMenuItem::IsWindow(const QWidget* window) const {
    return window && mWindow.data() == window;
}

void WindowMenuItem::SetOnStateImage(int kind) {
    setIcon(kind == 1 ? diamondIcon() : QIcon());
    setChecked(true);
}

void WindowMenuItem::Event_Action() {
    if (!mWindow) return;
    if (mWindow->isMinimized()) mWindow->showNormal();
    mWindow->show();
    mWindow->raise();
    mWindow->activateWindow();
}

NSWindowDelegate::NSWindowDelegate(Window1* window) : QObject(window), w(window) {
    // The window's own events are the delegate's notifications; one activation is one call.
    window->installEventFilter(this);
}

bool NSWindowDelegate::eventFilter(QObject* watched, QEvent* event) {
    // Compared as the parent object: while the window is being destroyed it is no Window1 any more
    // (its child removals still come here), and reading the guard as one is undefined behaviour.
    if (watched != parent()) return false;
    if (event->type() == QEvent::WindowActivate) {
        // A window clicked during long work becomes the current one once the work has ended.
        LongWork::whenIdle(this, [this] { Event_windowDidBecomeMain(); });
    } else if (event->type() == QEvent::WindowStateChange) {
        const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        const Qt::WindowStates now = w->windowState();
        if ((now & Qt::WindowMinimized) && !(before & Qt::WindowMinimized)) Event_windowDidMiniaturize();
        if ((now & Qt::WindowFullScreen) && !(before & Qt::WindowFullScreen))
            Event_windowDidEnterFullScreen();
        if (!(now & Qt::WindowFullScreen) && (before & Qt::WindowFullScreen)) Event_windowDidExitFullScreen();
    }
    return false;
}

void NSWindowDelegate::Event_windowDidBecomeMain() {
    if (!w) return;
    App::w = w;

    // A document read as plain text, or saved, is titled by its file's name. The record keeps the
    // path it opened or saved: a file renamed or moved while open leaves the window's name as it
    // was, the name its next save writes.
    const std::shared_ptr<FileClass> record = w->fc;
    if (record && record->isPleinText) {
        const QString file = record->File();
        if (!file.isEmpty() && QFileInfo::exists(file)) {
            w->setWindowTitle(QFileInfo(file).fileName());
            w->setWindowFilePath(file);
        }
    }

    for (WindowMenuItem* entry : WindowMenu::entries()) {
        if (!entry->isMiniaturized) entry->setChecked(false);
        if (entry->IsWindow(w)) {
            entry->SetOnStateImage(0);
            entry->isMiniaturized = false;
            entry->setText(WindowMenu::entryText(w->windowTitle()));
        }
    }
    if (Checkup::CheckupPanel* checkup = Checkup::CheckupPanel::current()) checkup->showCurrentWindowName();

    const Theme::ThemePtr sc = w->myTextView ? w->myTextView->sc : nullptr;
    if (!sc) return;
    if (Alive::myThemePanel)
        Theme::SetTheme(w, themeServices(), sc, false, true, true);
    else
        themeServices().RefrashViewThemeMenu(Theme::ThemeID2ArrayIndex(sc->ParentThemeID));
}

void NSWindowDelegate::Event_windowDidMiniaturize() {
    if (!w) return;
    for (WindowMenuItem* entry : WindowMenu::entries()) {
        if (entry->IsWindow(w)) {
            entry->setText(WindowMenu::entryText(w->windowTitle()));
            entry->SetOnStateImage(1);
            entry->isMiniaturized = true;
            return;
        }
    }
}

namespace forWindowMenu {

void RefreshWindowMenuTitle() {
    if (!App::w) return;
    for (WindowMenuItem* entry : WindowMenu::entries())
        if (entry->mWindow) entry->setText(WindowMenu::entryText(entry->mWindow->windowTitle()));
}

} // namespace forWindowMenu

namespace WindowMenu {

QList<WindowMenuItem*> entries() {
    QList<WindowMenuItem*> list;
    QMenu* menu = windowMenu();
    if (!menu) return list;
    // Nothing but the document entries is ever added after the fixed entries.
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = App::windowMenuDefaultUbound + 1; i < actions.size(); ++i)
        if (auto* entry = qobject_cast<WindowMenuItem*>(actions.at(i))) list.append(entry);
    return list;
}

WindowMenuItem* append(Window1* window, const QString& title) {
    QMenu* menu = windowMenu();
    auto* entry = new WindowMenuItem(window, menu);
    entry->setText(entryText(title));
    menu->addAction(entry);
    return entry;
}

bool remove(Window1* window) {
    bool found = false;
    for (WindowMenuItem* entry : entries()) {
        const bool gone = !entry->mWindow;
        if (gone || (!found && entry->IsWindow(window))) {
            found = found || !gone;
            windowMenu()->removeAction(entry);
            entry->deleteLater();
        }
    }
    return found;
}

QString entryText(const QString& windowTitle) {
    return LocalizedMenu::plainMenuText(windowTitle);
}

} // namespace WindowMenu
