// Window groups in the program: the Window Group submenu, applying a group to the windows, and
// what the application calls for the shell and the document windows.
#pragma once

#include "windowgroups/WindowLayout.h"

#include <QStringList>

class CheckupServices;
class FindServices;
class FormatPanelServices;
class FormattingServices;
class ShellServices;
class ThemeServices;

namespace Other {
class AlertSink;
}

namespace WindowGroups {

// What applying a group calls upward: the shell's Window Group submenu and new document windows,
// and the interfaces the panels a group opens are made with. The application gives them. The
// shell's alertSink() shows the failed reads and writes of RegisterFrame.xml.
struct Links {
    ShellServices& shell;
    FindServices& find;
    CheckupServices& checkup;
    FormatPanelServices& formatPanel;
    // The checkup rows of a formatting panel's runs call through it.
    FormattingServices& formatting;
    // A theme panel a group makes reaches the theme calls through it.
    ThemeServices& themes;
};

// The windows as the program has them: the current document window and the tool panels through
// their registry entries and single-instance accessors. The formatting panel is not part of the
// program yet: it counts as closed and is never made, so a group only stores its frame in its
// preferences. A theme panel it makes reaches the theme calls through `themes`.
class AppWindowHost : public RegisterFrame::WindowHost {
public:
    explicit AppWindowHost(const Links& links) : links_(links) {}
    bool exists(RegisterFrame::WindowKind kind) const override;
    void makePanel(RegisterFrame::WindowKind kind) override;
    void newDocumentWindow() override;
    void show(RegisterFrame::WindowKind kind) override;
    void hide(RegisterFrame::WindowKind kind) override;
    bool themePanelIsVisible() const override;
    void setThemePanelIsVisible(bool visible) override;
    bool isWindowVisible(RegisterFrame::WindowKind kind) const override;
    void resetCheckupPanel() override;
    double checkupMinimumHeight() const override;
    RegisterFrame::FrameRect frame(RegisterFrame::WindowKind kind) const override;
    void setFrame(RegisterFrame::WindowKind kind, const RegisterFrame::FrameRect& rect) override;
    void settle() override;

private:
    Links links_;
};

// Both passes of applying `group` to the program's windows.
void setGroup(const Links& links, const RegisterFrame::WindowGroupClass* group, bool firstPass);

// Choosing a group in the submenu: the current document window to the front, both passes, and
// that window (or the one the group made) to the front again once the windows have settled.
void applyFromMenu(const Links& links, const RegisterFrame::WindowGroupPtr& group);

// Removes every item of the Window Group submenu after "Register...".
void DeleteAllGroupMenu(const Links& links);
// Rebuilds the submenu's group items from RegisterFrame.xml (a failed read shown through the
// shell of `links`); each item applies its group with `links`.
void RefrashGroupMenu(const Links& links);

// The switch bar's list of groups: RegisterFrame.xml read anew (a failure shown through `sink`), the
// groups' names in file order; the positions are those setGroupAt takes until the next reading.
QStringList ReadWindowGroupNames(Other::AlertSink& sink);
// One pass of applying the group at `index` of the last reading (nothing outside it).
void setGroupAt(const Links& links, qsizetype index, bool showingPass);

} // namespace WindowGroups
