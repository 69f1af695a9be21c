// The items of the Window Group submenu after its fixed "Register..." item.
#pragma once

#include "windowgroups/RegisterFrame.h"

#include <QList>
#include <QString>

namespace RegisterFrame {

struct GroupMenuItem {
    bool separator = false;
    QString text;         // the group's name, as it is ("-" is a name like any other)
    QString shortcut;     // "Ctrl+1" … "Ctrl+9" for the first nine groups, else empty
    WindowGroupPtr group; // the group the item applies; none for the separator
};

// The items in menu order: nothing for no groups; otherwise a separator and then one item per
// group, in list order. The submenu is rebuilt whole from these each time.
QList<GroupMenuItem> groupMenuItems(const QList<WindowGroupPtr>& groups);

} // namespace RegisterFrame
