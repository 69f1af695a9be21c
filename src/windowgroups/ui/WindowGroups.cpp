// The Window Group submenu and applying groups to the program's windows.
#include "windowgroups/ui/WindowGroups.h"
#include "app/ui/App.h"
#include "app/ui/MainMenuBar.h"
#include "document/ui/DocumentLinks.h"
#include "document/ui/SwitchBarMenu.h"
#include "document/ui/Window1.h"
#include "shared/ui/WindowEx.h"
#include "windowgroups/GroupMenu.h"
#include "windowgroups/ui/RegisterFrameSheet.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>

#include <cmath>

namespace WindowGroups {
namespace {

using RegisterFrame::FrameRect;
using RegisterFrame::WindowKind;

QMenu* submenu() {
    return MainMenuBar::menu(QStringLiteral("WindowGroup"));
}

// The groups of the switch bar's last reading, which its items apply by position.
QList<RegisterFrame::WindowGroupPtr>& lastReading() {
    static QList<RegisterFrame::WindowGroupPtr> groups;
    return groups;
}

int whole(double value) {
    // The value is held within the frame limit, so it fits.
    return int(std::lround(value));
}

} // namespace

bool AppWindowHost::exists(WindowKind kind) const {
    return kind == WindowKind::Document && App::w;
}

void AppWindowHost::makePanel(WindowKind) {}

void AppWindowHost::newDocumentWindow() {
    App::createNewWindow();
}

void AppWindowHost::show(WindowKind) {}

void AppWindowHost::hide(WindowKind) {}

bool AppWindowHost::themePanelIsVisible() const {
    return false;
}

void AppWindowHost::setThemePanelIsVisible(bool) {}

bool AppWindowHost::isWindowVisible(WindowKind kind) const {
    return kind == WindowKind::Document && App::w && App::w->isVisible();
}

void AppWindowHost::resetCheckupPanel() {}

double AppWindowHost::checkupMinimumHeight() const {
    return 0;
}

FrameRect AppWindowHost::frame(WindowKind kind) const {
    if (kind != WindowKind::Document || !App::w) return {};
    const WindowPlacement::StoredFrame stored = WindowEx::storedFrameOf(App::w);
    return {double(stored.x), double(stored.y), double(stored.width), double(stored.height)};
}

void AppWindowHost::setFrame(WindowKind kind, const FrameRect& rect) {
    if (kind != WindowKind::Document || !App::w) return;
    WindowEx::applyStoredFrame(App::w, {whole(rect.Y), whole(rect.X), whole(rect.Width), whole(rect.Height)});
}

void AppWindowHost::settle() {
    // A turn of the event loop, not a sleep: what the window system sent meanwhile is handled,
    // and nothing the user types runs in the middle of a group.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void setGroup(const RegisterFrame::WindowGroupClass* group, bool firstPass) {
    AppWindowHost host;
    RegisterFrame::setGroup(host, group, firstPass);
}

void applyFromMenu(const RegisterFrame::WindowGroupPtr& group) {
    SwitchBarMenu::applyGroupInOrder(App::w, [group](bool firstPass) { setGroup(group.get(), firstPass); });
}

void DeleteAllGroupMenu() {
    QMenu* menu = submenu();
    if (!menu) return;
    const QList<QAction*> items = menu->actions();
    for (qsizetype i = items.size() - 1; i >= 1; --i) {
        menu->removeAction(items.at(i));
        // Later: the item being chosen may be the one whose group rebuilds the menu.
        if (items.at(i)->parent() == menu) items.at(i)->deleteLater();
    }
}

void RefrashGroupMenu() {
    DeleteAllGroupMenu();
    QMenu* menu = submenu();
    if (!menu) return;
    for (const RegisterFrame::GroupMenuItem& item :
         RegisterFrame::groupMenuItems(RegisterFrame::ReadFile())) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        // A QAction becomes a separator only when asked to, so a group named "-" shows its name.
        QAction* action = menu->addAction(MainMenuBar::plainMenuText(item.text));
        if (!item.shortcut.isEmpty())
            action->setShortcut(QKeySequence(item.shortcut, QKeySequence::PortableText));
        const RegisterFrame::WindowGroupPtr group = item.group;
        QObject::connect(action, &QAction::triggered, action, [group] { applyFromMenu(group); });
    }
}

void install() {
    App::services().RefrashGroupMenu = RefrashGroupMenu;
    DocumentLinks::ShowRegisterFrameSheet = [](Window1* window) {
        RegisterFrameSheet::ShowRegisterFrameSheet(window);
    };
    DocumentLinks::ReadWindowGroupNames = [] {
        lastReading() = RegisterFrame::ReadFile();
        QStringList names;
        for (const RegisterFrame::WindowGroupPtr& group : lastReading())
            names.append(group ? group->Name : QString());
        return names;
    };
    DocumentLinks::setGroup = [](qsizetype index, bool showingPass) {
        if (index < 0 || index >= lastReading().size()) return;
        // The group is held for both passes, whatever a pass might do to the list.
        const RegisterFrame::WindowGroupPtr group = lastReading().at(index);
        setGroup(group.get(), showingPass);
    };
}

} // namespace WindowGroups
