// The Window Group submenu and applying groups to the program's windows.
#include "windowgroups/ui/WindowGroups.h"
#include "checkup/ui/CheckupPanel.h"
#include "checkup/ui/CodepointPanel.h"
#include "document/ui/Shell.h"
#include "document/ui/SwitchBarMenu.h"
#include "document/ui/Window1.h"
#include "find/ui/FindPanel.h"
#include "find/ui/StockPanel.h"
#include "formatpanel/ui/FormatPanel.h"
#include "shared/LocalizedMenu.h"
#include "shared/ui/Alive.h"
#include "shared/ui/WindowEx.h"
#include "themepanel/ui/ThemePanel.h"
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

QMenu* submenu(const Links& links) {
    return links.shell.menu(QStringLiteral("WindowGroup"));
}

// The groups of the switch bar's last reading, which its items apply by position.
QList<RegisterFrame::WindowGroupPtr>& lastReading() {
    static QList<RegisterFrame::WindowGroupPtr> groups;
    return groups;
}

// How the program reaches each tool panel: its entry in the registry of single instances (set
// while the panel exists, also while it is hidden) and how its single instance is made, opened at
// its stored frame and registered.
struct PanelAccess {
    QPointer<PanelWindow>* entry = nullptr;
    void (*make)(const Links& links) = nullptr;
};

PanelAccess panelAccess(WindowKind kind) {
    switch (kind) {
    case WindowKind::ThemePanel:
        return {&Alive::myThemePanel, [](const Links& links) { ThemePanel::instance(links.themes); }};
    case WindowKind::CheckupPanel:
        return {&Alive::myCheckupPanel, [](const Links& links) {
                    if (!Checkup::CheckupPanel::current()) new Checkup::CheckupPanel(links.checkup);
                }};
    case WindowKind::StockPanel:
        return {&Alive::myStockPanel, [](const Links& links) {
                    if (!StockPanel::current()) new StockPanel(links.find);
                }};
    case WindowKind::FindPanel:
        return {&Alive::myFindPanel, [](const Links& links) { FindPanel::instance(links.find); }};
    case WindowKind::CodepointPanel:
        return {&Alive::myCodepointPanel, [](const Links& links) { CodepointPanel::instance(links.shell); }};
    case WindowKind::FormatPanel:
        return {&Alive::myFormatPanel, [](const Links& links) {
                    if (!FormatPanel::current()) new FormatPanel(links.formatPanel, links.formatting);
                }};
    case WindowKind::Document:
        return {};
    }
    return {};
}

// The window of a kind while it exists: the current document window, or a registered panel.
QWidget* windowOf(WindowKind kind) {
    if (kind == WindowKind::Document) return Shell::w.data();
    const PanelAccess access = panelAccess(kind);
    return access.entry ? access.entry->data() : nullptr;
}

int whole(double value) {
    // The value is held within the frame limit, so it fits.
    return int(std::lround(value));
}

} // namespace

bool AppWindowHost::exists(WindowKind kind) const {
    return windowOf(kind) != nullptr;
}

void AppWindowHost::makePanel(WindowKind kind) {
    if (void (*make)(const Links&) = panelAccess(kind).make) make(links_);
}

void AppWindowHost::newDocumentWindow() {
    links_.shell.createNewWindow();
}

void AppWindowHost::show(WindowKind kind) {
    if (kind == WindowKind::Document) return;
    if (QWidget* window = windowOf(kind)) ToolPanel::bringToFront(window, false);
}

void AppWindowHost::hide(WindowKind kind) {
    if (kind == WindowKind::Document) return;
    if (QWidget* window = windowOf(kind)) window->hide();
}

bool AppWindowHost::themePanelIsVisible() const {
    // The panel's own flag, not its window's state: a minimised panel still counts as shown.
    const ThemePanel* panel = ThemePanel::existing();
    return panel && Alive::myThemePanel && panel->IsVisible();
}

void AppWindowHost::setThemePanelIsVisible(bool visible) {
    if (ThemePanel* panel = ThemePanel::existing(); panel && Alive::myThemePanel)
        panel->setIsVisible(visible);
}

bool AppWindowHost::isWindowVisible(WindowKind kind) const {
    const QWidget* window = windowOf(kind);
    return window && window->isVisible();
}

void AppWindowHost::resetCheckupPanel() {
    if (Checkup::CheckupPanel* panel = Checkup::CheckupPanel::current()) panel->Initialize();
}

double AppWindowHost::checkupMinimumHeight() const {
    // The panel sets its minimum height from its splitter; a stored height is compared with it as
    // the panel itself does when it opens.
    const Checkup::CheckupPanel* panel = Checkup::CheckupPanel::current();
    return panel ? panel->minimumHeight() : 0;
}

FrameRect AppWindowHost::frame(WindowKind kind) const {
    QWidget* window = windowOf(kind);
    if (!window) return {};
    const WindowPlacement::StoredFrame stored = WindowEx::storedFrameOf(window);
    return {double(stored.x), double(stored.y), double(stored.width), double(stored.height)};
}

void AppWindowHost::setFrame(WindowKind kind, const FrameRect& rect) {
    if (QWidget* window = windowOf(kind))
        WindowEx::applyStoredFrame(window,
                                   {whole(rect.Y), whole(rect.X), whole(rect.Width), whole(rect.Height)});
}

void AppWindowHost::settle() {
    // A turn of the event loop, not a sleep: what the window system sent meanwhile is handled,
    // and nothing the user types, no timer and no socket runs in the middle of a group.
    constexpr auto kWindowSystemOnly = QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers |
                                       QEventLoop::ExcludeSocketNotifiers;
    QCoreApplication::processEvents(kWindowSystemOnly);
}

void setGroup(const Links& links, const RegisterFrame::WindowGroupClass* group, bool firstPass) {
    AppWindowHost host(links);
    RegisterFrame::setGroup(host, group, firstPass);
}

void applyFromMenu(const Links& links, const RegisterFrame::WindowGroupPtr& group) {
    SwitchBarMenu::applyGroupInOrder(
        Shell::w, [links, group](bool firstPass) { setGroup(links, group.get(), firstPass); });
}

void DeleteAllGroupMenu(const Links& links) {
    QMenu* menu = submenu(links);
    if (!menu) return;
    const QList<QAction*> items = menu->actions();
    for (qsizetype i = items.size() - 1; i >= 1; --i) {
        menu->removeAction(items.at(i));
        // Later: the item being chosen may be the one whose group rebuilds the menu.
        if (items.at(i)->parent() == menu) items.at(i)->deleteLater();
    }
}

void RefrashGroupMenu(const Links& links) {
    DeleteAllGroupMenu(links);
    QMenu* menu = submenu(links);
    if (!menu) return;
    for (const RegisterFrame::GroupMenuItem& item :
         RegisterFrame::groupMenuItems(RegisterFrame::ReadFile(links.shell.alertSink()))) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        // A QAction becomes a separator only when asked to, so a group named "-" shows its name.
        QAction* action = menu->addAction(LocalizedMenu::plainMenuText(item.text));
        if (!item.shortcut.isEmpty())
            action->setShortcut(QKeySequence(item.shortcut, QKeySequence::PortableText));
        const RegisterFrame::WindowGroupPtr group = item.group;
        QObject::connect(action, &QAction::triggered, action,
                         [links, group] { applyFromMenu(links, group); });
    }
}

QStringList ReadWindowGroupNames(Other::AlertSink& sink) {
    lastReading() = RegisterFrame::ReadFile(sink);
    QStringList names;
    for (const RegisterFrame::WindowGroupPtr& group : lastReading())
        names.append(group ? group->Name : QString());
    return names;
}

void setGroupAt(const Links& links, qsizetype index, bool showingPass) {
    if (index < 0 || index >= lastReading().size()) return;
    // The group is held for both passes, whatever a pass might do to the list.
    const RegisterFrame::WindowGroupPtr group = lastReading().at(index);
    setGroup(links, group.get(), showingPass);
}

} // namespace WindowGroups
